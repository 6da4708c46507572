/*
 * Checks the row and column layouts: which entries AppendItem creates, what size the layout then
 * prefers, and which rectangles the items receive. The usual path is to create items, append them,
 * call SetRect and then RefreshGeometry, and read the rectangles that the test items recorded in
 * their refreshes list. Appending fixes an item's length and stretch along the layout's axis,
 * while the size across the axis is asked for on each query, so several tests change an item after
 * appending it. Nested layouts and grids are used as items to show that a refresh travels down the
 * tree.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/FlatLayout.h"
#include "framework/GridLayout.h"
#include "tests/framework/TestItem.h"

using Framework::CHorizontalLayout;
using Framework::CLayoutStretch;
using Framework::CVerticalLayout;
using LayoutTest::CTestItem;
using LayoutTest::Rect;
using LayoutTest::RectOf;

namespace {

TEST(FlatLayout, FactoriesSetStretchAndStartEmpty)
{
    const auto row = CHorizontalLayout::Create(5);
    const auto column = CVerticalLayout::Create(7);
    EXPECT_EQ(1u, row->GetHorizontalStretch());
    EXPECT_EQ(0u, row->GetVerticalStretch());
    EXPECT_EQ(0u, column->GetHorizontalStretch());
    EXPECT_EQ(1u, column->GetVerticalStretch());
    EXPECT_EQ(5u, row->GetSpacing());
    EXPECT_EQ(7u, column->GetSpacing());
    // The braced list needs one element type, so both pointers are cast to the common base.
    for (const Framework::CFlatLayout* layout :
         {static_cast<Framework::CFlatLayout*>(row.get()), static_cast<Framework::CFlatLayout*>(column.get())})
    {
        EXPECT_EQ(0u, layout->GetPreferredWidth());
        EXPECT_EQ(0u, layout->GetPreferredHeight());
        EXPECT_EQ((Rect{0, 0, 0, 0}), RectOf(*layout));
    }

    const auto stretch = CLayoutStretch::Create(2, 3);
    EXPECT_EQ(2u, stretch->GetHorizontalStretch());
    EXPECT_EQ(3u, stretch->GetVerticalStretch());
    EXPECT_EQ(0u, stretch->GetPreferredWidth());
    EXPECT_EQ(0u, stretch->GetPreferredHeight());
}

// Refreshing with no entries must be harmless, since a layout may be given a rectangle before it
// has any items.
TEST(FlatLayout, EmptyLayoutRefreshesNothing)
{
    const auto row = CHorizontalLayout::Create(5);
    row->SetRect(0, 0, 100, 100);
    row->RefreshGeometry();
    EXPECT_TRUE(row->GetEntries().empty());
    EXPECT_EQ(0u, row->GetPreferredWidth());
}

// Spacing has no effect on a lone item, because a spacer is added only between two items. The
// rectangle starts at 3, 4 to show that positions are offset by the layout's own origin and do not
// start from zero.
TEST(FlatLayout, SingleItemGetsWholeRectangle)
{
    for (uint32_t spacing : {0u, 5u})
    {
        const auto item = CTestItem::Create(30, 40);
        const auto column = CVerticalLayout::Create(spacing);
        column->AppendItem(item);
        EXPECT_EQ(1u, column->GetEntries().size());
        column->SetRect(3, 4, 53, 94);
        column->RefreshGeometry();
        ASSERT_EQ(1u, item->refreshes.size());
        EXPECT_EQ((Rect{3, 4, 53, 94}), item->refreshes[0]);
    }
}

TEST(FlatLayout, SpacersBetweenItemsOnly)
{
    const auto a = CTestItem::Create(10, 1);
    const auto b = CTestItem::Create(20, 2);
    const auto c = CTestItem::Create(30, 3);

    const auto spaced = CHorizontalLayout::Create(5);
    const auto tight = CHorizontalLayout::Create(0);
    // The same items go into both layouts, so any difference between the two results comes from
    // the spacing alone.
    for (const auto& item : {a, b, c})
    {
        spaced->AppendItem(item);
        tight->AppendItem(item);
    }

    const Framework::LayoutEntryList& entries = spaced->GetEntries();
    ASSERT_EQ(5u, entries.size());
    // Spacers sit at the odd indexes and are recognised by their empty item pointer.
    const Framework::LayoutObjectPtr expectedItems[] = {a, nullptr, b, nullptr, c};
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expectedItems[i], entries[i].item);
        EXPECT_EQ(-1, entries[i].cellIndex);
        if (i % 2 == 1)
        {
            EXPECT_EQ(5u, entries[i].preferredLength);
            EXPECT_EQ(0u, entries[i].stretch);
        }
    }
    // Along the axis lengths add up, 10 + 5 + 20 + 5 + 30 = 70; across it the largest item counts,
    // here a height of 3.
    EXPECT_EQ(70u, spaced->GetPreferredWidth());
    EXPECT_EQ(3u, spaced->GetPreferredHeight());

    // With a spacing of 0 no spacer entries are made at all, so there are three entries and not
    // five.
    EXPECT_EQ(3u, tight->GetEntries().size());
    EXPECT_EQ(60u, tight->GetPreferredWidth());
    EXPECT_EQ(3u, spaced->GetItems().size());
}

TEST(FlatLayout, RowOfTwoAt505)
{
    const auto left = CTestItem::Create(25, 20, 1, 0);
    const auto right = CTestItem::Create(75, 20, 3, 0);
    const auto row = CHorizontalLayout::Create(5);
    row->AppendItem(left);
    row->AppendItem(right);
    EXPECT_EQ(105u, row->GetPreferredWidth());
    EXPECT_EQ(20u, row->GetPreferredHeight());

    row->SetRect(0, 0, 505, 300);
    EXPECT_TRUE(left->refreshes.empty()) << "SetRect alone must not refresh";
    row->RefreshGeometry();
    ASSERT_EQ(1u, left->refreshes.size());
    ASSERT_EQ(1u, right->refreshes.size());
    // The surplus of 505 - 105 = 400 is shared 1:3, so the left item grows from 25 to 125. After
    // the spacer the right one runs from 130 to 505. Both get the full height of 300, whatever
    // height they prefer.
    EXPECT_EQ((Rect{0, 0, 125, 300}), left->refreshes[0]);
    EXPECT_EQ((Rect{130, 0, 505, 300}), right->refreshes[0]);
}

// A two-column grid of nine 20-pixel rows that prefers a height of 220.
std::shared_ptr<Framework::CGridLayout> MakeFieldGrid(std::vector<std::shared_ptr<CTestItem>>* cells)
{
    // The height is 9 * 20 + 8 * 5 = 220 and the width 100 + 5 + 100 = 205. Cells are collected
    // row by row, so the first is the top left and the last the bottom right. A null pointer skips
    // the collecting.
    const auto grid = Framework::CGridLayout::Create(2, 9, 5);
    for (uint32_t row = 0; row < 9; ++row)
    {
        for (uint32_t column = 0; column < 2; ++column)
        {
            const auto item = CTestItem::Create(100, 20, 1, 0);
            grid->SetItem(column, row, item);
            if (cells != nullptr)
            {
                cells->push_back(item);
            }
        }
    }
    return grid;
}

struct ColumnCase
{
    int32_t bottom;
    Rect grid;
    Rect window;
    Rect firstField;
};

TEST(FlatLayout, ColumnWithGridAboveStretchingItem)
{
    // At 510 the height of 500 exceeds the preferred 425 by 75, and the view takes it all as the
    // only entry with stretch. At 410 the grid loses 25*220/425 = 12 and ends at 218, the spacer
    // loses 25*5/425 = 0, and the view fills the rest from 223. The fields are 297 wide in both
    // cases: a width of 600 leaves 395 to share, 197 for the first column.
    const ColumnCase cases[] = {
        {510, {10, 10, 610, 230}, {10, 235, 610, 510}, {10, 10, 307, 30}},
        // Short by 25 with a stretchable item: everything shrinks in proportion;
        // inside the grid the 12 pixels lost are too few for an equal share
        // and come off the last row.
        {410, {10, 10, 610, 218}, {10, 223, 610, 410}, {10, 10, 307, 30}},
    };
    for (const ColumnCase& c : cases)
    {
        SCOPED_TRACE(c.bottom);
        std::vector<std::shared_ptr<CTestItem>> fields;
        const auto grid = MakeFieldGrid(&fields);
        // Must come before AppendItem, because the column reads the stretch along its axis at that
        // moment. Left at the default of 1, the grid would share the surplus with the view.
        grid->SetVerticalStretch(0);
        EXPECT_EQ(220u, grid->GetPreferredHeight());
        const auto view = CTestItem::Create(200, 200, 1, 1);
        const auto column = CVerticalLayout::Create(5);
        column->AppendItem(grid);
        column->AppendItem(view);
        EXPECT_EQ(425u, column->GetPreferredHeight());
        EXPECT_EQ(205u, column->GetPreferredWidth());

        column->SetRect(10, 10, 610, c.bottom);
        column->RefreshGeometry();
        EXPECT_EQ(c.grid, RectOf(*grid));
        ASSERT_EQ(1u, view->refreshes.size());
        EXPECT_EQ(c.window, view->refreshes[0]);
        // The grid was refreshed too, inside its own slot.
        ASSERT_EQ(1u, fields[0]->refreshes.size());
        EXPECT_EQ(c.firstField, fields[0]->refreshes[0]);
        // Ties the last field to the bottom of the grid. In the short case its row runs from 210
        // to 218, so it is 8 high and not 20.
        EXPECT_EQ(c.grid.bottom, fields.back()->refreshes[0].bottom);
    }
}

TEST(FlatLayout, StretchItemTakesItsShare)
{
    const auto first = CTestItem::Create(40, 10, 1, 0);
    const auto filler = CLayoutStretch::Create(3, 0);
    const auto last = CTestItem::Create(40, 10, 0, 0);
    const auto row = CHorizontalLayout::Create(0);
    row->AppendItem(first);
    row->AppendItem(filler);
    row->AppendItem(last);
    EXPECT_EQ(80u, row->GetPreferredWidth());

    // The surplus is 180 - 80 = 100 over a total stretch of 4: the first item gains 25, the filler
    // 75, and the last item keeps its 40.
    row->SetRect(0, 5, 180, 25);
    row->RefreshGeometry();
    EXPECT_EQ((Rect{0, 5, 65, 25}), first->refreshes.at(0));
    EXPECT_EQ((Rect{65, 5, 140, 25}), RectOf(*filler));
    EXPECT_EQ((Rect{140, 5, 180, 25}), last->refreshes.at(0));
}

// Width and horizontal stretch are stored in the row's entry on append, so later changes go
// unnoticed. Height is not stored, so the new 70 shows at once.
TEST(FlatLayout, AlongAxisReadOnceAcrossAxisAskedNow)
{
    const auto item = CTestItem::Create(30, 20, 0, 0);
    const auto row = CHorizontalLayout::Create(0);
    row->AppendItem(item);
    item->width = 90;
    item->height = 70;
    item->SetHorizontalStretch(5);
    EXPECT_EQ(30u, row->GetPreferredWidth());
    EXPECT_EQ(70u, row->GetPreferredHeight());
    EXPECT_EQ(0u, row->GetEntries()[0].stretch);
}

TEST(FlatLayout, StretchChangedAfterAppendIsNotSeen)
{
    const auto a = CTestItem::Create(10, 20, 0, 0);
    const auto b = CTestItem::Create(10, 20, 0, 0);
    const auto column = CVerticalLayout::Create(0);
    column->AppendItem(a);
    column->AppendItem(b);
    a->SetVerticalStretch(1);

    column->SetRect(0, 0, 10, 100);
    column->RefreshGeometry();
    // Still no stretch in the column: the surplus of 60 is shared equally.
    EXPECT_EQ((Rect{0, 0, 10, 50}), a->refreshes.at(0));
    EXPECT_EQ((Rect{0, 50, 10, 100}), b->refreshes.at(0));
}

TEST(FlatLayout, NestedRowGrownAfterAppendKeepsItsSlot)
{
    const auto row = CHorizontalLayout::Create(0);
    // Set before the row is appended below, so that no entry with stretch enters the column
    // through the row.
    row->SetVerticalStretch(0);
    row->AppendItem(CTestItem::Create(30, 20));
    const auto below = CTestItem::Create(30, 20);
    const auto column = CVerticalLayout::Create(0);
    column->AppendItem(row);
    column->AppendItem(below);
    EXPECT_EQ(40u, column->GetPreferredHeight());

    const auto tall = CTestItem::Create(30, 50);
    row->AppendItem(tall);
    EXPECT_EQ(50u, row->GetPreferredHeight());
    // The column still holds the 20 it read when the row was appended, although the row itself now
    // prefers 50. Changing a nested layout therefore does not resize its slot in the parent.
    EXPECT_EQ(40u, column->GetPreferredHeight());
    EXPECT_EQ(60u, column->GetPreferredWidth()) << "across the axis the row is asked now";

    column->SetRect(0, 0, 100, 40);
    column->RefreshGeometry();
    EXPECT_EQ((Rect{0, 0, 100, 20}), RectOf(*row));
    EXPECT_EQ((Rect{0, 20, 100, 40}), below->refreshes.at(0));
    // The late item still takes part in the row's own layout.
    ASSERT_EQ(1u, tall->refreshes.size());
    // Across its axis an item gets the row's whole height, here the 20 of the old slot, even
    // though it prefers 50.
    EXPECT_EQ(20, tall->refreshes[0].bottom);
}

// Placement and refresh alternate item by item. While a is refreshed inside the nested column, c
// has not been placed and still has its empty rectangle, so an item must not rely on the position
// of later siblings during its refresh.
TEST(FlatLayout, EachItemRefreshedRightAfterItIsPlaced)
{
    std::vector<std::string> log;
    auto make = [&log](const char* name) {
        auto item = CTestItem::Create(10, 10);
        item->name = name;
        item->log = &log;
        return item;
    };
    const auto a = make("a");
    const auto b = make("b");
    const auto c = make("c");
    const auto inner = CVerticalLayout::Create(0);
    inner->AppendItem(a);
    inner->AppendItem(b);
    const auto outer = CHorizontalLayout::Create(0);
    outer->AppendItem(inner);
    outer->AppendItem(c);

    Rect cWhenAWasRefreshed{-1, -1, -1, -1};
    // The callback runs again on the second refresh, when c already has its place, so the captured
    // rectangle is checked before that.
    a->onRefresh = [&] { cWhenAWasRefreshed = RectOf(*c); };
    outer->SetRect(0, 0, 20, 20);
    outer->RefreshGeometry();
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), log);
    EXPECT_EQ((Rect{0, 0, 0, 0}), cWhenAWasRefreshed);
    EXPECT_EQ((Rect{10, 0, 20, 20}), c->refreshes.at(0));

    // Every refresh recomputes and refreshes again.
    outer->RefreshGeometry();
    EXPECT_EQ(2u, c->refreshes.size());
}

TEST(FlatLayout, EmptyPointerIsIgnored)
{
    const auto row = CHorizontalLayout::Create(5);
    row->AppendItem(CTestItem::Create(10, 10));
    row->AppendItem(Framework::LayoutObjectPtr());
    EXPECT_EQ(1u, row->GetItems().size());
    EXPECT_EQ(1u, row->GetEntries().size());
    // A width of 10, not 15, shows that the ignored pointer did not leave a spacer behind either.
    EXPECT_EQ(10u, row->GetPreferredWidth());
}

TEST(FlatLayout, ReleasesItemsWhenDestroyed)
{
    // Declared outside the block because the item writes through this pointer when it is
    // destroyed, which happens as the block ends.
    bool destroyed = false;
    std::weak_ptr<CTestItem> watch;
    {
        auto item = CTestItem::Create(10, 10);
        item->destroyed = &destroyed;
        watch = item;
        auto row = CHorizontalLayout::Create(5);
        row->AppendItem(item);
        row->AppendItem(CTestItem::Create(10, 10));
        // Drops the test's own reference, so from here on the row alone keeps the item alive.
        item.reset();
        EXPECT_FALSE(watch.expired()) << "the row keeps its items alive";
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(destroyed);
}

} // namespace
