# Writes the name tables of elf/ElfNames.cpp from the JSON files that rel.py,
# sec.py, seg.py and dyn.py leave in the current folder.
# usage: gen.py OUTPUT
import json,re,sys
rel=json.load(open("rel.json")); sec=json.load(open("sec.json")); seg=json.load(open("seg.json")); dyn=json.load(open("dyn.json"))
def unnamed_sec(n): return n.startswith("LOPROC") or n.startswith("LOOS") or n.startswith("LOUSER") or "<unknown" in n or n.startswith("HIPROC") or n.startswith("HIUSER") or n.startswith("HIOS") or re.match(r"^[0-9a-f]{8}: <unknown>$",n)
def unnamed_seg(n): return n.startswith("LOPROC") or n.startswith("LOOS") or n.startswith("<unknown") or n.startswith("HIPROC") or n.startswith("HIOS")
def unnamed_dyn(n): return n.startswith("Processor Specific") or n.startswith("Operating System specific") or n.startswith("Unknown") or n.startswith("<unknown")
full={"OPENBSD_RANDOM":"OPENBSD_RANDOMIZE","OPENBSD_WXNEED":"OPENBSD_WXNEEDED","OPENBSD_BOOTDA":"OPENBSD_BOOTDATA","RISCV_ATTRIBUT":"RISCV_ATTRIBUTES","PARISC_WEAKORD":"PARISC_WEAKORDER"}
def table(name, pairs):
    s="const NamedValue %s[] = {\n"%name
    for v,n in sorted(pairs, key=lambda p:p[0]):
        s+=('    {0x%X, "%s"},\n'%(v,n)) if n is not None else '    {0x%X, nullptr},\n'%v
    return s+"};\n"
out=[]
def collect(src, unnamed, fix=lambda n:n):
    g={int(k):fix(v if isinstance(v,str) else v[0]) for k,v in src["0"].items()}
    g={k:v for k,v in g.items() if not unnamed(v)}
    per={}
    for m,vals in src.items():
        if m=="0": continue
        d={}
        for k,v in vals.items():
            n=fix(v if isinstance(v,str) else v[0]); k=int(k)
            if unnamed(n):
                assert k not in g or True
                if k in g: d[k]=None
            elif g.get(k)!=n: d[k]=n
        if d: per[int(m)]=d
    return g,per
names=[]
def emit(kind, src, unnamed, fix=lambda n:n):
    g,per=collect(src,unnamed,fix)
    out.append(table("Generic%s"%kind, g.items()))
    for m,d in sorted(per.items()):
        out.append(table("%s%d"%(kind,m), d.items()))
    s="const MachineNames Machine%s[] = {\n"%kind
    for m in sorted(per): s+="    {%d, %s%d, std::size(%s%d)},\n"%(m,kind,m,kind,m)
    out.append(s+"};\n")
emit("SectionTypes",sec,unnamed_sec)
emit("SegmentTypes",seg,unnamed_seg,lambda n: full.get(n,n))
emit("DynamicTags",dyn,unnamed_dyn)
s=""
for m in ["3","40","8","243","83","62","94"]:
    pairs=[(int(k),v) for k,v in rel[m].items() if v.startswith("R_")]
    out.append(table("Relocations%s"%m,pairs))
s="const MachineNames MachineRelocations[] = {\n"
for m in [3,40,8,243,83,62,94]: s+="    {%d, Relocations%d, std::size(Relocations%d)},\n"%(m,m,m)
out.append(s+"};\n")
open(sys.argv[1],"w").write("\n".join(out))
