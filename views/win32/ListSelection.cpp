#include "views/win32/ListSelection.h"

#include <commctrl.h>

#include <cstdint>
#include <new>

#include "framework/win32/WaitCursor.h"
#include "views/win32/ListModal.h"
#include "views/win32/RowWork.h"

using Framework::Win32::CListViewControl;
using Framework::Win32::CWaitCursor;

namespace {

// From this many selected rows on, a plain click or arrow key clears the
// selection in one message before the list handles it: Wine's list view
// deselects row by row, each one notified and redrawn on its own.
constexpr int kManySelected = 1000;

// From this many rows on, Select All selects row by row itself, watched.
// Wine's list view selects every row in one message at some 2e-6 s a row
// in an ordinary list (notified row by row either way) and 1e-6 s in an
// owner-data one, whose rows are then not notified: row by row here costs
// about the same in the first, twice as much in the second, so that one
// is watched only past a second's work.
constexpr int kWatchedSelection = 100000;
constexpr int kWatchedOwnerDataSelection = 1000000;

} // namespace

CBulkStateChange::CBulkStateChange(CListViewControl list, int& depth)
    : m_list(list)
    , m_depth(depth)
{
    if (m_depth++ == 0)
        m_list.SetRedraw(false);
}

CBulkStateChange::~CBulkStateChange()
{
    if (--m_depth > 0)
        return;
    m_list.SetRedraw(true);
    InvalidateRect(m_list.Handle(), nullptr, TRUE);
}

CListSelection::CListSelection(CListViewControl list, CListViewControl direct, ListKind kind)
    : m_list(list)
    , m_direct(direct)
    , m_kind(kind)
{
}

void CListSelection::BeforeInput(UINT message, WPARAM wParam)
{
    bool clears = false;
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)
        clears = (wParam & (MK_SHIFT | MK_CONTROL)) == 0;
    else if (message == WM_KEYDOWN && !IsKeyDown(VK_SHIFT) && !IsKeyDown(VK_CONTROL))
    {
        switch (wParam)
        {
        case VK_UP:
        case VK_DOWN:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
            clears = true;
            break;
        default:
            break;
        }
    }
    // The list then selects the clicked or reached row alone, as it would
    // have after deselecting the others itself.
    if (clears && m_list.GetSelectedCount() >= kManySelected)
    {
        const CWaitCursor wait;
        Clear();
    }
}
void CListSelection::SelectAll()
{
    const int count = m_list.GetItemCount();
    if (count <= 0 || m_list.GetSelectedCount() == count)
        return;
    const CWaitCursor wait;
    const CBulkStateChange bulk = BulkChange();
    if (count < (m_kind == ListKind::OwnerData ? kWatchedOwnerDataSelection : kWatchedSelection))
    {
        m_list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
        return;
    }
    // Each row a step, so that Esc stops it: the rows it selected are then
    // deselected again, the ones selected before stay so. Those are found
    // as the walk reaches them (the list looks for a selected row row by
    // row), and no more once all of them were passed.
    int unpassed = m_list.GetSelectedCount();
    int next = unpassed > 0 ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
    std::vector<int> passed;
    CRowWork work(m_list.Handle(), L"Selecting", static_cast<uint64_t>(count));
    int row = 0;
    bool stopped = false;
    try
    {
        for (; row < count; ++row)
        {
            work.Step();
            if (row != next)
            {
                m_direct.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
                continue;
            }
            passed.push_back(row);
            next = --unpassed > 0 ? m_list.GetNextItem(row, LVNI_SELECTED) : -1;
        }
    }
    catch (const CWorkStopped&)
    {
        stopped = true;
    }
    catch (const std::bad_alloc&)
    {
    }
    if (row == count)
        return;
    work.Close();
    CRowWork restoring(m_list.Handle(), L"Restoring the selection", static_cast<uint64_t>(row), false);
    size_t kept = 0;
    for (int back = 0; back < row; ++back)
    {
        restoring.Step();
        if (kept < passed.size() && passed[kept] == back)
            ++kept;
        else
            m_direct.SetItemState(back, 0, LVIS_SELECTED);
    }
    if (!stopped)
        throw std::bad_alloc();
}

void CListSelection::Clear()
{
    const int selected = m_list.GetSelectedCount();
    if (selected <= 0)
        return;
    const CBulkStateChange bulk = BulkChange();
    // A few rows: the list's search for selected rows reads every row before
    // them, so the rows this list selects itself (the focused row, the
    // selection mark) are tried first, and each is deselected alone; a find
    // among a million rows then touches none of the others.
    if (selected <= 2)
    {
        int found[2] = {-1, -1};
        int count = 0;
        for (int row : {m_list.GetFocusedItem(), m_list.GetSelectionMark()})
        {
            if (row >= 0 && row != found[0] && (m_list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED))
                found[count++] = row;
        }
        if (count == selected)
        {
            for (int i = 0; i < count; ++i)
                m_list.SetItemState(found[i], 0, LVIS_SELECTED);
            return;
        }
    }
    m_list.SetItemState(-1, 0, LVIS_SELECTED);
}

std::vector<int> CListSelection::Positions() const
{
    std::vector<int> rows;
    const int count = m_list.GetItemCount();
    const int selected = m_list.GetSelectedCount();
    if (selected <= 0)
        return rows;
    rows.reserve(static_cast<size_t>(selected));
    if (selected == count)
    {
        // All of them: no walk over the list.
        for (int row = 0; row < count; ++row)
            rows.push_back(row);
        return rows;
    }
    int row = -1;
    while ((row = m_list.GetNextItem(row, LVNI_SELECTED)) >= 0 && row < count)
    {
        rows.push_back(row);
        if (rows.size() > static_cast<size_t>(count))
            break; // a list that answers in circles
    }
    return rows;
}

void CListSelection::SelectOnly(int row)
{
    Clear();
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetSelectionMark(row);
    m_list.EnsureVisible(row, false);
}
