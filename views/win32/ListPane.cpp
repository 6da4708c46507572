/*
 * Runs a report list over a table model: its columns and widths, its row count, the line above it
 * and the texts an owner-data list asks for. FitColumns measures the texts once and keeps the
 * widths; Arrange then fits these to each new list width without reading the table again. OnNotify
 * answers requests for text itself and leaves other notifications to the commands, which also turn
 * a shown row into its model row.
 */
#include "views/win32/ListPane.h"

#include <algorithm>
#include <new>

#include "framework/win32/Controls.h"
#include "views/TableModel.h"
#include "views/TableText.h"
#include "views/win32/ListCommands.h"
#include "views/win32/RetiredLists.h"

using namespace Framework::Win32;

namespace {

// Room around a text in a header item and in a cell, beyond its width.
constexpr int kHeaderPadding = 24;
constexpr int kCellPadding = 16;
// The line above a list that does not show all of its table.
constexpr int kLineHeight = 16;
constexpr int kLineGap = 5;

} // namespace

CListPane::CListPane(HWND parent, DWORD style, bool retirable)
    : m_ownerData((style & LVS_OWNERDATA) != 0)
    , m_retirable(retirable)
{
    const RECT initial = {0, 0, 1, 1};
    // The list goes on sending its notifications to the window it was created under, even after
    // SetParent. Without a notification window it is created in the page directly.
    const HWND notified = retirable ? ListNotificationWindow() : nullptr;
    m_view.reset(new CListView(notified != nullptr ? notified : parent, initial, LVS_REPORT | style, WS_EX_CLIENTEDGE));
    if (m_view->hwnd != nullptr && notified != nullptr)
        ::SetParent(m_view->hwnd, parent);
    m_view->SetExtendedListViewStyle(m_view->GetExtendedListViewStyle() | LVS_EX_FULLROWSELECT);
}

CListPane::~CListPane()
{
    // Lets the commands go while m_view still stands, whatever the order of the members.
    m_commands.reset();
}

HWND CListPane::GetList() const
{
    return m_view ? m_view->hwnd : nullptr;
}

void CListPane::SetColumns(const CTableModel& table, int firstWidth, int otherWidth)
{
    for (unsigned i = 0; i < table.GetColumnCount(); ++i)
    {
        LVCOLUMNW column = LVCOLUMNW();
        const int width = i == 0 ? firstWidth : otherWidth;
        column.mask = LVCF_TEXT | (width > 0 ? LVCF_WIDTH : 0);
        column.cx = width;
        column.pszText = const_cast<wchar_t*>(table.GetColumnHeader(i));
        m_view->InsertColumn(static_cast<int>(i), &column);
    }
}

void CListPane::FitColumns(const CTableModel& table)
{
    const CListViewControl list = m_view->Control();
    // Rows are read in the model's order, not the one shown. A table of 5 columns and 200,000 rows
    // costs 5 headers and 500 cells.
    const unsigned rows = std::min(table.GetRowCount(), kFittedRows);
    std::wstring text;
    std::vector<int> widths;
    for (unsigned column = 0; column < table.GetColumnCount(); ++column)
    {
        int width = list.GetStringWidth(table.GetColumnHeader(column)) + kHeaderPadding;
        for (unsigned row = 0; row < rows; ++row)
        {
            text.clear();
            table.AppendCellText(row, column, text);
            width = std::max(width, list.GetStringWidth(text.c_str()) + kCellPadding);
        }
        widths.push_back(width);
    }
    m_fitted.swap(widths);
    // No client width is -1, so the call below cannot take the new measures for ones already
    // applied.
    m_fittedRoom = -1;
    ApplyFittedWidths();
}

