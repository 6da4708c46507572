// The version of each dynamic symbol, from the SHT_GNU_versym section that
// goes with ".dynsym" and the SHT_GNU_verdef / SHT_GNU_verneed sections it
// refers to. Every chain is read inside its section with each step bounded:
// a chain that loops or leaves its section ends there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "elf/Elf.h"

class CSymbolVersions
{
public:
    // dynsymIndex: the section index of the dynamic symbol table.
    CSymbolVersions(const CELF& elf, unsigned dynsymIndex);

    // True when the file has a version section for that table.
    bool HasVersions() const;
    // The suffix readelf appends to symbol's name: "@@NAME" for its default
    // version definition, "@NAME" for a hidden definition or a version
    // required from another object, empty for indices 0 and 1, for an index
    // with no definition, and past the end of the versym table.
    std::string GetSuffix(unsigned symbol) const;

private:
    // A version definition (SHT_GNU_verdef entry) by its vd_ndx, or a
    // version needed (SHT_GNU_verneed auxiliary entry) by its vna_other.
    struct Version
    {
        uint16_t index = 0;
        bool base = false;  // index 1 flagged VER_FLG_BASE: the file itself
        bool named = false; // the name lies inside its string table
        uint32_t nameOffset = 0;
        std::string name;
    };

    const Version* Find(const std::vector<Version>& versions, uint16_t index) const;
    bool IsVersionSymbol(const Version& definition, uint32_t symbolName) const;

    const CELF* m_elf;
    CByteRange m_symbols;
    CByteRange m_versym;
    bool m_hasVersions = false;
    bool m_hasDefinitions = false;
    bool m_hasNeeds = false;
    unsigned m_symbolStrings = 0;
    unsigned m_definitionStrings = 0;
    // Sorted by index, the first of each index in chain order.
    std::vector<Version> m_definitions;
    std::vector<Version> m_needs;
};
