// One list of a page over a table model, as every list page has it: a
// report list view with full-row select and the model's columns, the line
// above it that says how many of the table's rows it shows when it cannot
// show them all, the list commands (views/win32/ListCommands.h), the texts an
// owner-data list asks for as it draws, and the place of the two in the page.
// The table page and the symbol pages are a page of one (CListPage); the
// memory map places two.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>

class CListCommands;
class CTableModel;

namespace Framework {
namespace Win32 {
class CListView;
class CStatic;
} // namespace Win32
} // namespace Framework

class CListPane
{
public:
    // The list made in parent with style added to LVS_REPORT (LVS_OWNERDATA
    // for a list that asks for its texts); under the window that passes its
    // notifications on when retirable (views/win32/RetiredLists.h), then
    // moved into parent.
    CListPane(HWND parent, DWORD style, bool retirable = false);
    ~CListPane();
    CListPane(const CListPane&) = delete;
    CListPane& operator=(const CListPane&) = delete;

    HWND GetList() const;
    Framework::Win32::CListView& GetView() const { return *m_view; }

    // A column per column of table, named by its header, width wide (0: the
    // list's default width).
    void SetColumns(const CTableModel& table, int firstWidth = 0, int otherWidth = 0);
    // Each column as wide as its header and its first kFittedRows rows'
    // texts; where they do not fit the list's width together, the widest cut
    // to fit (FitWidthsToRoom), again at each width Arrange gives it.
    void FitColumns(const CTableModel& table);
    static constexpr int kLeastFittedWidth = 60;
    static constexpr unsigned kFittedRows = 100;
    // An owner-data list's rows; throws std::bad_alloc when it refuses them.
    void SetRowCount(unsigned rows, DWORD flags);

    // The line above the list; none before it is set.
    void SetRowsLine(const std::wstring& text);
    // Empty without one.
    std::wstring GetRowsLine() const;

    // The commands go before the list: the page lets them go as its window
    // goes (ReleaseCommands), while the list is still there.
    void SetCommands(std::unique_ptr<CListCommands> commands);
    CListCommands* GetCommands() const { return m_commands.get(); }
    void ReleaseCommands();

    // The line (when there is one) at the top of rect, the list below it.
    void Arrange(const RECT& rect);

    // A notification of the list, for the page's OnNotify: an owner-data
    // list's texts from table (in the commands' order; a text longer than
    // the list's buffer ends with "..."), typing (which finds nothing:
    // Ctrl+F does), then the commands. The page's result.
    int OnNotify(NMHDR* header, const CTableModel* table);

    bool IsRetirable() const { return m_retirable; }

private:
    bool m_ownerData;
    bool m_retirable;
    std::unique_ptr<Framework::Win32::CListView> m_view;
    std::unique_ptr<Framework::Win32::CStatic> m_rowsLine;
    std::unique_ptr<CListCommands> m_commands;
    // What FitColumns measured, and the width it last fitted them to.
    std::vector<int> m_fitted;
    int m_fittedRoom = -1;

    void ApplyFittedWidths();
};
