from mk import *
import json
def note(owner, t, desc=b""):
    n=owner.encode()+b"\0" if owner is not None else b""
    b=struct.pack("<III",len(n),len(desc),t)+n
    while len(b)%4: b+=b"\0"
    b+=desc
    while len(b)%4: b+=b"\0"
    return b
types=list(range(0,0x20))+[0x100,0x101,0x102,0x200,0x201,0x300,0x400,0x46e1f7,0x53494749,0xffffffff]
out={}
for owner in [None,"GNU","FreeBSD","NetBSD","OpenBSD","stapsdt","Go","XYZ","GNUX","Linux","LINUX","CORE"]:
    data=b"".join(note(owner,t,b"\x01\x02\x03\x04") for t in types)
    d=elf(3,[(".note.x",7,data,0,0,0,2)],etype=3)
    txt=run(["-n","-W"],d)
    res=[]
    for line in txt.splitlines():
        mm=re.match(r"^  (\S*)\s+0x([0-9a-f]{8})\t(.*?)(\t(.*))?$",line)
        if mm and mm.group(1)!="Owner": res.append(mm.group(3))
    out[str(owner)]=dict(zip(types,res))
    print(owner,len(res),[ (hex(t),r) for t,r in zip(types,res) if "Unknown" not in r])
json.dump(out,open("note.json","w"))
