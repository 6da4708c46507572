// Reader of readelf's answers (readelf -h -S -l -s -W): the NAME.readelf
// reference files beside the fixtures, readelf's output for any file in the
// cross-check, and the -S and -l blocks the table tests read
// (ReadelfTables.h); and readelf's texts as numbers and in the symbol
// list's notation.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

namespace TestSupport {

struct ReadelfHeader
{
    uint8_t ident[16];
    std::string classText;   // "ELF32"
    std::string dataText;    // "2's complement, little endian"
    std::string typeText;    // "EXEC (Executable file)"
    std::string machineText; // "Intel 80386"
    uint32_t version;        // the "Version: 0x1" line
    uint32_t entry;
    uint32_t phoff;
    uint32_t shoff;
    uint32_t flags;
    uint32_t ehsize;
    uint32_t phentsize;
    uint32_t phnum;
    uint32_t shentsize;
    uint32_t shnum;
    uint32_t shstrndx;
    // Every "Key: value" line as printed; the second "Version" line (e_version)
    // as "Version#2".
    std::map<std::string, std::string> lines;
};

// "[Nr] Name Type Addr Off Size ES Flg Lk Inf Al"
struct ReadelfSection
{
    unsigned index;
    std::string name;
    std::string typeText; // "PROGBITS"; blanks between words kept
    uint32_t addr;
    uint32_t offset;
    uint32_t size;
    uint32_t entsize;
    std::string flagsText; // "AX", empty for none
    uint32_t link;
    uint32_t info;
    uint32_t align;
};

// "Type Offset VirtAddr PhysAddr FileSiz MemSiz Flg Align"
struct ReadelfSegment
{
    std::string typeText; // "LOAD"
    uint32_t offset;
    uint32_t vaddr;
    uint32_t paddr;
    uint32_t filesz;
    uint32_t memsz;
    std::string flagsText; // the letters as printed, blanks left out ("RE")
    uint32_t flags;        // R = 4, W = 2, E = 1
    uint32_t align;
};

// "Num: Value Size Type Bind Vis Ndx Name"
struct ReadelfSymbol
{
    std::string table; // the section, e.g. ".symtab"
    unsigned index;
    uint32_t value;
    uint32_t size;
    std::string typeText; // "FUNC", or "<OS specific>: 10" and the like
    std::string bindText; // "GLOBAL"
    std::string visText;  // "DEFAULT"
    std::string ndxText;  // "UND", "ABS", "COM" or the index in decimal
    std::string name;     // as printed: ".dynsym" names carry the version ("puts@GLIBC_2.0 (2)")
};

struct ReadelfReport
{
    ReadelfHeader header;
    std::vector<ReadelfSection> sections;
    std::vector<ReadelfSegment> segments;
    // The "Section to Segment mapping" of each segment: its section names
    // with one blank between them.
    std::vector<std::string> segmentSections;
    std::vector<std::string> symbolTables; // the tables readelf printed, empty ones too
    std::vector<ReadelfSymbol> symbols;
};

// readelf's numbers: decimal, or hexadecimal after "0x" (ReadelfNumber);
// hexadecimal with or without "0x" (ReadelfHexNumber); blanks around either
// are left out. ReadelfIsHex: at least minimum hex digits and nothing else.
uint32_t ReadelfNumber(const std::string& text);
uint32_t ReadelfHexNumber(const std::string& text);
bool ReadelfIsHex(const std::string& text, std::size_t minimum);

// readelf's texts as the numbers in the file. Throw std::invalid_argument for
// a text they do not know, so a comparison never passes by accident.
uint32_t ReadelfFileType(const std::string& text);     // "EXEC (Executable file)" -> 2
uint32_t ReadelfSectionType(const std::string& text);  // "PROGBITS" -> 1
uint32_t ReadelfSectionFlags(const std::string& text); // "WAX" -> 7
uint32_t ReadelfSegmentType(const std::string& text);  // "LOAD" -> 1
uint8_t ReadelfSymbolType(const std::string& text);    // "FUNC" -> 2
uint8_t ReadelfSymbolBind(const std::string& text);    // "GLOBAL" -> 1
uint16_t ReadelfSymbolIndex(const std::string& text);  // "UND" -> 0, "ABS" -> 0xFFF1, "7" -> 7

// readelf's symbol texts in the symbol list's notation ("FUNC" -> "STT_FUNC",
// "LOCAL" -> "STB_LOCAL", "UND" -> "SHN_UNDEF", "COM" -> "65522"). Throw
// std::out_of_range for a type or binding readelf names that the list does not.
std::wstring ReadelfSymbolTypeAsListed(const std::string& text);
std::wstring ReadelfSymbolBindAsListed(const std::string& text);
std::wstring ReadelfSymbolIndexAsListed(const std::string& text);
// The name as the string table holds it: readelf's version ("@GLIBC_2.0 (2)")
// taken off a ".dynsym" name.
std::string ReadelfSymbolNameAsListed(const ReadelfSymbol& symbol);
// That version as the "Version" column shows it ("@GLIBC_2.0", "@@GLIBC_2.1"):
// without its index (" (2)"); empty for other tables and unversioned names.
std::string ReadelfSymbolVersion(const ReadelfSymbol& symbol);

// A readelf symbol row as the symbol list shows it: name, value, size, type,
// binding, section. Types and bindings that the list shows as numbers (TLS,
// IFUNC, UNIQUE) come as those numbers; a text readelf has no number for
// throws std::invalid_argument. readelf names a section symbol after its
// section, where the list shows the symbol's own (empty) name.
using ReadelfListedRow = std::array<std::wstring, 6>;
// A number as the pages and the list show it ("0x0804A01C"), made without the
// FormatHex that they use.
std::wstring Hex8Text(uint32_t value);
ReadelfListedRow ReadelfSymbolAsListed(const ReadelfSymbol& symbol);

// readelf's rows of one symbol table, in table order.
std::vector<ReadelfSymbol> ReadelfTableRows(const ReadelfReport& report, const std::string& table);

// Throws std::runtime_error when a row does not parse.
ReadelfReport ParseReadelf(std::istream& text);
// Throws std::runtime_error when the file cannot be read or a row does not
// parse.
ReadelfReport ReadReadelf(const std::string& path);

} // namespace TestSupport
