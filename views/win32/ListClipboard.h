// A report list's selected rows to the clipboard, as the table gives their
// texts (never the list's cells): counted first, then written into the
// clipboard's memory once, so that the text is never held twice. Watched:
// Esc leaves the clipboard as it was.
#pragma once

#include "framework/win32/Controls.h"
#include "views/TableModel.h"

class CListOrder;
class CListSelection;

class CListClipboard
{
public:
    // All must outlive the object.
    CListClipboard(Framework::Win32::CListViewControl list, CTableModel& table, const CListSelection& selection,
                   const CListOrder& order);
    CListClipboard(const CListClipboard&) = delete;
    CListClipboard& operator=(const CListClipboard&) = delete;

    // The selected rows (after a line of the column names when withHeaders)
    // to the clipboard; false when none is selected, the clipboard cannot be
    // had or the text does not fit (which the user is told).
    bool CopySelection(bool withHeaders);

private:
    Framework::Win32::CListViewControl m_list;
    CTableModel& m_table;
    const CListSelection& m_selection;
    const CListOrder& m_order;
};
