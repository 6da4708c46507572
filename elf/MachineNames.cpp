/*
 * Translates numeric ELF header values into readelf's wording, by table lookup for names and by
 * bit tests for e_flags. MachineFlagsText picks a decoder by machine, and each decoder builds one
 * string of pieces that start with a comma, ready to be put straight after the hexadecimal value.
 * Single-bit flags are looked up in lists of bit and text, while multi-bit fields are shifted and
 * masked into small arrays or compared with constants. All tables are constant and no state is
 * kept between calls.
 */
#include "elf/MachineNames.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "elf/ElfConstants.h"

namespace {

// Entry of a table searched by Find, so every such table must be in ascending order of value. MIPS
// CPU numbers and Z80 machine numbers use it as well as ELF machines.
struct NamedMachine
{
    uint32_t value;
    const char* name;
};

// Keyed by machine and byte together. OsAbiName scans this table from the front, so its order
// matters only if a pair occurs twice.
struct MachineOsAbi
{
    uint16_t machine;
    uint8_t osabi;
    const char* name;
};

#include "elf/MachineNames.inc"

const char* Find(const NamedMachine* begin, const NamedMachine* end, uint32_t value)
{
    // lower_bound stops at the first entry not below the key, so equality must still be tested:
    // among the MIPS CPUs, 0x84 lands on 0x85 and yields null. Callers must handle null before
    // making a string of the result.
    const NamedMachine* found =
        std::lower_bound(begin, end, value, [](const NamedMachine& entry, uint32_t key) { return entry.value < key; });
    return found != end && found->value == value ? found->name : nullptr;
}

// Takes a format with exactly one unsigned argument; text beyond 31 characters is cut off.
std::string Formatted(const char* format, unsigned value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The ARM EABI versions and the bits each one knows; bits it does not know
// make readelf add ", <unknown>".
struct ArmFlag
{
    uint32_t bit;
    const char* text;
};

// The same bit has different meanings under different EABI versions (0x04 is sorted symbol tables
// here but interworking in ArmGnu), so each version needs its own table.
const ArmFlag ArmVersion1[] = {{0x04, ", sorted symbol tables"}};
const ArmFlag ArmVersion2[] = {
    {0x04, ", sorted symbol tables"},
    {0x08, ", dynamic symbols use segment index"},
    {0x10, ", mapping symbols precede others"},
};
const ArmFlag ArmVersion4[] = {{0x00800000, ", BE8"}, {0x00400000, ", LE8"}};
const ArmFlag ArmVersion5[] = {
    {0x00800000, ", BE8"},
    {0x00400000, ", LE8"},
    {0x200, ", soft-float ABI"},
    {0x400, ", hard-float ABI"},
};
const ArmFlag ArmGnu[] = {
    {0x04, ", interworking enabled"},
    {0x08, ", uses APCS/26"},
    {0x10, ", uses APCS/float"},
    {0x20, ", position independent"},
    {0x40, ", 8 bit structure alignment"},
    {0x80, ", uses new ABI"},
    {0x100, ", uses old ABI"},
    {0x200, ", software FP"},
    {0x400, ", VFP"},
    {0x800, ", Maverick FP"},
};

// Lowest bit first, as readelf takes them.
bool AppendArmBits(std::string& out, uint32_t flags, const ArmFlag* known, size_t count)
{
    bool unknown = false;
    while (flags != 0)
    {
        // Isolates the lowest set bit: 0x600 gives 0x200 first and 0x400 on the next pass. The
        // output therefore follows bit order, not table order, and LE8 comes before BE8 although
        // it is listed after it.
        const uint32_t bit = flags & (~flags + 1);
        flags &= ~bit;
        const ArmFlag* end = known + count;
        const ArmFlag* found = std::find_if(known, end, [bit](const ArmFlag& flag) { return flag.bit == bit; });
        if (found != end)
            out += found->text;
        else
            unknown = true;
    }
    // However many bits were unknown, the caller adds the marker just once.
    return unknown;
}

// The top byte selects the EABI version and the rest are flags whose meaning depends on it. For
// example, 0x05000400 gives ", Version5 EABI, hard-float ABI".
std::string ArmFlags(uint32_t flags)
{
    std::string out;
    const uint32_t eabi = flags & 0xFF000000;
    flags &= ~0xFF000000u;
    // This bit and 0x20 are handled before the version is looked at. They are cleared once
    // written, or tables that do not list them would report them as unknown.
    if (flags & 0x01)
    {
        out += ", relocatable executable";
        flags &= ~0x01u;
    }
    if (flags & 0x20)
    {
        out += ", position independent";
        flags &= ~0x20u;
    }
    bool unknown = false;
    switch (eabi)
    {
    case 0x01000000:
        out += ", Version1 EABI";
        unknown = AppendArmBits(out, flags, ArmVersion1, std::size(ArmVersion1));
        break;
    case 0x02000000:
        out += ", Version2 EABI";
        unknown = AppendArmBits(out, flags, ArmVersion2, std::size(ArmVersion2));
        break;
    case 0x03000000:
        out += ", Version3 EABI";
        break;
    case 0x04000000:
        out += ", Version4 EABI";
        unknown = AppendArmBits(out, flags, ArmVersion4, std::size(ArmVersion4));
        break;
    case 0x05000000:
        out += ", Version5 EABI";
        unknown = AppendArmBits(out, flags, ArmVersion5, std::size(ArmVersion5));
        break;
    case 0:
        out += ", GNU EABI";
        unknown = AppendArmBits(out, flags, ArmGnu, std::size(ArmGnu));
        break;
    default:
        out += ", <unrecognized EABI>";
        // Without a known version no bit can be interpreted, so any bit still set counts as
        // unknown.
        unknown = flags != 0;
        break;
    }
    if (unknown)
        out += ", <unknown>";
    return out;
}

std::string AvrFlags(uint32_t flags)
{
    static const unsigned Architectures[] = {1, 2, 25, 3, 31, 35, 4, 5, 51, 6, 100, 101, 102, 103, 104, 105, 106, 107};
    // The low seven bits hold the architecture number and bit 0x80 is separate: 0x85 gives ",
    // avr:5, link-relax".
    const unsigned architecture = flags & 0x7F;
    std::string out;
    if (std::find(std::begin(Architectures), std::end(Architectures), architecture) != std::end(Architectures))
        out = Formatted(", avr:%u", architecture);
    else
        out = ", avr:<unknown>";
    if (flags & 0x80)
        out += ", link-relax";
    return out;
}

// Mixes single bits with three numeric fields: CPU in bits 16 to 23, ABI in bits 12 to 15 and ISA
// in the top four. For example, 0x70001007 gives ", noreorder, pic, cpic, o32, mips32r2".
std::string MipsFlags(uint32_t flags)
{
    // Printed in table order, so nan2008 (0x400) comes before fp64 (0x200); sorting the table
    // would change the output.
    static const ArmFlag Bits[] = {
        {0x1, ", noreorder"},      {0x2, ", pic"},       {0x4, ", cpic"},
        {0x10, ", ugen_reserved"}, {0x20, ", abi2"},     {0x80, ", odk first"},
        {0x100, ", 32bitmode"},    {0x400, ", nan2008"}, {0x200, ", fp64"},
    };
    // Must stay sorted by value, because Find does a binary search on it.
    static const NamedMachine Cpus[] = {
        {0x81, ", 3900"},        {0x82, ", 4010"},           {0x83, ", 4100"},    {0x85, ", 4650"},
        {0x87, ", 4120"},        {0x88, ", 4111"},           {0x8A, ", sb1"},     {0x8B, ", octeon"},
        {0x8C, ", xlr"},         {0x8D, ", octeon2"},        {0x8E, ", octeon3"}, {0x91, ", 5400"},
        {0x92, ", 5900"},        {0x93, ", interaptiv-mr2"}, {0x98, ", 5500"},    {0x99, ", 9000"},
        {0xA0, ", loongson-2e"}, {0xA1, ", loongson-2f"},    {0xA2, ", gs464"},   {0xA3, ", gs464e"},
        {0xA4, ", gs264e"},
    };
    static const char* const Abis[] = {nullptr, ", o32", ", o64", ", eabi32", ", eabi64"};
    static const char* const Isas[] = {", mips1",  ", mips2",    ", mips3",    ", mips4",    ", mips5",   ", mips32",
                                       ", mips64", ", mips32r2", ", mips64r2", ", mips32r6", ", mips64r6"};
    std::string out;
    for (const ArmFlag& bit : Bits)
        if (flags & bit.bit)
            out += bit.text;
    const unsigned cpu = (flags >> 16) & 0xFF;
    if (cpu != 0)
    {
        const char* name = Find(std::begin(Cpus), std::end(Cpus), cpu);
        out += name != nullptr ? name : ", unknown CPU";
    }
    const unsigned abi = (flags >> 12) & 0xF;
    // Zero means that no ABI is recorded and prints nothing, which also keeps the null first entry
    // of Abis from being appended.
    if (abi != 0)
        out += abi < std::size(Abis) ? Abis[abi] : ", unknown ABI";
    if (flags & 0x08000000)
        out += ", mdmx";
    if (flags & 0x04000000)
        out += ", mips16";
    if (flags & 0x02000000)
        out += ", micromips";
    const unsigned isa = flags >> 28;
    // Unlike the CPU and ABI fields, 0 is a real value here (mips1), so this part always adds
    // text.
    out += isa < std::size(Isas) ? Isas[isa] : ", unknown ISA";
    return out;
}

std::string RiscVFlags(uint32_t flags)
{
    static const char* const FloatAbis[] = {", soft-float ABI", ", single-float ABI", ", double-float ABI",
                                            ", quad-float ABI"};
    std::string out;
    if (flags & 0x1)
        out += ", RVC";
    if (flags & 0x8)
        out += ", RVE";
    if (flags & 0x10)
        out += ", TSO";
    // Bits 1 and 2 form an index that the mask keeps within the four entries: flags 0x5 give RVC
    // and index 2, double-float.
    out += FloatAbis[(flags >> 1) & 3];
    return out;
}

// Flags that stand each for a word, in readelf's order.
std::string Words(uint32_t flags, std::initializer_list<ArmFlag> words)
{
    std::string out;
    for (const ArmFlag& word : words)
        if (flags & word.bit)
            out += word.text;
    return out;
}

std::string SparcV9Flags(uint32_t flags)
{
    std::string out = Words(flags, {{0x100, ", v8+"},
                                    {0x200, ", ultrasparcI"},
                                    {0x800, ", ultrasparcIII"},
                                    {0x400, ", halr1"},
                                    {0x800000, ", ledata"}});
    // The memory model is a two-bit number, not two flags; the value 3 adds no text.
    const uint32_t model = flags & 3;
    out += model == 0 ? ", tso" : model == 1 ? ", pso" : model == 2 ? ", rmo" : "";
    return out;
}

std::string Rl78Flags(uint32_t flags)
{
    static const char* const Cpus[] = {"", ", G10", ", G13", ", G14"};
    // Bits 2 and 3 select the CPU, and 0 prints none: flags 0x9 give ", G13, 64-bit doubles".
    return Cpus[(flags >> 2) & 3] + Words(flags, {{0x1, ", 64-bit doubles"}});
}

std::string RxFlags(uint32_t flags)
{
    std::string out = Words(flags, {{0x1, ", 64-bit doubles"}, {0x2, ", dsp"}, {0x4, ", pid"}, {0x8, ", RX ABI"}});
    // Bit 0x80 counts only when 0x40 is set: 0xC0 says uses, 0x40 says bans, and 0x80 alone prints
    // nothing.
    if (flags & 0x40)
        out += (flags & 0x80) ? ", uses String instructions" : ", bans String instructions";
    return out + Words(flags, {{0x100, ", V2"}, {0x200, ", V3"}});
}

std::string Z80Flags(uint32_t flags)
{
    static const NamedMachine Machines[] = {{0x01, ", Z80"},   {0x02, ", Z180"}, {0x03, ", R800"},     {0x04, ", EZ80"},
                                            {0x05, ", GBZ80"}, {0x06, ", Z80N"}, {0x84, ", EZ80, ADL"}};
    // The whole low byte is the key, so 0x84 is an entry of its own and not 0x04 with an extra
    // flag. The table must stay sorted for Find.
    const char* name = Find(std::begin(Machines), std::end(Machines), flags & 0xFF);
    return name != nullptr ? name : ", unknown";
}

std::string LoongArchFlags(uint32_t flags)
{
    static const char* const Floats[] = {"", ", SOFT-FLOAT", ", SINGLE-FLOAT", ", DOUBLE-FLOAT"};
    // Three bits can reach 7 but the table has four entries, so 4 to 7 print nothing. For example,
    // 0x43 gives ", DOUBLE-FLOAT, OBJ-v1".
    std::string out = (flags & 7) < 4 ? Floats[flags & 7] : "";
    const uint32_t object = flags & 0xC0;
    return out + (object == 0 ? ", OBJ-v0" : object == 0x40 ? ", OBJ-v1" : "");
}

} // namespace

std::string MachineName(uint16_t machine)
{
    if (const char* name = Find(std::begin(MachineNameTable), std::end(MachineNameTable), machine))
        return name;
    return Formatted("<unknown>: 0x%x", machine);
}

std::string OsAbiName(uint16_t machine, uint8_t osabi)
{
    // Pairs tied to a machine are tried first, so they win over a general name for the same byte.
    for (const MachineOsAbi& entry : MachineOsAbiTable)
        if (entry.machine == machine && entry.osabi == osabi)
            return entry.name;
    if (const char* name = Find(std::begin(OsAbiNameTable), std::end(OsAbiNameTable), osabi))
        return name;
    return Formatted("<unknown: %x>", osabi);
}

std::string MachineFlagsText(uint16_t machine, uint32_t flags)
{
    // Must come before the decoders, as some of them print text for zero fields: flags 0 would
    // otherwise become ", GNU EABI" on ARM or ", mips1" on MIPS.
    if (flags == 0)
        return std::string();
    switch (machine)
    {
    case ElfMachineArm:
        return ArmFlags(flags);
    case ElfMachineAvr:
        return AvrFlags(flags);
    case ElfMachineMips:
    case ElfMachineMipsLittleEndian:
        return MipsFlags(flags);
    case ElfMachineRiscV:
        return RiscVFlags(flags);
    case ElfMachineBlackfin:
        return Words(flags, {{0x1, ", PIC"}, {0x2, ", FDPIC"}, {0x10, ", code in L1"}, {0x20, ", data in L1"}});
    case ElfMachinePowerPc:
        return Words(flags, {{0x80000000, ", emb"}, {0x10000, ", relocatable"}, {0x8000, ", relocatable-lib"}});
    case ElfMachinePowerPc64:
        return (flags & 3) != 0 ? Formatted(", abiv%u", flags & 3) : std::string();
    case ElfMachineSparcV9:
        return SparcV9Flags(flags);
    case ElfMachineS390:
        return Words(flags, {{0x1, ", highgprs"}});
    case ElfMachineOpenRisc:
        return Words(flags, {{0x1, ", no delay"}});
    case ElfMachineVax:
        return Words(flags, {{0x1, ", non-PIC"}, {0x100, ", D-Float"}, {0x200, ", G-Float"}});
    case ElfMachineVisium:
        // Bit 0x1 takes precedence over 0x2, so 0x7 gives ", mcm, gr6" without mcm24.
        return (flags & 1) != 0 ? ", mcm" + Words(flags, {{0x4, ", gr6"}})
                                : Words(flags, {{0x2, ", mcm24"}, {0x4, ", gr6"}});
    case ElfMachineRl78:
        return Rl78Flags(flags);
    case ElfMachineRx:
        return RxFlags(flags);
    case ElfMachineTiC6000:
        return Words(flags, {{0x1, ", relocatable module"}});
    case ElfMachineZ80:
        return Z80Flags(flags);
    case ElfMachineLoongArch:
        return LoongArchFlags(flags);
    case ElfMachineM32R:
    case ElfMachineM32ROld:
        // The name is printed when both bits of this field are clear; with either one set the line
        // stays without text.
        return (flags & 0x30000000) == 0 ? ", m32r" : std::string();
    default:
        return std::string();
    }
}
