// A table's first rows, when the list cannot show them all: a list view counts
// its rows and places them in 32-bit integers, so at most kMaxShownRows
// rows are shown, and a list that holds its texts may run out of memory
// before its last row. The page says how many there are and how many are
// shown, and the list's commands (sort, copy, find) work on the rows shown.
#pragma once

#include <memory>
#include <string>

#include "views/TableModel.h"

// 100,000,000 rows of some 20 pixels stay below 2^31 pixels.
constexpr unsigned kMaxShownRows = 100000000;

// The first rows of table. Everything else is the table's; sorting compares
// the shown rows' own keys and texts.
class CFirstRowsTable : public CTableModel
{
public:
    // Keeps table alive.
    CFirstRowsTable(std::unique_ptr<CTableModel> table, unsigned rows);
    // table stays the caller's and must outlive the object.
    CFirstRowsTable(CTableModel& table, unsigned rows);

    unsigned GetColumnCount() const override { return m_table.GetColumnCount(); }
    const wchar_t* GetColumnHeader(unsigned column) const override { return m_table.GetColumnHeader(column); }
    SortKind GetSortKind(unsigned column) const override { return m_table.GetSortKind(column); }
    unsigned GetRowCount() const override { return m_rows; }
    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        m_table.AppendCellText(row, column, out);
    }
    uint64_t GetSortNumber(unsigned row, unsigned column) const override { return m_table.GetSortNumber(row, column); }
    bool CellContains(unsigned row, unsigned column, const std::wstring& text, bool matchCase) const override
    {
        return m_table.CellContains(row, column, text, matchCase);
    }
    bool IsSearched(unsigned column) const override { return m_table.IsSearched(column); }
    std::wstring NotFoundMessage(const std::wstring& text) const override;
    bool HasAddresses() const override { return m_table.HasAddresses(); }
    bool GetAddressSpan(unsigned row, AddressSpan& span) const override { return m_table.GetAddressSpan(row, span); }
    std::wstring GetAddressName(unsigned row) const override { return m_table.GetAddressName(row); }
    using CTableModel::SetDemangled;
    bool SetDemangled(bool demangled, CWorkSteps& steps) override { return m_table.SetDemangled(demangled, steps); }
    bool HasDemangledNames() const override { return m_table.HasDemangledNames(); }
    void ShareDemangledNames(CDemangledNames& names) override { m_table.ShareDemangledNames(names); }

    uint64_t GetTotalRowCount() const override { return m_table.GetTotalRowCount(); }

private:
    std::unique_ptr<CTableModel> m_owned; // null when the caller's
    CTableModel& m_table;
    unsigned m_rows;
};

// The table itself when the list can show every row, else its first
// kMaxShownRows rows.
std::unique_ptr<CTableModel> ShownRowsOf(std::unique_ptr<CTableModel> table);

// The line above a list that shows fewer rows than its table has; empty
// when it shows them all.
std::wstring ShownRowsLine(unsigned long long rows, unsigned long long shown);
// The same line for a list that ran out of memory before its last row.
std::wstring ShownRowsLineForMemory(unsigned long long rows, unsigned long long shown);
