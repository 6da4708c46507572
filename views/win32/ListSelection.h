// The selection of a report list, over its typed wrapper: every row
// selected (row by row and watched past many rows, so that Esc stops it),
// none, one alone, and which are. Positions are the list's rows as shown;
// the list's order (CListOrder) turns them into model rows.
#pragma once

#include <vector>

#include <windows.h>

#include "framework/win32/Controls.h"

enum class ListKind
{
    // The list holds its texts; each row's lParam is its model row.
    Ordinary,
    // LVS_OWNERDATA: the page answers LVN_GETDISPINFO through ModelRow.
    OwnerData
};

// Changes of many rows at once: the list does not draw meanwhile, so that
// each row changed is not invalidated on its own (a server round trip under
// Wine), and is repainted once at the end. Nested ones leave drawing off
// until the outermost ends: a clearing of the selection within a rewrite of
// a million rows that turned it back on made the rewrite take minutes.
class CBulkStateChange
{
public:
    CBulkStateChange(Framework::Win32::CListViewControl list, int& depth);
    ~CBulkStateChange();
    CBulkStateChange(const CBulkStateChange&) = delete;
    CBulkStateChange& operator=(const CBulkStateChange&) = delete;

private:
    Framework::Win32::CListViewControl m_list;
    int& m_depth;
};

class CListSelection
{
public:
    // list: through the list's procedure as it now is; direct: the same list,
    // its messages straight to the list view's own procedure.
    CListSelection(Framework::Win32::CListViewControl list, Framework::Win32::CListViewControl direct, ListKind kind);
    CListSelection(const CListSelection&) = delete;
    CListSelection& operator=(const CListSelection&) = delete;

    // The list's drawing off until the object returned goes; every change of
    // many rows of this list, selection or order, runs within one.
    CBulkStateChange BulkChange() { return CBulkStateChange(m_list, m_bulkDepth); }

    // Every row selected. Throws std::bad_alloc with the selection as it was;
    // Esc leaves it as it was.
    void SelectAll();
    void Clear();
    // row selected alone, focused and scrolled into view.
    void SelectOnly(int row);
    // The selected rows shown, in order.
    std::vector<int> Positions() const;
    bool AllSelected() const { return m_list.GetSelectedCount() == m_list.GetItemCount(); }

    // Before the list handles a message of input: a plain click or arrow key
    // with many rows selected clears them in one message first, as the list
    // would have row by row.
    void BeforeInput(UINT message, WPARAM wParam);

private:
    Framework::Win32::CListViewControl m_list;
    Framework::Win32::CListViewControl m_direct;
    ListKind m_kind;
    int m_bulkDepth = 0; // changes of many rows under way, nested
};
