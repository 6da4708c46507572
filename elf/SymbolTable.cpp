#include "elf/SymbolTable.h"

#include <cstring>

#include "elf/ByteReader.h"
#include "elf/ElfConstants.h"

// Lets Linked start from an empty table; without the tag, the public constructor would look up
// ".symtab" by default.
CSymbolTable::CSymbolTable(const CELF& elf, Empty)
    : m_elf(&elf)
{
}

CSymbolTable::CSymbolTable(const CELF& elf, const char* tableName)
    : m_elf(&elf)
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
    // The division drops a partial entry at the end: 40 bytes give 2 entries.
    m_count = entries.size / ElfSymbolEntrySize;
    m_section = static_cast<unsigned>(index);
    m_stringSection = symtab->sh_link;
    // Decided by the section's type, not by the name it was found under.
    m_dynamic = symtab->sh_type == ElfSectionDynamicSymbols;
}

CSymbolTable CSymbolTable::Linked(const CELF& elf, unsigned section)
{
    CSymbolTable table(elf, Empty());
    const ELFSECTIONHEADER* symbols = elf.GetSectionHeader(section);
    // Any other link leaves the table empty, so every symbol index reads as
    // outside it.
    if (symbols == nullptr ||
        (symbols->sh_type != ElfSectionSymbolTable && symbols->sh_type != ElfSectionDynamicSymbols))
        return table;
    const CByteRange entries = elf.GetSectionBytes(section);
    table.m_entries = entries.data;
    table.m_count = entries.size / ElfSymbolEntrySize;
    table.m_section = section;
    // Not checked here, unlike in the constructor: entries stay readable by index even when the
    // link gives no usable names.
    table.m_stringSection = symbols->sh_link;
    table.m_dynamic = symbols->sh_type == ElfSectionDynamicSymbols;
    return table;
}

unsigned CSymbolTable::GetCount() const
{
    return m_count;
}

ELFSYMBOL CSymbolTable::GetSymbol(unsigned index) const
{
    // Zeroed first, because ReadSymbol leaves it alone when index is out of range.
    ELFSYMBOL symbol = ELFSYMBOL();
    ReadSymbol(index, symbol);
    return symbol;
}

bool CSymbolTable::ReadSymbol(unsigned index, ELFSYMBOL& symbol) const
{
    if (index >= m_count)
        return false;
    // Copying avoids any need for the entry to be aligned in the file bytes, and the size_t
    // product keeps a large index from overflowing 32 bits where size_t is wider.
    std::memcpy(&symbol, m_entries + static_cast<size_t>(index) * ElfSymbolEntrySize, ElfSymbolEntrySize);
    return true;
}

std::string CSymbolTable::GetName(unsigned index) const
{
    if (index >= m_count)
        return std::string();
    return m_elf->GetString(m_stringSection, GetSymbol(index).st_name);
}

void CSymbolTable::GetNameBytes(unsigned index, const char*& data, size_t& length) const
{
    // Set before any return, so data is never null, even for a bad index or a name that cannot be
    // read. Callers should go by length, since a name cut at the table's end has no NUL there.
    data = "";
    length = 0;
    if (index >= m_count)
        return;
    const CByteRange name = GetNameBytes(GetSymbol(index));
    if (name.data == nullptr)
        return;
    data = reinterpret_cast<const char*>(name.data);
    length = name.size;
}

CByteRange CSymbolTable::GetNameBytes(const ELFSYMBOL& symbol) const
{
    return m_elf->GetStringBytes(m_stringSection, symbol.st_name);
}

uint32_t CSymbolTable::GetSectionIndex(unsigned index, const ELFSYMBOL& symbol) const
{
    if (symbol.st_shndx != ElfSectionIndexExtended || m_section == 0)
        return symbol.st_shndx;
    const unsigned indices = m_elf->GetExtendedIndexSection(m_section);
    const CByteRange bytes = indices == 0 ? CByteRange() : m_elf->GetSectionBytes(indices);
    if (index >= bytes.size / 4)
        return symbol.st_shndx;
    return CByteReader(bytes).At(uint64_t(index) * 4).Read32();
}
