/*
 * Turns a symbol list's notifications into sorting, selecting, copying, searching and a context
 * menu. OnNotify dispatches header clicks, keys and right clicks to the command methods, which
 * drive the list view by messages and take their data from rows built on first use. The order in
 * which rows are shown is shared state: a sort replaces it, and copying and searching use it to
 * translate between a shown row and its entry index. It has to match what the list shows, so it
 * changes only together with a sort of the list itself. Changes to every row's state run under a
 * guard that silences drawing and notifications until it goes out of scope.
 */
#include "views/win32/SymbolListCommands.h"

#include <commctrl.h>

#include <cstring>

#include "elf/Elf.h"
#include "views/win32/SymbolListResource.h"

namespace {

// Called by the list with the lParams of two rows, plus the address of the rank vector that
// SortByColumn passed. If the wanted order is entries 2, 0, 1, the ranks are rank[2] = 0, rank[0]
// = 1 and rank[1] = 2, so entry 2 comes out first.
int CALLBACK CompareRanks(LPARAM first, LPARAM second, LPARAM ranks)
{
    const std::vector<unsigned>& rank = *reinterpret_cast<const std::vector<unsigned>*>(ranks);
    const size_t a = static_cast<size_t>(first);
    const size_t b = static_cast<size_t>(second);
    // Every row's lParam is its entry index; a foreign one sorts last.
    const unsigned ra = a < rank.size() ? rank[a] : ~0u;
    const unsigned rb = b < rank.size() ? rank[b] : ~0u;
    // Compared rather than subtracted: ranks are unsigned, and a difference such as 0 - ~0u would
    // wrap to the wrong sign.
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

// The high bit means the key is down. GetKeyState answers for the moment of the message being
// handled, so a modifier released since then still counts.
bool KeyDown(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

// Changes of many rows' states at once, made cheap. Each row changed makes
// the list redraw it and notify its parent twice; under Wine both are
// server round trips (an invalidation, and the bound page's property
// lookup), and Ctrl+A on 200,000 rows took 20 s. Meanwhile the list does not
// draw, and the page's procedure is one that drops those two notifications
// (nothing listens to them) and passes everything else on.
class CBulkStateChange
{
public:
    explicit CBulkStateChange(HWND list)
        : m_list(list)
        , m_parent(GetParent(list))
    {
        SendMessageW(m_list, WM_SETREDRAW, FALSE, 0);
        // A non-null s_previous marks the parent's procedure as already replaced. Replacing it
        // again would store Quiet as its own predecessor, and Quiet would then call itself without
        // end.
        if (m_parent != nullptr && s_previous == nullptr)
            s_previous = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(m_parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Quiet)));
    }
    ~CBulkStateChange()
    {
        if (m_parent != nullptr && s_previous != nullptr)
        {
            SetWindowLongPtrW(m_parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_previous));
            s_previous = nullptr;
        }
        // Turning drawing back on does not repaint what was missed meanwhile, hence the
        // invalidation of the whole list after it.
        SendMessageW(m_list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(m_list, nullptr, TRUE);
    }
    CBulkStateChange(const CBulkStateChange&) = delete;
    CBulkStateChange& operator=(const CBulkStateChange&) = delete;

private:
    static LRESULT CALLBACK Quiet(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NOTIFY)
        {
            const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header != nullptr && (header->code == LVN_ITEMCHANGING || header->code == LVN_ITEMCHANGED))
                return 0; // allowed
        }
        return CallWindowProcW(s_previous, window, message, wParam, lParam);
    }

    HWND m_list;
    HWND m_parent;
    // Static because a window procedure receives no object pointer, and Quiet must still find the
    // procedure to forward to.
    static WNDPROC s_previous;
};

WNDPROC CBulkStateChange::s_previous = nullptr;

// Carries the search settings into the dialog and back. It is written only on OK, so a cancelled
// dialog leaves it as it was.
struct FindRequest
{
    std::wstring text;
    bool matchCase;
};

