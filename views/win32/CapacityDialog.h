// Set Capacity: a modal dialog that reads the capacity of a memory map
// region as users write it ("256K", "0x40000", "1 MiB") and says, as it is
// typed, how full the region is at that capacity.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// title: the region's (RegionTitle); used: its bytes used; current: the
// capacity it has now, or 0. True when the user confirms, capacity then set
// to the one typed, or to 0 for an empty box (the file's own capacity, if
// any, again).
bool ShowCapacityDialog(HWND owner, const std::wstring& title, uint64_t used, uint64_t current, uint64_t& capacity);
