// The version of each dynamic symbol, from the SHT_GNU_versym section that
// goes with ".dynsym" and the SHT_GNU_verdef / SHT_GNU_verneed sections it
// refers to. Every chain is read inside its section with each step bounded:
// a chain that loops or leaves its section ends there.
#pragma once

#include <string>
#include <vector>

class CELF;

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
};
