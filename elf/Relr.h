// SHT_RELR sections: the packed relative relocations, one address word (even)
// or one bitmap word (odd) after another, decoded as readelf decodes them
// into the addresses they relocate; and readelf's symbolic form of an
// address ("main + 0x10").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "elf/ElfRelocations.h"

class CRelrSection
{
public:
    // section: an SHT_RELR section (any other relocates nothing). Its whole
    // words inside both sh_size and the file are read.
    CRelrSection(const CELF& elf, unsigned section);

    unsigned GetSection() const { return m_section; }
    // The addresses the section relocates, at most 0xFFFFFFFE.
    uint32_t GetCount() const { return m_count; }
    // Address index (below GetCount); 0 past it.
    uint32_t GetAddress(uint32_t index) const;
    // The address as a relocation record: kind Relr, info 0, and the
    // machine's relative type (RelativeRelocationType).
    ElfRelocation Read(uint32_t index) const;

private:
    // One per word: the index of its first address and, for a bitmap, the
    // address its bit 1 stands for.
    struct Word
    {
        uint32_t first;
        uint32_t base;
    };

    unsigned m_section = 0;
    uint32_t m_type = 0;
    CByteRange m_words;
    std::vector<Word> m_index;
    uint32_t m_count = 0;
};

// The type a REL entry would have for the same relocation: R_386_RELATIVE,
// R_ARM_RELATIVE, R_MIPS_REL32, R_RISCV_RELATIVE, ...; 0 for a machine
// without one.
uint32_t RelativeRelocationType(uint16_t machine);

// Addresses named after the symbol at or below them: the defined function,
// object and untyped symbols of ".symtab", or of ".dynsym" without one.
class CSymbolicAddresses
{
public:
    explicit CSymbolicAddresses(const CELF& elf);
    // "name" for a symbol's own address, "name + 0x10" inside or after it;
    // empty below every symbol.
    std::string Name(uint32_t address) const;

private:
    struct Symbol
    {
        uint32_t value;
        unsigned index;
    };
    CSymbolTable m_table;
    std::vector<Symbol> m_sorted;
};
