from mk import *
import json
machines=[0,3,40,8,243,83,62,94,2,20,15,50,140,36,105,87,258,189,251,106]
ranges=list(range(0,0x30))+list(range(0x60000000,0x60000010))+list(range(0x6fff4c00,0x6fff4c10))+list(range(0x6ffffff0,0x70000000))+list(range(0x70000000,0x70000040))+[0x7ffffffe,0x7fffffff,0x80000000,0x80000001,0xffffffff]
out={}
for m in machines:
    secs=[("s%x"%t,t,b"",0,0,0) for t in ranges]
    d=elf(m,secs)
    # NOBITS etc have no data anyway
    txt=run(["-S","-W"],d)
    names={}
    for line in txt.splitlines():
        mm=re.match(r"^\s*\[\s*\d+\]\s+s([0-9a-f]+)\s+(.*?)\s+([0-9a-f]{8})\s+[0-9a-f]{6}\s",line)
        if mm:
            names[int(mm.group(1),16)]=mm.group(2)
    out[m]=names
    print(m,len(names),[ (hex(k),v) for k,v in names.items() if k>=0x70000000][:40])
json.dump(out,open("sec.json","w"))
