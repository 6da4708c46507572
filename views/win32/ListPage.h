// A page that is one list filling it, 10 pixels inside its edges, under the
// line that says how many rows it shows when it cannot show them all (a
// CListPane): the base of the table pages and the symbol pages. Hidden and
// disabled like every page.
#pragma once

#include <memory>
#include <string>

#include "framework/win32/Window.h"
#include "views/win32/ListPane.h"

class CListPage : public Framework::Win32::CWindow
{
public:
    ~CListPage() override;

    // Handled here: no default processing.
    int OnSize(unsigned int sizeType, unsigned int width, unsigned int height) override;
    // The list's texts, typing and the commands' notifications.
    int OnNotify(WPARAM controlId, NMHDR* header) override;
    // The commands let go of the list before it goes; a retirable list is
    // retired (views/win32/RetiredLists.h), since destroyed with the page
    // it would free its rows one by one (seconds for 200,000 under Wine).
    int OnDestroy() override;

    CListCommands* GetCommands() const { return m_pane ? m_pane->GetCommands() : nullptr; }
    HWND GetList() const { return m_pane ? m_pane->GetList() : nullptr; }
    // The line above the list; empty when it shows all its rows.
    std::wstring GetRowsLine() const { return m_pane ? m_pane->GetRowsLine() : std::wstring(); }

    // Covers the parent's client area and places the list.
    void ArrangeToParent();

protected:
    // Registers the class once per process, creates the window and binds it,
    // then makes the list (see CListPane).
    CListPage(const wchar_t* className, HWND parent, DWORD listStyle, bool retirable);
    CListPane& Pane() const { return *m_pane; }
    // The table an owner-data list draws from.
    virtual const CTableModel* GetShownTable() const { return nullptr; }

private:
    std::unique_ptr<CListPane> m_pane;
};
