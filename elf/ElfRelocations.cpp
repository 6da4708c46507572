#include "elf/ElfRelocations.h"

#include <cstdio>
#include <cstring>

#include "elf/ByteReader.h"
#include "elf/SymbolVersions.h"

bool IsRelocationSection(const ELFSECTIONHEADER& section)
{
    return section.sh_type == ElfSectionRel || section.sh_type == ElfSectionRela;
}

// The symbol table first gets a stand-by link to section 0, because the real link is known only
// after the header has been checked. For any other kind of section the early return leaves the
// count at 0, so Read yields zero records.
CElfRelocationSection::CElfRelocationSection(const CELF& elf, unsigned section, const CSymbolVersions* versions)
    : m_elf(elf)
    , m_section(section)
    , m_symbols(CSymbolTable::Linked(elf, 0))
    , m_versions(versions)
{
    const ELFSECTIONHEADER* header = elf.GetSectionHeader(section);
    if (header == nullptr || !IsRelocationSection(*header))
        return;
    m_kind = header->sh_type == ElfSectionRela ? ElfRelocationKind::Rela : ElfRelocationKind::Rel;
    m_entries = elf.GetSectionBytes(section);
    // The division drops a partial entry at the end: 30 bytes of 12-byte RELA entries count as 2.
    // The entry size follows from the section type, not from sh_entsize.
    m_count = m_entries.size / (m_kind == ElfRelocationKind::Rela ? ElfRelaEntrySize : ElfRelEntrySize);
    m_symbols = CSymbolTable::Linked(elf, header->sh_link);
}

ElfRelocation CElfRelocationSection::Read(uint32_t index) const
{
    ElfRelocation relocation;
    relocation.kind = m_kind;
    if (index >= m_count)
        return relocation;
    const bool rela = m_kind == ElfRelocationKind::Rela;
    CByteReader entry =
        CByteReader(m_entries).At(static_cast<uint64_t>(index) * (rela ? ElfRelaEntrySize : ElfRelEntrySize));
    relocation.offset = entry.Read32();
    relocation.info = entry.Read32();
    relocation.type = ElfRelocationType(relocation.info);
    relocation.symbol = ElfRelocationSymbol(relocation.info);
    if (rela)
        relocation.addend = static_cast<int32_t>(entry.Read32());
    return relocation;
}

ElfSymbolRef CElfRelocationSection::ReadSymbol(const ElfRelocation& relocation) const
{
    ElfSymbolRef symbol;
    symbol.index = relocation.symbol;
    // Index 0 means that the relocation names no symbol, so the table's null entry is not looked
    // up.
    symbol.found = relocation.symbol != 0 && m_symbols.ReadSymbol(relocation.symbol, symbol.entry);
    return symbol;
}

std::string CElfRelocationSection::GetSymbolName(const ElfSymbolRef& symbol) const
{
    if (!symbol.found)
        return std::string();
    const ELFSYMBOL& entry = symbol.entry;
    if (ElfSymbolType(entry.st_info) != ElfSymbolTypeSection)
    {
        const CByteRange name = m_symbols.GetNameBytes(entry);
        return name.empty() ? std::string() : std::string(reinterpret_cast<const char*>(name.data), name.size);
    }
    if (entry.st_shndx == ElfSectionIndexUndefined)
        return "UND";
    if (entry.st_shndx == ElfSectionIndexAbsolute)
        return "ABS";
    if (entry.st_shndx == ElfSectionIndexCommon)
        return "COMMON";
    // Past SHN_LORESERVE through the table's SHT_SYMTAB_SHNDX section; the
    // other reserved indices name no section, however many the file has.
    const uint32_t section = m_symbols.GetSectionIndex(symbol.index, entry);
    const bool reserved = entry.st_shndx >= ElfSectionIndexLowReserve && entry.st_shndx != ElfSectionIndexExtended;
    if (!reserved && section < m_elf.GetSectionCount())
        return m_elf.GetSectionName(section);
    char text[24];
    std::snprintf(text, sizeof(text), "<section 0x%x>", static_cast<unsigned>(section));
    return text;
}

CByteRange CElfRelocationSection::GetSymbolNameBytes(const ElfSymbolRef& symbol) const
{
    if (!symbol.found || ElfSymbolType(symbol.entry.st_info) == ElfSymbolTypeSection)
        return CByteRange();
    return m_symbols.GetNameBytes(symbol.entry);
}

std::string CElfRelocationSection::GetVersionSuffix(const ElfSymbolRef& symbol) const
{
    if (m_versions == nullptr || !symbol.found || ElfSymbolType(symbol.entry.st_info) == ElfSymbolTypeSection)
        return std::string();
    return m_versions->GetSuffix(symbol.index);
}

CElfRelocations::CElfRelocations(const CELF& elf)
{
    const unsigned count = elf.GetSectionCount();
    std::vector<unsigned> versionTables;
    for (unsigned i = 0; i < count; ++i)
    {
        const ELFSECTIONHEADER& section = *elf.GetSectionHeader(i);
        if (!IsRelocationSection(section))
            continue;
        const CSymbolVersions* versions = nullptr;
        const ELFSECTIONHEADER* symbols = elf.GetSectionHeader(section.sh_link);
        if (symbols != nullptr && symbols->sh_type == ElfSectionDynamicSymbols)
        {
            size_t at = 0;
            while (at < versionTables.size() && versionTables[at] != section.sh_link)
                ++at;
            if (at == versionTables.size())
            {
                versionTables.push_back(section.sh_link);
                std::unique_ptr<CSymbolVersions> read(new CSymbolVersions(elf, section.sh_link));
                m_versions.push_back(read->HasVersions() ? std::move(read) : nullptr);
            }
            versions = m_versions[at].get();
        }
        m_sections.emplace_back(elf, i, versions);
    }
}

// Defined here because the header only declares CSymbolVersions, and unique_ptr needs the complete
// type to delete it.
CElfRelocations::~CElfRelocations() = default;
