/*
 * Runs a modal dialog that turns pasted text into a table of resolved addresses and hands back a
 * row of the list it was opened from. The text starts as the copy kept in the document; a change
 * to it restarts a short timer, whose expiry rebuilds the table through Refresh and Show. Show
 * ties the table, the list's item count and the list commands together, and they must be replaced
 * in a fixed order. A row chosen by double click or by the OK button goes through GoTo, which
 * looks its address up in the target list and closes the dialog only when a row is found. Both
 * ways of closing in this code store the text in the document first.
 */
#include "views/win32/ResolveAddressesDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "framework/Text.h"
#include "framework/win32/Dialog.h"
#include "views/AddressLookup.h"
#include "views/ElfDocument.h"
#include "views/ResolvedAddresses.h"
#include "views/win32/ListCommands.h"
#include "views/win32/ListResource.h"
#include "views/win32/RowWork.h"

namespace {

// How long the text must stay as it is before it is resolved again: typing
// resolves once a pause, not once a key.
constexpr UINT kRefreshTimer = 1;
constexpr UINT kRefreshDelay = 100; // ms

// Holds references to the document, the target table and its order, so the three must outlive the
// modal run. The list is owner-data: its cell texts are fetched from m_table on request.
class CResolveAddressesDialog final : public Framework::Win32::CModalDialog
{
public:
    CResolveAddressesDialog(CElfDocument& document, const CTableModel& target, const std::vector<unsigned>& order)
        : m_document(document)
        , m_target(target)
        , m_order(order)
    {
    }

    // Meaningful after Run returned IDOK: the row as shown in the target list, or -1 when none was
    // chosen.
    int GetRow() const { return m_row; }

private:
    void OnInit() override
    {
        RECT window = {};
        GetWindowRect(Handle(), &window);
        // The size the dialog is created with becomes the smallest it can be dragged to. Until
        // this is set m_minimum is zero and sets no limit.
        m_minimum = {window.right - window.left, window.bottom - window.top};
        HWND edit = Item(IDC_RESOLVE_TEXT);
        // One character past the bound, so that a longer text shows as cut.
        SendMessageW(edit, EM_SETLIMITTEXT, static_cast<WPARAM>(kMaxPastedText + 1), 0);
        HWND list = Item(IDC_RESOLVE_LIST);
        ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
        RECT room = {};
        GetClientRect(list, &room);
        // The address as wide as its text; the others share the rest:
        // Function, Source, Inlined Into, Line.
        const int addressWidth = ListView_GetStringWidth(list, L"0x00000000") + 16;
        const int width = std::max<int>(room.right - room.left - addressWidth, 0);
        // Percentages of the room left beside the address column, adding up to 100. With 400
        // pixels left the columns get 128, 64, 96 and 112; the division rounds down, so together
        // they never exceed the room.
        const int shares[CResolvedAddressTable::ColumnCount] = {0, 32, 16, 24, 28};
        for (int column = 0; column < CResolvedAddressTable::ColumnCount; ++column)
        {
            LVCOLUMNW entry = LVCOLUMNW();
            entry.mask = LVCF_TEXT | LVCF_WIDTH;
            static const wchar_t* const headers[] = {L"Address", L"Function", L"Source", L"Inlined Into", L"Line"};
            entry.pszText = const_cast<wchar_t*>(headers[column]);
            entry.cx = column == CResolvedAddressTable::AddressColumn ? addressWidth : width * shares[column] / 100;
            ListView_InsertColumn(list, column, &entry);
        }
        // Without addresses in the target there is nowhere to go. GoTo tests the same thing again,
        // because a double click does not pass through this button.
        EnableWindow(Item(IDOK), m_target.HasAddresses());
        Arrange();
        const std::wstring& kept = m_document.GetPastedText();
        SetWindowTextW(edit, kept.c_str());
        KillTimer(Handle(), kRefreshTimer); // the text set is resolved now
        Refresh();
        // Everything is selected, so that typing or pasting replaces the kept text at once.
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SetFocus(edit);
    }

    bool OnCommand(WORD id, WORD code) override
    {
        if (id != IDC_RESOLVE_TEXT || code != EN_CHANGE)
            return false;
        // Setting a timer that is already running restarts it. Keys at 0, 60 and 120 ms therefore
        // lead to one refresh, at about 220 ms.
        SetTimer(Handle(), kRefreshTimer, kRefreshDelay, nullptr);
        return true;
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override
    {
        switch (message)
        {
        case WM_TIMER:
            if (wParam != kRefreshTimer)
                return false;
            // A window timer repeats until it is killed; this one is meant to fire once per pause.
            KillTimer(Handle(), kRefreshTimer);
            Refresh();
            result = TRUE;
            return true;
        case WM_SIZE:
            Arrange();
            result = TRUE;
            return true;
        case WM_GETMINMAXINFO:
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = m_minimum;
            result = TRUE;
            return true;
        case WM_NOTIFY: {
            const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header == nullptr || header->idFrom != IDC_RESOLVE_LIST)
                return false;
            result = TRUE;
            // A dialog procedure's own return value only says that the message was handled. The
            // answer the list reads has to be put in DWLP_MSGRESULT.
            SetWindowLongPtrW(Handle(), DWLP_MSGRESULT, Notify(header));
            return true;
        }
        case WM_DESTROY:
            KillTimer(Handle(), kRefreshTimer);
            // A parent gets WM_DESTROY before its child windows are destroyed, so the commands go
            // while their list still exists. Returning false leaves the message to the usual
            // handling.
            m_commands.reset();
            return false;
        default:
            return false;
        }
    }

