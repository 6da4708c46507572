// Find over a report list: Ctrl+F asks for the text, Enter searches from the
// row after the focused one, F3 and Shift+F3 search again either way. The
// table answers whether a row holds the text (never the list's cells), in
// the order shown; watched, so that Esc leaves the selection as it was.
#pragma once

#include <string>

#include "framework/win32/Controls.h"
#include "views/TableModel.h"

class CListOrder;
class CListSelection;

class CListFind
{
public:
    // title: the Find dialog's, which names what the list holds (kept, not
    // copied). All must outlive the object.
    CListFind(Framework::Win32::CListViewControl list, CTableModel& table, CListSelection& selection,
              const CListOrder& order, const wchar_t* title);
    CListFind(const CListFind&) = delete;
    CListFind& operator=(const CListFind&) = delete;

    // Asks for the text; Enter searches from the row after the focused one.
    void Find();
    // The last text again, forwards or backwards; asks when there is none.
    void FindNext(bool backwards);
    // What the find dialog's Enter sets, without the dialog and the search.
    void SetFindText(const std::wstring& text, bool matchCase)
    {
        m_text = text;
        m_matchCase = matchCase;
    }

private:
    void Search(bool backwards);

    Framework::Win32::CListViewControl m_list;
    CTableModel& m_table;
    CListSelection& m_selection;
    const CListOrder& m_order;
    const wchar_t* m_title;
    std::wstring m_text;
    bool m_matchCase = false;
};
