/*
 * Arranges items in a fixed grid by treating columns and rows as two independent lists of slots.
 * SetItem stores an item and rebuilds both lists from all cells; the preferred sizes are sums over
 * these lists. RefreshGeometry divides the current rectangle among the slots, writes the
 * horizontal and then the vertical edges of each item, and finally refreshes the items. One set of
 * helpers serves both axes, with a flag that selects which is meant.
 */
#include "framework/GridLayout.h"

#include <algorithm>
#include <limits>
#include <new>

namespace Framework {

namespace {

// The cell array's element count is a size_t product; on a 32-bit target a
// huge grid would wrap it and leave the array smaller than its index range.
uint32_t CheckedColumns(uint32_t columns, uint32_t rows)
{
    // Dividing twice avoids the product that could wrap, and testing rows first avoids dividing by
    // zero. With a 32-bit size_t and 8-byte pointers, 65536 rows allow at most 8191 columns.
    if (rows != 0 && columns > std::numeric_limits<size_t>::max() / sizeof(LayoutObjectPtr) / rows)
    {
        throw std::bad_alloc();
    }
    return columns;
}

} // namespace

// Members are initialized in the order of their declaration, so the size check for m_columnCount
// runs before m_cells allocates. The slot lists stay empty until the first SetItem, and both
// preferred sizes are 0 until then.
CGridLayout::CGridLayout(uint32_t columns, uint32_t rows, uint32_t spacing)
    : CLayoutObject(1, 1)
    , m_columnCount(CheckedColumns(columns, rows))
    , m_rowCount(rows)
    , m_spacing(spacing)
    , m_cells(boost::extents[columns][rows])
{
}

CGridLayout::~CGridLayout() = default;

std::shared_ptr<CGridLayout> CGridLayout::Create(uint32_t columns, uint32_t rows, uint32_t spacing)
{
    return std::shared_ptr<CGridLayout>(new CGridLayout(columns, rows, spacing));
}

uint32_t CGridLayout::GetPreferredWidth() const
{
    return GetTotalPreferredLength(m_columnEntries);
}

uint32_t CGridLayout::GetPreferredHeight() const
{
    return GetTotalPreferredLength(m_rowEntries);
}

LayoutObjectPtr CGridLayout::GetItem(uint32_t column, uint32_t row) const
{
    if (column >= m_columnCount || row >= m_rowCount)
    {
        return LayoutObjectPtr();
    }
    return m_cells[column][row];
}

void CGridLayout::SetItem(uint32_t column, uint32_t row, const LayoutObjectPtr& item)
{
    // Checked here because boost::multi_array guards its indexes only with assertions.
    if (column >= m_columnCount || row >= m_rowCount)
    {
        return;
    }
    m_cells[column][row] = item;
    // The new item alone is not enough to update a maximum: replacing the widest item of a column
    // may make the column narrower.
    RebuildEntries();
}

void CGridLayout::RebuildEntries()
{
    BuildEntries(m_columnEntries, m_columnCount, m_rowCount, true);
    BuildEntries(m_rowEntries, m_rowCount, m_columnCount, false);
}

void CGridLayout::BuildEntries(LayoutEntryList& entries, uint32_t count, uint32_t across, bool columns) const
{
    // Along a column the widths and horizontal factors count, along a row
    // the heights and vertical ones.
    uint32_t (CLayoutObject::*preferred)() const =
        columns ? &CLayoutObject::GetPreferredWidth : &CLayoutObject::GetPreferredHeight;
    uint32_t (CLayoutObject::*stretchOf)() const =
        columns ? &CLayoutObject::GetHorizontalStretch : &CLayoutObject::GetVerticalStretch;

    // The old spans go with the old entries; the new ones start at 0 to 0 until RefreshGeometry
    // distributes the space.
    entries.clear();
    for (uint32_t line = 0; line < count; ++line)
    {
        uint32_t length = 0;
        uint32_t stretch = 0;
        for (uint32_t cell = 0; cell < across; ++cell)
        {
            // Empty cells count for nothing. A line of empty cells still gets a slot, with length
            // and stretch 0, and keeps its gap.
            if (const LayoutObjectPtr& item = CellOf(line, cell, columns))
            {
                // The two maxima may come from different items: one of width 80 and stretch 0 and
                // one of width 20 and stretch 2 give a slot of 80 with stretch 2.
                length = std::max(length, ((*item).*preferred)());
                stretch = std::max(stretch, ((*item).*stretchOf)());
            }
        }
        // The slot stands for a whole line, so it holds no item; its number leads PlaceAlong back
        // to the cells.
        entries.push_back(new LayoutEntry(length, stretch, LayoutObjectPtr(), static_cast<int32_t>(line)));
        if (line + 1 < count && m_spacing != 0)
        {
            entries.push_back(LayoutEntry::CreateSpacer(m_spacing));
        }
    }
}

void CGridLayout::PlaceAlong(const LayoutEntryList& entries, uint32_t across, bool columns)
{
    const int32_t origin = columns ? m_left : m_top;
    for (const LayoutEntry& entry : entries)
    {
        // Spacers carry -1 and have no cells.
        if (entry.cellIndex == -1)
        {
            continue;
        }
        const uint32_t line = static_cast<uint32_t>(entry.cellIndex);
        const int32_t start = LayoutMath::Add(origin, entry.start);
        const int32_t end = LayoutMath::Add(origin, entry.end);
        for (uint32_t cell = 0; cell < across; ++cell)
        {
            const LayoutObjectPtr& item = CellOf(line, cell, columns);
            if (!item)
            {
                continue;
            }
            if (columns)
            {
                // Only this axis is written and the other two edges are read back, so the column
                // pass and the row pass together complete the rectangle.
                item->SetRect(start, item->GetTop(), end, item->GetBottom());
            }
            else
            {
                item->SetRect(item->GetLeft(), start, item->GetRight(), end);
            }
        }
    }
}

const LayoutObjectPtr& CGridLayout::CellOf(uint32_t line, uint32_t cell, bool columns) const
{
    // Both branches are array elements, so the result refers to the stored pointer and no copy is
    // made.
    return columns ? m_cells[line][cell] : m_cells[cell][line];
}

void CGridLayout::RefreshGeometry()
{
    DistributeSpace(m_columnEntries, LayoutMath::Length(m_left, m_right));
    DistributeSpace(m_rowEntries, LayoutMath::Length(m_top, m_bottom));

    // Place every item before refreshing any.
    PlaceAlong(m_columnEntries, m_rowCount, true);
    // An item acts on all four edges when refreshed; after the column pass alone its top and
    // bottom would still be those of an earlier layout.
    PlaceAlong(m_rowEntries, m_columnCount, false);

    for (uint32_t column = 0; column < m_columnCount; ++column)
    {
        for (uint32_t row = 0; row < m_rowCount; ++row)
        {
            if (const LayoutObjectPtr& item = m_cells[column][row])
            {
                item->RefreshGeometry();
            }
        }
    }
}

} // namespace Framework
