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

void Finish(HWND list)
{
    KillTimer(list, kRetireTimer);
    Forget(list);
    DestroyWindow(list);
}

VOID CALLBACK EmptyRetiredList(HWND list, UINT, UINT_PTR, DWORD)
{
    const DWORD start = GetTickCount();
    // From the first row: a quarter less work than from the last.
    LRESULT rows = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    for (; rows > 0 && GetTickCount() - start < kRetireSliceMs; --rows)
        SendMessageW(list, LVM_DELETEITEM, 0, 0);
    if (rows <= 0)
        Finish(list);
}

} // namespace

void RetireList(HWND list)
{
    if (list == nullptr || !IsWindow(list))
        return;
    ShowWindow(list, SW_HIDE);
    SetParent(list, HWND_MESSAGE);
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    if (SetTimer(list, kRetireTimer, kRetireIntervalMs, &EmptyRetiredList) == 0)
    {
        DestroyWindow(list);
        return;
    }
    Retired().push_back(list);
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
