from mk import *
import json
machines=[0,3,40,8,243,83,62,94,2,20,15,50,140,36,105,87,258,189,251,106]
ranges=list(range(0,0x40))+list(range(0x60000000,0x60000010))+list(range(0x6ffffd00,0x70000000))+list(range(0x70000000,0x70000080))+[0x7ffffffd,0x7ffffffe,0x7fffffff,0x80000000,0xffffffff]
ranges=[r for r in ranges if r!=0]+[0]
out={}
for m in machines:
    dyn=b"".join(struct.pack("<II",t,0x10) for t in ranges)
    dynstr=b"\0"*0x20
    d=elf(m,[(".dynamic",6,dyn,2,0,8,3),(".dynstr",3,dynstr,0,0,0,2)],[(1,0,0,0,0x100000,0x100000,6,0x1000),(2,116,116,116,len(dyn),len(dyn),6,4)],etype=3)
    txt=run(["-d","-W"],d)
    names={}
    for line in txt.splitlines():
        mm=re.match(r"^\s*0x([0-9a-f]{8})\s+\((.*?)\)\s+(.*)$",line)
        if mm: names[int(mm.group(1),16)]=(mm.group(2),mm.group(3))
    out[m]=names
    print(m,len(names),len(ranges))
    if m in (0,8):
        for k,v in names.items():
            print(hex(k),v)
json.dump(out,open("dyn.json","w"))