    LRESULT Notify(const NMHDR* header)
    {
        switch (header->code)
        {
        case LVN_GETDISPINFOW:
            ShowCell(reinterpret_cast<const NMLVDISPINFOW*>(header)->item);
            return 0;
        case LVN_ODFINDITEMW:
            return -1; // typing in the list finds nothing: Ctrl+F does
        case NM_DBLCLK:
            GoTo(reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem);
            return 0;
        default:
            // Between two tables there are no commands, and such notifications get the default
            // answer, 0.
            return m_commands && m_commands->OnNotify(header) ? 1 : 0;
        }
    }

    void ShowCell(const LVITEMW& item) const
    {
        if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0)
            return;
        // Empty first, so that each early return and a failure below leave a terminated string in
        // the list's buffer.
        item.pszText[0] = L'\0';
        if (m_table == nullptr || item.iItem < 0 || static_cast<unsigned>(item.iItem) >= m_table->GetRowCount() ||
            item.iSubItem < 0)
            return;
        try
        {
            // The list counts rows as shown, which sorting can make differ from the table's. While
            // Show has no commands in place, the row is taken as it is.
            const unsigned row = m_commands ? m_commands->ModelRow(item.iItem) : static_cast<unsigned>(item.iItem);
            const std::wstring text = m_table->GetCellText(row, static_cast<unsigned>(item.iSubItem));
            const size_t room = static_cast<size_t>(item.cchTextMax - 1);
            // With a buffer of 10 characters room is 9: a text of 12 is cut to 6 characters plus
            // the three dots, then the terminator. A room below 3 cannot hold the dots, and the
            // text is simply truncated.
            const bool cut = text.size() > room && room >= 3;
            const size_t length = std::min(text.size(), cut ? room - 3 : room);
            wchar_t* end = std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), item.pszText);
            if (cut)
                end = std::copy_n(L"...", 3, end);
            *end = L'\0';
        }
        catch (...)
        {
            // A cell that does not fit is drawn empty.
        }
    }

    // The text resolved again, unless it is what the list shows already.
    // Esc stops long work (the list stays as it was); work that runs out of
    // memory says so.
    void Refresh()
    {
        std::wstring text;
        try
        {
            text = ItemText(IDC_RESOLVE_TEXT);
            // The null test lets the first call through even for an empty text, which equals the
            // initial m_shownText.
            if (m_table != nullptr && text == m_shownText)
                return;
            std::unique_ptr<CResolvedAddressTable> table;
            {
                CRowWork work(Handle(), L"Resolving addresses", kMaxPastedAddresses);
                // Built apart from m_table, so that an exception here leaves the shown table and
                // its commands untouched.
                table.reset(new CResolvedAddressTable(m_document.GetAddressResolver(), text, work));
            }
            Show(std::move(table));
            m_shownText = std::move(text);
        }
        catch (const CWorkStopped&)
        {
            SetDlgItemTextW(Handle(), IDC_RESOLVE_SUMMARY,
                            L"Stopped: the list shows the text as it was. Change the text to resolve it again.");
        }
        catch (const std::bad_alloc&)
        {
            SetDlgItemTextW(Handle(), IDC_RESOLVE_SUMMARY,
                            L"There is not enough memory to resolve the addresses of this text.");
        }
    }

    void Show(std::unique_ptr<CResolvedAddressTable> table)
    {
        HWND list = Item(IDC_RESOLVE_LIST);
        // The commands and their order are the old table's: they go first.
        m_commands.reset();
        // With no items the list has no rows to ask for while the old table is deleted and the new
        // one takes its place.
        ListView_SetItemCountEx(list, 0, 0);
        m_table = std::move(table);
        SetDlgItemTextW(Handle(), IDC_RESOLVE_SUMMARY, m_table->GetSummary().c_str());
        ListView_SetItemCountEx(list, static_cast<int>(m_table->GetRowCount()), 0);
        m_commands.reset(new CListCommands(list, *m_table, ListKind::OwnerData, nullptr, L"Find"));
        // Focus without selection gives OnOk a row to fall back on, so OK works before the user
        // picks one.
        if (m_table->GetRowCount() > 0)
            ListView_SetItemState(list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
        InvalidateRect(list, nullptr, TRUE);
    }

    void OnOk() override
    {
        HWND list = Item(IDC_RESOLVE_LIST);
        // The first selected row counts when several are selected; with none it is the focused
        // one, and with neither GoTo receives -1 and does nothing.
        int shown = ListView_GetNextItem(list, -1, LVNI_SELECTED);
        if (shown < 0)
            shown = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
        GoTo(shown);
    }

    void OnCancel() override
    {
        Keep();
        End(IDCANCEL);
    }

    // The row of the list the dialog came from that holds the address of
    // the row shown; the dialog stays when none does.
    void GoTo(int shown)
    {
        if (m_table == nullptr || m_commands == nullptr || shown < 0 ||
            static_cast<unsigned>(shown) >= m_table->GetRowCount() || !m_target.HasAddresses())
            return;
        // Two row numberings meet here: shown is a position in this dialog's list, turned into a
        // row of m_table for its address, while the row found below belongs to the target list.
        const uint32_t address = m_table->GetAddress(m_commands->ModelRow(shown));
        int row = -1;
        {
            CRowWork work(Handle(), L"Finding the address", m_target.GetRowCount());
            row = FindAddressRow(m_target, m_order, address, work);
        }
        if (row < 0)
        {
            const std::wstring line =
                L"No row of the list contains the address 0x" + Framework::FormatHex(address, 8) + L".";
            SetDlgItemTextW(Handle(), IDC_RESOLVE_SUMMARY, line.c_str());
            return;
        }
        m_row = row;
        Keep();
        End(IDOK);
    }

    // Must run before End, while the text box can still be read. If memory runs out, the kept text
    // is emptied and closing goes on.
    void Keep()
    {
        try
        {
            m_document.GetPastedText() = ItemText(IDC_RESOLVE_TEXT);
        }
        catch (const std::bad_alloc&)
        {
            m_document.GetPastedText().clear();
        }
    }

    // The text box takes a third of the room, the list the rest above the
    // buttons.
    void Arrange()
    {
        RECT client = {};
        GetClientRect(Handle(), &client);
        // Dialog units, which MapDialogRect turns into pixels: left and right by the font's width,
        // top and bottom by its height. The rectangle is just a carrier for four separate
        // measures.
        RECT units = {7, 8, 50, 14}; // margin, a line, a button
        MapDialogRect(Handle(), &units);
        const int margin = units.left;
        const int line = units.top;
        const int buttonWidth = units.right;
        const int buttonHeight = units.bottom;
        const int width = std::max<int>(client.right - 2 * margin, 0);
        int top = margin;
        MoveWindow(Item(IDC_RESOLVE_LABEL), margin, top, width, line, TRUE);
        top += line + margin / 2;
        const int bottom = client.bottom - margin - buttonHeight - margin;
        const int room = std::max(bottom - top - line - margin, 0);
        // At least two lines stay for the text in a low window; the list gives way, down to a
        // height of 0.
        const int editHeight = std::max(room / 3, 2 * line);
        MoveWindow(Item(IDC_RESOLVE_TEXT), margin, top, width, editHeight, TRUE);
        top += editHeight + margin / 2;
        MoveWindow(Item(IDC_RESOLVE_SUMMARY), margin, top, width, line, TRUE);
        top += line + margin / 2;
        MoveWindow(Item(IDC_RESOLVE_LIST), margin, top, width, std::max(bottom - top, 0), TRUE);
        const int buttonTop = client.bottom - margin - buttonHeight;
        MoveWindow(Item(IDCANCEL), client.right - margin - buttonWidth, buttonTop, buttonWidth, buttonHeight, TRUE);
        MoveWindow(Item(IDOK), client.right - margin - 2 * buttonWidth - margin / 2, buttonTop, buttonWidth,
                   buttonHeight, TRUE);
    }

    CElfDocument& m_document;
    const CTableModel& m_target;
    const std::vector<unsigned>& m_order;
    // Null until a first text has been resolved, which ShowCell and GoTo check for.
    std::unique_ptr<CResolvedAddressTable> m_table;
    std::unique_ptr<CListCommands> m_commands; // over m_table: goes first
    // The text m_table was made from, compared in Refresh to skip needless work.
    std::wstring m_shownText;
    POINT m_minimum = {};
    int m_row = -1;
};

} // namespace

bool ShowResolveAddressesDialog(HWND owner, CElfDocument& document, const CTableModel& table,
                                const std::vector<unsigned>& order, int& row)
{
    CResolveAddressesDialog dialog(document, table, order);
    // row is left as the caller had it unless the dialog ended with a row found.
    if (dialog.Run(owner, IDD_RESOLVE_ADDRESSES) != IDOK || dialog.GetRow() < 0)
        return false;
    row = dialog.GetRow();
    return true;
}