INT_PTR CALLBACK FindDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG: {
        // Kept for the later WM_COMMAND, which does not carry the pointer. The request lives on
        // Find's stack and stays valid because the dialog is modal.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        const FindRequest* request = reinterpret_cast<const FindRequest*>(lParam);
        SetDlgItemTextW(dialog, IDC_FIND_TEXT, request->text.c_str());
        CheckDlgButton(dialog, IDC_FIND_MATCH_CASE, request->matchCase ? BST_CHECKED : BST_UNCHECKED);
        // The last text, selected, so that typing replaces it.
        HWND edit = GetDlgItem(dialog, IDC_FIND_TEXT);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SetFocus(edit);
        // FALSE tells the dialog manager that the focus is already set; TRUE would let it choose a
        // control itself.
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
        {
            FindRequest* request = reinterpret_cast<FindRequest*>(GetWindowLongPtrW(dialog, DWLP_USER));
            HWND edit = GetDlgItem(dialog, IDC_FIND_TEXT);
            // One extra character for the terminator, which the resize drops again: "main" gets a
            // buffer of 5, GetWindowTextW returns 4, and the text ends with length 4. An empty
            // field gives an empty string.
            std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
            text.resize(static_cast<size_t>(GetWindowTextW(edit, &text[0], static_cast<int>(text.size()))));
            request->text = text;
            request->matchCase = IsDlgButtonChecked(dialog, IDC_FIND_MATCH_CASE) == BST_CHECKED;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL)
        {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

} // namespace

CSymbolListCommands::CSymbolListCommands(HWND list, const CELF& elf, const char* tableName)
    : m_list(list)
    , m_table(elf, tableName)
{
}

CSymbolListCommands::~CSymbolListCommands() = default;

CSymbolRows& CSymbolListCommands::Rows()
{
    if (!m_rows)
        m_rows.reset(new CSymbolRows(m_table));
    return *m_rows;
}

bool CSymbolListCommands::OnNotify(const NMHDR* header)
{
    if (header == nullptr || header->hwndFrom != m_list)
        return false;
    switch (header->code)
    {
    case LVN_COLUMNCLICK:
        SortByColumn(reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem);
        return true;
    case LVN_KEYDOWN: {
        const WORD key = reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey;
        const bool control = KeyDown(VK_CONTROL);
        const bool shift = KeyDown(VK_SHIFT);
        // Letter keys have their uppercase character as virtual key code. Shift excludes the Ctrl
        // commands but gives F3 its direction; a key that matches none returns false, so the
        // caller knows it was not used.
        if (control && !shift && key == 'A')
            SelectAll();
        else if (control && !shift && key == 'C')
            CopySelection();
        else if (control && !shift && key == 'F')
            Find();
        else if (!control && key == VK_F3)
            FindNext(shift);
        else
            return false;
        return true;
    }
    case NM_RCLICK: {
        POINT where = {};
        GetCursorPos(&where);
        ShowContextMenu(where);
        return true;
    }
    default:
        return false;
    }
}

void CSymbolListCommands::SortByColumn(int column)
{
    if (column < 0 || column >= SymbolColumnCount)
        return;
    // Must run before m_sortColumn is overwritten, as it compares with the previous column.
    // Clicking column 2, 2, 3 gives ascending, descending, ascending.
    m_descending = column == m_sortColumn ? !m_descending : false;
    m_sortColumn = column;

    CSymbolRows& rows = Rows();
    std::vector<unsigned> order = rows.Sorted(column, m_descending);
    // The list compares ranks: whatever order the rows are in now, the
    // result is the one computed here.
    std::vector<unsigned> rank(order.size());
    // Inverts the order: order maps a position to an entry, rank maps an entry to its position,
    // which is what the comparison needs.
    for (size_t position = 0; position < order.size(); ++position)
        rank[order[position]] = static_cast<unsigned>(position);
    // The message returns only when the sort is finished, so the local rank vector outlives its
    // use. m_order is swapped afterwards and then describes the rows as now shown.
    SendMessageW(m_list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&rank), reinterpret_cast<LPARAM>(&CompareRanks));
    m_order.swap(order);
    ShowSortArrows();
}

void CSymbolListCommands::ShowSortArrows()
{
    HWND header = reinterpret_cast<HWND>(SendMessageW(m_list, LVM_GETHEADER, 0, 0));
    if (header == nullptr)
        return;
    const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
    {
        HDITEMW item = {};
        item.mask = HDI_FORMAT;
        if (!SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)))
            continue;
        // Both arrow bits are cleared and at most one is set again, so the other format bits, such
        // as alignment, survive. Columns whose format stays the same are not written back.
        int format = item.fmt & ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == m_sortColumn)
            format |= m_descending ? HDF_SORTDOWN : HDF_SORTUP;
        if (format == item.fmt)
            continue;
        item.fmt = format;
        SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
}

void CSymbolListCommands::SelectAll()
{
    const CBulkStateChange bulk(m_list);
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED;
    item.state = LVIS_SELECTED;
    // Index -1 addresses all rows in one message. The state mask limits the change to the
    // selection, so the focused row stays focused.
    SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
}

// Collects entry indices from top to bottom as shown. Each search starts after the given row, so
// -1 begins at the first. With m_order 2, 0, 1 and rows 0 and 2 selected, the result is 2, 1.
std::vector<unsigned> CSymbolListCommands::SelectedIndices() const
{
    std::vector<unsigned> indices;
    const int rows = static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
    int row = -1;
    while ((row = static_cast<int>(
                SendMessageW(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), MAKELPARAM(LVNI_SELECTED, 0)))) >= 0 &&
           row < rows)
    {
        indices.push_back(m_order.empty() ? static_cast<unsigned>(row) : m_order[static_cast<size_t>(row)]);
        if (indices.size() > static_cast<size_t>(rows))
            break; // a list that answers in circles
    }
    return indices;
}

