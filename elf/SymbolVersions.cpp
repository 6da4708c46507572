#include "elf/SymbolVersions.h"

#include <algorithm>

#include "elf/ByteReader.h"
#include "elf/VersionWalker.h"

namespace {

int FindSectionOfType(const CELF& elf, uint32_t type, int link)
{
    for (unsigned i = 0; i < elf.GetSectionCount(); ++i)
    {
        const ELFSECTIONHEADER* section = elf.GetSectionHeader(i);
        if (section->sh_type == type && (link < 0 || section->sh_link == static_cast<uint32_t>(link)))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

CSymbolVersions::CSymbolVersions(const CELF& elf, unsigned dynsymIndex)
    : m_elf(&elf)
{
    const ELFSECTIONHEADER* dynsym = elf.GetSectionHeader(dynsymIndex);
    if (dynsym == nullptr)
        return;
    const int versym = FindSectionOfType(elf, ElfSectionVersionSymbols, static_cast<int>(dynsymIndex));
    if (versym < 0)
        return;
    m_hasVersions = true;
    m_symbols = elf.GetSectionBytes(dynsymIndex);
    m_versym = elf.GetSectionBytes(static_cast<unsigned>(versym));
    m_symbolStrings = dynsym->sh_link;

    const auto makeVersion = [&elf](uint16_t index, unsigned strings, uint32_t nameOffset) {
        Version version;
        version.index = index;
        version.nameOffset = nameOffset;
        version.named = nameOffset < elf.GetSectionFileSize(strings);
        if (version.named)
            version.name = elf.GetString(strings, nameOffset);
        return version;
    };
    // A chain search stops at the first entry with the index it looks for,
    // so of several entries with one index the first in chain order counts.
    const auto keepFirstOfEach = [](std::vector<Version>& versions) {
        std::stable_sort(versions.begin(), versions.end(),
                         [](const Version& a, const Version& b) { return a.index < b.index; });
        versions.erase(std::unique(versions.begin(), versions.end(),
                                   [](const Version& a, const Version& b) { return a.index == b.index; }),
                       versions.end());
    };

    // The chains as readelf follows them for a symbol: an entry after
    // another until a step of 0, within the walker's bounds.
    const int verdef = FindSectionOfType(elf, ElfSectionVersionDefinitions, -1);
    if (verdef >= 0)
    {
        m_hasDefinitions = true;
        m_definitionStrings = elf.GetSectionHeader(static_cast<unsigned>(verdef))->sh_link;
        CVersionWalker walker(elf.GetSectionBytes(static_cast<unsigned>(verdef)), VersionSection::Definitions, 0,
                              VersionStopRule::Lookup());
        VersionEntry entry;
        while (walker.NextEntry(entry))
        {
            Version version;
            version.index = entry.index;
            // Only the first auxiliary entry names the version; the others
            // name its parents.
            VersionAux aux;
            if (walker.NextAux(aux))
                version = makeVersion(entry.index, m_definitionStrings, aux.name);
            version.base = entry.index == ElfVersionGlobal && entry.flags == ElfVersionFlagBase;
            m_definitions.push_back(version);
        }
        keepFirstOfEach(m_definitions);
    }

    const int verneed = FindSectionOfType(elf, ElfSectionVersionNeeds, -1);
    if (verneed >= 0)
    {
        m_hasNeeds = true;
        const unsigned strings = elf.GetSectionHeader(static_cast<unsigned>(verneed))->sh_link;
        CVersionWalker walker(elf.GetSectionBytes(static_cast<unsigned>(verneed)), VersionSection::Needs, 0,
                              VersionStopRule::Lookup());
        VersionEntry entry;
        while (walker.NextEntry(entry))
        {
            VersionAux aux;
            while (walker.NextAux(aux))
                m_needs.push_back(makeVersion(aux.other, strings, aux.name));
        }
        keepFirstOfEach(m_needs);
    }
}

bool CSymbolVersions::HasVersions() const
{
    return m_hasVersions;
}

const CSymbolVersions::Version* CSymbolVersions::Find(const std::vector<Version>& versions, uint16_t index) const
{
    const auto found = std::lower_bound(versions.begin(), versions.end(), index,
                                        [](const Version& version, uint16_t key) { return version.index < key; });
    return found != versions.end() && found->index == index ? &*found : nullptr;
}

bool CSymbolVersions::IsVersionSymbol(const Version& definition, uint32_t symbolName) const
{
    // The symbol that carries the version's own name (an absolute symbol
    // "GLIBC_2.0" of version GLIBC_2.0) is shown bare. readelf compares the
    // string offsets, which only mean the same in one string table.
    if (m_definitionStrings == m_symbolStrings)
        return definition.nameOffset == symbolName;
    return definition.name == m_elf->GetString(m_symbolStrings, symbolName);
}

std::string CSymbolVersions::GetSuffix(unsigned symbol) const
{
    if (symbol >= m_versym.size / 2 || symbol >= m_symbols.size / ElfSymbolEntrySize)
        return std::string();
    const uint16_t version = CByteReader(m_versym).At(uint64_t(symbol) * 2).Read16();
    if (version == 0)
        return std::string();
    // Elf32_Sym: st_name, then st_shndx at 14.
    CByteReader entry = CByteReader(m_symbols).At(uint64_t(symbol) * ElfSymbolEntrySize);
    const uint32_t name = entry.Read32();
    entry.Skip(10);
    const uint16_t sectionIndex = entry.Read16();

    // A defined symbol looks for its version among the definitions first; a
    // copy-relocated variable is defined here yet names a needed version, so
    // a definition that does not answer falls through to the needs.
    if (sectionIndex != 0 && version != (ElfVersionHidden | ElfVersionGlobal) && m_hasDefinitions)
    {
        const Version* definition = Find(m_definitions, version & ElfVersionIndexMask);
        if (definition != nullptr)
        {
            if (definition->base)
                return std::string();
            if (definition->named && !IsVersionSymbol(*definition, name))
                return ((version & ElfVersionHidden) != 0 ? "@" : "@@") + definition->name;
        }
    }
    // Needed versions are matched on the whole value, hidden bit included.
    if (m_hasNeeds)
    {
        const Version* need = Find(m_needs, version);
        if (need != nullptr && need->named)
            return "@" + need->name;
    }
    return std::string();
}
