#include "elf/VersionTables.h"

#include <cstdio>

#include "elf/Elf.h"

namespace {

// Elf32_Verdef, Elf32_Verdaux, Elf32_Verneed, Elf32_Vernaux.
constexpr uint32_t DefinitionSize = 20;
constexpr uint32_t DefinitionAuxSize = 8;
constexpr uint32_t NeedSize = 16;
constexpr uint32_t NeedAuxSize = 16;
constexpr uint16_t FlagBase = 1; // VER_FLG_BASE
constexpr uint16_t FlagWeak = 2; // VER_FLG_WEAK
constexpr uint16_t FlagInfo = 4; // VER_FLG_INFO

uint16_t Read16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

uint32_t Read32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// size bytes at offset inside range; 64-bit so that adding a step never wraps.
bool Fits(const CByteRange& range, uint64_t offset, uint32_t size)
{
    return offset <= range.size && size <= range.size - offset;
}

std::string Number(const char* format, uint32_t value)
{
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
    if (flags & FlagBase)
        add("BASE");
    if (flags & FlagWeak)
        add("WEAK");
    if (flags & FlagInfo)
        add("INFO");
    if (flags & ~(FlagBase | FlagWeak | FlagInfo))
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
        const CByteRange bytes = elf.GetSectionBytes(section);
        uint32_t budget = bytes.size / DefinitionAuxSize;
        uint64_t at = 0;
        for (uint32_t count = 0; count < header.sh_info && budget > 0 && Fits(bytes, at, DefinitionSize); ++count)
        {
            --budget;
            const uint8_t* entry = bytes.data + at;
            VersionDefinition definition;
            definition.flags = Read16(entry + 2);
            definition.index = Read16(entry + 4);
            const uint16_t auxCount = Read16(entry + 6);
            const uint32_t next = Read32(entry + 16);
            const uint64_t aux = at + Read32(entry + 12);
            // readelf lists no definition after one whose name leaves the
            // section.
            if (!Fits(bytes, aux, DefinitionAuxSize))
            {
                definitions.push_back(std::move(definition));
                break;
            }
            definition.name = Name(elf, header.sh_link, Read32(bytes.data + aux), "Name index: %u");
            // The auxiliary entries after the first name the parents; a step
            // shorter than an entry ends the chain unless it is the last
            // entry's 0.
            uint64_t parentAt = aux;
            size_t parentText = 0;
            for (unsigned parent = 1; parent < auxCount && budget > 0; ++parent)
            {
                const uint32_t step = Read32(bytes.data + parentAt + 4);
                if ((step < DefinitionAuxSize && !(parent == auxCount - 1u && step == 0)) ||
                    !Fits(bytes, parentAt + step, DefinitionAuxSize))
                    break;
                if (parentText >= MaxVersionParentText)
                {
                    definition.parentsCut = true;
                    break;
                }
                --budget;
                parentAt += step;
                definition.parents.push_back(
                    Name(elf, header.sh_link, Read32(bytes.data + parentAt), "name index: %u"));
                parentText += definition.parents.back().size() + 1;
            }
            definitions.push_back(std::move(definition));
            if (next < DefinitionSize)
                break;
            at += next;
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
        uint32_t budget = bytes.size / NeedAuxSize;
        uint64_t at = 0;
        for (uint32_t count = 0; count < header.sh_info && budget > 0 && Fits(bytes, at, NeedSize); ++count)
        {
            --budget;
            const uint8_t* entry = bytes.data + at;
            const uint16_t auxCount = Read16(entry + 2);
            const std::string file = Name(elf, header.sh_link, Read32(entry + 4), "%x");
            const uint32_t next = Read32(entry + 12);
            uint64_t aux = at + Read32(entry + 8);
            if (aux > bytes.size)
                break;
            for (unsigned i = 0; i < auxCount && budget > 0 && Fits(bytes, aux, NeedAuxSize); ++i)
            {
                --budget;
                const uint8_t* version = bytes.data + aux;
                VersionNeed need;
                need.file = file;
                need.hash = Read32(version);
                need.flags = Read16(version + 4);
                need.index = Read16(version + 6);
                need.name = Name(elf, header.sh_link, Read32(version + 8), "Name index: %x");
                needs.push_back(std::move(need));
                const uint32_t step = Read32(version + 12);
                if (step < NeedAuxSize)
                    break;
                aux += step;
            }
            if (next < NeedSize)
                break;
            at += next;
        }
    }
    return needs;
}
