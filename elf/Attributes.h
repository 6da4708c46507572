// Build attributes as readelf -A -W lists them: the attribute sections of an
// ARM or RISC-V file (SHT_ARM_ATTRIBUTES / SHT_RISCV_ATTRIBUTES and
// SHT_GNU_ATTRIBUTES), the GNU attributes and ".MIPS.abiflags" of a MIPS
// file. Every read stays inside its section and inside the subsection and
// scope lengths it passes (as readelf cuts them); a ULEB128 ends at the end
// of its scope. Where readelf reports a section corrupt, a row says so where
// it does; a section that passes the end of the file is read as far as the
// file holds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CELF;

// One line of readelf's block. A scope is a row of its own: Tag "File
// Attributes", "Section Attributes" or "Symbol Attributes" (Value: the
// numbers), or "Unknown tag" (Value: the number); then a row per attribute
// (Tag "Tag_CPU_name", Value "\"7E-M\""), or per line of readelf's dump of
// attributes it cannot read (Tag "Unknown attribute"). ".MIPS.abiflags"
// gives a row per line of readelf's block (Tag "ISA", Value "MIPS32r2"), the
// ASEs joined by ", ". A problem's row has readelf's words in Tag ("Bad
// subsection length") and where and why in Value ("127 > 12 at 0xc: read to
// the subsection's end").
struct AttributeRow
{
    // Indices into AttributeRows::names: a section's and a subsection's
    // texts are kept once for all their rows (a hostile subsection may name
    // its vendor in megabytes and have a row per 16 bytes after it).
    uint32_t section = 0;
    uint32_t vendor = 0; // "aeabi", "riscv", "gnu"; empty for .MIPS.abiflags
    std::string tag;
    std::string value;
};

struct AttributeRows
{
    std::vector<std::string> names;
    std::vector<AttributeRow> rows;

    const std::string& Section(const AttributeRow& row) const { return names[row.section]; }
    const std::string& Vendor(const AttributeRow& row) const { return names[row.vendor]; }
};

// True when the file has a section readelf -A decodes for its machine.
bool HasAttributes(const CELF& elf);
AttributeRows DecodeAttributes(const CELF& elf);
