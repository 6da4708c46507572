from mk import *
import json
def flags_of(m, fl, osabi=0):
    secs=[("s%d"%i,1,b"",0,0,0,f) for i,f in enumerate(fl)]
    d=bytearray(elf(m,secs)); d[7]=osabi
    txt=run(["-S","-W"],bytes(d))
    res={}
    for line in txt.splitlines():
        mm=re.match(r"^\s*\[\s*\d+\]\s+s(\d+)\s+PROGBITS\s+[0-9a-f]{8}\s+[0-9a-f]{6}\s+[0-9a-f]{6}\s+[0-9a-f]{2}\s+(\S*)\s+(\d+)\s+(\d+)\s+(\d+)$",line)
        if mm: res[int(mm.group(1))]=mm.group(2)
    return [res.get(i,"?") for i in range(len(fl))]
for m in [3,40,8,62,20,243]:
  for osabi in [0,3,9]:
    print(m,osabi," ".join("%d:%s"%(b,x) for b,x in enumerate(flags_of(m,[1<<b for b in range(32)],osabi))))
print(flags_of(3,[0xffffffff,0x0ff00000,0xf0000000,0x00003000,0x7ff00008, 0x10000008]))
print(flags_of(40,[0xffffffff,0x7ff00008, 0x30000000]))
