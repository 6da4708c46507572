/*
 * Checks the grid layout: how SetItem turns cell contents into column and row entries, and how
 * RefreshGeometry turns those entries into cell rectangles. Columns and rows are distributed
 * independently, each as a list with spacers between the cells, and an item gets the crossing of
 * its column and row. Entries are rebuilt on a valid SetItem call, so sizes changed on an item
 * later stay unseen until the next one. The remaining tests cover ownership of items, the order of
 * placing and refreshing, and cells or grid sizes that are out of range.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/FlatLayout.h"
#include "framework/GridLayout.h"
#include "tests/framework/TestItem.h"

using Framework::CGridLayout;
using Framework::CLayoutStretch;
using LayoutTest::CTestItem;
using LayoutTest::Rect;
using LayoutTest::RectOf;

namespace {

TEST(GridLayout, NewGridPrefersNothingAndPlacesNothing)
{
    const auto grid = CGridLayout::Create(2, 3, 5);
    EXPECT_EQ(1u, grid->GetHorizontalStretch());
    EXPECT_EQ(1u, grid->GetVerticalStretch());
    // The entries are first built by SetItem, so even the spacers count for nothing here, despite
    // a spacing of 5 and several columns and rows.
    EXPECT_EQ(0u, grid->GetPreferredWidth());
    EXPECT_EQ(0u, grid->GetPreferredHeight());
    EXPECT_TRUE(grid->GetColumnEntries().empty());
    EXPECT_TRUE(grid->GetRowEntries().empty());
    grid->SetRect(0, 0, 100, 100);
    grid->RefreshGeometry();
    EXPECT_FALSE(grid->GetItem(0, 0));
}

// The header page's form: 13 rows of label and text box, then a filler in
// column 1 of the last row that takes all surplus height.
TEST(GridLayout, FormOfFourteenRows)
{
    const auto grid = CGridLayout::Create(2, 14, 5);
    std::vector<std::shared_ptr<CTestItem>> items[2];
    for (uint32_t row = 0; row < 13; ++row)
    {
        for (uint32_t column = 0; column < 2; ++column)
        {
            items[column].push_back(CTestItem::Create(100, 20, 1, 0));
            grid->SetItem(column, row, items[column].back());
        }
    }
    const auto filler = CLayoutStretch::Create(1, 1);
    grid->SetItem(1, 13, filler);
    EXPECT_EQ(205u, grid->GetPreferredWidth());
    // Thirteen rows of 20 and thirteen spacers of 5 make 325. The last row holds just the filler
    // and adds 0, but the spacer above it still counts.
    EXPECT_EQ(325u, grid->GetPreferredHeight());

    grid->SetRect(10, 10, 415, 610);
    grid->RefreshGeometry();
    for (int32_t row = 0; row < 13; ++row)
    {
        SCOPED_TRACE(row);
        // The form starts at 10, and a row plus its spacer takes 25. These rows have no stretch,
        // so the extra height leaves them unchanged.
        const int32_t top = 10 + 25 * row;
        ASSERT_EQ(1u, items[0][row]->refreshes.size());
        // The width of 405 exceeds the preferred 205 by 200, and equal stretch gives each column
        // 100: 10 to 210, a spacer, then 215 to 415.
        EXPECT_EQ((Rect{10, top, 210, top + 20}), items[0][row]->refreshes[0]);
        EXPECT_EQ((Rect{215, top, 415, top + 20}), items[1][row]->refreshes.at(0));
    }
    // The filler's row starts at 10 + 325 = 335 and takes the whole surplus of 600 - 325 = 275.
    EXPECT_EQ((Rect{215, 335, 415, 610}), RectOf(*filler));
    EXPECT_FALSE(grid->GetItem(0, 13));
}

struct NineRowCase
{
    int32_t height;
    int32_t period;    // distance from one row's top to the next
    int32_t rowHeight; // every row but possibly the last
    int32_t lastTop;
};

TEST(GridLayout, NineRowsWithoutStretchShareEqually)
{
    // Nine rows and eight spacers make 17 entries. At 254 the surplus of 34 adds 2 to each: rows
    // of 22, spacers of 7, a period of 29. At 200 the shortage of 20 is 1 each after truncation:
    // rows of 19, spacers of 4, a period of 23. The last row starts at 8 * 23 = 184 and absorbs
    // the 3 left over, so it is 16 high.
    const NineRowCase cases[] = {
        {220, 25, 20, 200},
        {254, 29, 22, 232},
        {200, 23, 19, 184},
    };
    for (const NineRowCase& c : cases)
    {
        SCOPED_TRACE(c.height);
        const auto grid = CGridLayout::Create(2, 9, 5);
        std::vector<std::shared_ptr<CTestItem>> firstColumn;
        for (uint32_t row = 0; row < 9; ++row)
        {
            firstColumn.push_back(CTestItem::Create(100, 20, 1, 0));
            grid->SetItem(0, row, firstColumn.back());
            grid->SetItem(1, row, CTestItem::Create(100, 20, 1, 0));
        }
        EXPECT_EQ(220u, grid->GetPreferredHeight());
        // An origin other than zero shows that the grid's own top is added to the distributed
        // positions.
        const int32_t top = 7;
        grid->SetRect(0, top, 205, top + c.height);
        grid->RefreshGeometry();
        for (int32_t row = 0; row < 8; ++row)
        {
            SCOPED_TRACE(row);
            const Rect got = firstColumn[row]->refreshes.at(0);
            EXPECT_EQ(top + c.period * row, got.top);
            EXPECT_EQ(top + c.period * row + c.rowHeight, got.bottom);
        }
        const Rect last = firstColumn[8]->refreshes.at(0);
        EXPECT_EQ(top + c.lastTop, last.top);
        EXPECT_EQ(top + c.height, last.bottom);
    }
}

TEST(GridLayout, EntriesFollowLargestItemPerColumnAndRow)
{
    const auto grid = CGridLayout::Create(2, 2, 3);
    grid->SetItem(0, 0, CTestItem::Create(50, 10, 2, 0));
    grid->SetItem(0, 1, CTestItem::Create(70, 15, 1, 4));
    grid->SetItem(1, 1, CTestItem::Create(30, 25, 0, 1));

    // The references are taken after the last SetItem, because each such call rebuilds the
    // entries.
    const Framework::LayoutEntryList& columns = grid->GetColumnEntries();
    const Framework::LayoutEntryList& rows = grid->GetRowEntries();
    ASSERT_EQ(3u, columns.size());
    ASSERT_EQ(3u, rows.size());
    struct Expected
    {
        uint32_t length;
        uint32_t stretch;
        int32_t cellIndex;
    };
    // Length and stretch are separate maxima and may come from different items: column 0 takes its
    // 70 from the lower item and its stretch of 2 from the upper one. Likewise row 1 takes 25 from
    // the right item and 4 from the left. Spacers carry a cellIndex of -1.
    const Expected expectedColumns[] = {{70, 2, 0}, {3, 0, -1}, {30, 0, 1}};
    const Expected expectedRows[] = {{10, 0, 0}, {3, 0, -1}, {25, 4, 1}};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expectedColumns[i].length, columns[i].preferredLength);
        EXPECT_EQ(expectedColumns[i].stretch, columns[i].stretch);
        EXPECT_EQ(expectedColumns[i].cellIndex, columns[i].cellIndex);
        // Unlike the entries of a row or column layout, these hold no item, since one entry stands
        // for several cells. cellIndex links it to its column or row.
        EXPECT_FALSE(columns[i].item);
        EXPECT_EQ(expectedRows[i].length, rows[i].preferredLength);
        EXPECT_EQ(expectedRows[i].stretch, rows[i].stretch);
        EXPECT_EQ(expectedRows[i].cellIndex, rows[i].cellIndex);
        EXPECT_FALSE(rows[i].item);
    }
    EXPECT_EQ(103u, grid->GetPreferredWidth());
    EXPECT_EQ(38u, grid->GetPreferredHeight());
}

TEST(GridLayout, ItemChangesSeenOnlyAtNextSetItem)
{
    const auto grid = CGridLayout::Create(2, 1, 0);
    const auto item = CTestItem::Create(40, 10);
    grid->SetItem(0, 0, item);
    item->width = 60;
    item->SetVerticalStretch(2);
    EXPECT_EQ(40u, grid->GetPreferredWidth());
    EXPECT_EQ(0u, grid->GetRowEntries()[0].stretch);

    // Filling another cell re-reads the whole grid, including the item changed above: 60 + 5 = 65,
    // and the row takes over its stretch of 2.
    grid->SetItem(1, 0, CTestItem::Create(5, 5));
    EXPECT_EQ(65u, grid->GetPreferredWidth());
    EXPECT_EQ(2u, grid->GetRowEntries()[0].stretch);
}

TEST(GridLayout, EmptyColumnKeepsSpacersAndShare)
{
    const auto grid = CGridLayout::Create(3, 1, 5);
    const auto left = CTestItem::Create(20, 10);
    auto middle = CTestItem::Create(20, 10);
    const auto right = CTestItem::Create(20, 10);
    grid->SetItem(0, 0, left);
    grid->SetItem(1, 0, middle);
    grid->SetItem(2, 0, right);
    const std::weak_ptr<CTestItem> watch = middle;
    middle.reset();
    // An empty pointer clears the cell here, whereas AppendItem of a flat layout ignores it. The
    // test gave up its own reference just before, so the grid held the last one.
    grid->SetItem(1, 0, nullptr);
    EXPECT_TRUE(watch.expired()) << "emptying the cell releases its item";
    EXPECT_FALSE(grid->GetItem(1, 0));
    EXPECT_EQ(5u, grid->GetColumnEntries().size());
    // The empty column prefers 0 but keeps both its spacers: 20 + 5 + 0 + 5 + 20 = 50.
    EXPECT_EQ(50u, grid->GetPreferredWidth());

    grid->SetRect(0, 0, 80, 10);
    grid->RefreshGeometry();
    // Equal share of 30 over five slots: 6 each, the empty column included.
    EXPECT_EQ((Rect{0, 0, 26, 10}), left->refreshes.at(0));
    EXPECT_EQ((Rect{54, 0, 80, 10}), right->refreshes.at(0));
    // The left column ends at 26 and its spacer of 5 + 6 = 11 at 37. The empty column then spans
    // its share of 6, up to 43.
    EXPECT_EQ(37, grid->GetColumnEntries()[2].start);
    EXPECT_EQ(43, grid->GetColumnEntries()[2].end);
}

// The grid places its items in a first pass and refreshes them in a second. The first item
// refreshed can therefore already see the last one at its final rectangle, which a flat layout
// does not offer.
TEST(GridLayout, PlacesAllItemsThenRefreshesColumnByColumn)
{
    std::vector<std::string> log;
    const auto grid = CGridLayout::Create(2, 2, 0);
    std::shared_ptr<CTestItem> cells[2][2];
    for (uint32_t column = 0; column < 2; ++column)
    {
        for (uint32_t row = 0; row < 2; ++row)
        {
            auto item = CTestItem::Create(10, 10);
            item->name = std::to_string(column) + "," + std::to_string(row);
            item->log = &log;
            cells[column][row] = item;
            grid->SetItem(column, row, item);
        }
    }
    Rect lastWhenFirstRefreshed{-1, -1, -1, -1};
    cells[0][0]->onRefresh = [&] { lastWhenFirstRefreshed = RectOf(*cells[1][1]); };
    grid->SetRect(100, 200, 120, 220);
    grid->RefreshGeometry();
    EXPECT_EQ((std::vector<std::string>{"0,0", "0,1", "1,0", "1,1"}), log);
    EXPECT_EQ((Rect{110, 210, 120, 220}), lastWhenFirstRefreshed);
}

TEST(GridLayout, ReleasesReplacedItemsAndAllOnDestroy)
{
    // The flags live outside the block because the items set them on destruction, for the kept
    // item not before the grid itself goes away.
    bool replacedDestroyed = false;
    bool keptDestroyed = false;
    std::weak_ptr<CTestItem> kept;
    {
        const auto grid = CGridLayout::Create(2, 2, 5);
        {
            auto first = CTestItem::Create(10, 10);
            first->destroyed = &replacedDestroyed;
            grid->SetItem(0, 0, first);
            auto second = CTestItem::Create(20, 20);
            second->destroyed = &keptDestroyed;
            kept = second;
            grid->SetItem(1, 1, second);
        }
        EXPECT_FALSE(replacedDestroyed);
        // Replacing the item drops the grid's reference. The local one ended with the inner block,
        // so the old item is destroyed during this call.
        grid->SetItem(0, 0, CTestItem::Create(30, 30));
        EXPECT_TRUE(replacedDestroyed);
        EXPECT_FALSE(kept.expired());
    }
    EXPECT_TRUE(kept.expired());
    EXPECT_TRUE(keptDestroyed);
}

TEST(GridLayout, SetItemOutsideGridIsIgnored)
{
    const auto grid = CGridLayout::Create(2, 3, 5);
    grid->SetItem(1, 2, CTestItem::Create(10, 10));
    const struct
    {
        uint32_t column;
        // Each coordinate needs its own bound. With cells numbered row by row, {2, 0} would give
        // 0*2 + 2 = 2, which is inside the six cells; numbered by column, {0, 3} would give 3. The
        // large values cover wraparound: 0x80000000*2 + 1 becomes 1 in 32 bits.
        uint32_t row;
    } outside[] = {{2, 0}, {0, 3}, {2, 3}, {0xFFFFFFFFu, 0}, {0, 0xFFFFFFFFu}, {1, 0x80000000u}};
    for (const auto& cell : outside)
    {
        SCOPED_TRACE(testing::Message() << cell.column << "," << cell.row);
        auto item = CTestItem::Create(500, 500, 7, 7);
        std::weak_ptr<CTestItem> watch = item;
        grid->SetItem(cell.column, cell.row, item);
        item.reset();
        EXPECT_TRUE(watch.expired()) << "the grid must not keep the item";
        // The one valid item still sets the size: 0 + 5 + 10 = 15 wide and 0 + 5 + 0 + 5 + 10 = 20
        // high. An accepted outside item would bring its 500 with it.
        EXPECT_EQ(15u, grid->GetPreferredWidth());
        EXPECT_EQ(20u, grid->GetPreferredHeight());
        EXPECT_FALSE(grid->GetItem(cell.column, cell.row));
    }
    grid->SetRect(0, 0, 50, 50);
    grid->RefreshGeometry();
}

// With no columns or no rows even cell 0, 0 lies outside, so SetItem builds no entries. The
// preferred size stays 0 in both directions, also along the side that has 3.
TEST(GridLayout, GridWithoutCellsIgnoresEverything)
{
    for (const auto& size : {std::make_pair(0u, 3u), std::make_pair(3u, 0u), std::make_pair(0u, 0u)})
    {
        const auto grid = CGridLayout::Create(size.first, size.second, 5);
        grid->SetItem(0, 0, CTestItem::Create(10, 10));
        EXPECT_EQ(0u, grid->GetPreferredWidth());
        EXPECT_EQ(0u, grid->GetPreferredHeight());
        grid->SetRect(0, 0, 10, 10);
        grid->RefreshGeometry();
    }
}

// On a 32-bit target the cell count of this grid does not fit in size_t; the
// array must not be allocated short of its index range.
TEST(GridLayout, CellCountBeyondAddressSpaceFailsAllocation)
{
    if (sizeof(size_t) > 4)
    {
        GTEST_SKIP() << "only a 32-bit address space can wrap the cell count";
    }
    // 0x10000 * 0x10000 is 2^32, which becomes 0 in a 32-bit size_t. An allocation of that wrapped
    // count would succeed with no cells, so Create has to fail instead.
    EXPECT_THROW(CGridLayout::Create(0x10000, 0x10000, 0), std::bad_alloc);
}

} // namespace
