/*
 * Runs the modal find box on copies of the caller's text and case flag. OnInit puts the copies
 * into the controls, OnOk reads the controls back into them, and ShowFindDialog hands them over
 * only when the dialog ended with IDOK.
 */
#include "views/win32/FindDialog.h"

#include "framework/win32/Dialog.h"
#include "views/win32/ListResource.h"

namespace {

class CFindDialog final : public Framework::Win32::CModalDialog
{
public:
    CFindDialog(const wchar_t* title, const std::wstring& text, bool matchCase)
        : m_title(title)
        , m_text(text)
        , m_matchCase(matchCase)
    {
    }

    std::wstring& Text() { return m_text; }
    bool MatchCase() const { return m_matchCase; }

private:
    void OnInit() override
    {
        SetWindowTextW(Handle(), m_title);
        SetDlgItemTextW(Handle(), IDC_FIND_TEXT, m_text.c_str());
        CheckDlgButton(Handle(), IDC_FIND_MATCH_CASE, m_matchCase ? BST_CHECKED : BST_UNCHECKED);
        // The last text, selected, so that typing replaces it.
        HWND edit = Item(IDC_FIND_TEXT);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SetFocus(edit);
    }

    // A text that does not fit throws: the dialog ends as if cancelled.
    void OnOk() override
    {
        // Read into a local first: if this throws, m_text and m_matchCase still hold what they
        // held.
        std::wstring text = ItemText(IDC_FIND_TEXT);
        m_text.swap(text);
        m_matchCase = IsDlgButtonChecked(Handle(), IDC_FIND_MATCH_CASE) == BST_CHECKED;
        End(IDOK);
    }

    // The caller's pointer, not a copy; it must stay valid while the dialog runs.
    const wchar_t* m_title;
    std::wstring m_text;
    bool m_matchCase;
};

} // namespace

bool ShowFindDialog(HWND owner, const wchar_t* title, std::wstring& text, bool& matchCase)
{
    CFindDialog dialog(title, text, matchCase);
    if (dialog.Run(owner, IDD_FIND) != IDOK)
        return false;
    // A swap allocates nothing, so text and matchCase change together or not at all.
    text.swap(dialog.Text());
    matchCase = dialog.MatchCase();
    return true;
}
