#include "app/ZentrelFrame.h"

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

#include <shellapi.h>

#include "app/AboutBox.h"
#include "app/PathRules.h"
#include "app/Resource.h"
#include "app/Zentrel.h"
#include "framework/StdStream.h"
#include "framework/Text.h"
#include "framework/win32/FileDialog.h"
#include "framework/win32/WaitCursor.h"
#include "views/win32/ListCommands.h"
#include "views/win32/RetiredLists.h"

using Framework::Win32::CWaitCursor;

namespace {

const wchar_t* const kName = L"Zentrel";

BOOL CALLBACK FindModalWindow(HWND window, LPARAM found)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    // Dialogs and message boxes (#32770), popup menus (#32768).
    if (IsWindowVisible(window) && (lstrcmpW(name, L"#32770") == 0 || lstrcmpW(name, L"#32768") == 0))
    {
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
    }
    return TRUE;
}

// True while a modal loop runs on this thread: the program's dialogs, message
// boxes and the open-file dialog disable the frame, their owner; a popup menu
// does not, so its window is looked for too.
bool InModalLoop(HWND frame)
{
    if (!IsWindowEnabled(frame))
        return true;
    bool found = false;
    EnumThreadWindows(GetCurrentThreadId(), &FindModalWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

} // namespace

CZentrelFrame::CZentrelFrame(const std::string& path)
{
    const wchar_t* className = L"ZentrelFrame";
    RegisterWindowClass(className, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));

    const RECT rect = {0, 0, 770, 580};
    Create(0, className, kName, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, rect, nullptr, nullptr);
    AttachHandle();
    CreateClient(nullptr);
    SetMenu(LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINMENU)));
    // Dropped files reach the frame from the MDI area and the document too.
    DragAcceptFiles(hwnd, TRUE);

    if (!path.empty())
        Load(path);
}

CZentrelFrame::~CZentrelFrame()
{
    CloseDocument();
}

int CZentrelFrame::OnCommand(WPARAM command, unsigned int, HWND)
{
    switch (LOWORD(command))
    {
    case ID_FILE_OPEN:
        Open();
        break;
    case ID_FILE_QUIT:
        Destroy();
        break;
    case ID_HELP_ABOUT:
        ShowAbout();
        break;
    default:
        break;
    }
    return 1;
}

void CZentrelFrame::Open()
{
    Framework::Win32::CFileDialog dialog(MAX_PATH);
    // Pairs of description and pattern; the literal's own NUL ends the list.
    static const wchar_t filter[] = L"ELF Executable Files (*.elf)\0*.elf\0All files (*.*)\0*.*\0";
    dialog.openFileName.lpstrFilter = filter;

    Enable(false);
    BOOL chosen = dialog.ShowOpenDialog(hwnd);
    Enable(true);
    SetFocus();
    if (!chosen)
        return;
    OpenPath(dialog.GetPath());
}

void CZentrelFrame::OpenPath(const std::wstring& chosen)
{
    std::string path;
    try
    {
        path = NarrowPath(chosen);
    }
    catch (const std::runtime_error& error)
    {
        MessageBoxA(hwnd, error.what(), nullptr, MB_ICONERROR);
        return;
    }
    Load(path);
}

int CZentrelFrame::OnWndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_DROPFILES)
        return CMDIFrame::OnWndProc(message, wParam, lParam);
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    // A modal loop dispatches the drop too. Opening would close the document
    // that the loop's window belongs to (the Find dialog of its list, a
    // context menu) or re-enter Load under its own error box: it is ignored.
    // A list command's loop counts from before its window shows.
    if (InModalLoop(hwnd) || IsListCommandModal())
    {
        DragFinish(drop);
        return 0;
    }
    // Several files: the first one opens.
    std::wstring path;
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    if (length != 0 && length != ~0u)
    {
        std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
        const UINT copied = DragQueryFileW(drop, 0, buffer.data(), length + 1);
        path.assign(buffer.data(), std::min<size_t>(copied, length));
    }
    DragFinish(drop);
    if (!path.empty())
        OpenPath(path);
    return 0;
}

void CZentrelFrame::Load(const std::string& path)
{
    const CWaitCursor wait;
    CloseDocument();
    // The rows of closed documents' lists are memory this load may need.
    if (RetiredRowCount() > kRetiredRowsKeptOnLoad)
        FinishRetiredLists(kRetiredRowsKeptOnLoad);
    // A second attempt only when closed documents still hold rows: without
    // them it would fail the same way, after freeing its own first try's
    // lists row by row.
    const bool retryable = RetiredRowCount() > 0;
    for (int attempt = 0;; ++attempt)
    {
        try
        {
            Framework::CStdStream stream(path, "rb");
            // Stored at once, so that a failure below can close it.
            m_document = new CZentrelEx(GetClient()->hwnd);
            m_document->Load(stream);
            m_document->SetTextA(path.c_str());
            m_document->Show(SW_SHOWMAXIMIZED);
            return;
        }
        catch (const std::bad_alloc& error)
        {
            CloseDocument();
            if (attempt == 0 && retryable)
            {
                // Every retired list freed, the failed document's included.
                FinishRetiredLists();
                continue;
            }
            MessageBoxA(hwnd, error.what(), nullptr, MB_ICONERROR);
            return;
        }
        catch (const std::exception& error)
        {
            CloseDocument();
            MessageBoxA(hwnd, error.what(), nullptr, MB_ICONERROR);
            return;
        }
    }
}

void CZentrelFrame::CloseDocument()
{
    if (m_document == nullptr)
        return;
    m_document->Show(SW_HIDE);
    // Emptied in one message while hidden: a tree destroyed with its items
    // removes them one at a time, which made closing a small file take
    // twice as long.
    m_document->ClearTree();
    // Each symbol page retires its own list as its window goes.
    GetClient()->DestroyChild(m_document->hwnd);
    m_document->Destroy();
    delete m_document;
    m_document = nullptr;
}

void CZentrelFrame::ShowAbout()
{
    About::Show(hwnd, L"comctl32.dll");
}
