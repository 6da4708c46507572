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
    if(rows != 0 && columns > std::numeric_limits<size_t>::max() / sizeof(LayoutObjectPtr) / rows)
    {
        throw std::bad_alloc();
    }
    return columns;
}

} // namespace

CGridLayout::CGridLayout(uint32_t columns, uint32_t rows, uint32_t spacing)
    : CLayoutObject(1, 1),
      m_columnCount(CheckedColumns(columns, rows)),
      m_rowCount(rows),
      m_spacing(spacing),
      m_cells(boost::extents[columns][rows])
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
    if(column >= m_columnCount || row >= m_rowCount)
    {
        return LayoutObjectPtr();
    }
    return m_cells[column][row];
}

void CGridLayout::SetItem(uint32_t column, uint32_t row, const LayoutObjectPtr& item)
{
    if(column >= m_columnCount || row >= m_rowCount)
    {
        return;
    }
    m_cells[column][row] = item;
    RebuildEntries();
}

void CGridLayout::RebuildEntries()
{
    m_columnEntries.clear();
    m_rowEntries.clear();

    for(uint32_t column = 0; column < m_columnCount; ++column)
    {
        uint32_t width = 0;
        uint32_t stretch = 0;
        for(uint32_t row = 0; row < m_rowCount; ++row)
        {
            if(const LayoutObjectPtr& item = m_cells[column][row])
            {
                width = std::max(width, item->GetPreferredWidth());
                stretch = std::max(stretch, item->GetHorizontalStretch());
            }
        }
        m_columnEntries.push_back(new LayoutEntry(width, stretch, LayoutObjectPtr(), static_cast<int32_t>(column)));
        if(column + 1 < m_columnCount && m_spacing != 0)
        {
            m_columnEntries.push_back(LayoutEntry::CreateSpacer(m_spacing));
        }
    }

    for(uint32_t row = 0; row < m_rowCount; ++row)
    {
        uint32_t height = 0;
        uint32_t stretch = 0;
        for(uint32_t column = 0; column < m_columnCount; ++column)
        {
            if(const LayoutObjectPtr& item = m_cells[column][row])
            {
                height = std::max(height, item->GetPreferredHeight());
                stretch = std::max(stretch, item->GetVerticalStretch());
            }
        }
        m_rowEntries.push_back(new LayoutEntry(height, stretch, LayoutObjectPtr(), static_cast<int32_t>(row)));
        if(row + 1 < m_rowCount && m_spacing != 0)
        {
            m_rowEntries.push_back(LayoutEntry::CreateSpacer(m_spacing));
        }
    }
}

void CGridLayout::RefreshGeometry()
{
    DistributeSpace(m_columnEntries, LayoutMath::Length(m_left, m_right));
    DistributeSpace(m_rowEntries, LayoutMath::Length(m_top, m_bottom));

    // Place every item before refreshing any.
    for(const LayoutEntry& entry : m_columnEntries)
    {
        if(entry.cellIndex == -1)
        {
            continue;
        }
        const uint32_t column = static_cast<uint32_t>(entry.cellIndex);
        for(uint32_t row = 0; row < m_rowCount; ++row)
        {
            if(const LayoutObjectPtr& item = m_cells[column][row])
            {
                item->SetRect(LayoutMath::Add(m_left, entry.start), item->GetTop(),
                              LayoutMath::Add(m_left, entry.end), item->GetBottom());
            }
        }
    }
    for(const LayoutEntry& entry : m_rowEntries)
    {
        if(entry.cellIndex == -1)
        {
            continue;
        }
        const uint32_t row = static_cast<uint32_t>(entry.cellIndex);
        for(uint32_t column = 0; column < m_columnCount; ++column)
        {
            if(const LayoutObjectPtr& item = m_cells[column][row])
            {
                item->SetRect(item->GetLeft(), LayoutMath::Add(m_top, entry.start),
                              item->GetRight(), LayoutMath::Add(m_top, entry.end));
            }
        }
    }

    for(uint32_t column = 0; column < m_columnCount; ++column)
    {
        for(uint32_t row = 0; row < m_rowCount; ++row)
        {
            if(const LayoutObjectPtr& item = m_cells[column][row])
            {
                item->RefreshGeometry();
            }
        }
    }
}

} // namespace Framework
