#include "elf/VersionTables.h"

#include <cstdio>

#include "elf/Elf.h"
#include "elf/VersionWalker.h"

namespace {

std::string Number(const char* format, uint32_t value)
{
    // The longest text the callers ask for is "Name index: " with ten digits, 22 characters and
    // the terminator.
    char text[40];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A name from the section's string table (sh_link), or readelf's text for
// an offset outside it.
std::string Name(const CELF& elf, unsigned strings, uint32_t offset, const char* outside)
{
    if (offset < elf.GetSectionFileSize(strings))
        return elf.GetString(strings, offset);
    return Number(outside, offset);
}

} // namespace

std::string VersionFlagsText(uint16_t flags)
{
    if (flags == 0)
        return "none";
    std::string text;
    const auto add = [&text](const char* word) {
        if (!text.empty())
            text += " | ";
        text += word;
    };
    if (flags & ElfVersionFlagBase)
        add("BASE");
    if (flags & ElfVersionFlagWeak)
        add("WEAK");
    if (flags & ElfVersionFlagInfo)
        add("INFO");
    if (flags & ~(ElfVersionFlagBase | ElfVersionFlagWeak | ElfVersionFlagInfo))
        add("<unknown>");
    return text;
}

std::vector<VersionDefinition> DecodeVersionDefinitions(const CELF& elf)
{
    std::vector<VersionDefinition> definitions;
    for (unsigned section = 0; section < elf.GetSectionCount(); ++section)
    {
        const ELFSECTIONHEADER& header = *elf.GetSectionHeader(section);
        if (header.sh_type != ElfSectionVersionDefinitions)
            continue;
        CVersionWalker walker(elf.GetSectionBytes(section), VersionSection::Definitions, header.sh_info,
                              VersionStopRule::Listing());
        VersionEntry entry;
        while (walker.NextEntry(entry))
        {
            VersionDefinition definition;
            definition.flags = entry.flags;
            definition.index = entry.index;
            // The first auxiliary entry names the version, the others its
            // parents. readelf lists no definition after one whose name
            // leaves the section.
            VersionAux aux;
            if (!walker.NextAux(aux))
            {
                definitions.push_back(std::move(definition));
                break;
            }
            definition.name = Name(elf, header.sh_link, aux.name, "Name index: %u");
            size_t parentText = 0;
            while (walker.NextAux(aux))
            {
                if (parentText >= MaxVersionParentText)
                {
                    definition.parentsCut = true;
                    break;
                }
                definition.parents.push_back(Name(elf, header.sh_link, aux.name, "name index: %u"));
                parentText += definition.parents.back().size() + 1;
            }
            definitions.push_back(std::move(definition));
        }
    }
    return definitions;
}

std::vector<VersionNeed> DecodeVersionNeeds(const CELF& elf)
{
    std::vector<VersionNeed> needs;
    for (unsigned section = 0; section < elf.GetSectionCount(); ++section)
    {
        const ELFSECTIONHEADER& header = *elf.GetSectionHeader(section);
        if (header.sh_type != ElfSectionVersionNeeds)
            continue;
        const CByteRange bytes = elf.GetSectionBytes(section);
        CVersionWalker walker(bytes, VersionSection::Needs, header.sh_info, VersionStopRule::Listing());
        VersionEntry entry;
        while (walker.NextEntry(entry))
        {
            const std::string file = Name(elf, header.sh_link, entry.file, "%x");
            if (entry.auxOffset > bytes.size)
                break;
            VersionAux aux;
            while (walker.NextAux(aux))
            {
                VersionNeed need;
                need.file = file;
                need.hash = aux.hash;
                need.flags = aux.flags;
                need.index = aux.other;
                need.name = Name(elf, header.sh_link, aux.name, "Name index: %x");
                needs.push_back(std::move(need));
            }
        }
    }
    return needs;
}
