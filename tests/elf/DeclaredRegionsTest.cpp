// The memory a file declares for its device, and capacities as users type
// them.
#include <cwchar>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "elf/DeclaredRegions.h"
#include "elf/Elf.h"
#include "elf/MemoryMap.h"
#include "tests/common/ElfBuilder.h"
#include "tests/common/Fixtures.h"

using namespace TestSupport;

namespace {

// The "Region Size" column of the linker's --print-memory-usage of each
// region with bytes used, in its order: "data:  66 B  2 KB  3.22%".
std::vector<uint64_t> LinkerRegionSizes(const std::string& path)
{
    // A file that does not open fails the first getline and gives an empty list, which shows up in
    // the test as a wrong count of regions.
    std::ifstream in(path);
    std::string line;
    std::vector<uint64_t> sizes;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string region, used, usedUnit, size, unit;
        // Lines with fewer than five words, or whose first word has no colon, are not region rows.
        // The extraction has to be tested first: only when it succeeds is region known to be
        // non-empty, which back() needs.
        if (!(words >> region >> used >> usedUnit >> size >> unit) || region.back() != ':' || used == "0")
            continue;
        // "2 KB" gives 2 * 1024 = 2048. A unit not listed scales to 0, so its region fails the
        // comparison with the declared length instead of passing with a wrong size.
        const uint64_t scale = unit == "KB" ? 1024 : unit == "MB" ? 1024 * 1024 : unit == "B" ? 1 : 0;
        sizes.push_back(std::stoull(size) * scale);
    }
    return sizes;
}

} // namespace

// Each region of the map has the capacity the linker gives its region.
TEST(DeclaredRegions, AvrDeviceAsTheLinkerSizesIt)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("avr.elf"));
    const CELF elf(bytes.data(), bytes.size());
    const std::vector<DeclaredRegion> declared = FindDeclaredRegions(elf);
    const CMemoryMap map(elf);
    const std::vector<uint64_t> sizes = LinkerRegionSizes(FixturePath("avr.elf.memory-usage"));
    // The linker's list holds only regions with bytes used, so the map must have just as many, in
    // the same order. As an assertion it also keeps the loop's index inside both lists.
    ASSERT_EQ(map.GetRegions().size(), sizes.size());
    for (size_t r = 0; r < sizes.size(); ++r)
    {
        // The map's region is matched by its start address, not by name, and the lookup gives null
        // when no declared region answers to that address.
        const DeclaredRegion* region = FindDeclaredRegion(declared, map.GetRegions()[r].start);
        ASSERT_NE(region, nullptr) << "region " << r;
        EXPECT_EQ(region->length, sizes[r]) << region->name;
    }
    // The note's are the first, and avr-libc's symbols add none it gives.
    ASSERT_GE(declared.size(), 3u);
    EXPECT_EQ(declared[0].name, "flash");
    for (const DeclaredRegion& region : declared)
        EXPECT_NE(region.name, "text");
}

