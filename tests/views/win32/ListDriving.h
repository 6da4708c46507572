// Driving a list page as a user does, for the list command tests: real key
// presses, clicks on header items and rows, the real clipboard, the context
// menu's items and the message box a command shows.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/common/WindowProbe.h"
#include "tests/views/win32/WindowTestSupport.h"

namespace ListDriving {

using TestSupport::Press;

inline bool WaitFor(const std::function<bool()>& done)
{
    return TestSupport::WaitUntil(done, 10000);
}

inline std::wstring ClipboardText()
{
    return TestSupport::ReadClipboardText();
}

inline void SetClipboardText(const std::wstring& text)
{
    TestSupport::PutClipboardText(text);
}

inline std::vector<int> SelectedRows(HWND list)
{
    std::vector<int> rows;
    for (int i = -1; (i = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;)
        rows.push_back(i);
    return rows;
}

inline int FocusedRow(HWND list)
{
    return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, -1, LVNI_FOCUSED));
}

inline void SetRowState(HWND list, int row, UINT state, UINT mask)
{
    LVITEMW item = {};
    item.state = state;
    item.stateMask = mask;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

inline HWND HeaderOf(HWND list)
{
    return reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
}

// A left click on the column's header item (in view: the tests' columns are).
inline void ClickHeader(HWND list, int column)
{
    RECT item = {};
    SendMessageW(HeaderOf(list), HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    SendMessageW(HeaderOf(list), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(HeaderOf(list), WM_LBUTTONUP, 0, at);
    ViewsTest::PumpMessages();
}

// Each header item's sort arrow: 1 up, -1 down, 0 none.
inline std::vector<int> SortArrows(HWND list)
{
    std::vector<int> arrows;
    const int count = static_cast<int>(SendMessageW(HeaderOf(list), HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
    {
        HDITEMW item = {};
        item.mask = HDI_FORMAT;
        SendMessageW(HeaderOf(list), HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        arrows.push_back((item.fmt & HDF_SORTUP) ? 1 : (item.fmt & HDF_SORTDOWN) ? -1 : 0);
    }
    return arrows;
}

// The point of a row's first cell, in the list's client coordinates.
inline POINT RowPoint(HWND list, int row)
{
    RECT r = {};
    r.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return POINT{r.left + 5, (r.top + r.bottom) / 2};
}

// The context menu from a right click on row: its items are read (and
// their MF_GRAYED and MF_CHECKED bits into states, when given), then the
// item at position choose is taken by arrow keys and Enter (-1: Esc).
inline std::vector<std::wstring> UseContextMenu(HWND list, int row, int choose, std::vector<UINT>* states = nullptr)
{
    std::vector<std::wstring> items;
    {
        TestSupport::CModalWatcher watcher(L"#32768", [&](HWND menuWindow) {
            HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
            for (int i = 0; i < GetMenuItemCount(menu); ++i)
            {
                wchar_t text[64] = L"";
                GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
                items.push_back(text);
                if (states != nullptr)
                    states->push_back(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) &
                                      (MF_GRAYED | MF_CHECKED));
            }
            if (choose < 0)
            {
                Press({VK_ESCAPE});
                return;
            }
            for (int i = 0; i <= choose; ++i)
                Press({VK_DOWN});
            Press({VK_RETURN});
        });
        const POINT at = RowPoint(list, row);
        PostMessageW(list, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        SendMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
        WaitFor([&] { return watcher.Seen(); });
    }
    ViewsTest::PumpMessages();
    return items;
}

// Runs start, which leads to a message box, and returns the box's text once
// it is dismissed (empty when none came).
inline std::wstring MessageBoxTextOf(const std::function<void()>& start)
{
    std::wstring text;
    {
        TestSupport::CModalWatcher watcher(L"#32770", [&](HWND box) {
            text = TestSupport::TextOf(GetDlgItem(box, 0xFFFF));
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        start();
        WaitFor([&] { return watcher.Seen() && !text.empty(); });
    }
    ViewsTest::PumpMessages();
    return text;
}

} // namespace ListDriving
