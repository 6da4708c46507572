// The section groups as readelf -g -W lists them: each SHT_GROUP section whose
// signature symbol can be found, with its flags word and its members.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CELF;

struct SectionGroup
{
    unsigned section = 0;          // the SHT_GROUP section's index
    std::string signature;         // the symbol's name, a section symbol's section name, or "<corrupt>"
    uint32_t flags = 0;            // the first word
    std::vector<unsigned> members; // section indices, in the group's order
};

// Members are the indices after the flags word that name a section of the
// table and that no earlier group holds (section 0 may repeat, as readelf
// allows). A group is left out, as readelf leaves it, when its sh_link is not
// an SHT_SYMTAB section, its sh_info is not a symbol of that table, its
// section symbol names no section, its sh_entsize exceeds its sh_size, or
// its bytes are not whole inside the file.
std::vector<SectionGroup> DecodeSectionGroups(const CELF& elf);

// readelf's words for the flags word: "COMDAT", "" for 0, and otherwise
// "[0x%x: <OS specific><PROC specific><unknown>]" by the bits set.
std::string GroupFlagsText(uint32_t flags);
