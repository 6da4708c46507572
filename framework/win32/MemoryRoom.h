// How much memory the process has left to grow into: the largest free range
// of its address space (a heap grows by reserving one range whole) and the
// commit the system can still give. Measured before and after work that
// allocates, it tells whether an allocation in between could have failed for
// want of memory, so that what a control says it kept need be checked only
// then.
#pragma once

#include <cstdint>

namespace Framework {
namespace Win32 {

struct MemoryRoom
{
    uint64_t largestFreeRange = 0;
    uint64_t commitLeft = 0;
};

MemoryRoom MeasureMemoryRoom();

// More than a heap asks the system for at once, with room to spare: with at
// least this much left at both ends of some work, none of its allocations
// was refused for want of address space or commit.
constexpr uint64_t kAmpleMemoryRoom = uint64_t(256) << 20;

// False when both measures found ample room. What a fill takes it keeps,
// but for passing buffers far smaller than the margin, so the least room it
// had lies near one of its ends.
bool CouldHaveRunShort(const MemoryRoom& before, const MemoryRoom& after);

} // namespace Win32
} // namespace Framework
