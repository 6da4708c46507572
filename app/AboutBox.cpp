/*
 * Shows the program's name, version and contacts, choosing at run time between a task dialog with
 * links and a plain message box. Show looks the dialog function up in the library it is given, so
 * its absence only changes which box appears. A click on a link comes back through DialogCallback,
 * which turns the link's key into a URI for the shell.
 */
#include "app/AboutBox.h"

#include <cwchar>

#include <commctrl.h>
#include <shellapi.h>

namespace {

const wchar_t* const kAuthor = L"The Zentrel developers";
const wchar_t* const kMail = L"zentrel@example.org";
const wchar_t* const kWebSite = L"https://example.org/zentrel";

} // namespace

namespace About {

const wchar_t* const Title = L"About Zentrel";
const wchar_t* const Heading = L"Zentrel v1.00";
// Each href is a key that DialogCallback compares, not an address, so the two must change
// together.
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
    // With 32-bit pointers the record is 24 fields of 4 bytes, 96 in all; a build with wider
    // pointers stops here.
    static_assert(sizeof(TASKDIALOGCONFIG) == 96, "the platform's task dialog record");

    HMODULE module = LoadLibraryW(library);
    TaskDialogIndirectFunction taskDialog = nullptr;
    if (module != nullptr)
    {
        taskDialog = reinterpret_cast<TaskDialogIndirectFunction>(
            reinterpret_cast<void*>(GetProcAddress(module, "TaskDialogIndirect")));
        if (taskDialog == nullptr)
        {
            // From here on a non-null taskDialog implies that module is held and must be freed
            // once.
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
        config.pfCallback = &DialogCallback;
        // The call returns only when the dialog is closed, so the library can be released after
        // it.
        taskDialog(&config, nullptr, nullptr, nullptr);
        FreeLibrary(module);
    }
    else
    {
        std::wstring text = FallbackText();
        MessageBoxW(owner, text.c_str(), Title, MB_OK);
    }
}

HRESULT CALLBACK DialogCallback(HWND, UINT notification, WPARAM, LPARAM lParam, LONG_PTR)
{
    if (notification == TDN_HYPERLINK_CLICKED && lParam != 0)
    {
        const wchar_t* href = reinterpret_cast<const wchar_t*>(lParam);
        if (std::wcscmp(href, L"mail") == 0)
            ShellExecuteW(nullptr, L"open", MailUri, nullptr, nullptr, SW_SHOW);
        else if (std::wcscmp(href, L"website") == 0)
            ShellExecuteW(nullptr, L"open", WebSiteUri, nullptr, nullptr, SW_SHOW);
    }
    // For a button click S_OK lets the dialog close; S_FALSE would keep it open.
    return S_OK;
}

} // namespace About
