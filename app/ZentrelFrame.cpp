#include "app/ZentrelFrame.h"

#include <algorithm>
#include <cwchar>
#include <exception>
#include <stdexcept>
#include <vector>

#include <commctrl.h>
#include <shellapi.h>

#include <boost/algorithm/string/erase.hpp>

#include "app/Resource.h"
#include "app/Zentrel.h"
#include "framework/StdStream.h"
#include "framework/Text.h"
#include "framework/win32/FileDialog.h"

namespace {

const wchar_t* const kName = L"Zentrel";
const wchar_t* const kAuthor = L"The Zentrel developers";
const wchar_t* const kMail = L"zentrel@example.org";
const wchar_t* const kWebSite = L"https://example.org/zentrel";

// The narrow text as the file functions will read it back.
std::wstring AsFileApisRead(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const UINT codePage = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
    const int size = static_cast<int>(text.size());
    int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, &wide[0], length);
    return wide;
}

// The cursor of a long wait, put back when the object goes.
class CWaitCursor
{
public:
    CWaitCursor()
        : m_previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT)))
    {
    }
    ~CWaitCursor() { SetCursor(m_previous); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    HCURSOR m_previous;
};

// The arguments part of a command line: what follows the program's name
// (quoted, or up to the first blank) and the blanks after it, the way the
// system cuts the narrow line that WinMain gets.
std::wstring ArgumentsOf(const wchar_t* commandLine)
{
    const wchar_t* p = commandLine != nullptr ? commandLine : L"";
    if (*p == L'"')
    {
        ++p;
        while (*p != L'\0' && *p != L'"')
            ++p;
        if (*p == L'"')
            ++p;
    }
    else
    {
        while (*p != L'\0' && *p != L' ' && *p != L'\t')
            ++p;
    }
    while (*p == L' ' || *p == L'\t')
        ++p;
    return p;
}

} // namespace

// Both round trips are needed: the conversion may drop or replace characters
// without saying so, and the C runtime's locale and the code page that opens
// files can read the same byte as different characters.
std::string NarrowPath(const std::wstring& path)
{
    std::string narrow = Framework::ToNarrow(path);
    if (Framework::ToWide(narrow) != path || AsFileApisRead(narrow) != path)
        throw std::runtime_error(Framework::UnrepresentableTextMessage);
    return narrow;
}

std::string CommandLinePath(const std::string& narrowArguments, const wchar_t* wideCommandLine)
{
    std::string path = narrowArguments;
    boost::algorithm::erase_all(path, "\"");
    if (wideCommandLine == nullptr)
        return path;
    std::wstring wide = ArgumentsOf(wideCommandLine);
    boost::algorithm::erase_all(wide, L"\"");
    // The system made the narrow line from the wide one, mapping what the
    // code page lacks to look-alikes or '?': it must be what the wide one
    // turns into when nothing is replaced.
    if (NarrowPath(wide) != path)
        throw std::runtime_error(Framework::UnrepresentableTextMessage);
    return path;
}

namespace About {

const wchar_t* const Title = L"About Zentrel";
const wchar_t* const Heading = L"Zentrel v1.00";
const wchar_t* const Content =
    L"Written by The Zentrel developers\r\n\r\n"
    L"E-mail: <a href=\"mail\">zentrel@example.org</a>\r\n"
    L"Official Website: <a href=\"website\">https://example.org/zentrel</a>";
const wchar_t* const MailUri = L"mailto:zentrel@example.org";
const wchar_t* const WebSiteUri = L"https://example.org/zentrel";

std::wstring FallbackText()
{
    return std::wstring(Heading) + L"\r\n\r\n" + L"Written by " + kAuthor + L"\r\n\r\n" + L"E-mail: " + kMail +
           L"\r\n" + L"Official Website: " + kWebSite;
}

void Show(HWND owner, const wchar_t* library)
{
    typedef HRESULT(WINAPI * TaskDialogIndirectFunction)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
    static_assert(sizeof(TASKDIALOGCONFIG) == 96, "the platform's task dialog record");

    HMODULE module = LoadLibraryW(library);
    TaskDialogIndirectFunction taskDialog = nullptr;
    if (module != nullptr)
    {
        taskDialog = reinterpret_cast<TaskDialogIndirectFunction>(
            reinterpret_cast<void*>(GetProcAddress(module, "TaskDialogIndirect")));
        if (taskDialog == nullptr)
        {
            FreeLibrary(module);
            module = nullptr;
        }
    }

    if (taskDialog != nullptr)
    {
        TASKDIALOGCONFIG config = {};
        config.cbSize = sizeof(config);
        config.hwndParent = owner;
        config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
        config.pszWindowTitle = Title;
        config.pszMainInstruction = Heading;
        config.pszContent = Content;
        config.pfCallback = &CZentrelFrame::AboutDialogCallback;
        taskDialog(&config, nullptr, nullptr, nullptr);
        FreeLibrary(module);
    }
    else
    {
        std::wstring text = FallbackText();
        MessageBoxW(owner, text.c_str(), Title, MB_OK);
    }
}

} // namespace About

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

int CZentrelFrame::OnDestroy()
{
    if (m_document != nullptr)
        m_document->RetireLists();
    return CMDIFrame::OnDestroy();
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
    try
    {
        Framework::CStdStream stream(path, "rb");
        // Stored at once, so that a failure below can close it.
        m_document = new CZentrelEx(GetClient()->hwnd);
        m_document->Load(stream);
        m_document->SetTextA(path.c_str());
        m_document->Show(SW_SHOWMAXIMIZED);
    }
    catch (const std::exception& error)
    {
        CloseDocument();
        MessageBoxA(hwnd, error.what(), nullptr, MB_ICONERROR);
    }
}

void CZentrelFrame::CloseDocument()
{
    if (m_document == nullptr)
        return;
    m_document->Show(SW_HIDE);
    m_document->RetireLists();
    GetClient()->DestroyChild(m_document->hwnd);
    m_document->Destroy();
    delete m_document;
    m_document = nullptr;
}

void CZentrelFrame::ShowAbout()
{
    About::Show(hwnd, L"comctl32.dll");
}

HRESULT CALLBACK CZentrelFrame::AboutDialogCallback(HWND, UINT notification, WPARAM, LPARAM lParam, LONG_PTR)
{
    if (notification == TDN_HYPERLINK_CLICKED && lParam != 0)
    {
        const wchar_t* href = reinterpret_cast<const wchar_t*>(lParam);
        if (std::wcscmp(href, L"mail") == 0)
            ShellExecuteW(nullptr, L"open", About::MailUri, nullptr, nullptr, SW_SHOW);
        else if (std::wcscmp(href, L"website") == 0)
            ShellExecuteW(nullptr, L"open", About::WebSiteUri, nullptr, nullptr, SW_SHOW);
    }
    return S_OK;
}
