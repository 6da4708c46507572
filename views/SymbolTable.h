// The bounded listing of a symbol table section (".symtab", ".dynsym"): only
// whole 16-byte entries that lie inside both the section and the file, names
// read within the linked string table. Portable; the symbol pages show what
// this yields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "elf/ElfTypes.h"
#include "views/ElfTexts.h"

class CELF;

class CSymbolTable
{
public:
    // The first section named tableName. Empty when there is none or its
    // sh_link names no section.
    explicit CSymbolTable(const CELF& elf, const char* tableName = SymbolTableName);

    static constexpr const char* SymbolTableName = ".symtab";
    static constexpr const char* DynamicSymbolTableName = ".dynsym";

    unsigned GetCount() const;
    // Entry index (below GetCount), copied out of the file bytes.
    ELFSYMBOL GetSymbol(unsigned index) const;
    // The entry's name: empty when st_name lies outside the string table,
    // cut at the table's end when it has no terminating NUL there.
    std::string GetName(unsigned index) const;
    // The same name read in place: its bytes in the file, by GetName's rule.
    void GetNameBytes(unsigned index, const char*& data, size_t& length) const;
    SymbolTexts GetTexts(unsigned index) const;

private:
    const CELF& m_elf;
    const uint8_t* m_entries = nullptr;
    unsigned m_count = 0;
    unsigned m_stringSection = 0;
};