bool CSymbolListCommands::CopySelection()
{
    const std::vector<unsigned> indices = SelectedIndices();
    if (indices.empty())
        return false;
    const std::wstring text = Rows().Text(indices);

    // Includes the terminator that CF_UNICODETEXT requires. The text is complete before the
    // clipboard is opened, so a failure up to there leaves its old content alone.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr)
        return false;
    void* target = GlobalLock(memory);
    if (target == nullptr)
    {
        GlobalFree(memory);
        return false;
    }
    std::memcpy(target, text.c_str(), bytes);
    GlobalUnlock(memory);

    if (!OpenClipboard(m_list))
    {
        GlobalFree(memory);
        return false;
    }
    // Makes the list the clipboard's owner, which has to happen before data is placed.
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    // The clipboard owns the memory once it took it.
    if (!placed)
        GlobalFree(memory);
    return placed;
}

void CSymbolListCommands::Find()
{
    // The dialog edits a copy: after a cancel, a failure to open or an empty text, F3 still
    // repeats the previous search.
    FindRequest request = {m_findText, m_matchCase};
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_FIND_SYMBOL), m_list,
                                           &FindDialogProc, reinterpret_cast<LPARAM>(&request));
    SetFocus(m_list);
    if (result != IDOK || request.text.empty())
        return;
    m_findText = request.text;
    m_matchCase = request.matchCase;
    Search(false);
}

void CSymbolListCommands::FindNext(bool backwards)
{
    if (m_findText.empty())
    {
        Find();
        return;
    }
    Search(backwards);
}

void CSymbolListCommands::Search(bool backwards)
{
    const int focused =
        static_cast<int>(SendMessageW(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED, 0)));
    // The focused row, -1 when there is none, is where the search starts. The result is a row as
    // shown, not an entry index, so it can go straight to SelectOnly.
    const int row = Rows().Find(m_order, focused, backwards, m_findText, m_matchCase);
    if (row < 0)
    {
        const std::wstring message = L"No symbol name contains \"" + m_findText + L"\".";
        MessageBoxW(GetAncestor(m_list, GA_ROOT), message.c_str(), L"Zentrel", MB_ICONINFORMATION);
        SetFocus(m_list);
        return;
    }
    SelectOnly(row);
}

void CSymbolListCommands::SelectOnly(int row)
{
    {
        // The inner block ends the guard before the found row is selected, so that this row's
        // notifications reach the page and the list draws again.
        const CBulkStateChange bulk(m_list);
        LVITEMW none = {};
        none.stateMask = LVIS_SELECTED;
        SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    }
    LVITEMW item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    // Moves the anchor too, so that a following Shift+click extends from the found row. FALSE in
    // the next message also scrolls a row that is only partly visible.
    SendMessageW(m_list, LVM_SETSELECTIONMARK, 0, row);
    SendMessageW(m_list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

void CSymbolListCommands::ShowContextMenuAtFocus()
{
    // Below the focused row's name, or at the list's corner without one.
    POINT where = {0, 0};
    const LRESULT focused = SendMessageW(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_FOCUSED, 0));
    RECT row = {};
    // On input, left names the part of the row whose rectangle is wanted; the message then
    // overwrites it with the coordinates.
    row.left = LVIR_LABEL;
    if (focused >= 0 &&
        SendMessageW(m_list, LVM_GETITEMRECT, static_cast<WPARAM>(focused), reinterpret_cast<LPARAM>(&row)))
        where = {row.left, row.bottom};
    ClientToScreen(m_list, &where);
    ShowContextMenu(where);
}

void CSymbolListCommands::ShowContextMenu(POINT screen)
{
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr)
        return;
    const bool anySelected = SendMessageW(m_list, LVM_GETSELECTEDCOUNT, 0, 0) > 0;
    AppendMenuW(menu, MF_STRING | (anySelected ? 0 : MF_GRAYED), ID_SYMBOLS_COPY, L"Copy");
    AppendMenuW(menu, MF_STRING, ID_SYMBOLS_SELECT_ALL, L"Select All");
    // TPM_RETURNCMD returns the chosen id instead of sending WM_COMMAND to the list. A dismissed
    // menu returns 0, which matches neither command.
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_list, nullptr));
    DestroyMenu(menu);
    if (command == ID_SYMBOLS_COPY)
        CopySelection();
    else if (command == ID_SYMBOLS_SELECT_ALL)
        SelectAll();
}
