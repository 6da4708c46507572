// Slots along one axis of a layout and the integer procedure that divides
// an available length among them.
#pragma once

#include <cstdint>

#include <boost/ptr_container/ptr_vector.hpp>

#include "framework/LayoutObject.h"

namespace Framework {

struct LayoutEntry
{
    LayoutEntry(uint32_t preferredLength, uint32_t stretch, LayoutObjectPtr item, int32_t cellIndex);

    // A gap of the layout's spacing: stretch 0, no item, cell index -1.
    static LayoutEntry* CreateSpacer(uint32_t spacing);

    uint32_t preferredLength;
    uint32_t stretch;
    // Keeps the item alive; empty for spacers and grid slots.
    LayoutObjectPtr item;
    // Column or row number for a grid slot, -1 otherwise.
    int32_t cellIndex;
    // Results of DistributeSpace, offsets from the layout's near edge.
    int32_t start = 0;
    int32_t end = 0;
};

// Owns its entries; clearing it releases the items they hold.
typedef boost::ptr_vector<LayoutEntry> LayoutEntryList;

// Sum of the preferred lengths, wrapping in 32 bits.
uint32_t GetTotalPreferredLength(const LayoutEntryList& entryList);
// Sum of the stretch factors, wrapping in 32 bits.
uint32_t GetTotalStretch(const LayoutEntryList& entryList);
// True when every stretch factor is 0, and for an empty list.
bool HasNoStretch(const LayoutEntryList& entryList);

// Writes start and end of the entries so that their spans follow one another
// from 0 and the last one ends at the available length. Items are not touched.
void DistributeSpace(LayoutEntryList& entryList, uint32_t available);

} // namespace Framework
