/*
 * Finds a symbol section and reads its entries and names straight from the file's bytes. The
 * constructor does the locating once and keeps the start of the entries, the count of whole ones
 * and the index of the linked string section. The readers check their index against that count, so
 * a table whose sections were not found answers with zeroed symbols and empty names.
 */
#include "views/SymbolTable.h"

#include <cstring>

#include "elf/Elf.h"

namespace {

const unsigned kEntrySize = sizeof(ELFSYMBOL);

} // namespace

CSymbolTable::CSymbolTable(const CELF& elf, const char* tableName)
    : m_elf(elf)
{
    const int index = elf.FindSectionIndex(tableName);
    if (index < 0)
        return;
    const ELFSECTIONHEADER* symtab = elf.GetSectionHeader(static_cast<unsigned>(index));
    // A link that names no section (or one starting past the file's end)
    // leaves the list empty.
    if (elf.GetSectionData(symtab->sh_link) == nullptr)
        return;
    // Whole entries inside both sh_size and the file; a shorter tail and
    // sh_entsize are ignored.
    const CByteRange entries = elf.GetSectionBytes(static_cast<unsigned>(index));
    m_entries = entries.data;
    // The division drops a partial tail: 40 bytes hold 2 entries of 16.
    m_count = entries.size / kEntrySize;
    m_stringSection = symtab->sh_link;
}

unsigned CSymbolTable::GetCount() const
{
    return m_count;
}

ELFSYMBOL CSymbolTable::GetSymbol(unsigned index) const
{
    // Zeroed first for an index past the end. The copy avoids reading an entry that is not aligned
    // in the file.
    ELFSYMBOL symbol = ELFSYMBOL();
    if (index < m_count)
        std::memcpy(&symbol, m_entries + static_cast<size_t>(index) * kEntrySize, kEntrySize);
    return symbol;
}

std::string CSymbolTable::GetName(unsigned index) const
{
    if (index >= m_count)
        return std::string();
    return m_elf.GetString(m_stringSection, GetSymbol(index).st_name);
}

void CSymbolTable::GetNameBytes(unsigned index, const char*& data, size_t& length) const
{
    // Set before the early returns, so the caller gets an empty name, not a null pointer.
    data = "";
    length = 0;
    if (index >= m_count)
        return;
    const CByteRange name = m_elf.GetStringBytes(m_stringSection, GetSymbol(index).st_name);
    if (name.data == nullptr)
        return;
    data = reinterpret_cast<const char*>(name.data);
    length = name.size;
}

SymbolTexts CSymbolTable::GetTexts(unsigned index) const
{
    return GetSymbolTexts(GetSymbol(index), GetName(index));
}
