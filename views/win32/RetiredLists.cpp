#include "views/win32/RetiredLists.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace {

constexpr UINT_PTR kRetireTimer = 1;
constexpr UINT kRetireIntervalMs = 10;
constexpr DWORD kRetireSliceMs = 15;

// The program's thread alone retires lists. Never destroyed: windows that
// outlive the static objects (an owner destroyed at process exit) still
// retire their lists into it.
std::vector<HWND>& Retired()
{
    static std::vector<HWND>* const lists = new std::vector<HWND>();
    return *lists;
}

unsigned long long RowsOf(HWND list)
{
    const LRESULT rows = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    return rows > 0 ? static_cast<unsigned long long>(rows) : 0;
}

void Forget(HWND list)
{
    std::vector<HWND>& lists = Retired();
    lists.erase(std::remove(lists.begin(), lists.end(), list), lists.end());
}

// Deleted row by row from the first: half the time of the list's own
// freeing when it is destroyed full (200,000 rows: 2.9 s against 5.8 s).
LRESULT DeleteRows(HWND list, DWORD sliceMs)
{
    const DWORD start = GetTickCount();
    LRESULT rows = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    for (; rows > 0 && (sliceMs == 0 || GetTickCount() - start < sliceMs); --rows)
        SendMessageW(list, LVM_DELETEITEM, 0, 0);
    return rows;
}

void Finish(HWND list)
{
    KillTimer(list, kRetireTimer);
    // Still retired while its rows go, so that their notifications stop at
    // the window that passes them on.
    DeleteRows(list, 0);
    DestroyWindow(list);
    Forget(list);
}

VOID CALLBACK EmptyRetiredList(HWND list, UINT, UINT_PTR, DWORD)
{
    if (DeleteRows(list, kRetireSliceMs) <= 0)
        Finish(list);
}

bool IsRetired(HWND list)
{
    const std::vector<HWND>& lists = Retired();
    return std::find(lists.begin(), lists.end(), list) != lists.end();
}

WNDPROC& StaticProcedure()
{
    static WNDPROC procedure = nullptr;
    return procedure;
}

// The notifications a symbol page acts on (its list commands'); the list
// sends them to this window all its life.
bool IsPassedOn(UINT code)
{
    return code == LVN_COLUMNCLICK || code == LVN_KEYDOWN || code == NM_RCLICK;
}

bool IsList(HWND window)
{
    wchar_t name[32] = L"";
    return GetClassNameW(window, name, 32) > 0 && lstrcmpiW(name, WC_LISTVIEWW) == 0;
}

LRESULT CALLBACK PassNotificationsOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_NOTIFYFORMAT:
        return NFR_UNICODE;
    case WM_NOTIFY: {
        // Every other notification is answered here with its default, 0:
        // the rows' own (inserted, changing, changed, deleted: one for each
        // row a fill, Ctrl+A or a sort touches) and the header's, which the
        // list forwards here as it handles them. Sent on to the list's
        // parent, a header's would reach the list again and be handled
        // again, within the same click: each click sorted 31 times.
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header == nullptr)
            return 0;
        if (IsRetired(header->hwndFrom))
            // Nobody wants a retired list's rows one by one.
            return header->code == LVN_DELETEALLITEMS ? TRUE : 0;
        if (!IsPassedOn(header->code) || !IsList(header->hwndFrom))
            return 0;
        // Only to a page of this thread: never across to a window of the
        // system's (the message-only windows' parent).
        const HWND parent = GetParent(header->hwndFrom);
        if (parent == nullptr || parent == window || GetWindowThreadProcessId(parent, nullptr) != GetCurrentThreadId())
            return 0;
        return SendMessageW(parent, WM_NOTIFY, wParam, lParam);
    }
    default:
        return CallWindowProcW(StaticProcedure(), window, message, wParam, lParam);
    }
}

} // namespace

HWND ListNotificationWindow()
{
    // A system class, subclassed: no class of its own. Made by the
    // program's thread, which alone makes lists.
    static HWND window = nullptr;
    if (window == nullptr || !IsWindow(window))
    {
        window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                                 nullptr);
        if (window != nullptr)
            StaticProcedure() = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PassNotificationsOn)));
    }
    return window;
}

void RetireList(HWND list)
{
    if (list == nullptr || !IsWindow(list))
        return;
    // Listed first: from here on its notifications go nowhere.
    Retired().push_back(list);
    ShowWindow(list, SW_HIDE);
    SetParent(list, HWND_MESSAGE);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    if (SetTimer(list, kRetireTimer, kRetireIntervalMs, &EmptyRetiredList) == 0)
    {
        Forget(list);
        DestroyWindow(list);
    }
}

unsigned long long RetiredRowCount()
{
    unsigned long long rows = 0;
    for (HWND list : Retired())
        rows += RowsOf(list);
    return rows;
}

void FinishRetiredLists(unsigned long long maxRows)
{
    std::vector<HWND> lists = Retired();
    std::sort(lists.begin(), lists.end(), [](HWND a, HWND b) { return RowsOf(a) > RowsOf(b); });
    for (HWND list : lists)
    {
        if (RetiredRowCount() <= maxRows)
            break;
        Finish(list);
    }
}
