// What a memory region is called by what it holds, and how full it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CELF;
class CMemoryMap;
struct MemoryRegion;

// How much a region can hold: from origin, length bytes. Length 0 when
// neither the file nor the user says.
struct RegionCapacity
{
    uint64_t origin = 0;
    uint64_t length = 0;
    bool typed = false; // by the user, for as long as the document is open
};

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

// One capacity per region of map: the region the file declares
// (FindDeclaredRegions) that holds the region's start, else none.
std::vector<RegionCapacity> DeclaredCapacities(const CELF& elf, const CMemoryMap& map);

// True when the region uses more bytes than its capacity holds.
bool IsOverCapacity(const MemoryRegion& region, const RegionCapacity& capacity);

// "Region 1: code and read-only data, 0x08000000 - 0x080012C7".
std::wstring RegionTitle(const CELF& elf, const CMemoryMap& map, unsigned region);

// The totals' line of a region: "Region 1 (code and read-only data)
// 0x08000000 - 0x080012C7: 4808 bytes loaded here, 4608 bytes run here;
// 4808 of 524288 bytes (0.92 %)", "... (typed)" after a capacity the user
// gave, "...; capacity unknown" without one.
std::wstring RegionTotalsLine(const CELF& elf, const CMemoryMap& map, unsigned region, const RegionCapacity& capacity);
