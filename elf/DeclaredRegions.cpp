/*
 * Collects the memory regions that an ELF file declares, finds the one that holds an address, and
 * parses a capacity typed by hand. The regions of the AVR device note go into the list first.
 * Absolute symbols are then paired by region name into origin and length, and a pair is added when
 * it has a length and its region is not in the list yet. Lookup takes the first match, so the
 * order of the list matters.
 */
#include "elf/DeclaredRegions.h"

#include <cctype>
#include <cstring>

#include "elf/ByteReader.h"
#include "elf/Elf.h"
#include "elf/ElfNotes.h"
#include "elf/SymbolTable.h"

namespace {

// The AVR address spaces as the GNU tools lay them out in one 32-bit space.
constexpr uint64_t AvrDataBase = 0x800000;
constexpr uint64_t AvrEepromBase = 0x810000;
constexpr uint32_t AvrDeviceInfoType = 1;

// Adds three regions from the first note that qualifies and ignores later ones; without the
// section or such a note the list stays as it is.
void AddNoteRegions(const CELF& elf, std::vector<DeclaredRegion>& regions)
{
    const int section = elf.FindSectionIndex(".note.gnu.avr.deviceinfo");
    if (section < 0)
        return;
    const CElfNotes notes(elf.GetSectionBytes(unsigned(section)),
                          elf.GetSectionHeader(unsigned(section))->sh_addralign);
    for (uint32_t offset : notes.GetOffsets())
    {
        const ElfNote note = notes.Read(offset);
        // flash start and size, SRAM start and size, EEPROM start and size.
        if (note.owner != "AVR" || note.type != AvrDeviceInfoType || note.descriptor.size < 24)
            continue;
        // The size test above covers these six 32-bit reads (24 bytes), so none of them can fail.
        CByteReader d(note.descriptor);
        const uint32_t flashStart = d.Read32(), flashSize = d.Read32();
        const uint32_t sramStart = d.Read32(), sramSize = d.Read32();
        const uint32_t eepromStart = d.Read32(), eepromSize = d.Read32();
        regions.push_back({"flash", flashStart, flashSize});
        // The note's start is relative to the data space: 0x100 becomes 0x800100.
        regions.push_back({"sram", AvrDataBase + sramStart, sramSize});
        regions.push_back({"eeprom", AvrEepromBase + eepromStart, eepromSize});
        return;
    }
}

// "__TEXT_REGION_LENGTH__" -> "text"; false for other names.
bool RegionSymbol(const char* name, size_t length, const char* suffix, std::string& region)
{
    const size_t suffixLength = std::strlen(suffix);
    // At least one character must stand between the prefix and the suffix. The length is tested
    // first, so an empty name is turned down before its pointer is read.
    if (length <= 2 + suffixLength || std::strncmp(name, "__", 2) != 0 ||
        std::memcmp(name + length - suffixLength, suffix, suffixLength) != 0)
        return false;
    region.clear();
    for (size_t i = 2; i < length - suffixLength; ++i)
        region += char(std::tolower(static_cast<unsigned char>(name[i])));
    return true;
}

} // namespace

