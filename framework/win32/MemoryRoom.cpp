/*
 * Measures the largest free address range and the remaining commit, and judges from two such
 * measures whether memory may have run short between them. A figure that can't be read stays 0 and
 * so counts as short.
 */
#include "framework/win32/MemoryRoom.h"

#include <algorithm>

#include <windows.h>

namespace Framework {
namespace Win32 {

MemoryRoom MeasureMemoryRoom()
{
    MemoryRoom room;
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    const uintptr_t end = reinterpret_cast<uintptr_t>(system.lpMaximumApplicationAddress);
    uintptr_t at = reinterpret_cast<uintptr_t>(system.lpMinimumApplicationAddress);
    MEMORY_BASIC_INFORMATION region = {};
    while (at < end && VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof(region)) == sizeof(region))
    {
        if (region.State == MEM_FREE)
            room.largestFreeRange = std::max<uint64_t>(room.largestFreeRange, region.RegionSize);
        const uintptr_t next = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
        // An end that wraps past the top of the address space would otherwise send the walk round
        // again.
        if (next <= at)
            break;
        at = next;
    }
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof(status);
    if (GlobalMemoryStatusEx(&status))
        room.commitLeft = status.ullAvailPageFile;
    return room;
}

bool CouldHaveRunShort(const MemoryRoom& before, const MemoryRoom& after)
{
    // One figure of the four below 256 MB is enough: 300 MB of commit with a 200 MB range gives
    // true.
    for (const MemoryRoom* room : {&before, &after})
        if (room->largestFreeRange < kAmpleMemoryRoom || room->commitLeft < kAmpleMemoryRoom)
            return true;
    return false;
}

} // namespace Win32
} // namespace Framework
