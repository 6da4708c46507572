#include "views/win32/ListFind.h"

#include <cstdint>
#include <new>

#include "framework/Text.h"
#include "framework/win32/WaitCursor.h"
#include "views/TableText.h"
#include "views/WatchedTable.h"
#include "views/win32/FindDialog.h"
#include "views/win32/ListModal.h"
#include "views/win32/ListOrder.h"
#include "views/win32/ListSelection.h"
#include "views/win32/RowWork.h"

using Framework::Win32::CListViewControl;
using Framework::Win32::CWaitCursor;

CListFind::CListFind(CListViewControl list, CTableModel& table, CListSelection& selection, const CListOrder& order,
                     const wchar_t* title)
    : m_list(list)
    , m_table(table)
    , m_selection(selection)
    , m_order(order)
    , m_title(title)
{
}

void CListFind::Find()
{
    std::wstring text = m_text;
    bool matchCase = m_matchCase;
    bool confirmed = false;
    {
        const CModalScope modal;
        confirmed = ShowFindDialog(m_list.Handle(), m_title, text, matchCase);
    }
    SetFocus(m_list.Handle());
    if (!confirmed || text.empty())
        return;
    m_text.swap(text);
    m_matchCase = matchCase;
    Search(false);
}

void CListFind::FindNext(bool backwards)
{
    if (m_text.empty())
    {
        Find();
        return;
    }
    Search(backwards);
}

void CListFind::Search(bool backwards)
{
    const int focused = m_list.GetFocusedItem();
    int row = -1;
    try
    {
        const CWaitCursor wait;
        // Each row a step; Esc leaves the selection as it was.
        CRowWork work(m_list.Handle(), L"Searching", m_table.GetRowCount());
        const CWatchedTable watched(m_table, work);
        // From the focused row straight over the table: nothing is built per
        // search, so F3 to a nearby match costs only the rows in between.
        row = FindRow(watched, m_order.GetOrder(), focused, backwards, m_text, m_matchCase);
    }
    catch (const CWorkStopped&)
    {
        return;
    }
    catch (const std::bad_alloc&)
    {
        TellFromList(m_list.Handle(), L"The rows could not be searched: there is not enough memory.", MB_ICONERROR);
        return;
    }
    if (row < 0)
    {
        TellFromList(m_list.Handle(), m_table.NotFoundMessage(Framework::ShortenedForMessage(m_text)),
                     MB_ICONINFORMATION);
        return;
    }
    m_selection.SelectOnly(row);
}
