#!/usr/bin/env python3
# readelf's words for build attributes, read from "readelf -A" on byte-built
# files, written as the tables that elf/Attributes.cpp includes: the ARM
# (aeabi) and RISC-V tag names, the ARM tags' value names, and the MIPS
# floating-point ABIs, ISA extensions and ASEs.
#
#   attributes.py OUTPUT       writes OUTPUT (elf/AttributeNames.inc)
#   attributes.py --check FILE fails when FILE differs from what readelf says
import os, re, struct, subprocess, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mk import elf  # noqa: E402

ARM, MIPS, RISCV = 40, 8, 243
SHT_ARM_ATTRIBUTES = 0x70000003  # SHT_RISCV_ATTRIBUTES has the same value
SHT_GNU_ATTRIBUTES = 0x6FFFFFF5
SHT_MIPS_ABIFLAGS = 0x7000002A
# ARM tags whose values readelf decodes by rules of their own (the profile
# letters, the alignments, compatibility's flag and vendor, nodefaults,
# also_compatible_with): elf/Attributes.cpp writes those; only their names
# come from here.
ARM_RULED = {7, 24, 25, 32, 64, 65}
TAGS = range(4, 128)
VALUES = range(0, 24)


def uleb(value):
    out = b""
    while True:
        byte = value & 0x7F
        value >>= 7
        if value:
            out += bytes([byte | 0x80])
        else:
            return out + bytes([byte])


def attributes(vendor, pairs):
    file_scope = b"\x01" + struct.pack("<I", 5 + len(pairs)) + pairs
    body = vendor + b"\0" + file_scope
    return b"A" + struct.pack("<I", 4 + len(body)) + body


def readelf_all(images):
    """readelf -A -W's output of each image, in order."""
    outputs = []
    with tempfile.TemporaryDirectory() as work:
        names = []
        for i, image in enumerate(images):
            name = os.path.join(work, "%d" % i)
            with open(name, "wb") as f:
                f.write(image)
            names.append(name)
        for start in range(0, len(names), 2048):
            part = names[start:start + 2048]
            out = subprocess.run(["readelf", "-A", "-W"] + part, capture_output=True, text=True).stdout
            if len(part) == 1:
                outputs.append(out)  # no "File:" line for one file
                continue
            pieces = re.split(r"^File: (\S+)\n", out, flags=re.M)
            found = {pieces[i]: pieces[i + 1] for i in range(1, len(pieces) - 1, 2)}
            outputs += [found.get(name, "") for name in part]
    return outputs


def tag_line(output):
    """The first "  Tag_X: value" line as (name, value), or (None, None)."""
    match = re.search(r"^  (Tag_\w+): (.*)$", output, re.M)
    return (match.group(1), match.group(2)) if match else (None, None)


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def attribute_tables(machine, section_type, vendor):
    """Per tag: its name, whether it holds a string, and its value names."""
    strings = readelf_all([elf(machine, [(".x.attributes", section_type, attributes(vendor, uleb(t) + b"xy\0"), 0,
                                          0, 0)]) for t in TAGS])
    numbers = readelf_all([elf(machine, [(".x.attributes", section_type, attributes(vendor, uleb(t) + uleb(v)), 0,
                                          0, 0)]) for t in TAGS for v in VALUES])
    tags = []
    for i, t in enumerate(TAGS):
        name, value = tag_line(strings[i])
        if name is None or name.startswith("Tag_unknown_"):
            continue
        texts = [tag_line(numbers[i * len(VALUES) + v])[1] for v in VALUES]
        if value == '"xy"':
            tags.append((t, name, "AttributeString", []))
        elif machine == ARM and t not in ARM_RULED and texts[-1] == "??? (%d)" % VALUES[-1]:
            table = []
            for v, text in enumerate(texts):
                if text == "??? (%d)" % v:
                    break
                table.append(text)
            tags.append((t, name, "AttributeTable", table))
        else:
            tags.append((t, name, "AttributeRuled", []))
    return tags


