#include "views/win32/ListOrder.h"

#include <commctrl.h>

#include <algorithm>
#include <new>

#include "framework/Text.h"
#include "framework/win32/WaitCursor.h"
#include "views/RowOrder.h"
#include "views/WatchedTable.h"
#include "views/win32/ListModal.h"
#include "views/win32/RowWork.h"

using Framework::Win32::CHeaderControl;
using Framework::Win32::CListViewControl;
using Framework::Win32::CWaitCursor;

namespace {

// Wine's list view sorts its rows by merging in place, moving row pointers
// with memmove: a sort costs in proportion to the pairs of rows it swaps
// (some 6.6e-11 s a pair: a million rows reversed, 5e11 pairs, took 33 s),
// while writing a row's texts anew costs some 1e-5 s. Past this many pairs
// a row, the rows are rewritten in the new order instead.
constexpr uint64_t kSwapsPerRewrittenRow = 150000;
// The list's own sort cannot be stopped: it is left at most this many pairs
// in all, about 2 s of work (200,000 rows reversed are 2e10 pairs, 1.3 s); a
// longer sort rewrites, which Esc stops.
constexpr uint64_t kMostSwapsInPlace = 30000000000ull;

// The steps of a model's sort of rows rows: one a row read, and some
// log2(rows) comparisons a row.
uint64_t SortSteps(uint64_t rows)
{
    uint64_t steps = rows;
    for (uint64_t left = rows; left > 1; left /= 2)
        steps += rows;
    return steps;
}

int CALLBACK CompareRanks(LPARAM first, LPARAM second, LPARAM ranks)
{
    const std::vector<unsigned>& rank = *reinterpret_cast<const std::vector<unsigned>*>(ranks);
    const size_t a = static_cast<size_t>(first);
    const size_t b = static_cast<size_t>(second);
    // Every row's lParam is its model row; a foreign one sorts last.
    const unsigned ra = a < rank.size() ? rank[a] : ~0u;
    const unsigned rb = b < rank.size() ? rank[b] : ~0u;
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

} // namespace

CListOrder::CListOrder(CListViewControl list, CListViewControl direct, CTableModel& table, ListKind kind,
                       CListSelection& selection)
    : m_list(list)
    , m_direct(direct)
    , m_table(table)
    , m_kind(kind)
    , m_selection(selection)
    , m_swapsPerRewrittenRow(kSwapsPerRewrittenRow)
{
}

unsigned CListOrder::ModelRow(int shown) const
{
    return shown < 0 ? static_cast<unsigned>(shown) : ModelRowAt(m_order, static_cast<size_t>(shown));
}

std::vector<unsigned> CListOrder::ModelRows(const std::vector<int>& shown) const
{
    std::vector<unsigned> rows;
    rows.reserve(shown.size());
    for (int row : shown)
        rows.push_back(ModelRow(row));
    return rows;
}

void CListOrder::SortByColumn(int column)
{
    if (column < 0 || static_cast<unsigned>(column) >= m_table.GetColumnCount())
        return;
    const bool descending = column == m_sortColumn ? !m_descending : false;
    const CWaitCursor wait;
    try
    {
        // The model's sort, then (an ordinary list) its rows rewritten: two
        // steps a cell.
        const uint64_t rows = m_table.GetRowCount();
        const uint64_t rewrite = m_kind == ListKind::Ordinary ? rows * 2 * m_table.GetColumnCount() : 0;
        CRowWork work(m_list.Handle(), L"Sorting", SortSteps(rows) + rewrite);
        std::vector<unsigned> order = m_table.SortedRows(static_cast<unsigned>(column), descending, work);
        const std::vector<unsigned> positions = PositionsOf(order);
        if (m_kind == ListKind::OwnerData)
            MoveStates(positions);
        else if (ChooseReorderWay(m_order, positions, m_swapsPerRewrittenRow, kMostSwapsInPlace) == ReorderWay::Rewrite)
            RewriteRows(order, positions, work);
        else
            // The list compares ranks: whatever order the rows are in now,
            // the result is the one computed here. Selection and focus move
            // with their rows.
            m_list.SortItems(&CompareRanks, reinterpret_cast<LPARAM>(&positions));
        m_order.swap(order);
        m_sortColumn = column;
        m_descending = descending;
    }
    catch (const CWorkStopped&)
    {
        // Rows, arrows, selection and focus as they were.
        return;
    }
    catch (const std::bad_alloc&)
    {
        // Said with the size: a table's rows may be more than memory can sort.
        TellFromList(
            m_list.Handle(),
            L"The " + Framework::GroupedDecimalText(m_table.GetRowCount()) +
                L" rows could not be sorted: there is not enough memory for a table of this size. Their order is "
                L"unchanged.",
            MB_ICONERROR);
        return;
    }
    ShowSortArrows();
    if (m_kind == ListKind::OwnerData)
        InvalidateRect(m_list.Handle(), nullptr, TRUE);
}

void CListOrder::MoveStates(const std::vector<unsigned>& positions)
{
    // Rows are positions: the selected and focused model rows are found
    // again at their new positions.
    const bool all = m_selection.AllSelected();
    const std::vector<unsigned> chosen =
        PositionsOfRows(all ? std::vector<unsigned>() : ModelRows(m_selection.Positions()), positions);
    const int focusedRow = m_list.GetFocusedItem();
    const std::vector<unsigned> focused = PositionsOfRows(
        focusedRow >= 0 ? std::vector<unsigned>{ModelRow(focusedRow)} : std::vector<unsigned>(), positions);
    const CBulkStateChange bulk = m_selection.BulkChange();
    if (!all)
        m_selection.Clear();
    for (unsigned row : chosen)
        m_list.SetItemState(static_cast<int>(row), LVIS_SELECTED, LVIS_SELECTED);
    for (unsigned row : focused)
        m_list.SetItemState(static_cast<int>(row), LVIS_FOCUSED, LVIS_FOCUSED);
}

void CListOrder::ShowSortArrows()
{
    CHeaderControl header(m_list.GetHeader());
    const int count = header.GetItemCount();
    for (int i = 0; i < count; ++i)
    {
        int format = 0;
        if (!header.GetItemFormat(i, format))
            continue;
        int shown = format & ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == m_sortColumn)
            shown |= m_descending ? HDF_SORTDOWN : HDF_SORTUP;
        if (shown != format)
            header.SetItemFormat(i, shown);
    }
}

