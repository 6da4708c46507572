/*
 * Checks how DistributeSpace cuts an available length into consecutive spans, and what the helpers
 * that total lengths and stretch return. A table row passes through MakeEntries, one
 * DistributeSpace call and SpansOf, so a single comparison covers the start and end of each slot.
 * The plain tests after the table cover what it cannot express, such as spans set before the call.
 * The slot lists are initialised in order of definition, so they must stay above kCases, which
 * copies them.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/LayoutEntry.h"

using Framework::DistributeSpace;
using Framework::LayoutEntry;
using Framework::LayoutEntryList;

namespace {

struct Slot
{
    uint32_t preferredLength;
    uint32_t stretch;
};

typedef std::vector<std::pair<int32_t, int32_t>> Spans;

// Entries get no item and a cellIndex of -1, as a spacer has, so the spans can depend only on the
// two numbers of each slot.
LayoutEntryList MakeEntries(const std::vector<Slot>& slots)
{
    LayoutEntryList entries;
    for (const Slot& slot : slots)
    {
        entries.push_back(new LayoutEntry(slot.preferredLength, slot.stretch, Framework::LayoutObjectPtr(), -1));
    }
    return entries;
}

Spans SpansOf(const LayoutEntryList& entries)
{
    Spans spans;
    for (const LayoutEntry& entry : entries)
    {
        spans.emplace_back(entry.start, entry.end);
    }
    return spans;
}

struct DistributionCase
{
    const char* name;
    std::vector<Slot> slots;
    uint32_t available;
    Spans expected;
};

// Two items around a spacer of 5: it prefers 25 + 5 + 75 = 105 with a total stretch of 4, the
// figures behind the first five cases.
const std::vector<Slot> kRowOfTwo = {{25, 1}, {5, 0}, {75, 3}};
const std::vector<Slot> kFixedFive = {{20, 0}, {5, 0}, {20, 0}, {5, 0}, {20, 0}};
const std::vector<Slot> kTwoColumns = {{100, 1}, {5, 0}, {100, 1}};

// At 108 the surplus of 3 adds 3*1/4 = 0 and 3*3/4 = 2, which would stop at 107, so the last slot
// is extended to 108. At 50 it is the loss that is truncated: 25 loses 55*25/105 = 13 and becomes
// 12, where scaling 25*50/105 would give 11. At 40 each slot loses 30/5 = 6, so a spacer of 5 ends
// one before its start.
const DistributionCase kCases[] = {
    // Surplus shared 1:3; the last slot ends at the available length.
    {"surplus 400", kRowOfTwo, 505, {{0, 125}, {125, 130}, {130, 505}}},
    {"exact fit", kRowOfTwo, 105, {{0, 25}, {25, 30}, {30, 105}}},
    {"surplus rounds down", kRowOfTwo, 108, {{0, 25}, {25, 30}, {30, 108}}},
    {"surplus 4", kRowOfTwo, 109, {{0, 26}, {26, 31}, {31, 109}}},
    // Shortage: proportional to preferred length, truncated toward zero.
    {"shortage 55", kRowOfTwo, 50, {{0, 12}, {12, 15}, {15, 50}}},
    // No stretch: every slot gains or loses the same amount.
    {"equal gain", kFixedFive, 100, {{0, 26}, {26, 37}, {37, 63}, {63, 74}, {74, 100}}},
    {"equal loss", kFixedFive, 60, {{0, 18}, {18, 21}, {21, 39}, {39, 42}, {42, 60}}},
    {"negative spacers", kFixedFive, 40, {{0, 14}, {14, 13}, {13, 27}, {27, 26}, {26, 40}}},
    {"odd pixel to last column", kTwoColumns, 400, {{0, 197}, {197, 202}, {202, 400}}},
    {"columns short", kTwoColumns, 150, {{0, 74}, {74, 78}, {78, 150}}},
    // A single slot always spans 0 to A.
    {"single, no stretch", {{30, 0}}, 100, {{0, 100}}},
    {"single, no stretch, short", {{30, 0}}, 10, {{0, 10}}},
    {"single, shortage", {{30, 2}}, 10, {{0, 10}}},
    {"single, surplus", {{30, 2}}, 100, {{0, 100}}},
    {"single, nothing preferred", {{0, 0}}, 42, {{0, 42}}},
    {"empty list", {}, 100, {}},
    // Preferring nothing: in case 1 and 3 such a slot sits at the running
    // position like any other.
    {"zero slot, equal share", {{10, 0}, {0, 0}, {10, 0}}, 23, {{0, 11}, {11, 12}, {12, 23}}},
    {"zero slot, surplus", {{10, 1}, {0, 0}, {10, 1}}, 40, {{0, 20}, {20, 20}, {20, 40}}},
    // In the shortage case it is skipped and keeps its previous span.
    {"zero slot, shortage", {{10, 1}, {0, 0}, {10, 0}}, 10, {{0, 5}, {0, 0}, {5, 10}}},
    {"zero last slot, shortage", {{10, 1}, {0, 0}}, 5, {{0, 5}, {0, 0}}},
};

class DistributeSpaceTest : public testing::TestWithParam<DistributionCase>
{
};

TEST_P(DistributeSpaceTest, Spans)
{
    const DistributionCase& c = GetParam();
    LayoutEntryList entries = MakeEntries(c.slots);
    DistributeSpace(entries, c.available);
    EXPECT_EQ(c.expected, SpansOf(entries));
}

INSTANTIATE_TEST_SUITE_P(Worked, DistributeSpaceTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DistributionCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p)
                             {
                                 // GoogleTest accepts only letters, digits and underscores in a
                                 // parameter name, and names must be unique, so two cases may not
                                 // differ in punctuation alone.
                                 name += (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') ? *p : '_';
                             }
                             return name;
                         });

// Fresh entries start at 0 to 0, so the table cannot tell a skipped slot from one reset to zero.
// Presetting 7 to 9 can.
TEST(DistributeSpace, ShortageLeavesEarlierSpanOfZeroSlot)
{
    LayoutEntryList entries = MakeEntries({{10, 1}, {0, 0}, {10, 0}});
    entries[1].start = 7;
    entries[1].end = 9;
    DistributeSpace(entries, 10);
    // The outer parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((Spans{{0, 5}, {7, 9}, {5, 10}}), SpansOf(entries));
}

TEST(DistributeSpace, ReadsOnlyLengthsAndStretch)
{
    LayoutEntryList entries = MakeEntries(kRowOfTwo);
    entries[1].cellIndex = 4;
    DistributeSpace(entries, 505);
    EXPECT_EQ(25u, entries[0].preferredLength);
    EXPECT_EQ(3u, entries[2].stretch);
    EXPECT_EQ(4, entries[1].cellIndex);
}

TEST(EntrySums, TotalsAndStretchTest)
{
    const LayoutEntryList empty;
    EXPECT_EQ(0u, Framework::GetTotalPreferredLength(empty));
    EXPECT_EQ(0u, Framework::GetTotalStretch(empty));
    // An empty list counts as having no stretch, because its total is 0.
    EXPECT_TRUE(Framework::HasNoStretch(empty));

    const LayoutEntryList row = MakeEntries(kRowOfTwo);
    EXPECT_EQ(105u, Framework::GetTotalPreferredLength(row));
    EXPECT_EQ(4u, Framework::GetTotalStretch(row));
    EXPECT_FALSE(Framework::HasNoStretch(row));
    EXPECT_TRUE(Framework::HasNoStretch(MakeEntries(kFixedFive)));

    const std::unique_ptr<LayoutEntry> spacer(LayoutEntry::CreateSpacer(5));
    EXPECT_EQ(5u, spacer->preferredLength);
    EXPECT_EQ(0u, spacer->stretch);
    EXPECT_EQ(-1, spacer->cellIndex);
    EXPECT_FALSE(spacer->item);
    EXPECT_EQ(0, spacer->start);
    EXPECT_EQ(0, spacer->end);
}

} // namespace
