// The functions and inlined calls of each unit with their code addresses,
// read from its DIEs the first time an address of the unit is asked about:
// the chain of calls that holds an address, innermost first, and the names
// of their functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/core/noncopyable.hpp>
#include <libdwarf.h>

#include "elf/Dwarf.h"
#include "elf/DwarfLibdwarf.h"

// A function, or a call inlined into the next one of a chain at the file
// and line of its call (numbered as the unit's line program numbers files).
struct DwarfCall
{
    Dwarf_Off die = 0;
    bool inlined = false;
    uint64_t callFile = 0;
    uint32_t callLine = 0;
};

class CDwarfInlineFrames : private boost::noncopyable
{
public:
    // Deeper DIE nesting than any compiler writes; a file nesting further is
    // read down to here, and a chain is no longer.
    static constexpr unsigned MaxDepth = 200;

    // units: how many there are; what was read of them is forgotten.
    void Reset(size_t units);

    // The innermost function or call holding address in unit (whose DIE is
    // at unitDie), then each one it lies in, up to the first that is no
    // inlined call. Empty when none holds it. A unit whose functions do not
    // fit in memory gives none.
    std::vector<DwarfCall> Find(Dwarf_Debug dbg, CDwarfDieReader& reader, size_t unit, Dwarf_Off unitDie,
                                unsigned version, uint64_t base, uint64_t address);

    // The linkage name where the DIE or those it links to (its abstract
    // origin, the declaration it completes) give one, as addr2line -C shows
    // it demangled; else the first plain name.
    static std::string FunctionName(Dwarf_Debug dbg, CDwarfDieReader& reader, Dwarf_Off die);

private:
    struct Function
    {
        std::vector<DwarfRange> ranges;
        int parent = -1;
        DwarfCall call;
    };
    struct Unit
    {
        bool read = false;
        std::vector<Function> functions;
    };

    void Walk(Dwarf_Debug dbg, CDwarfDieReader& reader, Dwarf_Die parent, unsigned version, uint64_t base,
              std::vector<Function>& functions, int function, unsigned depth);

    std::vector<Unit> m_units;
};
