// readelf's names: the tables elf/ElfNameTables.inc holds, written by
// scripts/readelf-names/generate.sh from readelf's own output over byte-built
// files holding every value of each range, one file per machine.
#include "elf/ElfNames.h"

#include <algorithm>
#include <iterator>

#include "elf/ElfConstants.h"

namespace {

struct NamedValue
{
    uint32_t value;
    const char* name;
};

struct MachineNames
{
    uint16_t machine;
    const NamedValue* names;
    std::size_t count;
};

#include "elf/ElfNameTables.inc"

// Tables are sorted by value.
const NamedValue* Find(const NamedValue* names, std::size_t count, uint32_t value)
{
    const NamedValue* end = names + count;
    // lower_bound gives the first entry whose value is not less than the one asked for, which may
    // be a larger one or the end; hence both tests below. An unsorted table would make it miss
    // names without any error.
    const NamedValue* found =
        std::lower_bound(names, end, value, [](const NamedValue& entry, uint32_t v) { return entry.value < v; });
    return found != end && found->value == value ? found : nullptr;
}

// The machine's own table goes first, so its name wins where a number is also in the generic
// table. A machine without a table, or whose table lacks the value, falls back to the generic one.
template <std::size_t MachineCount, std::size_t GenericCount>
const char* Lookup(const MachineNames (&machines)[MachineCount], const NamedValue (&generic)[GenericCount],
                   uint16_t machine, uint32_t value)
{
    for (const MachineNames& entry : machines)
    {
        if (entry.machine != machine)
            continue;
        if (const NamedValue* found = Find(entry.names, entry.count, value))
            return found->name;
        break;
    }
    const NamedValue* found = Find(generic, GenericCount, value);
    return found ? found->name : nullptr;
}

} // namespace

const char* SectionTypeName(uint16_t machine, uint32_t type)
{
    return Lookup(MachineSectionTypes, GenericSectionTypes, machine, type);
}

const char* SegmentTypeName(uint16_t machine, uint32_t type)
{
    return Lookup(MachineSegmentTypes, GenericSegmentTypes, machine, type);
}

const char* DynamicTagName(uint16_t machine, uint32_t tag)
{
    return Lookup(MachineDynamicTags, GenericDynamicTags, machine, tag);
}

// There is no generic fallback here, because the same relocation number means different things on
// different machines.
const char* RelocationTypeName(uint16_t machine, uint32_t type)
{
    for (const MachineNames& entry : MachineRelocations)
    {
        if (entry.machine == machine)
        {
            const NamedValue* found = Find(entry.names, entry.count, type);
            return found ? found->name : nullptr;
        }
    }
    return nullptr;
}

// Takes the set bits from lowest to highest and writes a letter for each until a range is hidden.
// For example 0x6 gives bit 1, then bit 2, so "AX".
std::string SectionFlagLetters(uint16_t machine, uint8_t osabi, uint32_t flags)
{
    // Indexed by bit number. The 0 at bit 3 marks a bit without a letter, which goes on to the
    // tests below.
    static const char Known[12] = {'W', 'A', 'X', 0, 'M', 'S', 'I', 'L', 'O', 'G', 'T', 'C'};
    std::string letters;
    while (flags != 0)
    {
        // Adding 1 to the complement negates the value, and the AND then leaves only the lowest
        // set bit: 0x6 & 0xFFFFFFFA is 0x2. Clearing that bit each round is what ends the loop.
        const uint32_t flag = flags & (~flags + 1);
        flags &= ~flag;
        unsigned bit = 0;
        while ((flag >> bit) != 1)
            ++bit;
        // The single-flag tests must stay ahead of the range tests, since several of these bits
        // lie inside the processor range and would otherwise come out as 'p'.
        if (bit < 12 && Known[bit] != 0)
            letters += Known[bit];
        else if (flag == 0x80000000)
            letters += 'E';
        else if (flag == 0x10000000 &&
                 (machine == ElfMachineX8664 || machine == ElfMachineL1om || machine == ElfMachineK1om))
            letters += 'l';
        else if (flag == 0x20000000 && machine == ElfMachineArm)
            letters += 'y';
        else if (flag == 0x10000000 && machine == ElfMachinePowerPc)
            letters += 'v';
        else if ((flag & ElfSectionFlagOsMask) != 0)
        {
            if (flag == 0x00200000 && (osabi == ElfOsAbiGnu || osabi == ElfOsAbiFreeBsd))
                letters += 'R';
            else if (flag == 0x01000000 && (osabi == ElfOsAbiNone || osabi == ElfOsAbiGnu || osabi == ElfOsAbiFreeBsd))
                letters += 'D';
            else
            {
                letters += 'o';
                // Only higher bits can still be pending, so known letters below the first unknown
                // bit are already written. With the GNU ABI 0x00600000 gives "Ro", but 0x00300000
                // gives just "o".
                flags &= ~ElfSectionFlagOsMask;
            }
        }
        else if ((flag & ElfSectionFlagProcessorMask) != 0)
        {
            letters += 'p';
            flags &= ~ElfSectionFlagProcessorMask;
        }
        else
            letters += 'x';
    }
    return letters;
}
