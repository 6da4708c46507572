from mk import *
def vals(m, pairs):
    dyn=b"".join(struct.pack("<II",t,v) for t,v in pairs)+struct.pack("<II",0,0)
    d=elf(m,[(".dynamic",6,dyn,2,0,8,3),(".dynstr",3,b"\0abc\0",0,0,0,2)],[(1,0,0,0,0x100000,0x100000,6,0x1000),(2,116,116,116,len(dyn),len(dyn),6,4)],etype=3)
    txt=run(["-d","-W"],d)
    r=[]
    for line in txt.splitlines():
        mm=re.match(r"^\s*0x([0-9a-f]{8})\s+\((.*?)\)\s+(.*)$",line)
        if mm: r.append(mm.group(3))
    return r
for tag in [0x1e,0x6ffffffb,0x6ffffdfc,0x6ffffdfd,0x6ffffdf4]:
    print(hex(tag), vals(0,[(tag,1<<b) for b in range(32)]+[(tag,0),(tag,0xffffffff),(tag,3)]))
print("pltrel",vals(0,[(0x14,v) for v in [7,17,0,0x12345,0x6ffffffb]]))
print("mipsflags",vals(8,[(0x70000005,1<<b) for b in range(32)]+[(0x70000005,0),(0x70000005,0xffffffff)]))
print("strings",vals(0,[(1,1),(1,4),(1,5),(1,6),(1,0xffffffff),(0xe,2),(0x7ffffffd,1),(0x7fffffff,1),(0x7ffffffe,1),(0x6ffffefa,9)]))
print("time",vals(0,[(0x6ffffdf5,v) for v in [0,1,86399,86400,951782400,0x7fffffff,0x80000000,0xffffffff]]))
print("misc",vals(0,[(t,0xfffffff0) for t in [0x18,0x16,0x10,0x2,0x6ffffff9,0x6ffffffd,0x6ffffdfe,0x1f,0x26,0x6ffffff1]]))
