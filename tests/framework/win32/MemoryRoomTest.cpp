// The room a process has left to grow into, measured on its real address
// space under Wine, and the rule that tells a fill that could have run short.
#include <gtest/gtest.h>

#include <windows.h>

#include "framework/win32/MemoryRoom.h"
#include "tests/common/Win32Support.h"

using namespace Framework::Win32;

namespace {

constexpr uint64_t MiB = uint64_t(1) << 20;

TEST(MemoryRoom, CouldHaveRunShortUnlessThereWasAmpleRoomAtBothEnds)
{
    const MemoryRoom ample = {kAmpleMemoryRoom, kAmpleMemoryRoom};
    const MemoryRoom lowRange = {kAmpleMemoryRoom - 1, 4096 * MiB};
    const MemoryRoom lowCommit = {4096 * MiB, kAmpleMemoryRoom - 1};
    const struct
    {
        const char* what;
        MemoryRoom before, after;
        bool shortOfMemory;
    } cases[] = {
        {"ample at both ends", ample, ample, false},
        {"no free range that large at the end", ample, lowRange, true},
        {"none at the start", lowRange, ample, true},
        {"too little commit at the end", ample, lowCommit, true},
        {"too little commit at the start", lowCommit, ample, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shortOfMemory, CouldHaveRunShort(c.before, c.after)) << c.what;
}

TEST(MemoryRoom, ReservedAddressSpaceLeavesItsLargestFreeRange)
{
    const MemoryRoom normal = MeasureMemoryRoom();
    // A test process has most of its address space free.
    ASSERT_GE(normal.largestFreeRange, kAmpleMemoryRoom);
    EXPECT_FALSE(CouldHaveRunShort(normal, MeasureMemoryRoom()));
    {
        const TestSupport::CAddressSpaceLeft reserved(64 * MiB);
        const MemoryRoom left = MeasureMemoryRoom();
        // What is left lies in pieces, some side by side.
        EXPECT_LE(left.largestFreeRange, 80 * MiB);
        EXPECT_TRUE(CouldHaveRunShort(normal, left));
    }
    EXPECT_GE(MeasureMemoryRoom().largestFreeRange, normal.largestFreeRange);
}

} // namespace
