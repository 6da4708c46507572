/*
 * Runs a modal dialog and turns its window messages into calls of virtual handlers. Run hands the
 * object to Windows, and Procedure stores it on the dialog at WM_INITDIALOG and finds it again for
 * later messages. Dispatch then picks the handler, with OnMessage asked first except for
 * WM_INITDIALOG.
 */
#include "framework/win32/Dialog.h"

namespace Framework {
namespace Win32 {

INT_PTR CModalDialog::Run(HWND owner, int templateId)
{
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), owner, &Procedure,
                           reinterpret_cast<LPARAM>(this));
}

std::wstring CModalDialog::ItemText(int id) const
{
    HWND item = Item(id);
    // One character more than the length makes room for the terminator, which the count returned
    // by GetWindowTextW leaves out: abc is read into 4 characters and cut to 3.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(item, &text[0], static_cast<int>(text.size()))));
    return text;
}

INT_PTR CALLBACK CModalDialog::Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
    {
        // Stored before Dispatch runs, so OnInit can already use Handle and Item.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<CModalDialog*>(lParam)->m_dialog = dialog;
    }
    CModalDialog* self = reinterpret_cast<CModalDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Messages such as WM_SETFONT arrive before WM_INITDIALOG, while DWLP_USER is still zero.
    if (self == nullptr)
        return FALSE;
    try
    {
        return self->Dispatch(message, wParam, lParam);
    }
    catch (...)
    {
        // Nothing crosses the dialog procedure: a handler that could not
        // finish (out of memory, work the user stopped) ends the dialog as
        // if cancelled.
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
}

INT_PTR CModalDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = FALSE;
    if (message != WM_INITDIALOG && OnMessage(message, wParam, lParam, result))
        return result;
    switch (message)
    {
    case WM_INITDIALOG:
        OnInit();
        // The handler has set the focus.
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam))
        {
        case IDOK:
            OnOk();
            return TRUE;
        case IDCANCEL:
            OnCancel();
            return TRUE;
        default:
            return OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
        }
    default:
        return FALSE;
    }
}

} // namespace Win32
} // namespace Framework
