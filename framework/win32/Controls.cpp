#include "framework/win32/Controls.h"

#include "framework/win32/Drawing.h"

namespace Framework {
namespace Win32 {

namespace {

// Adds WS_CHILD and WS_VISIBLE to the given style, so callers pass just what is particular to
// their control. A RECT holds edges while the window call wants a size: left 10 and right 110 give
// a width of 100.
HWND CreateControl(DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style, const RECT& rect,
                   HWND parent)
{
    return CreateWindowExW(exStyle, className, text, style | WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                           rect.right - rect.left, rect.bottom - rect.top, parent, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

void SetDefaultFont(HWND control)
{
    // The final TRUE makes the control redraw itself at once in the new font.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(DefaultFont.GetHandle()), TRUE);
}

} // namespace

CStatic::CStatic(HWND parent, const RECT& rect, DWORD style)
{
    hwnd = CreateControl(0, L"STATIC", L"", style, rect, parent);
}

CStatic::CStatic(HWND parent, const wchar_t* text, DWORD style)
{
    const RECT empty = {0, 0, 0, 0};
    hwnd = CreateControl(0, L"STATIC", text, style, empty, parent);
    SetDefaultFont(hwnd);
}

CEdit::CEdit(HWND parent, const RECT& rect, const wchar_t* text, DWORD style, DWORD exStyle)
{
    hwnd = CreateControl(exStyle, L"EDIT", text, style, rect, parent);
    SetDefaultFont(hwnd);
}

CButton::CButton(HWND parent, const wchar_t* text, DWORD style)
{
    const RECT empty = {0, 0, 0, 0};
    hwnd = CreateControl(0, L"BUTTON", text, style | WS_TABSTOP, empty, parent);
    SetDefaultFont(hwnd);
}

bool CButton::IsChecked() const
{
    return SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CButton::SetChecked(bool checked)
{
    SendMessageW(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

CListView::CListView(HWND parent, const RECT& rect, DWORD style, DWORD exStyle)
{
    // Comes before the creation because it makes sure that the list view's window class is
    // registered.
    InitCommonControls();
    hwnd = CreateControl(exStyle, WC_LISTVIEWW, L"", style, rect, parent);
}

BOOL CListView::DeleteAllItems()
{
    return static_cast<BOOL>(SendMessageW(hwnd, LVM_DELETEALLITEMS, 0, 0));
}

int CListView::InsertItem(LVITEMW* item)
{
    return static_cast<int>(SendMessageW(hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(item)));
}

int CListView::InsertColumn(int index, LVCOLUMNW* column)
{
    return static_cast<int>(SendMessageW(hwnd, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(column)));
}

void CListView::SetColumnWidth(int index, int width)
{
    // LVSCW_AUTOSIZE (-1) travels as 0xFFFF in the low word, with the high word zero.
    SendMessageW(hwnd, LVM_SETCOLUMNWIDTH, index, MAKELPARAM(width & 0xFFFF, 0));
}

void CListView::SetItemText(int item, int subItem, const wchar_t* text)
{
    // The message takes the row from its wParam and the column and text from this structure, so
    // iItem and mask can stay zero.
    LVITEMW entry = {};
    entry.iSubItem = subItem;
    // The cast is there because the same structure also serves for reading text; this message does
    // not write through the pointer.
    entry.pszText = const_cast<wchar_t*>(text);
    SendMessageW(hwnd, LVM_SETITEMTEXTW, item, reinterpret_cast<LPARAM>(&entry));
}

DWORD CListView::SetExtendedListViewStyle(DWORD style)
{
    // The zero wParam is the mask of bits to change, and zero stands for all of them. The reply is
    // the previous style.
    return static_cast<DWORD>(SendMessageW(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style));
}

DWORD CListView::GetExtendedListViewStyle()
{
    return static_cast<DWORD>(SendMessageW(hwnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}

// The direct route is an ordinary call on the current thread. SendMessageW would switch to the
// thread that owns the list, so a control made with a procedure must be used on that thread.
LRESULT CListViewControl::Send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return m_direct != nullptr ? CallWindowProcW(m_direct, m_list, message, wParam, lParam)
                               : SendMessageW(m_list, message, wParam, lParam);
}

int CListViewControl::GetItemCount() const
{
    return static_cast<int>(Send(LVM_GETITEMCOUNT, 0, 0));
}

bool CListViewControl::SetItemCount(int count, DWORD flags)
{
    // The flags are LVSICF_ bits, which can hold back the repaint or the scrolling that a new
    // count otherwise brings.
    return Send(LVM_SETITEMCOUNT, static_cast<WPARAM>(count), static_cast<LPARAM>(flags)) != 0;
}

int CListViewControl::GetSelectedCount() const
{
    return static_cast<int>(Send(LVM_GETSELECTEDCOUNT, 0, 0));
}

int CListViewControl::GetNextItem(int start, UINT flags) const
{
    // The search leaves out start itself, so passing each result back in walks the matches: if
    // rows 2 and 5 match, -1 gives 2, 2 gives 5 and 5 gives -1.
    return static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0)));
}

int CListViewControl::GetSelectionMark() const
{
    return static_cast<int>(Send(LVM_GETSELECTIONMARK, 0, 0));
}

void CListViewControl::SetSelectionMark(int item)
{
    Send(LVM_SETSELECTIONMARK, 0, item);
}

UINT CListViewControl::GetItemState(int item, UINT mask) const
{
    return static_cast<UINT>(Send(LVM_GETITEMSTATE, static_cast<WPARAM>(item), mask));
}

bool CListViewControl::SetItemState(int item, UINT state, UINT mask)
{
    LVITEMW entry = {};
    entry.state = state;
    // Bits outside the mask keep their value: state 0 with mask LVIS_SELECTED deselects the row
    // and leaves its focus alone.
    entry.stateMask = mask;
    return Send(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&entry)) != 0;
}

int CListViewControl::InsertItem(const LVITEMW& item)
{
    return static_cast<int>(Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

bool CListViewControl::SetItem(const LVITEMW& item)
{
    return Send(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)) != 0;
}

bool CListViewControl::SetItemText(int item, int subItem, const wchar_t* text)
{
    LVITEMW entry = {};
    entry.iSubItem = subItem;
    entry.pszText = const_cast<wchar_t*>(text);
    return Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&entry)) != 0;
}

int CListViewControl::GetItemText(int item, int subItem, wchar_t* buffer, int size) const
{
    LVITEMW entry = {};
    entry.iSubItem = subItem;
    entry.pszText = buffer;
    entry.cchTextMax = size;
    return static_cast<int>(Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&entry)));
}

bool CListViewControl::DeleteItem(int item)
{
    return Send(LVM_DELETEITEM, static_cast<WPARAM>(item), 0) != 0;
}

bool CListViewControl::GetItemRect(int item, RECT& rect, int part) const
{
    // The message reads the part code from rect.left before it writes the rectangle there, so the
    // old contents of rect are lost even when the result is false.
    rect = RECT{part, 0, 0, 0};
    return Send(LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect)) != 0;
}

