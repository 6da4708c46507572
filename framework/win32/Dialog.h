// A modal dialog from a resource template, as an object: what each dialog
// of the program writes once otherwise (the object kept on the dialog
// (DWLP_USER), the first message, OK and Cancel, an exception kept inside
// the dialog procedure) is here, and a dialog says only what is its own.
#pragma once

#include <windows.h>

#include <string>

namespace Framework {
namespace Win32 {

class CModalDialog
{
public:
    virtual ~CModalDialog() = default;

    // Runs the dialog of the module's resource templateId over owner; the
    // result it ended with (IDOK, IDCANCEL), or -1 when it could not be
    // made. A handler that throws ends it with IDCANCEL.
    INT_PTR Run(HWND owner, int templateId);

protected:
    // Overridable handlers; the dialog's window is Handle() in each.
    // WM_INITDIALOG: the focus is the handler's to set.
    virtual void OnInit() {}
    // WM_COMMAND of a control other than OK and Cancel; true when handled.
    virtual bool OnCommand(WORD id, WORD code)
    {
        (void)id;
        (void)code;
        return false;
    }
    // Any message before the handlers above see it (a resizable dialog's
    // WM_SIZE, a list's WM_NOTIFY, a timer): true when handled, result then
    // being the dialog procedure's answer (a notification's own result goes
    // in DWLP_MSGRESULT).
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result)
    {
        (void)message;
        (void)wParam;
        (void)lParam;
        (void)result;
        return false;
    }
    // Enter (OK) and Esc (Cancel): end the dialog with IDOK and IDCANCEL.
    virtual void OnOk() { End(IDOK); }
    virtual void OnCancel() { End(IDCANCEL); }

    HWND Handle() const { return m_dialog; }
    HWND Item(int id) const { return GetDlgItem(m_dialog, id); }
    // The text of a control, whole.
    std::wstring ItemText(int id) const;
    void End(INT_PTR result) { EndDialog(m_dialog, result); }

private:
    static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_dialog = nullptr;
};

} // namespace Win32
} // namespace Framework
