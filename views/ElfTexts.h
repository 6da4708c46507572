// Texts of the ELF pages: the names of enumerated field values and the
// fixed-format numbers. Portable, so they are tested and fuzzed natively.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "elf/ElfTypes.h"

class CSymbolTable;

// "0x" and exactly eight upper-case hexadecimal digits, the text of
// "0x%0.8X": every hexadecimal field of the pages and the symbol list.
std::wstring HexFieldText(uint32_t value);
// "%i": the 32-bit value read as signed.
std::wstring SignedFieldText(uint32_t value);

// Header fields: the table's name, else "Unknown (%i)". The 16-bit fields are
// zero-extended; the version prints as a signed 32-bit number.
std::wstring FileTypeText(uint16_t type);
std::wstring MachineText(uint16_t machine);
std::wstring VersionText(uint32_t version);

// Section fields: the table's name, else "Unknown (0x%0.8X)".
std::wstring SectionTypeText(uint32_t type);
// "0x%0.8X", then " (SHF_WRITE | SHF_ALLOC | SHF_EXECINSTR)" for the bits
// of those three that are set; nothing more when none of them is.
std::wstring SectionFlagsText(uint32_t flags);

// Segment type: the table's name, else "Unknown (0x%0.8X)".
std::wstring SegmentTypeText(uint32_t type);

// Symbol fields: the table's name, else the decimal value.
std::wstring SymbolTypeText(uint8_t info);    // low four bits
std::wstring SymbolBindingText(uint8_t info); // high four bits
std::wstring SymbolSectionText(uint16_t shndx);

// The forms, row by row, in the order of the pages' value boxes.
enum
{
    HeaderRowCount = 13,
    SectionRowCount = 9,
    SegmentRowCount = 8,
    SymbolColumnCount = 6
};

using HeaderTexts = std::array<std::wstring, HeaderRowCount>;
using SectionTexts = std::array<std::wstring, SectionRowCount>;
using SegmentTexts = std::array<std::wstring, SegmentRowCount>;
using SymbolTexts = std::array<std::wstring, SymbolColumnCount>;

extern const std::array<const wchar_t*, HeaderRowCount> HeaderLabels;
extern const std::array<const wchar_t*, SectionRowCount> SectionLabels;
extern const std::array<const wchar_t*, SegmentRowCount> SegmentLabels;
extern const std::array<const wchar_t*, SymbolColumnCount> SymbolColumnHeaders;

HeaderTexts GetHeaderTexts(const ELFHEADER& header);
SectionTexts GetSectionTexts(const ELFSECTIONHEADER& section);
SegmentTexts GetSegmentTexts(const ELFPROGRAMHEADER& segment);
// Name (already read from the string table, narrow), address, size, type,
// binding, section.
SymbolTexts GetSymbolTexts(const ELFSYMBOL& symbol, const std::string& name);
// The texts of entry index of a symbol table.
SymbolTexts GetSymbolTexts(const CSymbolTable& table, unsigned index);
