// Reader of the NAME.readelf reference files (readelf -h -S -l -s -W).
#pragma once

#include <cstdint>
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
};

// "[Nr] Name Type Addr Off Size ES Flg Lk Inf Al"
struct ReadelfSection
{
    unsigned index;
    std::string name;
    std::string typeText; // "PROGBITS"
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
    std::string flagsText; // "R E" as printed, trailing blanks removed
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
    std::string typeText; // "FUNC"
    std::string bindText; // "GLOBAL"
    std::string visText;  // "DEFAULT"
    std::string ndxText;  // "UND", "ABS", "COM" or the index in decimal
    std::string name;
};

struct ReadelfReport
{
    ReadelfHeader header;
    std::vector<ReadelfSection> sections;
    std::vector<ReadelfSegment> segments;
    std::vector<ReadelfSymbol> symbols;
};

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

// Throws std::runtime_error when the file cannot be read or a row does not
// parse.
ReadelfReport ReadReadelf(const std::string& path);
// The report kept beside a fixture: FixturePath(name + ".readelf").
ReadelfReport ReadFixtureReadelf(const std::string& fixtureName);

} // namespace TestSupport
