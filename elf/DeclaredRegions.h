// The memory a device has, where the file says so: an AVR's
// ".note.gnu.avr.deviceinfo" note (flash, SRAM and EEPROM), and the
// "__NAME_REGION_ORIGIN__" / "__NAME_REGION_LENGTH__" absolute symbols that
// linker scripts define (avr-libc's "__TEXT_REGION_LENGTH__" among them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CELF;

struct DeclaredRegion
{
    std::string name; // "text", "data", "eeprom"; "flash", "sram" from the note
    uint64_t origin = 0;
    uint64_t length = 0;
};

// The regions declared, the note's first; a name given both ways is taken
// from the note. A length symbol without its origin symbol takes the origin
// the machine's convention gives (an AVR's data at 0x800000 + the note's
// SRAM start, its EEPROM at 0x810000), else it is left out.
std::vector<DeclaredRegion> FindDeclaredRegions(const CELF& elf);

// The declared region a run of addresses lies in: the first whose range
// holds its start. Null when none does.
const DeclaredRegion* FindDeclaredRegion(const std::vector<DeclaredRegion>& regions, uint64_t start);

// A capacity as a user types it: "262144", "0x40000", "256K", "256 KB",
// "1M", "1 MiB", "2G"; blanks around it allowed, K, M and G as 1024's
// powers. False for anything else, for 0 and for more than 4 GiB.
bool ParseCapacity(const std::wstring& text, uint64_t& bytes);
