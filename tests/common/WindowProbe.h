// Looking at real windows from a test: texts, classes, children, the tree
// view's items, waiting for a window to show up, and temporary files.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include <commctrl.h>

#include "tests/common/ElfBuilder.h"
#include "tests/common/Win32Support.h"

namespace AppTest {

std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

// WM_GETTEXT, which also works for windows of another process.
std::wstring TextOf(HWND window);
std::wstring ClassOf(HWND window);
// Direct children in z-order (creation order for the pages' controls).
std::vector<HWND> ChildrenOf(HWND parent);
std::vector<HWND> ChildrenOf(HWND parent, const wchar_t* className);
// Every descendant.
std::vector<HWND> DescendantsOf(HWND parent);
// Top-level windows of a process, optionally of one class.
std::vector<HWND> TopLevelWindows(DWORD processId, const wchar_t* className = nullptr);
// Dialogs ("#32770") of a process or a thread that are visible.
std::vector<HWND> VisibleDialogs(DWORD processId);
std::vector<HWND> VisibleThreadDialogs(DWORD threadId);

// Polls until found returns true or the time is up; messages of this thread
// are dispatched meanwhile.
bool WaitUntil(const std::function<bool()>& found, DWORD milliseconds = 20000);

// True once a modal window has finished its set-up: a dialog when one of its
// controls has text, a popup menu window when its menu has items.
bool ModalWindowIsSetUp(HWND window);

// Watches this thread, from a thread of its own, for the first visible modal
// window of a class ("#32770": a dialog or message box; "#32768": a popup
// menu) and hands it to act once ready says it is set up (10 s at most; act
// then sees it as it is, and the test's checks say what is missing). act runs
// on the watching thread (windows of a modal loop still answer sent
// messages) and must end the window.
class CModalWatcher
{
public:
    using Check = std::function<bool(HWND)>;

    CModalWatcher(const wchar_t* className, std::function<void(HWND)> act, Check ready = ModalWindowIsSetUp);
    ~CModalWatcher();
    CModalWatcher(const CModalWatcher&) = delete;
    CModalWatcher& operator=(const CModalWatcher&) = delete;

    bool Seen() const { return m_seen; }

private:
    HWND Find() const;
    void Watch();

    DWORD m_threadId;
    std::wstring m_className;
    std::function<void(HWND)> m_act;
    Check m_ready;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_seen{false};
    std::thread m_thread;
};
using TestSupport::PumpMessages;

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

// A folder of its own under the system's temporary folder, removed with its
// files when the object goes.
class CTempFolder
{
public:
    explicit CTempFolder(const std::wstring& name);
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::wstring& Path() const { return m_path; }
    // Writes name (a file, or a subfolder path that exists) and returns its full path.
    std::wstring Write(const std::wstring& name, const TestSupport::Bytes& bytes);
    std::wstring MakeFolder(const std::wstring& name);

private:
    std::wstring m_path;
    std::vector<std::wstring> m_files;
    std::vector<std::wstring> m_folders;
};

} // namespace AppTest
