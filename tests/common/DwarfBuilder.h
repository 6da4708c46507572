// DWARF written byte by byte for the tests: abbreviations, unit headers and
// their DIEs, line programs of DWARF 2 to 5, and compressed sections
// (SHF_COMPRESSED with a zlib stream), put into an i386 ELF file by
// CElfBuilder. 32-bit DWARF, little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/ElfBuilder.h"

namespace TestSupport {

// Little-endian bytes one after the other.
class CDwarfWriter
{
public:
    Bytes bytes;

    CDwarfWriter& U8(uint64_t value);
    CDwarfWriter& U16(uint64_t value);
    CDwarfWriter& U32(uint64_t value);
    CDwarfWriter& U64(uint64_t value);
    // An address of size bytes (4 or 8).
    CDwarfWriter& Address(uint64_t value, unsigned size);
    CDwarfWriter& Uleb(uint64_t value);
    CDwarfWriter& Sleb(int64_t value);
    // The text and its NUL.
    CDwarfWriter& String(const std::string& text);
    CDwarfWriter& Append(const Bytes& more);
    std::size_t Size() const { return bytes.size(); }
};

namespace Dw {
// The values the cases use, named as in the DWARF standard.
enum : uint32_t
{
    TagCompileUnit = 0x11,
    TagSubprogram = 0x2e,
    AtName = 0x03,
    AtStmtList = 0x10,
    AtLowPc = 0x11,
    AtHighPc = 0x12,
    AtLanguage = 0x13,
    AtCompDir = 0x1b,
    AtProducer = 0x25,
    AtExternal = 0x3f,
    AtRanges = 0x55,
    AtStrOffsetsBase = 0x72,
    FormAddr = 0x01,
    FormData2 = 0x05,
    FormData4 = 0x06,
    FormString = 0x08,
    FormData1 = 0x0b,
    FormStrp = 0x0e,
    FormUdata = 0x0f,
    FormSecOffset = 0x17,
    FormFlagPresent = 0x19,
    FormLineStrp = 0x1f,
    FormRnglistx = 0x23,
    FormStrx1 = 0x25,
    LangC99 = 0x0c,
};
} // namespace Dw

struct DwarfAttributeSpec
{
    uint32_t name;
    uint32_t form;
};

// One abbreviation declaration; a table is its declarations and a 0.
Bytes Abbreviation(uint64_t code, uint32_t tag, bool children, const std::vector<DwarfAttributeSpec>& attributes);

// A compile unit: its header (DWARF 5: DW_UT_compile) and its DIE bytes.
Bytes CompileUnit(unsigned version, unsigned addressSize, uint32_t abbreviations, const Bytes& dies);

// The opcodes of a line program, for LineProgram.
class CLineOps : public CDwarfWriter
{
public:
    CLineOps& SetAddress(uint64_t address, unsigned size = 4);
    CLineOps& AdvancePc(uint64_t bytes);
    CLineOps& AdvanceLine(int64_t lines);
    CLineOps& SetFile(uint64_t file);
    CLineOps& SetColumn(uint64_t column);
    CLineOps& Copy();
    CLineOps& EndSequence();
    // A special opcode that advances the address by `address` (0..16) and
    // the line by `line` (-3..8), then appends a row.
    CLineOps& Special(unsigned address, int line);
};

struct LineProgramShape
{
    unsigned version = 4;
    unsigned addressSize = 4; // DWARF 5 writes it in the header
    // DWARF 5: directory 0 and file 0 are the unit's own. Names given as
    // strings, or (names in .debug_line_str) as offsets of that section.
    std::vector<std::string> directories;
    std::vector<std::pair<std::string, unsigned>> files; // name, directory
    bool namesInLineStr = false;
    std::vector<uint32_t> directoryOffsets; // namesInLineStr
    std::vector<uint32_t> fileOffsets;      // namesInLineStr
};

// A whole line program: its header for shape, then the opcodes (line_base
// -3, line_range 12, opcode_base 13, as GNU as writes them).
Bytes LineProgram(const LineProgramShape& shape, const Bytes& opcodes);

// plain as an SHF_COMPRESSED section's bytes: its Elf32_Chdr (type, the
// size it claims) and the zlib stream of plain followed by zeros up to
// inflatedSize (at least plain's size).
Bytes Compressed(const Bytes& plain, uint64_t inflatedSize = 0, uint32_t type = 1, int64_t claimedSize = -1);

// An i386 executable holding these sections (compressed ones flagged
// SHF_COMPRESSED), with a .text at 0x1000 of 0x2000 bytes.
struct DwarfSection
{
    std::string name;
    Bytes bytes;
    bool compressed = false;
};
Bytes DwarfElf(const std::vector<DwarfSection>& sections);

} // namespace TestSupport
