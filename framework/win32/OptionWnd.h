// A tree of items beside a page area: each item may carry a page window, and
// selecting the item shows that page and hides the one shown before. It
// knows nothing of what the pages show.
//
// Keys between the two, with no accelerator table: Tab, F6 and Enter in the
// tree move the focus into the selected item's page, Shift+Tab and Shift+F6
// anywhere in a page move it back. The tree tells its parent of every key
// (TVN_KEYDOWN). A page's controls tell nobody of theirs (a read-only edit
// has no key notification; a list view tells only its page), so a keyboard
// hook of this thread looks at those two keys alone: the pages stay as they
// are, controls made later are covered, no control pays for it per message
// (a subclassed list view would, on each of its many messages), and the
// keys work whatever message loop runs.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "framework/FlatLayout.h"
#include "framework/LayoutObject.h"
#include "framework/win32/Controls.h"
#include "framework/win32/LayoutWindow.h"
#include "framework/win32/Window.h"

namespace Framework {
namespace Win32 {

namespace OptionKeys {

inline bool KeyDown(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

inline bool IsMoveKey(WPARAM key)
{
    return key == VK_TAB || key == VK_F6;
}

// The option windows of this thread, for the keyboard hook. The owner is
// only a key: the handles are gone by the time it unregisters.
struct Registration
{
    const void* owner;
    HWND pageArea;
    HWND tree;
};

// Never destroyed: an option window destroyed at process exit, after the
// static objects, still unregisters.
inline std::vector<Registration>& Registered()
{
    static std::vector<Registration>* const registered = new std::vector<Registration>();
    return *registered;
}

inline HHOOK& Hook()
{
    static HHOOK hook = nullptr;
    return hook;
}

// A menu or a window being moved with the keys has the keyboard.
inline bool InMenuOrMove()
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(GetCurrentThreadId(), &info) &&
           (info.flags & (GUI_INMENUMODE | GUI_INMOVESIZE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE)) != 0;
}

// Shift+Tab and Shift+F6 while a page's control has the focus: to the tree,
// and the key is dropped before it becomes a message (no tab character
// follows). Every other key goes on untouched.
inline LRESULT CALLBACK KeyHook(int code, WPARAM key, LPARAM flags)
{
    const bool pressed = (flags & 0x80000000) == 0;
    if (code == HC_ACTION && pressed && IsMoveKey(key) && KeyDown(VK_SHIFT) && !KeyDown(VK_CONTROL) &&
        !KeyDown(VK_MENU))
    {
        HWND focus = GetFocus();
        for (const Registration& entry : Registered())
        {
            if (focus != nullptr && IsChild(entry.pageArea, focus) && !InMenuOrMove())
            {
                SetFocus(entry.tree);
                return 1;
            }
        }
    }
    return CallNextHookEx(nullptr, code, key, flags);
}

inline void Register(const void* owner, HWND pageArea, HWND tree)
{
    Registered().push_back({owner, pageArea, tree});
    if (Hook() == nullptr)
        Hook() = SetWindowsHookExW(WH_KEYBOARD, &KeyHook, nullptr, GetCurrentThreadId());
}

inline void Unregister(const void* owner)
{
    std::vector<Registration>& registered = Registered();
    registered.erase(std::remove_if(registered.begin(), registered.end(),
                                    [owner](const Registration& entry) { return entry.owner == owner; }),
                     registered.end());
    if (registered.empty() && Hook() != nullptr)
    {
        UnhookWindowsHookEx(Hook());
        Hook() = nullptr;
    }
}

// Wine's tree view keeps the system keys from DefWindowProcW, so Alt or F10
// in the tree would not open the frame's menu as they do everywhere else.
// The tree's own class procedure does the rest. Subclassed by replacing the
// procedure, not with SetWindowSubclass: under Wine that looks a property up
// on every message, which made reading a tree of 131,070 items take minutes.
// The tree view class's procedure, as the first tree had it; every tree of
// the process has the same one.
inline WNDPROC& TreeClassProc()
{
    static WNDPROC procedure = nullptr;
    return procedure;
}

inline LRESULT CALLBACK TreeProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        return DefWindowProcW(tree, message, wParam, lParam);
    default:
        return CallWindowProcW(TreeClassProc(), tree, message, wParam, lParam);
    }
}

inline void PassSystemKeysOn(HWND tree)
{
    const WNDPROC current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(tree, GWLP_WNDPROC));
    if (current == nullptr || current == &TreeProc)
        return;
    if (TreeClassProc() == nullptr)
        TreeClassProc() = current;
    if (current == TreeClassProc())
        SetWindowLongPtrW(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TreeProc));
}