def emit_tags(lines, prefix, tags):
    for t, name, kind, table in tags:
        if table:
            lines.append("const char* const %sValues%d[] = {%s};" % (prefix, t, ", ".join(c_string(x) for x in table)))
    lines.append("const AttributeTag %sTags[] = {" % prefix)
    for t, name, kind, table in tags:
        values = "%sValues%d, %d" % (prefix, t, len(table)) if table else "nullptr, 0"
        lines.append("    {%d, %s, %s, %s}," % (t, c_string(name), kind, values))
    lines.append("};")
    lines.append("")


def abiflags(fp_abi=0, isa_ext=0, ases=0):
    return struct.pack("<HBBBBBBIIII", 0, 32, 2, 1, 1, 0, fp_abi, isa_ext, ases, 0, 0)


def mips_tables(lines):
    fp = readelf_all([elf(MIPS, [(".gnu.attributes", SHT_GNU_ATTRIBUTES, attributes(b"gnu", uleb(4) + uleb(v)), 0, 0,
                                  0)]) for v in range(16)])
    fp_names = [tag_line(out)[1] for out in fp]
    lines.append("// Tag_GNU_MIPS_ABI_FP and the FP ABI line, by value; \"??? (N)\" past them.")
    lines.append("const char* const MipsFpAbis[] = {%s};" %
                 ", ".join(c_string(x) for x in fp_names if not x.startswith("???")))
    ext = readelf_all([elf(MIPS, [(".MIPS.abiflags", SHT_MIPS_ABIFLAGS, abiflags(isa_ext=v), 0, 0, 0)])
                       for v in range(32)])
    lines.append("// The ISA Extension line, by value; \"Unknown (N)\" for the others.")
    lines.append("const NamedAttribute MipsIsaExtensions[] = {")
    for v, out in enumerate(ext):
        text = re.search(r"^ISA Extension: (.*)$", out, re.M).group(1)
        if not text.startswith("Unknown"):
            lines.append("    {%d, %s}," % (v, c_string(text)))
    lines.append("};")
    ases = readelf_all([elf(MIPS, [(".MIPS.abiflags", SHT_MIPS_ABIFLAGS, abiflags(ases=1 << b), 0, 0, 0)])
                        for b in range(32)])
    lines.append("// The ASEs, by bit, in the order readelf lists them.")
    named = []
    for b, out in enumerate(ases):
        text = re.search(r"^ASEs:\n\t(.*)$", out, re.M).group(1)
        if not text.startswith("Unknown"):
            named.append((b, text))
    # readelf's order is its own (DSP R3 after DSP R2): read it from all bits at once.
    every = readelf_all([elf(MIPS, [(".MIPS.abiflags", SHT_MIPS_ABIFLAGS,
                                     abiflags(ases=sum(1 << b for b, _ in named)), 0, 0, 0)])])[0]
    order = re.search(r"^ASEs:\n((?:\t.*\n)*)", every, re.M).group(1).split("\t")
    order = [x.strip() for x in order if x.strip()]
    by_name = {text: b for b, text in named}
    lines.append("const NamedAttribute MipsAses[] = {")
    for text in order:
        lines.append("    {0x%X, %s}," % (1 << by_name[text], c_string(text)))
    lines.append("};")
    lines.append("")


def generate():
    version = subprocess.run(["readelf", "--version"], capture_output=True, text=True).stdout.splitlines()[0]
    lines = ["// Generated by scripts/readelf-names/attributes.py from readelf's answers", "// (%s); do not edit." %
             version.strip(), ""]
    lines.append("// aeabi tags: name, kind, and for a table the names of its values.")
    emit_tags(lines, "Arm", attribute_tables(ARM, SHT_ARM_ATTRIBUTES, b"aeabi"))
    lines.append("// riscv tags.")
    emit_tags(lines, "RiscV", attribute_tables(RISCV, SHT_ARM_ATTRIBUTES, b"riscv"))
    mips_tables(lines)
    return "\n".join(lines)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2]) as f:
            kept = f.read()
        if kept != generate():
            sys.exit("attributes.py: %s is not what readelf says; run attributes.py %s" % (sys.argv[2], sys.argv[2]))
        print("attributes.py: %s matches readelf" % sys.argv[2])
    elif len(sys.argv) == 2:
        with open(sys.argv[1], "w") as f:
            f.write(generate())
    else:
        sys.exit("usage: attributes.py OUTPUT | attributes.py --check FILE")


if __name__ == "__main__":
    main()
