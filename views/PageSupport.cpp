/*
 * Creates child pages that show labelled, read-only values and fits them to their parent. The
 * class must be registered before a page is created, and the page must have its window before
 * labels and boxes are made in it. Arranging sizes the page first, since the grid is laid out from
 * its client area.
 */
#include "views/PageSupport.h"

#include "framework/win32/LayoutWindow.h"

using namespace Framework;
using namespace Framework::Win32;

void RegisterPageClass(const wchar_t* className)
{
    // Win32 takes a system colour as a brush only with 1 added.
    CWindow::RegisterWindowClass(className, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_MENU + 1)));
}

void CreatePageWindow(CWindow& page, const wchar_t* className, HWND parent)
{
    const RECT rect = {0, 0, 1, 1};
    page.Create(0, className, L"", WS_CHILD | WS_DISABLED | WS_CLIPCHILDREN, rect, parent, nullptr);
    page.AttachHandle();
}

CEdit* CreateValueBox(HWND page)
{
    const RECT rect = {0, 0, 1, 1};
    return new CEdit(page, rect, L"", ES_READONLY, WS_EX_CLIENTEDGE);
}

void FillForm(CGridLayout& grid, HWND page, const wchar_t* const* labels, CEdit* const* boxes, unsigned count)
{
    for (unsigned row = 0; row < count; ++row)
        grid.SetItem(0, row, CLayoutWindow::Create(100, 20, new CStatic(page, labels[row], 0)));
    for (unsigned row = 0; row < count; ++row)
        grid.SetItem(1, row, CLayoutWindow::Create(100, 20, boxes[row]));
}

RECT FitToParent(CWindow& page)
{
    RECT parent = {0, 0, 0, 0};
    ::GetClientRect(page.GetParent(), &parent);
    page.SetPosition(0, 0);
    page.SetSize(parent.right - parent.left, parent.bottom - parent.top);
    return page.GetClientRect();
}

void ArrangeFormPage(CWindow& page, CLayoutObject& grid)
{
    const RECT r = FitToParent(page);
    const int32_t height = static_cast<int32_t>(grid.GetPreferredHeight());
    // The bottom lies one preferred height below the page's edge, 500 for 300 and 200, so a short
    // page does not squeeze the rows.
    grid.SetRect(r.left + 10, r.top + 10, r.right - 10, LayoutMath::Add(r.bottom, height));
    grid.RefreshGeometry();
    page.Redraw();
}
