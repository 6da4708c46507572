// The window class, the window and the fit to the parent's client area that
// every ELF page shares (see PageSupport.h).
#include "views/win32/PageSupport.h"

using namespace Framework::Win32;

void RegisterPageClass(const wchar_t* className)
{
    CWindow::RegisterWindowClass(className, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_MENU + 1)));
}

void CreatePageWindow(CWindow& page, const wchar_t* className, HWND parent)
{
    const RECT rect = {0, 0, 1, 1};
    page.Create(0, className, L"", WS_CHILD | WS_DISABLED | WS_CLIPCHILDREN, rect, parent, nullptr);
    page.AttachHandle();
}

RECT FitToParent(CWindow& page)
{
    RECT parent = {0, 0, 0, 0};
    ::GetClientRect(page.GetParent(), &parent);
    page.SetPosition(0, 0);
    page.SetSize(parent.right - parent.left, parent.bottom - parent.top);
    return page.GetClientRect();
}
