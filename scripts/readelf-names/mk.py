# Byte-built 32-bit little-endian ELF files and readelf's answers for them:
# the common part of the scripts here, which read readelf's names for every
# value of a range. generate.sh runs them in a scratch folder:
#   rel.py sec.py seg.py dyn.py  -> rel.json sec.json seg.json dyn.json
#   gen.py OUTPUT                -> the tables elf/ElfNames.cpp includes
#                                   (elf/ElfNameTables.inc)
#   dynval.py flg.py note.py     print how readelf writes dynamic values,
#                                section flag letters and note types (read
#                                by hand when the code that writes them
#                                changes)
import struct, subprocess, sys, re, os, tempfile
def elf(machine, sections=[], segments=[], etype=3):
    # sections: list of (name, type, data, link, info, entsize, flags)
    names = b"\0"; offs=[]
    for s in sections:
        offs.append(len(names)); names += s[0].encode()+b"\0"
    shs_name = len(names); names += b".shstrtab\0"
    body = bytearray(52)
    phoff = len(body); body += b"\0"*(32*len(segments))
    datas=[]
    for s in sections:
        while len(body)%4: body.append(0)
        datas.append(len(body)); body += s[2]
    shn_off=len(body); body += names
    while len(body)%4: body.append(0)
    shoff=len(body)
    sh = [b"\0"*40]
    for i,s in enumerate(sections):
        sh.append(struct.pack("<10I", offs[i], s[1], s[6] if len(s)>6 else 0, 0, datas[i], len(s[2]), s[3], s[4], 4, s[5]))
    sh.append(struct.pack("<10I", shs_name, 3, 0,0, shn_off, len(names),0,0,1,0))
    body += b"".join(sh)
    for i,p in enumerate(segments):
        body[phoff+32*i:phoff+32*i+32] = struct.pack("<8I", *p)
    hdr = b"\x7fELF\x01\x01\x01" + b"\0"*9 + struct.pack("<HHIIIIIHHHHHH", etype, machine, 1, 0, phoff if segments else 0, shoff, 0, 52, 32, len(segments), 40, len(sections)+2, len(sections)+1)
    body[0:52]=hdr
    return bytes(body)
def run(args, data):
    with tempfile.NamedTemporaryFile(suffix=".elf") as f:
        f.write(data)
        f.flush()
        return subprocess.run(["readelf"]+args+[f.name],capture_output=True,text=True).stdout
