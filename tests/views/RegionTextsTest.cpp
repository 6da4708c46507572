// Regions named by what they hold and filled to the capacity the linker
// gives them, against --print-memory-usage of the firmware fixtures.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "elf/DeclaredRegions.h"
#include "elf/Elf.h"
#include "elf/MemoryMap.h"
#include "tests/common/Fixtures.h"
#include "views/MemoryMapTables.h"
#include "views/RegionTexts.h"

using namespace TestSupport;

namespace {

// Both figures stay as the text the linker printed, so the tests join them into the expected
// sentence without rounding anything a second time.
struct LinkerRegion
{
    std::string used, percent;
};

// "FLASH:  4592 B  512 KB  0.88%" of each region with bytes used.
std::vector<LinkerRegion> LinkerRegions(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::vector<LinkerRegion> regions;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string region, used, usedUnit, size, unit, percent;
        // The heading of the printed table also gives six words, but its first one does not end in
        // a colon, so it is skipped like a blank line. Regions with nothing in them are left out
        // because the rows are matched one to one with the regions of the memory map.
        if (!(words >> region >> used >> usedUnit >> size >> unit >> percent) || region.back() != ':' || used == "0")
            continue;
        percent.pop_back(); // the '%'
        regions.push_back({used, percent});
    }
    return regions;
}

// Converts character by character, which keeps the text intact only while it is plain ASCII, as
// the strings expected here are.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

} // namespace

TEST(RegionTexts, FirmwareAsTheLinkerFillsIt)
{
    const struct
    {
        const char* file;
        // Entry r belongs to region r. The AVR's empty list sends all its regions to the
        // capacities found in the file.
        std::vector<const wchar_t*> typed; // capacities a user types, or none: the file's
        std::vector<const char*> contents;
    } firmware[] = {
        // .init_array and .fini_array are writable data, kept in flash.
        {"cortex-m4.elf",
         {L"512K", L"128 KB"},
         {"code, read-only data, data and copies of data", "RAM: data and zero-initialised"}},
        {"riscv32.elf",
         {L"0x10000", L"16384"},
         {"code, read-only data and copies of data", "RAM: data and zero-initialised"}},
        {"avr.elf", {}, {"code and copies of data", "RAM: data and zero-initialised", "EEPROM"}},
    };
    for (const auto& f : firmware)
    {
        SCOPED_TRACE(f.file);
        const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath(f.file));
        const CELF elf(bytes.data(), bytes.size());
        const CMemoryMap map(elf);
        const std::vector<DeclaredRegion> declared = FindDeclaredRegions(elf);
        const std::vector<LinkerRegion> linker = LinkerRegions(FixturePath(std::string(f.file) + ".memory-usage"));
        // Rows and regions are paired by position alone, so the counts must agree before r may
        // index both, and the linker has to list its regions in the order of the map.
        ASSERT_EQ(map.GetRegions().size(), linker.size());
        ASSERT_EQ(f.contents.size(), linker.size());
        for (size_t r = 0; r < linker.size(); ++r)
        {
            uint64_t capacity = 0;
            if (r < f.typed.size())
            {
                // The parsed capacity stands on both sides of the comparison below, so a wrong
                // parse shows only in the percentage. With 4592 bytes used, 512K read as 524288
                // gives 0.88 %, while 512000 would give 0.90 %.
                ASSERT_TRUE(ParseCapacity(f.typed[r], capacity));
            }
            else
            {
                // The declared region is looked up by the start address of the mapped one, not by
                // r, so the two lists need not run in the same order.
                const DeclaredRegion* region = FindDeclaredRegion(declared, map.GetRegions()[r].start);
                ASSERT_NE(region, nullptr);
                capacity = region->length;
            }
            const std::string usage = Narrow(RegionUsageText(RegionUsedBytes(map.GetRegions()[r]), capacity));
            EXPECT_EQ(usage,
                      linker[r].used + " of " + std::to_string(capacity) + " bytes (" + linker[r].percent + " %)");
            EXPECT_EQ(Narrow(RegionContents(elf, map, unsigned(r))), f.contents[r]);
        }
    }
}

