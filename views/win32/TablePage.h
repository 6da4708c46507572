// A page that shows a CTableModel: an owner-data report list (the texts are
// asked for as rows are drawn, so the list holds no text), full-row select,
// columns fitted to their header and the first rows' texts, and the list
// commands of every list page (views/win32/ListCommands.h). A table of more
// rows than a list can show shows its first rows, under a line that says so.
#pragma once

#include <memory>

#include "framework/win32/Window.h"

class CListCommands;
class CNameDisplay;
class CSourceNamer;
class CTableModel;

namespace Framework {
namespace Win32 {
class CListView;
class CStatic;
} // namespace Win32
} // namespace Framework

class CTablePage : public Framework::Win32::CWindow
{
public:
    // Hidden and disabled like every page. names: the document's "Show
    // Demangled Names" state for a table with names, or null for one of the
    // page's own. sources: the document's source positions for Go to
    // Address, or null; it must outlive the page.
    CTablePage(HWND parent, std::unique_ptr<CTableModel> table, CNameDisplay* names = nullptr,
               CSourceNamer* sources = nullptr);
    ~CTablePage() override;

    int OnSize(unsigned int sizeType, unsigned int width, unsigned int height) override;
    // The texts the list draws, and the commands' notifications.
    int OnNotify(WPARAM controlId, NMHDR* header) override;
    // The commands let go of the list before it goes.
    int OnDestroy() override;

    CListCommands* GetCommands() const { return m_commands.get(); }
    const CTableModel& GetTable() const { return *m_table; }
    HWND GetList() const;
    // The table's rows, and the line above the list that says how many of
    // them the list shows when it cannot show them all (views/ShownRows.h);
    // empty when it shows them all.
    unsigned long long GetTableRowCount() const;
    std::wstring GetRowsLine() const;

    void ArrangeToParent();

    // Rows whose texts decide the columns' widths.
    static constexpr unsigned kFittedRows = 100;

private:
    void FitColumns();

    unsigned long long m_tableRows;
    std::unique_ptr<CTableModel> m_table;
    std::unique_ptr<Framework::Win32::CStatic> m_rowsLine;
    std::unique_ptr<Framework::Win32::CListView> m_listView;
    std::unique_ptr<CListCommands> m_commands;
};