void CListOrder::Rewrite(unsigned column, const CTableModel& table, int rows, int& written)
{
    written = 0;
    if (m_kind == ListKind::OwnerData)
    {
        InvalidateRect(m_list.Handle(), nullptr, TRUE);
        return;
    }
    const CBulkStateChange bulk = m_selection.BulkChange();
    const int count = std::min(rows, m_list.GetItemCount());
    std::wstring text;
    for (; written < count; ++written)
    {
        text.clear();
        table.AppendCellText(ModelRow(written), column, text);
        // Straight to the list view's own procedure, as the fill does.
        if (!m_direct.SetItemText(written, static_cast<int>(column), text.c_str()))
            throw std::bad_alloc();
    }
}

void CListOrder::RewriteRows(const std::vector<unsigned>& order, const std::vector<unsigned>& positions, CRowWork& work)
{
    // Selection and focus go with their model rows.
    const int count = m_list.GetItemCount();
    if (count < 0 || static_cast<size_t>(count) != order.size())
        throw std::bad_alloc(); // a list that lost rows: leave it as it is
    const bool all = m_list.GetSelectedCount() == count;
    // Where they are now, should the rows have to go back.
    const std::vector<int> shownRows = all ? std::vector<int>() : m_selection.Positions();
    std::vector<unsigned> chosen;
    chosen.reserve(shownRows.size());
    for (int row : shownRows)
        chosen.push_back(ModelRow(row));
    const int focusedRow = m_list.GetFocusedItem();
    const std::vector<unsigned> focused =
        focusedRow >= 0 ? std::vector<unsigned>{ModelRow(focusedRow)} : std::vector<unsigned>();

    const CBulkStateChange bulk = m_selection.BulkChange();
    if (!all)
        m_selection.Clear();
    const unsigned columns = m_table.GetColumnCount();
    std::wstring text;
    std::wstring shown;
    // Row row becomes model row to (from model row from), its texts from
    // table; false when the list could not keep a text.
    auto write = [&](const CTableModel& table, int row, unsigned to, unsigned from) {
        for (unsigned column = 0; column < columns; ++column)
        {
            text.clear();
            table.AppendCellText(to, column, text);
            if (column > 0)
            {
                shown.clear();
                table.AppendCellText(from, column, shown);
                if (shown == text)
                    continue;
            }
            LVITEMW item = {};
            item.mask = LVIF_TEXT | (column == 0 ? LVIF_PARAM : 0);
            item.iItem = row;
            item.iSubItem = static_cast<int>(column);
            item.pszText = const_cast<wchar_t*>(text.c_str());
            item.lParam = static_cast<LPARAM>(to);
            if (!m_direct.SetItem(item))
                return false;
        }
        return true;
    };
    // Each cell read a step (two a column past the first).
    const uint64_t stepsPerRow = 2 * static_cast<uint64_t>(columns);
    size_t row = 0;
    bool stopped = false;
    try
    {
        const CWatchedTable watched(m_table, work);
        for (; row < order.size(); ++row)
        {
            const unsigned was = ModelRow(static_cast<int>(row));
            if (order[row] != was && !write(watched, static_cast<int>(row), order[row], was))
                throw std::bad_alloc();
        }
    }
    catch (const CWorkStopped&)
    {
        stopped = true;
    }
    catch (const std::bad_alloc&)
    {
    }
    if (row == order.size())
    {
        for (unsigned at : PositionsOfRows(chosen, positions))
            m_direct.SetItemState(static_cast<int>(at), LVIS_SELECTED, LVIS_SELECTED);
        for (unsigned at : PositionsOfRows(focused, positions))
            m_direct.SetItemState(static_cast<int>(at), LVIS_FOCUSED, LVIS_FOCUSED);
        return;
    }
    // Back to the rows as they were (the one stopped in too), as far as they
    // fit again, with their selection and focus.
    work.Close();
    try
    {
        CRowWork restoring(m_list.Handle(), L"Restoring the order", (row + 1) * stepsPerRow, false);
        const CWatchedTable watched(m_table, restoring);
        for (size_t back = 0; back <= row; ++back)
            write(watched, static_cast<int>(back), ModelRow(static_cast<int>(back)), order[back]);
    }
    catch (const std::bad_alloc&)
    {
    }
    for (int at : shownRows)
        m_list.SetItemState(at, LVIS_SELECTED, LVIS_SELECTED);
    if (focusedRow >= 0)
        m_list.SetItemState(focusedRow, LVIS_FOCUSED, LVIS_FOCUSED);
    if (stopped)
        throw CWorkStopped();
    throw std::bad_alloc();
}
