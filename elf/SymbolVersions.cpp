#include "elf/SymbolVersions.h"

#include <algorithm>

namespace {

// Record sizes: Elf32_Verdef, Elf32_Verdaux, Elf32_Verneed, Elf32_Vernaux.
constexpr uint32_t DefinitionSize = 20;
constexpr uint32_t DefinitionAuxSize = 8;
constexpr uint32_t NeedSize = 16;
constexpr uint32_t NeedAuxSize = 16;

uint16_t Read16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

uint32_t Read32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// True when size bytes at offset lie inside range. offset is 64-bit so that
// adding a 32-bit step to an in-range offset never wraps.
bool Fits(const CByteRange& range, uint64_t offset, uint32_t size)
{
    return offset <= range.size && size <= range.size - offset;
}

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

    // Every step moves forward (offsets are 64-bit, steps unsigned) and a
    // chain ends at a zero step, at an entry outside its section, or once it
    // has read as many entries as the section's bytes hold: a well-formed
    // section never shares bytes between its entries.
    const int verdef = FindSectionOfType(elf, ElfSectionVersionDefinitions, -1);
    if (verdef >= 0)
    {
        m_hasDefinitions = true;
        const CByteRange bytes = elf.GetSectionBytes(static_cast<unsigned>(verdef));
        m_definitionStrings = elf.GetSectionHeader(static_cast<unsigned>(verdef))->sh_link;
        uint32_t budget = bytes.size / DefinitionSize;
        for (uint64_t at = 0; budget > 0 && Fits(bytes, at, DefinitionSize); --budget)
        {
            const uint8_t* entry = bytes.data + at;
            const uint16_t flags = Read16(entry + 2);
            const uint16_t index = Read16(entry + 4);
            const uint64_t aux = at + Read32(entry + 12);
            const uint32_t next = Read32(entry + 16);
            Version version;
            version.index = index;
            // Only the first auxiliary entry names the version; the others
            // name its parents.
            if (Fits(bytes, aux, DefinitionAuxSize))
                version = makeVersion(index, m_definitionStrings, Read32(bytes.data + aux));
            version.base = index == ElfVersionGlobal && flags == ElfVersionFlagBase;
            m_definitions.push_back(version);
            if (next == 0)
                break;
            at += next;
        }
        keepFirstOfEach(m_definitions);
    }

    const int verneed = FindSectionOfType(elf, ElfSectionVersionNeeds, -1);
    if (verneed >= 0)
    {
        m_hasNeeds = true;
        const CByteRange bytes = elf.GetSectionBytes(static_cast<unsigned>(verneed));
        const unsigned strings = elf.GetSectionHeader(static_cast<unsigned>(verneed))->sh_link;
        // One budget for the files and their versions together: the auxiliary
        // chains of several files could otherwise run over the same bytes
        // again and again.
        uint32_t budget = bytes.size / NeedSize;
        uint64_t at = 0;
        while (budget > 0 && Fits(bytes, at, NeedSize))
        {
            --budget;
            const uint8_t* entry = bytes.data + at;
            const uint32_t next = Read32(entry + 12);
            uint64_t aux = at + Read32(entry + 8);
            while (budget > 0 && Fits(bytes, aux, NeedAuxSize))
            {
                --budget;
                const uint8_t* need = bytes.data + aux;
                m_needs.push_back(makeVersion(Read16(need + 6), strings, Read32(need + 8)));
                const uint32_t auxNext = Read32(need + 12);
                if (auxNext == 0)
                    break;
                aux += auxNext;
            }
            if (next == 0)
                break;
            at += next;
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
    const uint16_t version = Read16(m_versym.data + static_cast<size_t>(symbol) * 2);
    if (version == 0)
        return std::string();
    const uint8_t* entry = m_symbols.data + static_cast<size_t>(symbol) * ElfSymbolEntrySize;
    const uint32_t name = Read32(entry);
    const uint16_t sectionIndex = Read16(entry + 14);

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