std::vector<DeclaredRegion> FindDeclaredRegions(const CELF& elf)
{
    std::vector<DeclaredRegion> regions;
    AddNoteRegions(elf, regions);
    const bool avr = elf.GetHeader()->e_machine == ElfMachineAvr;

    // One region gathered from its two symbols, which may come in either order; a repeated symbol
    // overwrites the earlier value.
    struct Found
    {
        std::string name;
        bool hasOrigin = false, hasLength = false;
        uint64_t origin = 0, length = 0;
    };
    std::vector<Found> found;
    const CSymbolTable symbols(elf);
    const unsigned count = symbols.GetCount();
    ELFSYMBOL symbol;
    // Index 0 is the reserved null symbol of every ELF symbol table.
    for (unsigned i = 1; i < count && symbols.ReadSymbol(i, symbol); ++i)
    {
        if (symbol.st_shndx != ElfSectionIndexAbsolute)
            continue;
        const CByteRange name = symbols.GetNameBytes(symbol);
        const char* text = reinterpret_cast<const char*>(name.data);
        std::string region;
        const bool isLength = RegionSymbol(text, name.size, "_REGION_LENGTH__", region);
        if (!isLength && !RegionSymbol(text, name.size, "_REGION_ORIGIN__", region))
            continue;
        Found* entry = nullptr;
        for (Found& f : found)
            if (f.name == region)
                entry = &f;
        if (entry == nullptr)
        {
            found.push_back({region});
            // The pointer is good until the next push_back, so it is looked up anew for each
            // symbol.
            entry = &found.back();
        }
        (isLength ? entry->hasLength : entry->hasOrigin) = true;
        (isLength ? entry->length : entry->origin) = symbol.st_value;
    }
    // The note names avr-libc's text, data and eeprom flash, sram, eeprom.
    auto declared = [&regions](const std::string& name) {
        const char* noteName = name == "text" ? "flash" : name == "data" ? "sram" : name.c_str();
        // The list is captured by reference, so regions that the loop below has added count as
        // declared too.
        for (const DeclaredRegion& r : regions)
            if (r.name == noteName)
                return true;
        return false;
    };
    for (const Found& f : found)
    {
        if (!f.hasLength || f.length == 0 || declared(f.name))
            continue;
        uint64_t origin = f.origin;
        if (!f.hasOrigin)
        {
            // Without an origin symbol, just these two AVR names have a known start; other regions
            // are dropped.
            if (avr && f.name == "eeprom")
                origin = AvrEepromBase;
            else if (avr && f.name == "text")
                origin = 0;
            else
                continue;
        }
        regions.push_back({f.name, origin, f.length});
    }
    return regions;
}

const DeclaredRegion* FindDeclaredRegion(const std::vector<DeclaredRegion>& regions, uint64_t start)
{
    // Comparing before subtracting keeps the difference from wrapping, and origin + length is
    // never formed. The result points into the vector and lasts as long as its elements stay in
    // place.
    for (const DeclaredRegion& region : regions)
        if (start >= region.origin && start - region.origin < region.length)
            return &region;
    return nullptr;
}

// Writes bytes only on success, so the caller's value survives a text that is turned down.
bool ParseCapacity(const std::wstring& text, uint64_t& bytes)
{
    size_t i = 0, end = text.size();
    while (i < end && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    while (end > i && (text[end - 1] == L' ' || text[end - 1] == L'\t'))
        --end;
    if (i == end || end - i > 32)
        return false;
    uint64_t value = 0;
    size_t digits = 0;
    if (end - i > 2 && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X'))
    {
        for (i += 2; i < end; ++i, ++digits)
        {
            const wchar_t c = text[i];
            const int digit = c >= L'0' && c <= L'9'   ? c - L'0'
                              : c >= L'a' && c <= L'f' ? c - L'a' + 10
                              : c >= L'A' && c <= L'F' ? c - L'A' + 10
                                                       : -1;
            if (digit < 0)
                return false;
            value = value * 16 + unsigned(digit);
            // Testing after each digit keeps value at or below 2^32 before the next
            // multiplication, so 64 bits cannot overflow.
            if (value > (uint64_t(1) << 32))
                return false;
        }
        if (digits == 0 || value == 0)
            return false;
        bytes = value;
        return true;
    }
    for (; i < end && text[i] >= L'0' && text[i] <= L'9'; ++i, ++digits)
    {
        value = value * 10 + unsigned(text[i] - L'0');
        if (value > (uint64_t(1) << 32))
            return false;
    }
    if (digits == 0)
        return false;
    while (i < end && text[i] == L' ')
        ++i;
    uint64_t unit = 1;
    if (i < end)
    {
        const wchar_t c = text[i];
        unit = c == L'K' || c == L'k'   ? 1024
               : c == L'M' || c == L'm' ? 1024 * 1024
               : c == L'G' || c == L'g' ? 1024 * 1024 * 1024
                                        : 0;
        if (unit == 0)
            return false;
        ++i;
        // "K", "KB", "KiB".
        if (i < end && (text[i] == L'i' || text[i] == L'I'))
            ++i;
        if (i < end && (text[i] == L'B' || text[i] == L'b'))
            ++i;
        if (i != end)
            return false;
    }
    // Dividing the limit avoids an overflowing product: for "4G" the limit is 2^32 / 2^30 = 4 and
    // passes, while "5G" fails.
    if (value == 0 || value > (uint64_t(1) << 32) / unit)
        return false;
    bytes = value * unit;
    return true;
}
