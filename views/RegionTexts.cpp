/*
 * Builds the texts that describe a memory region: what kinds of bytes it holds, its address range
 * and how full it is. RegionContents derives the kinds from the map's blocks, and both RegionTitle
 * and RegionTotalsLine embed its result. Capacities travel separately as RegionCapacity, where
 * length 0 means unknown; DeclaredCapacities fills them from the file. Region numbers index
 * map.GetRegions(), and a number past its end gives an empty text.
 */
#include "views/RegionTexts.h"

#include <vector>

#include "elf/DeclaredRegions.h"
#include "elf/Elf.h"
#include "elf/MemoryMap.h"
#include "views/ElfTableModel.h"
#include "views/MemoryMapTables.h"

namespace {

constexpr uint64_t AvrEepromBase = 0x810000;
constexpr uint64_t AvrEepromEnd = 0x820000;

// "a", "a and b", "a, b and c".
std::wstring JoinWords(const std::vector<const wchar_t*>& words)
{
    std::wstring text;
    for (size_t i = 0; i < words.size(); ++i)
    {
        if (i > 0)
            text += i + 1 == words.size() ? L" and " : L", ";
        text += words[i];
    }
    return text;
}

} // namespace

std::wstring RegionContents(const CELF& elf, const CMemoryMap& map, unsigned region)
{
    if (region >= map.GetRegions().size())
        return std::wstring();
    const MemoryRegion& r = map.GetRegions()[region];
    // The whole region must lie in the EEPROM range; end is exclusive, so it may equal
    // AvrEepromEnd. A region crossing either edge is described by its blocks instead.
    if (elf.GetHeader()->e_machine == ElfMachineAvr && r.start >= AvrEepromBase && r.end <= AvrEepromEnd)
        return L"EEPROM";
    // RAM: zero-initialised bytes run there, or data copied there from
    // where it is loaded. Writable data loaded in place alone (a firmware's
    // .init_array in flash) does not make a region RAM.
    bool kinds[4] = {}, copies = false, ram = false;
    for (const MemoryBlock& block : r.blocks)
    {
        const MemorySection& section = map.GetSections()[block.section];
        if (section.size == 0)
            continue;
        // A load copy is not counted under its section's kind: flash with code and the load image
        // of .data reads "code and copies of data", while the region where .data runs reads "RAM:
        // data".
        if (block.copy)
        {
            copies = true;
            continue;
        }
        kinds[static_cast<int>(section.kind)] = true;
        ram = ram || section.kind == MemoryKind::ZeroFilled || (section.kind == MemoryKind::Data && section.HasCopy());
    }
    std::vector<const wchar_t*> words;
    // Indexed by the numeric value of MemoryKind, as kinds is: the order here must follow the
    // enum, and a fifth kind needs both arrays and the loop extended.
    const wchar_t* names[] = {L"code", L"read-only data", L"data", L"zero-initialised"};
    for (int kind = 0; kind < 4; ++kind)
        if (kinds[kind])
            words.push_back(names[kind]);
    if (copies)
        words.push_back(L"copies of data");
    return (ram ? L"RAM: " : L"") + JoinWords(words);
}

uint64_t RegionUsedBytes(const MemoryRegion& region)
{
    return region.loaded > region.runs ? region.loaded : region.runs;
}

std::wstring RegionUsageText(uint64_t used, uint64_t capacity)
{
    // With capacity 0 the text ends after the byte counts, before the division below.
    std::wstring text = std::to_wstring(used) + L" of " + std::to_wstring(capacity) + L" bytes";
    if (capacity == 0)
        return text;
    // Hundredths of a percent, rounded to nearest; used and capacity are at
    // most 2^32, so the product fits.
    const uint64_t hundredths = (used * 20000 + capacity) / (2 * capacity);
    // Padded to two digits: 105 hundredths must read "1.05", not "1.5".
    const std::wstring part = std::to_wstring(hundredths % 100);
    text += L" (" + std::to_wstring(hundredths / 100) + L"." + (part.size() < 2 ? L"0" : L"") + part + L" %";
    // Compares the bytes, not the rounded percentage: 524289 of 524288 bytes shows "100.00 %, over
    // capacity".
    if (used > capacity)
        text += L", over capacity";
    return text + L")";
}

std::vector<RegionCapacity> DeclaredCapacities(const CELF& elf, const CMemoryMap& map)
{
    const std::vector<DeclaredRegion> declared = FindDeclaredRegions(elf);
    // Parallel to map.GetRegions(): entry r belongs to region r. A region without a declaration
    // keeps its default entry, so that the indices still match.
    std::vector<RegionCapacity> capacities(map.GetRegions().size());
    for (size_t r = 0; r < capacities.size(); ++r)
    {
        const DeclaredRegion* region = FindDeclaredRegion(declared, map.GetRegions()[r].start);
        if (region == nullptr)
            continue;
        capacities[r].origin = region->origin;
        capacities[r].length = region->length;
    }
    return capacities;
}

bool IsOverCapacity(const MemoryRegion& region, const RegionCapacity& capacity)
{
    // An unknown capacity is never exceeded, and a region filled to the last byte is not over.
    return capacity.length != 0 && RegionUsedBytes(region) > capacity.length;
}

std::wstring RegionTitle(const CELF& elf, const CMemoryMap& map, unsigned region)
{
    if (region >= map.GetRegions().size())
        return std::wstring();
    const MemoryRegion& r = map.GetRegions()[region];
    std::wstring text = RegionName(region) + L": " + RegionContents(elf, map, region) + L", ";
    AppendHex8(text, static_cast<uint32_t>(r.start));
    text += L" - ";
    // end is one past the last byte, so 0x080012C8 is shown as 0x080012C7. Subtracting before the
    // cast also keeps an end of 2^32 from becoming 0.
    AppendHex8(text, static_cast<uint32_t>(r.end - 1));
    return text;
}

std::wstring RegionTotalsLine(const CELF& elf, const CMemoryMap& map, unsigned region, const RegionCapacity& capacity)
{
    if (region >= map.GetRegions().size())
        return std::wstring();
    // RegionLine with what the region holds after its name.
    const std::wstring name = RegionName(region);
    // Relies on RegionLine starting with exactly RegionName(region): that many characters are
    // dropped and the name is put back with the contents in brackets after it.
    std::wstring text =
        name + L" (" + RegionContents(elf, map, region) + L")" + RegionLine(map, region).substr(name.size());
    if (capacity.length == 0)
        return text + L"; capacity unknown";
    text += L"; " + RegionUsageText(RegionUsedBytes(map.GetRegions()[region]), capacity.length);
    if (capacity.typed)
        text += L" (typed)";
    return text;
}
