// A page that shows a CTableModel: an owner-data report list (the texts are
// asked for as rows are drawn, so the list holds no text), full-row select,
// columns fitted to their header and the first rows' texts, and the list
// commands of every list page (views/win32/ListCommands.h). A table of more
// rows than a list can show shows its first rows, under a line that says so.
#pragma once

#include <memory>

#include "views/win32/ListPage.h"

class CNameDisplay;
class CElfDocument;
class CSourceNamer;
class CTableModel;

class CTablePage : public CListPage
{
public:
    // Hidden and disabled like every page. names: the document's "Show
    // Demangled Names" state for a table with names, or null for one of the
    // page's own. sources: the document's source positions for Go to
    // Address, or null; it must outlive the page. document: the document
    // whose addresses Resolve Addresses reads, or null for a table shown
    // alone (no such command); it must outlive the page.
    CTablePage(HWND parent, std::unique_ptr<CTableModel> table, CNameDisplay* names = nullptr,
               CSourceNamer* sources = nullptr, CElfDocument* document = nullptr);
    ~CTablePage() override;

    const CTableModel& GetTable() const { return *m_table; }
    // The table's rows, also past the 32 bits a list numbers its rows in;
    // the line above the list (GetRowsLine) says how many of them it shows
    // when it cannot show them all (views/ShownRows.h).
    unsigned long long GetTableRowCount() const;

    // Rows whose texts decide the columns' widths.
    static constexpr unsigned kFittedRows = CListPane::kFittedRows;

private:
    const CTableModel* GetShownTable() const override { return m_table.get(); }

    unsigned long long m_tableRows;
    std::unique_ptr<CTableModel> m_table;
};
