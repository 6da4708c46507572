// Thin wrappers of the standard controls. None binds itself: the controls keep
// their system class procedures, and their owners receive the notifications.
#pragma once

#include "framework/win32/Window.h"

#include <commctrl.h>

namespace Framework {
namespace Win32 {

class CStatic : public CWindow
{
public:
    // No font set: the control's own default.
    CStatic(HWND parent, const RECT& rect, DWORD style);
    // The default GUI font; the rectangle stays (0, 0, 0, 0) until a layout moves it.
    CStatic(HWND parent, const wchar_t* text, DWORD style);
};

class CEdit : public CWindow
{
public:
    // Gets the default GUI font.
    CEdit(HWND parent, const RECT& rect, const wchar_t* text, DWORD style, DWORD exStyle);
};

// A push button (BS_PUSHBUTTON) or a check box (BS_AUTOCHECKBOX), with the
// default GUI font; its clicks reach the parent as WM_COMMAND from its window.
class CButton : public CWindow
{
public:
    CButton(HWND parent, const wchar_t* text, DWORD style);

    bool IsChecked() const;
    void SetChecked(bool checked);
};

// A list view's messages, typed, as WTL's CListViewCtrl: a handle and no
// more, copied freely, owning nothing. With a procedure given, each message
// goes straight to it (the list's own, past a replaced one, for work done a
// million times) instead of through SendMessageW.
class CListViewControl
{
public:
    explicit CListViewControl(HWND list = nullptr, WNDPROC direct = nullptr)
        : m_list(list)
        , m_direct(direct)
    {
    }

    HWND Handle() const { return m_list; }

    int GetItemCount() const;
    // LVS_OWNERDATA lists: how many rows there are; false when refused.
    bool SetItemCount(int count, DWORD flags);
    int GetSelectedCount() const;
    // LVM_GETNEXTITEM: the next row after start (-1: from the first) with
    // the LVNI_ flags; -1 when there is none.
    int GetNextItem(int start, UINT flags) const;
    int GetFocusedItem() const { return GetNextItem(-1, LVNI_FOCUSED); }
    int GetSelectionMark() const;
    void SetSelectionMark(int item);
    // The LVIS_ bits of mask that row has.
    UINT GetItemState(int item, UINT mask) const;
    // item -1: every row.
    bool SetItemState(int item, UINT state, UINT mask);
    // Inserts item (item.iItem: where); its index, or -1 when refused.
    int InsertItem(const LVITEMW& item);
    bool SetItem(const LVITEMW& item);
    bool SetItemText(int item, int subItem, const wchar_t* text);
    // The cell's text, cut to fit size characters with its NUL; its length.
    int GetItemText(int item, int subItem, wchar_t* buffer, int size) const;
    bool DeleteItem(int item);
    // part: LVIR_BOUNDS, LVIR_LABEL, ...; in the list's client coordinates.
    bool GetItemRect(int item, RECT& rect, int part) const;
    bool EnsureVisible(int item, bool partialOk);
    int GetStringWidth(const wchar_t* text) const;
    // LVM_SORTITEMS: compare gets two rows' lParams and data.
    bool SortItems(PFNLVCOMPARE compare, LPARAM data);
    HWND GetHeader() const;
    // WM_SETREDRAW.
    void SetRedraw(bool redraw);

private:
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const;

    HWND m_list;
    WNDPROC m_direct;
};

// A header control's messages, typed: a handle and no more.
class CHeaderControl
{
public:
    explicit CHeaderControl(HWND header)
        : m_header(header)
    {
    }
    int GetItemCount() const;
    // HDI_FORMAT of an item; false when there is no such item.
    bool GetItemFormat(int item, int& format) const;
    bool SetItemFormat(int item, int format);

private:
    HWND m_header;
};

class CListView : public virtual CWindow
{
public:
    CListView(HWND parent, const RECT& rect, DWORD style, DWORD exStyle);

    BOOL DeleteAllItems();
    int InsertItem(LVITEMW* item);
    int InsertColumn(int index, LVCOLUMNW* column);
    // Only the low 16 bits of the width reach the control.
    void SetColumnWidth(int index, int width);
    void SetItemText(int item, int subItem, const wchar_t* text);
    // Replaces every extended style bit; OR in GetExtendedListViewStyle to add one.
    DWORD SetExtendedListViewStyle(DWORD style);
    DWORD GetExtendedListViewStyle();
    // The typed messages of this list.
    CListViewControl Control() const { return CListViewControl(hwnd); }
};

class CTreeView : public virtual CWindow
{
public:
    CTreeView(HWND parent, const RECT& rect, DWORD style, DWORD exStyle);

    HTREEITEM InsertItem(TVINSERTSTRUCTW* item);
    HTREEITEM GetSelection();
    HTREEITEM GetRoot();
    // Writes the handle into item->hItem before asking the control.
    bool GetItem(TVITEMW* item, HTREEITEM handle);
    bool SelectItem(HTREEITEM item);
    bool Expand(HTREEITEM item, UINT action);
    bool DeleteAllItems();
};

} // namespace Win32
} // namespace Framework