// The first child in z-order (creation order) that is shown, enabled and can
// take the focus (statics cannot): a list view, or a form's first value box.
inline HWND FirstFocusable(HWND page)
{
    for (HWND child = GetWindow(page, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    {
        if (IsWindowVisible(child) && IsWindowEnabled(child) &&
            (SendMessageW(child, WM_GETDLGCODE, 0, 0) & DLGC_STATIC) == 0)
            return child;
    }
    return nullptr;
}

} // namespace OptionKeys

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
    // The focus goes on to the tree.
    int OnSetFocus() override;

    // Called after the old page is hidden and before the new one is sized and
    // shown, also for items without a page. It may give the item its page
    // (SetItemPage): the page is read after it returns.
    virtual void OnItemSelected(HTREEITEM item);

    // Appends an item under parent (null: top level) that shows page (may be null).
    HTREEITEM InsertPage(HTREEITEM parent, const wchar_t* text, HWND page);
    // For a page made when its item is first selected.
    bool SetItemPage(HTREEITEM item, HWND page);
    bool ClearTree();

    Framework::Win32::CTreeView* GetTreeView() const { return m_treeView; }
    // The parent of every page: pages are hidden, disabled children at its origin.
    Framework::Win32::CStatic* GetPageArea() const { return m_pageArea; }

    void RefreshLayout();

    // Into the selected item's page: its first control that can take the
    // focus, or the page itself. False for an item without a page.
    bool FocusPage();

private:
    void FitPage(HWND page);
    HWND PageOf(HTREEITEM item) const;
    void SwitchPage(const TVITEMW& newItem, const TVITEMW& oldItem);
    void OnTreeKey(WORD key);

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
    OptionKeys::PassSystemKeysOn(m_treeView->hwnd);
    OptionKeys::Register(this, m_pageArea->hwnd, m_treeView->hwnd);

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
    OptionKeys::Unregister(this);
    m_layout.reset();
    m_treeView = nullptr;
    m_pageArea = nullptr;
}

template <typename Base>
int COptionWnd<Base>::OnNotify(WPARAM, NMHDR* header)
{
    if (m_treeView == nullptr || header == nullptr || header->hwndFrom != m_treeView->hwnd)
        return 0;
    switch (header->code)
    {
    case TVN_SELCHANGEDW: {
        const NMTREEVIEWW* change = reinterpret_cast<const NMTREEVIEWW*>(header);
        SwitchPage(change->itemNew, change->itemOld);
        break;
    }
    case TVN_KEYDOWN:
        // The tree goes on to handle the key as before; none of these moves
        // its selection. The result stays 0: no incremental search is
        // started by them either way.
        OnTreeKey(reinterpret_cast<const NMTVKEYDOWN*>(header)->wVKey);
        break;
    default:
        break;
    }
    return 0;
}

template <typename Base>
void COptionWnd<Base>::OnTreeKey(WORD key)
{
    using OptionKeys::KeyDown;
    if ((OptionKeys::IsMoveKey(key) || key == VK_RETURN) && !KeyDown(VK_SHIFT) && !KeyDown(VK_CONTROL))
        FocusPage();
}

template <typename Base>
HWND COptionWnd<Base>::PageOf(HTREEITEM item) const
{
    TVITEMW read = {};
    read.mask = TVIF_PARAM;
    if (item == nullptr || !m_treeView->GetItem(&read, item))
        return nullptr;
    return reinterpret_cast<HWND>(read.lParam);
}

template <typename Base>
bool COptionWnd<Base>::FocusPage()
{
    HWND page = PageOf(m_treeView->GetSelection());
    if (page == nullptr)
        return false;
    HWND target = OptionKeys::FirstFocusable(page);
    ::SetFocus(target != nullptr ? target : page);
    return true;
}

template <typename Base>
int COptionWnd<Base>::OnSetFocus()
{
    m_treeView->SetFocus();
    return 1;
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
bool COptionWnd<Base>::SetItemPage(HTREEITEM item, HWND page)
{
    TVITEMW change = {};
    change.mask = TVIF_PARAM;
    change.hItem = item;
    change.lParam = reinterpret_cast<LPARAM>(page);
    return SendMessageW(m_treeView->hwnd, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&change)) != 0;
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

    FitPage(PageOf(m_treeView->GetSelection()));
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
    if (HWND newPage = PageOf(newItem.hItem))
    {
        FitPage(newPage);
        EnableWindow(newPage, TRUE);
        ShowWindow(newPage, SW_SHOW);
    }
}

} // namespace Win32
} // namespace Framework
