// The lists of the comparison of two builds over two builds of one
// firmware: their order, the rows left out, the texts of a change.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "elf/BuildComparison.h"
#include "elf/Elf.h"
#include "tests/common/Fixtures.h"
#include "views/CompareTables.h"

using namespace TestSupport;

namespace {

// Members are initialised in the order they are declared, and each step reads the one before:
// bytes, then the files over them, then the comparison of the files. Moving a member up would
// build it from one not yet made.
struct Builds
{
    std::vector<uint8_t> oldBytes = ReadFileBytes(FixturePath("compare-old.elf"));
    std::vector<uint8_t> newBytes = ReadFileBytes(FixturePath("compare-new.elf"));
    CELF oldFile{oldBytes.data(), oldBytes.size()};
    CELF newFile{newBytes.data(), newBytes.size()};
    CBuildComparison comparison{oldFile, newFile};
};

// Reads a signed decimal cell back as a number: std::stoll takes a leading sign, so "+192" gives
// 192 and "-4" gives -4. A cell that doesn't start with a number, such as an empty one, makes it
// throw, which fails the test.
int64_t ChangeOf(const CTableModel& table, unsigned row, unsigned column)
{
    return std::stoll(table.GetCellText(row, column));
}

} // namespace

TEST(CompareTables, ChangeTexts)
{
    // The last case is the negative of 2^32 - 1, which a 32-bit change could not hold.
    const struct
    {
        int64_t change;
        const wchar_t* text;
    } signedCases[] = {{0, L"0"}, {192, L"+192"}, {-4, L"-4"}, {-4294967295ll, L"-4294967295"}};
    for (const auto& c : signedCases)
        EXPECT_EQ(SignedText(c.change), c.text);
    // The change is taken against the old size, to one decimal: 3 to 4 is 1/3, "+33.3 %". One byte
    // in 2000 is 0.05 %, shown as 0.1 with its sign; one in 20000 is 0.005 %, shown as 0.0 without
    // one. From an old size of 0 there is no ratio, so the text is empty.
    const struct
    {
        uint64_t oldSize, newSize;
        const wchar_t* text;
    } percentCases[] = {
        {64, 256, L"+300.0 %"},      {8, 8, L"0.0 %"},        {8, 0, L"-100.0 %"},      {3, 4, L"+33.3 %"},
        {2000, 1999, L"-0.1 %"},     {2000, 2001, L"+0.1 %"}, {20000, 19999, L"0.0 %"}, {0, 10, L""},
        {0xFFFFFFFF, 0, L"-100.0 %"}};
    for (const auto& c : percentCases)
        EXPECT_EQ(PercentText(c.oldSize, c.newSize), c.text) << c.oldSize << " " << c.newSize;
}

// Both lists start by the size of the change, largest first, without the
// rows that did not change; with them, every row of the comparison.
TEST(CompareTables, LargestChangeFirstAndUnchangedOnRequest)
{
    Builds builds;
    const struct
    {
        std::unique_ptr<CTableModel> (*make)(const CBuildComparison&, bool);
        unsigned changeColumn, statusColumn;
        size_t rows;
    } tables[] = {{MakeSectionChangeTable, 4, 6, builds.comparison.GetSections().size()},
                  {MakeSymbolChangeTable, 7, 8, builds.comparison.GetSymbols().size()}};
    for (const auto& t : tables)
    {
        const std::unique_ptr<CTableModel> changed = t.make(builds.comparison, false);
        const std::unique_ptr<CTableModel> all = t.make(builds.comparison, true);
        EXPECT_EQ(all->GetRowCount(), t.rows);
        // With fewer than two rows the order check below would compare nothing.
        ASSERT_GT(changed->GetRowCount(), 1u);
        EXPECT_LT(changed->GetRowCount(), all->GetRowCount());
        for (unsigned row = 0; row < changed->GetRowCount(); ++row)
        {
            EXPECT_NE(changed->GetCellText(row, t.statusColumn), L"Same");
            if (row > 0)
            {
                // Sizes of change are compared without their sign, so a loss can stand above a
                // smaller gain. Equal neighbours pass: the order among ties is not checked.
                EXPECT_GE(std::llabs(ChangeOf(*changed, row - 1, t.changeColumn)),
                          std::llabs(ChangeOf(*changed, row, t.changeColumn)));
            }
        }
        unsigned same = 0;
        for (unsigned row = 0; row < all->GetRowCount(); ++row)
            same += all->GetCellText(row, t.statusColumn) == L"Same";
        // Together with the status check above, this shows that the rows left out are as many as
        // the "Same" ones.
        EXPECT_EQ(changed->GetRowCount() + same, all->GetRowCount());
    }
}

TEST(CompareTables, SymbolRowsOfTheFixture)
{
    Builds builds;
    const std::unique_ptr<CTableModel> table = MakeSymbolChangeTable(builds.comparison, false);
    // The buffer grew by 192 bytes, the largest change.
    EXPECT_EQ(table->GetCellText(0, 0), L"buffer");
    EXPECT_EQ(table->GetCellText(0, 1), L"STT_OBJECT");
    EXPECT_EQ(table->GetCellText(0, 2), L".bss");
    EXPECT_EQ(table->GetCellText(0, 5), L"64");
    EXPECT_EQ(table->GetCellText(0, 6), L"256");
    EXPECT_EQ(table->GetCellText(0, 7), L"+192");
    EXPECT_EQ(table->GetCellText(0, 8), L"Grown");
    EXPECT_EQ(table->GetCellText(0, 9), L"Name");
    // These two rows are looked up by name, wherever the order puts them. The flags fail the test
    // if a name is missing, as its checks would then be skipped silently.
    bool removed = false, helper = false;
    for (unsigned row = 0; row < table->GetRowCount(); ++row)
    {
        if (table->GetCellText(row, 0) == L"removed_function")
        {
            removed = true;
            EXPECT_EQ(table->GetCellText(row, 4), L"");
            EXPECT_EQ(table->GetCellText(row, 6), L"");
            EXPECT_EQ(table->GetCellText(row, 8), L"Removed");
            AddressSpan span;
            EXPECT_FALSE(table->GetAddressSpan(row, span)) << "a removed symbol has no new address";
        }
        if (table->GetCellText(row, 0) == L"helper")
        {
            helper = true;
            EXPECT_EQ(table->GetCellText(row, 9), L"Name and file");
            AddressSpan span;
            ASSERT_TRUE(table->GetAddressSpan(row, span));
            // "0x", eight digits and the terminator take 11 of the 16 characters.
            wchar_t address[16];
            std::swprintf(address, 16, L"0x%08X", span.start);
            EXPECT_EQ(table->GetCellText(row, 4), address);
        }
    }
    EXPECT_TRUE(removed);
    EXPECT_TRUE(helper);
}
