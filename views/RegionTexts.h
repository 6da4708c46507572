// What a memory region is called by what it holds, and how full it is.
#pragma once

#include <cstdint>
#include <string>

class CELF;
class CMemoryMap;
struct MemoryRegion;

// The kinds of bytes a region holds: "code and read-only data", "RAM: data
// and zero-initialised" (where zero-initialised bytes run or data is copied
// to), "EEPROM" (an AVR's EEPROM space); load copies of data as "copies of
// data".
std::wstring RegionContents(const CELF& elf, const CMemoryMap& map, unsigned region);

// The bytes a region uses as the linker counts them: what is loaded there,
// or what runs there when that is more.
uint64_t RegionUsedBytes(const MemoryRegion& region);

// "4808 of 524288 bytes (0.92 %)", "... (103.52 %, over capacity)": the
// percentage to a hundredth, as the linker's --print-memory-usage gives it.
std::wstring RegionUsageText(uint64_t used, uint64_t capacity);