bool CListViewControl::EnsureVisible(int item, bool partialOk)
{
    return Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), partialOk ? TRUE : FALSE) != 0;
}

int CListViewControl::GetStringWidth(const wchar_t* text) const
{
    // This is the width of the text alone; a column meant to show it whole needs some room for
    // padding as well.
    return static_cast<int>(Send(LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text)));
}

bool CListViewControl::SortItems(PFNLVCOMPARE compare, LPARAM data)
{
    // The data goes in wParam and the function in lParam, the reverse of the parameter order here.
    // The list is unstable while it sorts, so compare should work from its arguments and not
    // change the list.
    return Send(LVM_SORTITEMS, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare)) != 0;
}

HWND CListViewControl::GetHeader() const
{
    return reinterpret_cast<HWND>(Send(LVM_GETHEADER, 0, 0));
}

void CListViewControl::SetRedraw(bool redraw)
{
    // Calls come in pairs: after switching drawing back on, the owner invalidates the list to show
    // what changed meanwhile.
    Send(WM_SETREDRAW, redraw ? TRUE : FALSE, 0);
}

int CHeaderControl::GetItemCount() const
{
    return static_cast<int>(SendMessageW(m_header, HDM_GETITEMCOUNT, 0, 0));
}

bool CHeaderControl::GetItemFormat(int item, int& format) const
{
    HDITEMW entry = {};
    // Asks for the format alone. On failure the caller's format keeps its old value.
    entry.mask = HDI_FORMAT;
    if (!SendMessageW(m_header, HDM_GETITEMW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&entry)))
        return false;
    format = entry.fmt;
    return true;
}

bool CHeaderControl::SetItemFormat(int item, int format)
{
    HDITEMW entry = {};
    entry.mask = HDI_FORMAT;
    // Replaces the whole format, so to add a sort arrow read the old value with GetItemFormat, OR
    // in HDF_SORTUP and set the result.
    entry.fmt = format;
    return SendMessageW(m_header, HDM_SETITEMW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&entry)) != 0;
}

CTreeView::CTreeView(HWND parent, const RECT& rect, DWORD style, DWORD exStyle)
{
    InitCommonControls();
    hwnd = CreateControl(exStyle, WC_TREEVIEWW, L"", style, rect, parent);
}

HTREEITEM CTreeView::InsertItem(TVINSERTSTRUCTW* item)
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM CTreeView::GetSelection()
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_CARET, 0));
}

HTREEITEM CTreeView::GetRoot()
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, TVGN_ROOT, 0));
}

bool CTreeView::GetItem(TVITEMW* item, HTREEITEM handle)
{
    // The caller fills item->mask beforehand, and the buffer and its size if it wants the text,
    // since these decide what comes back.
    item->hItem = handle;
    return SendMessageW(hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item)) == 1;
}

bool CTreeView::SelectItem(HTREEITEM item)
{
    // A null item clears the selection.
    return SendMessageW(hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)) == 1;
}

bool CTreeView::Expand(HTREEITEM item, UINT action)
{
    return SendMessageW(hwnd, TVM_EXPAND, action, reinterpret_cast<LPARAM>(item)) == 1;
}

bool CTreeView::DeleteAllItems()
{
    // Naming TVI_ROOT removes the whole tree in one message.
    return SendMessageW(hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)) == 1;
}

} // namespace Win32
} // namespace Framework
