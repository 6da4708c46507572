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