// The capacities the page starts with, from the file alone, and the totals'
// lines they give: the linker's figures where the file declares its regions
// (the AVR's note), "capacity unknown" where it does not.
TEST(RegionTexts, TotalsLinesWithTheFilesCapacities)
{
    const struct
    {
        const char* file;
        bool declared;
    } firmware[] = {{"avr.elf", true}, {"cortex-m4.elf", false}, {"riscv32.elf", false}};
    for (const auto& f : firmware)
    {
        SCOPED_TRACE(f.file);
        const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath(f.file));
        const CELF elf(bytes.data(), bytes.size());
        const CMemoryMap map(elf);
        const std::vector<RegionCapacity> capacities = DeclaredCapacities(elf, map);
        const std::vector<LinkerRegion> linker = LinkerRegions(FixturePath(std::string(f.file) + ".memory-usage"));
        ASSERT_EQ(capacities.size(), map.GetRegions().size());
        ASSERT_EQ(linker.size(), map.GetRegions().size());
        for (unsigned r = 0; r < capacities.size(); ++r)
        {
            SCOPED_TRACE(r);
            const std::string line = Narrow(RegionTotalsLine(elf, map, r, capacities[r]));
            // "Region 1" is 8 characters, so substr(8) drops the number from RegionLine and the
            // contents can go in between. This holds for single-digit region numbers only.
            const std::string head = "Region " + std::to_string(r + 1) + " (" + Narrow(RegionContents(elf, map, r)) +
                                     ")" + Narrow(RegionLine(map, r)).substr(8);
            EXPECT_EQ(line.substr(0, head.size()), head);
            // A capacity taken from the file must not be marked as one the user typed.
            EXPECT_FALSE(capacities[r].typed);
            if (!f.declared)
            {
                // Length 0 stands for an unknown capacity, which is why the declared case below
                // first asserts that it is not 0.
                EXPECT_EQ(capacities[r].length, 0u);
                EXPECT_EQ(line.substr(head.size()), "; capacity unknown");
                continue;
            }
            ASSERT_NE(capacities[r].length, 0u);
            EXPECT_EQ(line.substr(head.size()), "; " + linker[r].used + " of " + std::to_string(capacities[r].length) +
                                                    " bytes (" + linker[r].percent + " %)");
            EXPECT_FALSE(IsOverCapacity(map.GetRegions()[r], capacities[r]));
        }
    }
    // The title names the region by what it holds and its range.
    const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("avr.elf"));
    const CELF elf(bytes.data(), bytes.size());
    const CMemoryMap map(elf);
    // Index 2 is shown as region 3. The 19 characters compared end with the first digit of the
    // range, so the rest of the range is not checked here.
    EXPECT_EQ(Narrow(RegionTitle(elf, map, 2)).substr(0, 19), "Region 3: EEPROM, 0");
}

TEST(RegionTexts, UsageAtTheEdges)
{
    // Exactly full is not over capacity. 1060 / 1024 is 1.03516, hence 103.52 %. The 4294967296
    // bytes do not fit in 32 bits, so the count and the percentage must be worked out in wider
    // types. A capacity of 0 gives no percentage, since there is nothing to divide by.
    EXPECT_EQ(RegionUsageText(0, 1024), L"0 of 1024 bytes (0.00 %)");
    EXPECT_EQ(RegionUsageText(1024, 1024), L"1024 of 1024 bytes (100.00 %)");
    EXPECT_EQ(RegionUsageText(1060, 1024), L"1060 of 1024 bytes (103.52 %, over capacity)");
    EXPECT_EQ(RegionUsageText(4294967296ull, 1), L"4294967296 of 1 bytes (429496729600.00 %, over capacity)");
    EXPECT_EQ(RegionUsageText(5, 0), L"5 of 0 bytes");
}