// Builds a small ELF file for each case and compares the regions found, with their order, as text.
// An empty list is the right answer for input that must be ignored.
TEST(DeclaredRegions, SymbolsAndBrokenNotes)
{
    struct Symbol
    {
        const char* name;
        uint32_t value;
    };
    const struct
    {
        const char* what;
        uint16_t machine;
        std::vector<Symbol> symbols;
        // Pairs of start and length for flash, SRAM and EEPROM. The two data starts come out in
        // the ELF file's address space: 0x100 becomes 0x800100 (8388864) and 0 becomes 0x810000
        // (8454144). A note of three words gives nothing at all, not even the flash pair it holds
        // complete.
        Bytes note;                       // the deviceinfo note's descriptor, when there is one
        // Numbers are decimal here: 0x08000000 with length 0x40000 reads "flash 134217728 262144".
        std::vector<std::string> regions; // "name origin length"
    } cases[] = {
        {"a pair of symbols",
         ElfMachineArm,
         {{"__FLASH_REGION_ORIGIN__", 0x08000000}, {"__FLASH_REGION_LENGTH__", 0x40000}},
         {},
         {"flash 134217728 262144"}},
        {"a length without an origin off AVR", ElfMachineArm, {{"__RAM_REGION_LENGTH__", 0x1000}}, {}, {}},
        {"an AVR's EEPROM by its convention",
         ElfMachineAvr,
         {{"__EEPROM_REGION_LENGTH__", 0x400}},
         {},
         {"eeprom 8454144 1024"}},
        {"a zero length", ElfMachineArm, {{"__X_REGION_ORIGIN__", 0}, {"__X_REGION_LENGTH__", 0}}, {}, {}},
        {"names that only look alike",
         ElfMachineArm,
         {{"__REGION_LENGTH__", 1}, {"_A_REGION_LENGTH__", 1}, {"__A_REGION_LENGTH_", 1}},
         {},
         {}},
        {"a note too short", ElfMachineAvr, {}, Words({0, 0x8000, 0x100}), {}},
        {"the note before the symbols",
         ElfMachineAvr,
         {{"__TEXT_REGION_LENGTH__", 0x100}, {"__DATA_REGION_LENGTH__", 0x100}},
         Words({0, 0x8000, 0x100, 0x800, 0, 0x400}),
         {"flash 0 32768", "sram 8388864 2048", "eeprom 8454144 1024"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CElfBuilder builder;
        // The machine decides what a length symbol without an origin means: an AVR has a
        // conventional origin for it, an ARM has not and gets no region.
        builder.Header().e_machine = c.machine;
        if (!c.note.empty())
        {
            // An ELF note is the name's size, the descriptor's size and the type, then the name
            // and the descriptor. "AVR" with its NUL is already four bytes, so no padding is
            // needed before the descriptor.
            const Bytes note = Join({Words({4, uint32_t(c.note.size()), 1}), Bytes{'A', 'V', 'R', 0}, c.note});
            const unsigned section = builder.AddSection(".note.gnu.avr.deviceinfo", ElfSectionNote, note);
            builder.Section(section).sh_addralign = 4;
        }
        CStringTable names;
        // Entry 0 of an ELF symbol table is the reserved null symbol, here all zeros; the real
        // ones follow it.
        std::vector<ELFSYMBOL> symbols(1);
        for (const Symbol& s : c.symbols)
        {
            ELFSYMBOL symbol{};
            symbol.st_name = names.Add(s.name);
            symbol.st_value = s.value;
            // The binding sits in the upper four bits of st_info. The lower four, the type, stay
            // 0.
            symbol.st_info = ElfSymbolBindGlobal << 4;
            symbol.st_shndx = ElfSectionIndexAbsolute;
            symbols.push_back(symbol);
        }
        // Added only after the loop, when the table holds every name, and before .symtab, whose
        // sh_link needs this section's index.
        const unsigned strtab = builder.AddSection(".strtab", ElfSectionStringTable, names.GetBytes());
        const unsigned symtab = builder.AddSection(".symtab", ElfSectionSymbolTable, ToBytes(symbols));
        builder.Section(symtab).sh_link = strtab;
        const Bytes bytes = builder.Build().bytes;
        const CELF elf(bytes.data(), bytes.size());
        std::vector<std::string> regions;
        for (const DeclaredRegion& r : FindDeclaredRegions(elf))
            regions.push_back(r.name + " " + std::to_string(r.origin) + " " + std::to_string(r.length));
        EXPECT_EQ(regions, c.regions);
    }
}

// Suffixes are powers of 1024 in either letter case, with or without B or iB, and spaces around
// the number and unit are allowed.
TEST(DeclaredRegions, CapacitiesAsTyped)
{
    // The accepted range is 1 to 2^32 bytes: 4G is the last to pass, one byte more or 5G is
    // refused, in decimal and hexadecimal alike. The last row does not even fit in 64 bits, so the
    // digits themselves must be checked for overflow.
    const struct
    {
        const wchar_t* text;
        bool valid;
        uint64_t bytes;
    } cases[] = {
        {L"262144", true, 262144},
        {L"0x40000", true, 0x40000},
        {L"256K", true, 262144},
        {L" 256 KB ", true, 262144},
        {L"256KiB", true, 262144},
        {L"1M", true, 1048576},
        {L"1 mib", true, 1048576},
        {L"4G", true, 4294967296},
        {L"4294967296", true, 4294967296},
        {L"4294967297", false, 0},
        {L"5G", false, 0},
        {L"0", false, 0},
        {L"0x", false, 0},
        {L"", false, 0},
        {L"256 KBs", false, 0},
        {L"-1", false, 0},
        {L"1.5M", false, 0},
        {L"0x100000001", false, 0},
        {L"99999999999999999999", false, 0},
    };
    for (const auto& c : cases)
    {
        uint64_t bytes = 0;
        // The message narrows the wide text one character at a time, which is enough as the table
        // holds only ASCII.
        EXPECT_EQ(ParseCapacity(c.text, bytes), c.valid) << std::string(c.text, c.text + wcslen(c.text));
        // The output is compared only on success; what a refused text leaves in it is not laid
        // down here.
        if (c.valid)
        {
            EXPECT_EQ(bytes, c.bytes);
        }
    }
}
