/*
 * Turns group sections into records in one pass over the section table, and puts a flags word into
 * text. For each group the pass resolves the signature first, then reads the flags and members, so
 * a group that fails a check is dropped before it claims any section. The table of claimed
 * sections is shared by the groups, and the order of the pass decides which of them gets a section
 * listed twice.
 */
#include "elf/SectionGroups.h"

#include <cstdio>
#include <vector>

#include "elf/ByteReader.h"
#include "elf/Elf.h"

std::string GroupFlagsText(uint32_t flags)
{
    if (flags == 0)
        return std::string();
    // Just the exact value gets the plain word: the same bit beside others goes to the bracketed
    // form, which has no word for it.
    if (flags == ElfGroupComdat)
        return "COMDAT";
    char text[32];
    std::snprintf(text, sizeof text, "[0x%x: ", flags);
    std::string out = text;
    if (flags & ElfGroupOsMask)
        out += "<OS specific>";
    if (flags & ElfGroupProcessorMask)
        out += "<PROC specific>";
    if (flags & ~(ElfGroupComdat | ElfGroupOsMask | ElfGroupProcessorMask))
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
        // The bound counts whole entries among the bytes obtained, so the reads below stay within
        // the table.
        if (section.sh_info >= table.size / ElfSymbolEntrySize)
            continue;
        // Elf32_Sym: st_name, st_value, st_size, st_info, st_other, st_shndx.
        CByteReader symbol = CByteReader(table).At(uint64_t(section.sh_info) * ElfSymbolEntrySize);
        const uint32_t name = symbol.Read32();
        symbol.Skip(8);
        const uint8_t info = symbol.Read8();
        symbol.Skip(1);
        const unsigned named = symbol.Read16();
        SectionGroup group;
        group.section = index;
        if (ElfSymbolType(info) == ElfSymbolTypeSection)
        {
            if (named == 0 || named >= count)
                continue;
            group.signature = elf.GetSectionName(named);
        }
        else
        {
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
        CByteReader words(bytes);
        group.flags = words.Read32();
        if (grouped.empty())
            grouped.resize(count, false);
        while (words.GetRemaining() >= 4)
        {
            const uint32_t member = words.Read32();
            // Repeats are dropped within a group as well as across groups: after {5, 6}, a group
            // {6, 7, 7} keeps one 7.
            if (member >= count || (member != 0 && grouped[member]))
                continue;
            grouped[member] = true;
            group.members.push_back(member);
        }
        // A group whose members were all dropped is still listed.
        groups.push_back(std::move(group));
    }
    return groups;
}