void CListPane::ApplyFittedWidths()
{
    // Empty until FitColumns has run: the widths given to SetColumns then stay.
    if (m_fitted.empty())
        return;
    RECT client = {};
    GetClientRect(m_view->hwnd, &client);
    const int room = static_cast<int>(client.right);
    // A list not laid out yet has no width to fit: as measured.
    if (room == m_fittedRoom)
        return;
    m_fittedRoom = room;
    const std::vector<int> widths = room > 1 ? FitWidthsToRoom(m_fitted, room, kLeastFittedWidth) : m_fitted;
    for (size_t column = 0; column < widths.size(); ++column)
        m_view->SetColumnWidth(static_cast<int>(column), widths[column]);
}

void CListPane::SetRowCount(unsigned rows, DWORD flags)
{
    // Every row the list is given, or it says why not.
    if (!m_view->Control().SetItemCount(static_cast<int>(rows), flags))
        throw std::bad_alloc();
}

void CListPane::SetRowsLine(const std::wstring& text)
{
    // The first call only makes the control; its place, and the list's lower top, come with the
    // next Arrange.
    if (m_rowsLine)
        m_rowsLine->SetText(text.c_str());
    else
        m_rowsLine.reset(new CStatic(::GetParent(m_view->hwnd), text.c_str(), SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS));
}

std::wstring CListPane::GetRowsLine() const
{
    if (!m_rowsLine)
        return std::wstring();
    // One character more for the terminator GetWindowTextW writes. The count it returns leaves
    // that out, so the resize cuts it off again.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(m_rowsLine->hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(m_rowsLine->hwnd, &text[0], static_cast<int>(text.size()))));
    return text;
}

void CListPane::SetCommands(std::unique_ptr<CListCommands> commands)
{
    m_commands = std::move(commands);
}

void CListPane::ReleaseCommands()
{
    m_commands.reset();
}

void CListPane::Arrange(const RECT& rect)
{
    const int width = std::max<int>(rect.right - rect.left, 0);
    int top = rect.top;
    if (m_rowsLine)
    {
        m_rowsLine->SetPosition(rect.left, top);
        m_rowsLine->SetSize(width, kLineHeight);
        // With a line the list starts 16 + 5 = 21 pixels lower: a rect from 10 to 300 gives it top
        // 31 and height 269.
        top += kLineHeight + kLineGap;
    }
    m_view->SetPosition(rect.left, top);
    m_view->SetSize(width, std::max<int>(rect.bottom - top, 0));
    ApplyFittedWidths();
}

int CListPane::OnNotify(NMHDR* header, const CTableModel* table)
{
    if (header == nullptr || header->hwndFrom != GetList())
        return 0;
    // An ordinary list holds its own texts: its codes become 0 here and so reach the default case,
    // the commands.
    switch (m_ownerData ? header->code : 0)
    {
    case LVN_GETDISPINFOW: {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
        if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0)
            return 0;
        // Ended first, so that each way out below leaves an empty text and not what the buffer
        // held.
        item.pszText[0] = L'\0';
        if (table == nullptr || item.iItem < 0 || static_cast<unsigned>(item.iItem) >= table->GetRowCount() ||
            item.iSubItem < 0)
            return 0;
        // No exception may pass through the list view's code, which is in the middle of sending
        // this message.
        try
        {
            // The check above is on the position shown; the commands know which model row stands
            // there. Without commands the two are the same.
            const unsigned row = m_commands ? m_commands->ModelRow(item.iItem) : static_cast<unsigned>(item.iItem);
            const std::wstring text = table->GetCellText(row, static_cast<unsigned>(item.iSubItem));
            // The list's buffer is short (260 characters): a longer text is
            // cut there, and ends with "..." to say so.
            const size_t room = static_cast<size_t>(item.cchTextMax - 1);
            // With a buffer of 260 the room is 259: a text of 300 keeps 256 characters and the
            // dots, one of 259 goes in whole. A room under 3 cannot hold the dots, so the text is
            // cut without them.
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
        return 0;
    }
    case LVN_ODFINDITEMW:
        // Typing in the list finds nothing: Ctrl+F does.
        return -1;
    default:
        return m_commands && m_commands->OnNotify(header) ? 1 : 0;
    }
}
