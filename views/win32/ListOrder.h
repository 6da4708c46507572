// The order of a report list's rows, which nothing else changes: a header
// click sorts by its column (ascending, descending on a repeat of the same
// column) through the model's sort, then the list's own sort or its rows
// written anew, whichever costs less under Wine; the header's arrows; and
// the row shown -> model row map that every other command reads.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/win32/Controls.h"
#include "views/TableModel.h"
#include "views/win32/ListSelection.h"

class CRowWork;

class CListOrder
{
public:
    // list, direct: as CListSelection has them; table: what the list shows,
    // in the model's order to begin with. All must outlive the object.
    CListOrder(Framework::Win32::CListViewControl list, Framework::Win32::CListViewControl direct, CTableModel& table,
               ListKind kind, CListSelection& selection);
    CListOrder(const CListOrder&) = delete;
    CListOrder& operator=(const CListOrder&) = delete;

    // Selection and focus move with their rows; Esc, or no memory (which
    // the user is told), leaves the rows, arrows, selection and focus as
    // they were.
    void SortByColumn(int column);

    // The column sorted by and its direction; -1 before the first sort.
    int GetSortColumn() const { return m_sortColumn; }
    bool IsDescending() const { return m_descending; }
    // Row shown -> model row; empty while rows are in the model's order.
    const std::vector<unsigned>& GetOrder() const { return m_order; }
    unsigned ModelRow(int shown) const;
    std::vector<unsigned> ModelRows(const std::vector<int>& shown) const;

    // The first rows rows' texts of column written anew from table (an
    // owner-data list is repainted); written: the rows done, should it
    // throw.
    void Rewrite(unsigned column, const CTableModel& table, int rows, int& written);

    // How many pairs of rows an ordinary list's own sort may swap, per row,
    // before a sort writes the rows anew instead (views/RowOrder.h); the
    // costs measured under Wine set it, and tests reach either way with it.
    void SetSwapsPerRewrittenRow(uint64_t swaps) { m_swapsPerRewrittenRow = swaps; }

private:
    void ShowSortArrows();
    // An ordinary list's rows written anew in order (row -> model row;
    // position is its inverse), when that is cheaper than LVM_SORTITEMS.
    // Each cell read a step of work. Throws std::bad_alloc or CWorkStopped
    // with the rows as they were.
    void RewriteRows(const std::vector<unsigned>& order, const std::vector<unsigned>& positions, CRowWork& work);
    // An owner-data list's selection and focus moved to the rows' positions.
    void MoveStates(const std::vector<unsigned>& positions);

    Framework::Win32::CListViewControl m_list;
    Framework::Win32::CListViewControl m_direct;
    CTableModel& m_table;
    ListKind m_kind;
    CListSelection& m_selection;
    std::vector<unsigned> m_order;
    int m_sortColumn = -1;
    bool m_descending = false;
    uint64_t m_swapsPerRewrittenRow;
};
