/*
 * Runs a modal dialog on a private copy of the caller's text and case flag. ShowFindDialog passes
 * the copy's address through DialogBoxParamW; the procedure fills the controls from it, keeps the
 * pointer in DWLP_USER and writes the controls back on OK. The caller's variables change only
 * after IDOK comes back.
 */
#include "views/win32/FindDialog.h"

#include "views/win32/ListResource.h"

namespace {

struct FindRequest
{
    const wchar_t* title;
    std::wstring text;
    bool matchCase;
};

INT_PTR CALLBACK FindDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // No exception may unwind through the system code that calls this procedure, so a failed
    // allocation ends the dialog here.
    try
    {
        switch (message)
        {
        case WM_INITDIALOG: {
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            const FindRequest* request = reinterpret_cast<const FindRequest*>(lParam);
            SetWindowTextW(dialog, request->title);
            SetDlgItemTextW(dialog, IDC_FIND_TEXT, request->text.c_str());
            CheckDlgButton(dialog, IDC_FIND_MATCH_CASE, request->matchCase ? BST_CHECKED : BST_UNCHECKED);
            // The last text, selected, so that typing replaces it.
            HWND edit = GetDlgItem(dialog, IDC_FIND_TEXT);
            SendMessageW(edit, EM_SETSEL, 0, -1);
            SetFocus(edit);
            // FALSE keeps the focus set above; TRUE would let the dialog manager choose the
            // control.
            return FALSE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK)
            {
                FindRequest* request = reinterpret_cast<FindRequest*>(GetWindowLongPtrW(dialog, DWLP_USER));
                HWND edit = GetDlgItem(dialog, IDC_FIND_TEXT);
                // The extra character holds the terminator, which GetWindowTextW writes and counts
                // in its limit but not in its result: "abc" needs 4 and resizes to 3.
                std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
                text.resize(static_cast<size_t>(GetWindowTextW(edit, &text[0], static_cast<int>(text.size()))));
                // Reached once the allocation has succeeded, so a failure leaves the request
                // untouched.
                request->text.swap(text);
                request->matchCase = IsDlgButtonChecked(dialog, IDC_FIND_MATCH_CASE) == BST_CHECKED;
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL)
            {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
        default:
            break;
        }
    }
    catch (...)
    {
        // A text that does not fit: as if cancelled.
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

} // namespace

bool ShowFindDialog(HWND owner, const wchar_t* title, std::wstring& text, bool& matchCase)
{
    FindRequest request = {title, text, matchCase};
    if (DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_FIND), owner, &FindDialogProc,
                        reinterpret_cast<LPARAM>(&request)) != IDOK)
        return false;
    text.swap(request.text);
    matchCase = request.matchCase;
    return true;
}
