// The one index of spans of addresses: against the rule it stands for,
// looked at span by span, on cases that show each part of the rule and on
// random spans; its symbols' two questions; a build stopped half-way.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "elf/AddressIndex.h"

namespace {

// The rule itself: of the spans that hold address, least (rank, id).
bool Slow(const std::vector<AddressIndexSpan>& spans, uint32_t address, uint32_t& id)
{
    bool found = false;
    const AddressIndexSpan* best = nullptr;
    for (const AddressIndexSpan& span : spans)
    {
        if (address < span.start || address >= span.end)
            continue;
        if (!found || span.rank < best->rank || (span.rank == best->rank && span.id < best->id))
            best = &span;
        found = true;
    }
    if (found)
        id = best->id;
    return found;
}

AddressIndexSpan Span(uint32_t start, uint64_t end, uint64_t rank, uint32_t id)
{
    AddressIndexSpan span;
    span.start = start;
    span.end = end;
    span.rank = rank;
    span.id = id;
    return span;
}

TEST(AddressIndex, FindsTheSpanOfLeastRankThenLeastId)
{
    const std::vector<AddressIndexSpan> spans = {
        Span(0x100, 0x200, 50, 0),                  // wide
        Span(0x120, 0x130, 10, 1),                  // narrow inside it
        Span(0x120, 0x130, 10, 2),                  // its twin, later
        Span(0x180, 0x181, 0, 3),                   // one address
        Span(0x300, 0x300, 0, 4),                   // empty: holds nothing
        Span(0xFFFFFFF0u, uint64_t(1) << 32, 7, 5), // to the end of the space
        Span(0x1F0, 0x210, 60, 6),                  // past the wide one's end
    };
    struct Case
    {
        uint32_t address;
        int id; // -1: none
    } cases[] = {
        {0xFF, -1},  {0x100, 0},  {0x11F, 0}, {0x120, 1},        {0x12F, 1},       {0x130, 0},
        {0x180, 3},  {0x181, 0},  {0x1F0, 0}, {0x1FF, 0},        {0x200, 6},       {0x20F, 6},
        {0x210, -1}, {0x300, -1}, {0, -1},    {0xFFFFFFEFu, -1}, {0xFFFFFFF0u, 5}, {0xFFFFFFFFu, 5},
    };
    CUnwatchedSteps steps;
    const CAddressIndex index(spans, steps);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.address);
        uint32_t id = 99;
        ASSERT_EQ(index.Find(c.address, id), c.id >= 0);
        if (c.id >= 0)
        {
            EXPECT_EQ(id, static_cast<uint32_t>(c.id));
        }
        uint32_t slow = 99;
        ASSERT_EQ(Slow(spans, c.address, slow), c.id >= 0);
        if (c.id >= 0)
        {
            EXPECT_EQ(slow, id);
        }
    }
}

TEST(AddressIndex, AgreesWithTheRuleOnRandomSpans)
{
    std::mt19937 random(31);
    for (int round = 0; round < 50; ++round)
    {
        std::vector<AddressIndexSpan> spans;
        const unsigned count = 1 + random() % 60;
        for (uint32_t id = 0; id < count; ++id)
        {
            const uint32_t start = random() % 400;
            spans.push_back(Span(start, start + random() % 80, random() % 6, id));
        }
        CUnwatchedSteps steps;
        const CAddressIndex index(spans, steps);
        for (uint32_t address = 0; address < 500; ++address)
        {
            uint32_t fast = 0, slow = 0;
            const bool found = index.Find(address, fast);
            ASSERT_EQ(found, Slow(spans, address, slow)) << round << " " << address;
            if (found)
            {
                ASSERT_EQ(fast, slow) << round << " " << address;
            }
        }
    }
}

struct CStopAt final : public CWorkSteps
{
    explicit CStopAt(unsigned long long at)
        : at(at)
    {
    }
    void Step() override
    {
        if (++done == at)
            throw 1;
    }
    unsigned long long at;
    unsigned long long done = 0;
};

TEST(AddressIndex, EachSpanAndComparisonIsAStepThatMayStopIt)
{
    std::vector<AddressIndexSpan> spans;
    for (uint32_t id = 0; id < 1000; ++id)
        spans.push_back(Span(id * 16, id * 16 + 32, id % 3, id));
    CStopAt counted(0);
    const CAddressIndex whole(spans, counted);
    EXPECT_GE(counted.done, 3 * spans.size());
    CStopAt stopped(counted.done / 2);
    EXPECT_THROW(CAddressIndex(spans, stopped), int);
    EXPECT_EQ(stopped.done, counted.done / 2);
}

} // namespace
