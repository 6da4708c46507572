/*
 * Copies the selected rows in two passes over one watched table: the first adds up the text's
 * length, the second writes the text into a single global block of that size. Both passes go
 * through the same model rows and share one progress count, hence its total of twice the
 * selection. The clipboard is opened and emptied only once the text is complete. Until
 * SetClipboardData succeeds the block belongs to CopySelection, and each path that fails after the
 * allocation frees it.
 */
#include "views/win32/ListClipboard.h"

#include <cstdint>
#include <new>
#include <vector>

#include "framework/Text.h"
#include "framework/win32/WaitCursor.h"
#include "views/TableText.h"
#include "views/WatchedTable.h"
#include "views/win32/ListModal.h"
#include "views/win32/ListOrder.h"
#include "views/win32/ListSelection.h"
#include "views/win32/RowWork.h"

using Framework::Win32::CListViewControl;
using Framework::Win32::CWaitCursor;

namespace {

// Shown only before EmptyClipboard is reached, which keeps its last sentence true.
std::wstring CopyFailedMessage(unsigned long long rows)
{
    const std::wstring what =
        rows == 1 ? L"The selected row" : L"The " + Framework::GroupedDecimalText(rows) + L" selected rows";
    return what + L" could not be copied: there is not enough memory. The clipboard is unchanged.";
}

} // namespace

CListClipboard::CListClipboard(CListViewControl list, CTableModel& table, const CListSelection& selection,
                               const CListOrder& order)
    : m_list(list)
    , m_table(table)
    , m_selection(selection)
    , m_order(order)
{
}

bool CListClipboard::CopySelection(bool withHeaders)
{
    const int selected = m_list.GetSelectedCount();
    if (selected <= 0)
        return false;
    std::vector<unsigned> rows;
    uint64_t length = 0;
    HGLOBAL memory = nullptr;
    const CWaitCursor wait;
    // Each row counted and written a step; Esc leaves the clipboard as it
    // was.
    CRowWork work(m_list.Handle(), L"Copying", 2 * static_cast<uint64_t>(selected));
    const CWatchedTable watched(m_table, work);
    try
    {
        // The selection gives positions as shown; the table's texts go by model row, so the order
        // translates them.
        rows = m_order.ModelRows(m_selection.Positions());
        // Counted first, so that the clipboard's memory is had once and
        // filled in place: the text is never held twice.
        length = CopiedTextLength(watched, rows, withHeaders) + 1;
        // The length includes one character for the closing null.
        const uint64_t bytes = length * sizeof(wchar_t);
        // Dividing back shows whether the product wrapped. The second test matters where SIZE_T
        // has 32 bits: 0x80000000 characters need 0x100000000 bytes, which the cast would cut to
        // 0. Either way memory stays null and the failure is told below.
        if (bytes / sizeof(wchar_t) == length && bytes <= static_cast<uint64_t>(SIZE_MAX))
            memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(bytes));
    }
    catch (const CWorkStopped&)
    {
        return false;
    }
    catch (const std::bad_alloc&)
    {
        memory = nullptr;
    }
    if (memory == nullptr)
    {
        TellFromList(m_list.Handle(), CopyFailedMessage(static_cast<unsigned long long>(selected)), MB_ICONERROR);
        return false;
    }
    wchar_t* target = static_cast<wchar_t*>(GlobalLock(memory));
    if (target == nullptr)
    {
        GlobalFree(memory);
        return false;
    }
    try
    {
        wchar_t* end = WriteCopiedText(watched, rows, withHeaders, target);
        *end = L'\0';
    }
    catch (const CWorkStopped&)
    {
        // Stopped halfway through writing: the block is still ours to free, and the user who
        // stopped it gets no message.
        GlobalUnlock(memory);
        GlobalFree(memory);
        return false;
    }
    catch (const std::bad_alloc&)
    {
        // A cell's text that did not fit while the text was written.
        GlobalUnlock(memory);
        GlobalFree(memory);
        TellFromList(m_list.Handle(), CopyFailedMessage(static_cast<unsigned long long>(selected)), MB_ICONERROR);
        return false;
    }
    GlobalUnlock(memory);

    if (!OpenClipboard(m_list.Handle()))
    {
        GlobalFree(memory);
        return false;
    }
    // Makes the list's window the clipboard's owner, which placing data needs; the former contents
    // are gone from here on.
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    // The clipboard owns the memory once it took it.
    if (!placed)
        GlobalFree(memory);
    return placed;
}
