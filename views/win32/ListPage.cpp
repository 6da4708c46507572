/*
 * Creates a page window with one list pane inside, keeps the pane fitted to the parent's client
 * area, and hands the list's notifications to it with the table the derived page supplies. On
 * WM_DESTROY the commands are released first, then a retirable list is taken out before the window
 * goes.
 */
#include "views/win32/ListPage.h"

#include "views/win32/PageSupport.h"
#include "views/win32/RetiredLists.h"

namespace {

constexpr int kMargin = 10;

} // namespace

CListPage::CListPage(const wchar_t* className, HWND parent, DWORD listStyle, bool retirable)
{
    RegisterPageClass(className);
    CreatePageWindow(*this, className, parent);
    try
    {
        m_pane.reset(new CListPane(hwnd, listStyle, retirable));
    }
    catch (...)
    {
        // ~CListPage does not run when its constructor throws, so the window made above is
        // destroyed here.
        Destroy();
        throw;
    }
}

CListPage::~CListPage()
{
    // A derived page destroys its window first, while its table is there.
    Destroy();
}

int CListPage::OnSize(unsigned int, unsigned int, unsigned int)
{
    ArrangeToParent();
    return 0;
}

int CListPage::OnNotify(WPARAM, NMHDR* header)
{
    return m_pane ? m_pane->OnNotify(header, GetShownTable()) : 0;
}

int CListPage::OnDestroy()
{
    // WM_DESTROY reaches the page while its children still exist.
    if (m_pane)
    {
        m_pane->ReleaseCommands();
        const HWND list = m_pane->GetList();
        if (m_pane->IsRetirable() && list != nullptr && IsWindow(list) && ::GetParent(list) == hwnd)
            RetireList(list);
    }
    return CWindow::OnDestroy();
}

void CListPage::ArrangeToParent()
{
    const RECT r = FitToParent(*this);
    m_pane->Arrange(RECT{kMargin, kMargin, r.right - kMargin, r.bottom - kMargin});
}
