// The bounded listing of a symbol table section (".symtab", ".dynsym"): only
// whole 16-byte entries that lie inside both the section and the file, names
// read within the linked string table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "elf/Elf.h"
#include "elf/ElfTypes.h"

class CSymbolTable
{
public:
    // The first section named tableName. Empty when there is none or its
    // sh_link names no section.
    explicit CSymbolTable(const CELF& elf, const char* tableName = SymbolTableName);
    // The table a relocation section links to: empty unless section is an
    // SHT_SYMTAB or SHT_DYNSYM section; names from its sh_link as it is.
    static CSymbolTable Linked(const CELF& elf, unsigned section);

    static constexpr const char* SymbolTableName = ".symtab";
    static constexpr const char* DynamicSymbolTableName = ".dynsym";

    unsigned GetCount() const;
    const CELF& GetElf() const { return *m_elf; }
    // The section the entries are read from (0 for an empty table).
    unsigned GetSection() const { return m_section; }
    bool IsDynamic() const { return m_dynamic; }
    // Entry index (below GetCount), copied out of the file bytes; zeros
    // past the end.
    ELFSYMBOL GetSymbol(unsigned index) const;
    // False, leaving symbol alone, for an index at or past GetCount.
    bool ReadSymbol(unsigned index, ELFSYMBOL& symbol) const;
    // The entry's name: empty when st_name lies outside the string table,
    // cut at the table's end when it has no terminating NUL there.
    std::string GetName(unsigned index) const;
    // The same name read in place: its bytes in the file, by GetName's rule.
    void GetNameBytes(unsigned index, const char*& data, size_t& length) const;
    // A symbol's name bytes by GetName's rule, for a symbol already read.
    CByteRange GetNameBytes(const ELFSYMBOL& symbol) const;
    // The section of entry index, read already as symbol: its st_shndx, or
    // for SHN_XINDEX the index the table's SHT_SYMTAB_SHNDX section holds
    // for it (SHN_XINDEX itself when there is none, or it is too short).
    uint32_t GetSectionIndex(unsigned index, const ELFSYMBOL& symbol) const;

private:
    struct Empty
    {
    };
    CSymbolTable(const CELF& elf, Empty);

    const CELF* m_elf;
    const uint8_t* m_entries = nullptr;
    unsigned m_count = 0;
    unsigned m_section = 0;
    unsigned m_stringSection = 0;
    bool m_dynamic = false;
};
