// A tree of items beside a page area: each item may carry a page window, and
// selecting the item shows that page and hides the one shown before.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "framework/FlatLayout.h"
#include "framework/LayoutObject.h"
#include "framework/win32/Controls.h"
#include "framework/win32/LayoutWindow.h"
#include "framework/win32/Window.h"

// Base is the window class to derive from; its Create takes (class name,
// caption, style, parent, parameter), as CMDIChild's does.
template <typename Base>
class COptionWnd : public Base
{
public:
    COptionWnd(HWND parent, const wchar_t* caption);
    // The tree view and page area objects go with the layout; their native
    // windows went with this one, which the owner destroys first.
    ~COptionWnd() override;

    int OnNotify(WPARAM controlId, NMHDR* header) override;
    int OnSize(unsigned int sizeType, unsigned int width, unsigned int height) override;

    // Called after the old page is hidden and before the new one is sized and
    // shown, also for items without a page.
    virtual void OnItemSelected(HTREEITEM item);

    // Appends an item under parent (null: top level) that shows page (may be null).
    HTREEITEM InsertPage(HTREEITEM parent, const wchar_t* text, HWND page);
    bool ClearTree();

    Framework::Win32::CTreeView* GetTreeView() const { return m_treeView; }
    // The parent of every page: pages are hidden, disabled children at its origin.
    Framework::Win32::CStatic* GetPageArea() const { return m_pageArea; }

    void RefreshLayout();

private:
    void FitPage(HWND page);
    void SwitchPage(const TVITEMW& newItem, const TVITEMW& oldItem);

    Framework::Win32::CTreeView* m_treeView = nullptr;
    Framework::Win32::CStatic* m_pageArea = nullptr;
    Framework::LayoutObjectPtr m_layout;
};

template <typename Base>
COptionWnd<Base>::COptionWnd(HWND parent, const wchar_t* caption)
{
    using namespace Framework::Win32;

    const wchar_t* className = L"OptionWindow";
    CWindow::RegisterWindowClass(className, reinterpret_cast<HBRUSH>(COLOR_MENU + 1));

    Base::Create(className, caption,
                 WS_CHILD | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX, parent, 0);
    this->AttachHandle();

    const RECT initial = {0, 0, 1, 1};
    m_treeView = new CTreeView(this->hwnd, initial, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                               WS_EX_CLIENTEDGE);
    m_pageArea = new CStatic(this->hwnd, initial, 0);

    auto row = Framework::CHorizontalLayout::Create(5);
    // Each item takes ownership of its control object as soon as it exists.
    row->AppendItem(CLayoutWindow::CreateWithStretch(25, 20, 1, 0, m_treeView, false));
    row->AppendItem(CLayoutWindow::CreateWithStretch(75, 20, 3, 0, m_pageArea, true));
    m_layout = row;

    RefreshLayout();
}

template <typename Base>
COptionWnd<Base>::~COptionWnd()
{
    m_layout.reset();
    m_treeView = nullptr;
    m_pageArea = nullptr;
}

template <typename Base>
int COptionWnd<Base>::OnNotify(WPARAM, NMHDR* header)
{
    if (m_treeView != nullptr && header != nullptr && header->hwndFrom == m_treeView->hwnd &&
        header->code == TVN_SELCHANGEDW)
    {
        const NMTREEVIEWW* change = reinterpret_cast<const NMTREEVIEWW*>(header);
        SwitchPage(change->itemNew, change->itemOld);
    }
    return 0;
}

template <typename Base>
int COptionWnd<Base>::OnSize(unsigned int, unsigned int, unsigned int)
{
    RefreshLayout();
    return 1;
}

template <typename Base>
void COptionWnd<Base>::OnItemSelected(HTREEITEM)
{
}

template <typename Base>
HTREEITEM COptionWnd<Base>::InsertPage(HTREEITEM parent, const wchar_t* text, HWND page)
{
    TVINSERTSTRUCTW insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t*>(text);
    insert.item.lParam = reinterpret_cast<LPARAM>(page);
    return m_treeView->InsertItem(&insert);
}

template <typename Base>
bool COptionWnd<Base>::ClearTree()
{
    return m_treeView->DeleteAllItems();
}

template <typename Base>
void COptionWnd<Base>::RefreshLayout()
{
    // A size message can arrive before the constructor has built the layout.
    if (!m_layout)
        return;
    RECT client = this->GetClientRect();
    m_layout->SetRect(client.left, client.top, client.right, client.bottom);
    m_layout->RefreshGeometry();

    if (HTREEITEM selected = m_treeView->GetSelection())
    {
        TVITEMW item = {};
        item.mask = TVIF_PARAM;
        if (m_treeView->GetItem(&item, selected))
            FitPage(reinterpret_cast<HWND>(item.lParam));
    }
    this->Redraw();
}

template <typename Base>
void COptionWnd<Base>::FitPage(HWND page)
{
    if (page == nullptr)
        return;
    RECT area = m_pageArea->GetClientRect();
    SetWindowPos(page, nullptr, 0, 0, area.right - area.left, area.bottom - area.top, SWP_NOZORDER | SWP_NOMOVE);
    UpdateWindow(page);
}

template <typename Base>
void COptionWnd<Base>::SwitchPage(const TVITEMW& newItem, const TVITEMW& oldItem)
{
    if (HWND oldPage = reinterpret_cast<HWND>(oldItem.lParam))
    {
        ShowWindow(oldPage, SW_HIDE);
        EnableWindow(oldPage, FALSE);
    }
    OnItemSelected(newItem.hItem);
    if (HWND newPage = reinterpret_cast<HWND>(newItem.lParam))
    {
        FitPage(newPage);
        EnableWindow(newPage, TRUE);
        ShowWindow(newPage, SW_SHOW);
    }
}
