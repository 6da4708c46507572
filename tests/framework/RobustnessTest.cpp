// Inverted and extreme rectangles and preferences. The results mean nothing;
// what matters is that nothing is undefined (UBSan aborts on signed overflow
// and division by zero) and that the spans still chain and end at the far edge.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "framework/FlatLayout.h"
#include "framework/GridLayout.h"
#include "framework/LayoutEntry.h"
#include "tests/framework/TestItem.h"

using Framework::LayoutEntry;
using Framework::LayoutEntryList;
using LayoutTest::CTestItem;
using LayoutTest::Rect;

namespace {

constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();

struct Slot
{
    uint32_t preferredLength;
    uint32_t stretch;
};

struct ExtremeCase
{
    std::vector<Slot> slots;
    uint32_t available;
};

TEST(DistributeSpaceExtremes, SpansChainAndEndAtAvailable)
{
    const ExtremeCase cases[] = {
        // Inverted rectangles: a negative length taken as unsigned.
        {{{25, 1}, {5, 0}, {75, 3}}, static_cast<uint32_t>(-100)},
        {{{20, 0}, {5, 0}, {20, 0}}, static_cast<uint32_t>(-1)},
        {{{20, 1}, {5, 0}, {20, 0}}, static_cast<uint32_t>(-30)},
        // Huge preferences overflow every sum and product.
        {{{kMax, 1}, {kMax, 3}, {7, 0}}, 100},
        {{{0x7FFFFFFF, 1}, {0x7FFFFFFF, 1}, {3, 0}}, 0x80000000u},
        {{{0x80000000u, 1}, {0x80000000u, 0}, {5, 1}}, 3},
        {{{kMax, 0}, {kMax, 0}}, kMax},
        {{{1, 0}, {kMax, 0}, {1, 0}}, 0},
        // Stretch factors whose sum wraps to 0.
        {{{10, 0x80000000u}, {5, 0}, {10, 0x80000000u}}, 1000},
        {{{10, kMax}, {10, 1}}, kMax},
        // Shortage with a total that is negative as a signed divisor.
        {{{0x90000000u, 1}, {10, 0}}, 0x10000000u},
    };
    for (const ExtremeCase& c : cases)
    {
        LayoutEntryList entries;
        for (const Slot& slot : c.slots)
        {
            entries.push_back(new LayoutEntry(slot.preferredLength, slot.stretch, nullptr, -1));
        }
        Framework::DistributeSpace(entries, c.available);
        SCOPED_TRACE(testing::Message() << "available " << c.available);
        EXPECT_EQ(0, entries[0].start);
        for (size_t i = 1; i < entries.size(); ++i)
        {
            EXPECT_EQ(entries[i - 1].end, entries[i].start) << "slot " << i;
        }
        EXPECT_EQ(static_cast<int32_t>(c.available), entries.back().end);
    }
}

// Checks that the items of a flat layout chain from the near to the far edge.
void ExpectChained(const std::vector<std::shared_ptr<CTestItem>>& items, bool horizontal, int32_t nearEdge,
                   int32_t farEdge)
{
    int32_t position = nearEdge;
    for (const auto& item : items)
    {
        ASSERT_EQ(1u, item->refreshes.size());
        const Rect& got = item->refreshes[0];
        EXPECT_EQ(position, horizontal ? got.left : got.top);
        position = horizontal ? got.right : got.bottom;
    }
    EXPECT_EQ(farEdge, position);
}

TEST(LayoutExtremes, InvertedAndHugeRectangles)
{
    const Rect rects[] = {
        {100, 50, 0, -50},
        {0, 0, -1, -1},
        {kMin32, kMin32, kMax32, kMax32},
        {kMax32, kMax32, kMin32, kMin32},
        {kMax32 - 5, 10, kMax32, 20},
    };
    for (const Rect& rect : rects)
    {
        SCOPED_TRACE(testing::Message() << rect);
        for (bool horizontal : {true, false})
        {
            std::vector<std::shared_ptr<CTestItem>> items = {
                CTestItem::Create(25, 25, 1, 1), CTestItem::Create(10, 10, 0, 0), CTestItem::Create(75, 75, 3, 3)};
            std::shared_ptr<Framework::CFlatLayout> layout;
            if (horizontal)
            {
                layout = Framework::CHorizontalLayout::Create(5);
            }
            else
            {
                layout = Framework::CVerticalLayout::Create(5);
            }
            for (const auto& item : items)
            {
                layout->AppendItem(item);
            }
            layout->SetRect(rect.left, rect.top, rect.right, rect.bottom);
            layout->RefreshGeometry();
            // The spacers sit between the items, so chain through the entries.
            const LayoutEntryList& entries = layout->GetEntries();
            for (size_t i = 1; i < entries.size(); ++i)
            {
                EXPECT_EQ(entries[i - 1].end, entries[i].start);
            }
            for (const auto& item : items)
            {
                ASSERT_EQ(1u, item->refreshes.size());
                const Rect& got = item->refreshes[0];
                // Across the axis every item gets the full extent.
                EXPECT_EQ(horizontal ? rect.top : rect.left, horizontal ? got.top : got.left);
                EXPECT_EQ(horizontal ? rect.bottom : rect.right, horizontal ? got.bottom : got.right);
            }
            const Rect& last = items.back()->refreshes[0];
            EXPECT_EQ(horizontal ? rect.right : rect.bottom, horizontal ? last.right : last.bottom);
        }

        const auto grid = Framework::CGridLayout::Create(2, 2, 5);
        const auto corner = CTestItem::Create(kMax, kMax, kMax, kMax);
        grid->SetItem(0, 0, CTestItem::Create(30, 30, 1, 1));
        grid->SetItem(1, 1, corner);
        grid->SetRect(rect.left, rect.top, rect.right, rect.bottom);
        grid->RefreshGeometry();
        ASSERT_EQ(1u, corner->refreshes.size());
        EXPECT_EQ(rect.right, corner->refreshes[0].right);
        EXPECT_EQ(rect.bottom, corner->refreshes[0].bottom);
    }
}

TEST(LayoutExtremes, ItemsChainInNoStretchColumn)
{
    std::vector<std::shared_ptr<CTestItem>> items = {CTestItem::Create(1, 10), CTestItem::Create(1, 10)};
    const auto column = Framework::CVerticalLayout::Create(0);
    for (const auto& item : items)
    {
        column->AppendItem(item);
    }
    column->SetRect(0, 40, 10, 0);
    column->RefreshGeometry();
    // q = (-40 - 20) / 2 = -30: each item is 20 pixels upside down.
    ExpectChained(items, false, 40, 0);
    EXPECT_EQ(20, items[0]->refreshes[0].bottom);
}

} // namespace
