// Which symbol holds an address, by Go to Address's rule: a symbol holds
// its value to value + size - 1 (its value alone when its size is 0; in ARM
// files a function's Thumb bit cleared), one that is no marker before a
// marker (a mapping, section or file symbol), then the narrowest, then the
// first in the table. One sorted index of the symbol table (".symtab", else
// ".dynsym"), asked by every row that names an address.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "elf/SymbolTable.h"

class CELF;

class CAddressSymbols
{
public:
    // elf must outlive the object. relocatable: symbols are looked up by
    // their section too (an object file's sections all start at 0).
    explicit CAddressSymbols(const CELF& elf);

    // The symbol holding address in section (its index; ignored unless
    // the file is relocatable); false when none does. offset: from the
    // symbol's start.
    bool Find(uint32_t address, unsigned section, unsigned& symbol, uint32_t& offset) const;
    // "main + 0x1C", "main" at its start: Go to Address's name of the
    // address; empty when no symbol holds it.
    std::string Name(uint32_t address, unsigned section) const;
    const CSymbolTable& GetTable() const { return m_table; }

    // Symbols looked at, at most, before the nearest start: spans nested
    // deeper than this are not seen.
    static constexpr unsigned MaxLookBack = 64;

private:
    struct Span
    {
        uint32_t key; // the section in an object file, else 0
        uint32_t start;
        uint32_t size;
        uint32_t index;
        bool marker;
    };

    CSymbolTable m_table;
    bool m_relocatable = false;
    std::vector<Span> m_spans;
    // The largest end (start + size, 64-bit) of the spans up to each one,
    // per key: where looking back can stop.
    std::vector<uint64_t> m_reach;
};
