// Fixed grid of cells, each holding at most one item that fills it. Column
// widths and row heights come from the largest preferences in them.
#pragma once

#include <cstdint>
#include <memory>

#include <boost/multi_array.hpp>

#include "framework/LayoutEntry.h"
#include "framework/LayoutObject.h"

namespace Framework {

class CGridLayout : public CLayoutObject
{
public:
    typedef boost::multi_array<LayoutObjectPtr, 2> CellArray;

    static std::shared_ptr<CGridLayout> Create(uint32_t columns, uint32_t rows, uint32_t spacing);

    ~CGridLayout() override;

    uint32_t GetPreferredWidth() const override;
    uint32_t GetPreferredHeight() const override;
    void RefreshGeometry() override;

    // Puts the item (empty pointer: none) in the cell, releasing the previous
    // one, and recomputes every column and row from all cells. A column or row
    // outside the grid is ignored.
    void SetItem(uint32_t column, uint32_t row, const LayoutObjectPtr& item);

    // Empty pointer for an empty cell or one outside the grid.
    LayoutObjectPtr GetItem(uint32_t column, uint32_t row) const;
    const LayoutEntryList& GetColumnEntries() const { return m_columnEntries; }
    const LayoutEntryList& GetRowEntries() const { return m_rowEntries; }

protected:
    CGridLayout(uint32_t columns, uint32_t rows, uint32_t spacing);

private:
    void RebuildEntries();
    // The entries of the columns (columns true) or of the rows: count
    // slots, each from the largest preference and factor among the `across`
    // cells in it, with the spacing between two slots.
    void BuildEntries(LayoutEntryList& entries, uint32_t count, uint32_t across, bool columns) const;
    // Gives every item of each slot the slot's span on that axis, keeping
    // its span on the other.
    void PlaceAlong(const LayoutEntryList& entries, uint32_t across, bool columns);
    // Cell `cell` of column `line` (columns true) or of row `line`.
    const LayoutObjectPtr& CellOf(uint32_t line, uint32_t cell, bool columns) const;

    uint32_t m_columnCount;
    uint32_t m_rowCount;
    uint32_t m_spacing;
    CellArray m_cells;
    LayoutEntryList m_columnEntries;
    LayoutEntryList m_rowEntries;
};

} // namespace Framework
