#include "elf/SectionGroups.h"

#include <cstdio>
#include <vector>

#include "elf/Elf.h"

namespace {

constexpr uint32_t GroupComdat = 1;                 // GRP_COMDAT
constexpr uint32_t GroupOsMask = 0x0FF00000;        // GRP_MASKOS
constexpr uint32_t GroupProcessorMask = 0xF0000000; // GRP_MASKPROC

uint32_t Read32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

} // namespace

std::string GroupFlagsText(uint32_t flags)
{
    if (flags == 0)
        return std::string();
    if (flags == GroupComdat)
        return "COMDAT";
    char text[32];
    std::snprintf(text, sizeof text, "[0x%x: ", flags);
    std::string out = text;
    if (flags & GroupOsMask)
        out += "<OS specific>";
    if (flags & GroupProcessorMask)
        out += "<PROC specific>";
    if (flags & ~(GroupComdat | GroupOsMask | GroupProcessorMask))
        out += "<unknown>";
    return out + "]";
}

std::vector<SectionGroup> DecodeSectionGroups(const CELF& elf)
{
    const unsigned count = elf.GetSectionCount();
    std::vector<SectionGroup> groups;
    std::vector<bool> grouped;
    for (unsigned index = 0; index < count; ++index)
    {
        const ELFSECTIONHEADER& section = *elf.GetSectionHeader(index);
        if (section.sh_type != ElfSectionGroup)
            continue;
        if (section.sh_link >= count || elf.GetSectionHeader(section.sh_link)->sh_type != ElfSectionSymbolTable)
            continue;
        const ELFSECTIONHEADER& symbols = *elf.GetSectionHeader(section.sh_link);
        const CByteRange table = elf.GetSectionBytes(section.sh_link);
        if (section.sh_info >= table.size / ElfSymbolEntrySize)
            continue;
        const uint8_t* symbol = table.data + static_cast<size_t>(section.sh_info) * ElfSymbolEntrySize;
        SectionGroup group;
        group.section = index;
        if (ElfSymbolType(symbol[12]) == ElfSymbolTypeSection)
        {
            const unsigned named = static_cast<unsigned>(symbol[14] | symbol[15] << 8);
            if (named == 0 || named >= count)
                continue;
            group.signature = elf.GetSectionName(named);
        }
        else
        {
            const uint32_t name = Read32(symbol);
            group.signature = symbols.sh_link < count && name < elf.GetSectionFileSize(symbols.sh_link)
                                  ? elf.GetString(symbols.sh_link, name)
                                  : "<corrupt>";
        }
        if (section.sh_entsize > section.sh_size)
            continue;
        // readelf reads the whole section or none of it.
        const CByteRange bytes = elf.GetSectionBytes(index);
        if (bytes.size < section.sh_size || bytes.size < 4)
            continue;
        group.flags = Read32(bytes.data);
        if (grouped.empty())
            grouped.resize(count, false);
        for (uint32_t at = 4; at + 4 <= bytes.size; at += 4)
        {
            const uint32_t member = Read32(bytes.data + at);
            if (member >= count || (member != 0 && grouped[member]))
                continue;
            grouped[member] = true;
            group.members.push_back(member);
        }
        groups.push_back(std::move(group));
    }
    return groups;
}
