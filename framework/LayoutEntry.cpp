#include "framework/LayoutEntry.h"

#include <utility>

namespace Framework {

LayoutEntry::LayoutEntry(uint32_t preferredLength, uint32_t stretch, LayoutObjectPtr item, int32_t cellIndex)
    : preferredLength(preferredLength)
    , stretch(stretch)
    , item(std::move(item))
    , cellIndex(cellIndex)
{
}

LayoutEntry* LayoutEntry::CreateSpacer(uint32_t spacing)
{
    return new LayoutEntry(spacing, 0, LayoutObjectPtr(), -1);
}

uint32_t GetTotalPreferredLength(const LayoutEntryList& entryList)
{
    uint32_t total = 0;
    for (const LayoutEntry& entry : entryList)
    {
        total += entry.preferredLength;
    }
    return total;
}

uint32_t GetTotalStretch(const LayoutEntryList& entryList)
{
    uint32_t total = 0;
    for (const LayoutEntry& entry : entryList)
    {
        total += entry.stretch;
    }
    return total;
}

bool HasNoStretch(const LayoutEntryList& entryList)
{
    for (const LayoutEntry& entry : entryList)
    {
        if (entry.stretch != 0)
        {
            return false;
        }
    }
    return true;
}

// All sums wrap in 32 bits, as the lengths are 32-bit; signed values are
// handled through uint32_t so that no overflow is undefined.
void DistributeSpace(LayoutEntryList& entryList, uint32_t available)
{
    const size_t count = entryList.size();
    if (count == 0)
    {
        return;
    }
    const size_t last = count - 1;
    const uint32_t total = GetTotalPreferredLength(entryList);
    const int32_t excess = static_cast<int32_t>(available - total);
    const int32_t availableEnd = static_cast<int32_t>(available);
    uint32_t position = 0;

    if (HasNoStretch(entryList))
    {
        // Everyone gains or loses the same amount, spacers included; lengths
        // may come out negative and are passed on as they are.
        const int32_t share = static_cast<int32_t>(static_cast<int64_t>(excess) / static_cast<int64_t>(count));
        for (size_t i = 0; i < count; ++i)
        {
            LayoutEntry& entry = entryList[i];
            entry.start = static_cast<int32_t>(position);
            entry.end = (i == last)
                            ? availableEnd
                            : static_cast<int32_t>(position + entry.preferredLength + static_cast<uint32_t>(share));
            position = static_cast<uint32_t>(entry.end);
        }
    }
    else if (available < total)
    {
        // Shortage: every slot shrinks in proportion to its preferred length;
        // truncation toward zero leaves the rest to the last slot. Slots that
        // prefer nothing keep their previous span.
        const int64_t divisor = static_cast<int32_t>(total);
        for (size_t i = 0; i < count; ++i)
        {
            LayoutEntry& entry = entryList[i];
            if (entry.preferredLength == 0)
            {
                continue;
            }
            const int64_t length = static_cast<int32_t>(entry.preferredLength);
            const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(length * excess));
            const int32_t quotient = static_cast<int32_t>(static_cast<uint32_t>(product / divisor));
            entry.start = static_cast<int32_t>(position);
            entry.end = (i == last)
                            ? availableEnd
                            : static_cast<int32_t>(position + entry.preferredLength + static_cast<uint32_t>(quotient));
            position = static_cast<uint32_t>(entry.end);
        }
    }
    else
    {
        // Surplus: shared by stretch, rounded down; the last slot takes what
        // rounding withheld. The stretch sum can wrap to 0 with huge factors;
        // then nobody but the last slot grows, instead of dividing by zero.
        const uint32_t totalStretch = GetTotalStretch(entryList);
        const uint32_t surplus = static_cast<uint32_t>(excess);
        for (size_t i = 0; i < count; ++i)
        {
            LayoutEntry& entry = entryList[i];
            uint32_t extra = 0;
            if (entry.stretch != 0 && totalStretch != 0)
            {
                extra = (entry.stretch * surplus) / totalStretch;
            }
            entry.start = static_cast<int32_t>(position);
            entry.end = (i == last) ? availableEnd : static_cast<int32_t>(position + entry.preferredLength + extra);
            position = static_cast<uint32_t>(entry.end);
        }
    }
}

} // namespace Framework
