from mk import *
import json
out={}
for m in [3,40,8,243,83,62,94]:
    ents=b"".join(struct.pack("<II", i*4, t) for i,t in enumerate(range(256)))
    symtab=b"\0"*16
    d=elf(m,[(".rel.x",9,ents,2,0,8),(".dynsym",11,symtab,3,0,16),(".dynstr",3,b"\0",0,0,0)],etype=1)
    txt=run(["-r","-W"],d)
    names={}
    for line in txt.splitlines():
        mm=re.match(r"^([0-9a-f]{8})\s+([0-9a-f]{8})\s+(\S+)",line)
        if mm:
            names[int(mm.group(2),16)&0xff]=mm.group(3)
    out[m]=names
    bad=[ (t,n) for t,n in names.items() if not n.startswith("R_")]
    print(m, len(names), bad[:5])
json.dump(out,open("rel.json","w"))
