// Looking at real windows from a test, in this process or another: texts,
// classes, children, the tree view's items, waiting for a window to show up,
// and the one driver of modal windows (dialogs, message boxes, popup menus).
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include <commctrl.h>

#include "tests/common/Win32Support.h"

namespace TestSupport {

std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);
// A path of this file system as a command line names it ("/" made "\\",
// which Wine maps back).
std::wstring WindowsPath(const std::string& path);

// WM_GETTEXT, which also works for windows of another process.
std::wstring TextOf(HWND window);
std::wstring ClassOf(HWND window);
// Direct children in z-order (creation order for the pages' controls).
std::vector<HWND> ChildrenOf(HWND parent);
std::vector<HWND> ChildrenOf(HWND parent, const wchar_t* className);
// Direct children of a class, ordered top to bottom, then left to right.
std::vector<HWND> ChildrenInPlaceOrder(HWND parent, const wchar_t* className);
// Every descendant.
std::vector<HWND> DescendantsOf(HWND parent);
// The first visible descendant of a class; null when there is none.
HWND VisibleDescendant(HWND root, const wchar_t* className);
// Where a window's children lie, in creation order: each one's class, its
// rectangle in the window's client area, whether it is visible, and for a
// list view whether it shows its column header and where (in the list). A
// page's layout read back, in this process or another; equal for the same
// layout.
struct ChildPlace
{
    std::wstring className;
    RECT rect;
    bool visible;
    bool header;
    RECT headerRect;

    bool operator==(const ChildPlace& other) const;
    bool operator!=(const ChildPlace& other) const { return !(*this == other); }
};
std::vector<ChildPlace> ReadChildPlaces(HWND parent);
// One line per child, for a failure's message.
std::string DescribePlaces(const std::vector<ChildPlace>& places);

// Top-level windows of a process, optionally of one class.
std::vector<HWND> TopLevelWindows(DWORD processId, const wchar_t* className = nullptr);
// Dialogs ("#32770") of a process or a thread that are visible.
std::vector<HWND> VisibleDialogs(DWORD processId);
std::vector<HWND> VisibleThreadDialogs(DWORD threadId);

// The clipboard's text ("<clipboard busy>" when it cannot be opened), and
// text put there; false when the clipboard cannot be opened.
std::wstring ReadClipboardText();
bool PutClipboardText(const std::wstring& text);

// Real key presses, as the keyboard makes them, to the window with the
// focus: the keys of chord go down in order and up in reverse.
void Press(const std::vector<WORD>& chord);
// Text typed as the keyboard types it (each character as a Unicode key).
void TypeText(const std::wstring& text);
// A real click of the left (or right) button at a point of the screen, as
// the mouse makes it: the cursor moves there first.
void ClickAt(POINT screen, bool right = false);

// Memory in another process, for the control messages that carry a pointer:
// the system copies none of them across, so the control reads and writes it
// in its own address space. Freed with the object.
class CRemoteMemory
{
public:
    CRemoteMemory(HANDLE process, size_t bytes);
    ~CRemoteMemory();
    CRemoteMemory(const CRemoteMemory&) = delete;
    CRemoteMemory& operator=(const CRemoteMemory&) = delete;

    bool Valid() const { return m_address != nullptr; }
    LPARAM Address() const { return reinterpret_cast<LPARAM>(m_address); }
    bool Write(const void* data, size_t bytes, size_t offset = 0);
    bool Read(void* data, size_t bytes, size_t offset = 0) const;

private:
    HANDLE m_process;
    void* m_address;
};

// A list view's cell text in another process, up to 1023 characters; empty
// also when the list does not answer within 20 s.
std::wstring RemoteListCellText(HANDLE process, HWND list, int item, int subItem);
// A column of a list view in another process, from row first on (count rows
// at the most).
std::vector<std::wstring> RemoteListColumn(HANDLE process, HWND list, int subItem, int first = 0, int count = 1 << 30);
// A header item's HDI_FORMAT bits in another process; -1 without an answer.
int RemoteHeaderFormat(HANDLE process, HWND header, int index);
// A tree view item's text in another process, up to 1023 characters.
std::wstring RemoteTreeItemText(HANDLE process, HWND tree, HTREEITEM item);
// The first top-level tree item of that text in another process; null
// without one.
HTREEITEM RemoteTopLevelItem(HANDLE process, HWND tree, const std::wstring& text);
// A list row's rectangle (LVIR_BOUNDS) in screen coordinates; empty when
// the list does not answer.
RECT RemoteListRowRect(HANDLE process, HWND list, int item);

// Polls until found returns true or the time is up; messages of this thread
// are dispatched meanwhile.
bool WaitUntil(const std::function<bool()>& found, DWORD milliseconds = 20000);

// The window with the keyboard focus in a thread, of any process; null when
// there is none.
HWND FocusOf(DWORD threadId);
// The viewer's frame ("ZentrelFrame") of a process once it is visible and
// shows its tree, with the tree; null when that takes longer than 20 s.
HWND WaitForFrameWithTree(DWORD processId, HWND* tree = nullptr);

// True once a modal window has finished its set-up: a dialog when one of its
// controls has text, a popup menu window when its menu has items.
bool ModalWindowIsSetUp(HWND window);

// Another process's one visible dialog ("#32770") or popup menu ("#32768")
// once it is set up (a menu of another process cannot be read: visible is
// set up); null after milliseconds.
HWND WaitForModalOf(DWORD processId, const wchar_t* className, DWORD milliseconds);
// True once the process shows no dialog and no popup menu.
bool WaitForNoModalOf(DWORD processId, DWORD milliseconds);

// The driver of modal windows: watches this thread, from a thread of its
// own, for a visible modal window of a class ("#32770": a dialog or message
// box; "#32768": a popup menu) and hands it to act once ready says it is set
// up (10 s at most; act then sees it as it is, and the test's checks say what
// is missing). act runs on the watching thread (windows of a modal loop still
// answer sent messages) and must end the window. The first such window only,
// or each one until the watcher goes (after act, the watcher waits for that
// window to go before it looks for the next).
class CModalWatcher
{
public:
    using Check = std::function<bool(HWND)>;
    enum class Windows
    {
        First,
        Each
    };

    CModalWatcher(const wchar_t* className, std::function<void(HWND)> act, Check ready = ModalWindowIsSetUp,
                  Windows which = Windows::First);
    ~CModalWatcher();
    CModalWatcher(const CModalWatcher&) = delete;
    CModalWatcher& operator=(const CModalWatcher&) = delete;

    // act was given a window.
    bool Seen() const { return m_seen; }

private:
    HWND Find() const;
    void Watch();

    DWORD m_threadId;
    std::wstring m_className;
    std::function<void(HWND)> m_act;
    Check m_ready;
    Windows m_which;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_seen{false};
    std::thread m_thread;
};

// A tree view item's text, up to 1023 characters.
std::wstring TreeItemText(HWND tree, HTREEITEM item);

// One tree view item with what it carries.
struct TreeItem
{
    HTREEITEM handle;
    std::wstring text;
    HWND page;
    std::vector<TreeItem> children;
};
// The tree's top-level items with their children, in display order.
std::vector<TreeItem> ReadTree(HWND tree);
std::vector<std::wstring> TextsOf(const std::vector<TreeItem>& items);
// Null when no top-level item has this text.
const TreeItem* FindItem(const std::vector<TreeItem>& items, const std::wstring& text);

} // namespace TestSupport
