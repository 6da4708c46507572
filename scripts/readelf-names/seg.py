from mk import *
import json
machines=[0,3,40,8,243,83,62,94,2,20,15,50,140,36,105,87,258,189,251,106]
ranges=list(range(0,0x20))+list(range(0x60000000,0x60000004))+list(range(0x6474e550,0x6474e560))+list(range(0x65a3dbe0,0x65a3dbf0))+list(range(0x65a41be0,0x65a41bf0))+list(range(0x6ffffff0,0x70000000))+list(range(0x70000000,0x70000020))+[0x7fffffff,0x80000000,0xffffffff]
out={}
for m in machines:
    segs=[(t,0,0x1000*i,0x1000*i,0,0,4,0) for i,t in enumerate(ranges)]
    d=elf(m,[],segs,etype=2)
    txt=run(["-l","-W"],d)
    names=[]
    inhdr=False
    for line in txt.splitlines():
        if line.strip().startswith("Type"): inhdr=True; continue
        if inhdr:
            mm=re.match(r"^\s+(.*?)\s+0x([0-9a-f]{6})\s+0x([0-9a-f]{8})",line)
            if mm: names.append(mm.group(1))
            elif "Section to Segment" in line: break
    assert len(names)==len(ranges),(m,len(names))
    out[m]=dict(zip(ranges,names))
    print(m,[ (hex(k),v) for k,v in zip(ranges,names) if not v.startswith("LOPROC") and not v.startswith("LOOS") and not v.startswith("<unknown")][:70])
json.dump(out,open("seg.json","w"))
