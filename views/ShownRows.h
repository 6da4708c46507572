// A table's first rows, when the list cannot show them all: a list view counts
// its rows and places them in 32-bit integers, so at most kMaxShownRows
// rows are shown, and a list that holds its texts may run out of memory
// before its last row. The page says how many there are and how many are
// shown, and the list's commands (sort, copy, find) work on the rows shown.
#pragma once

#include <memory>
#include <string>

#include "views/ForwardingTable.h"

// 100,000,000 rows of some 20 pixels stay below 2^31 pixels.
constexpr unsigned kMaxShownRows = 100000000;

// The first rows of table. Everything else is the table's; sorting compares
// the shown rows' own keys and texts.
class CFirstRowsTable final : public CForwardingTable
{
public:
    // Keeps table alive.
    CFirstRowsTable(std::unique_ptr<CTableModel> table, unsigned rows);
    // table stays the caller's and must outlive the object.
    CFirstRowsTable(CTableModel& table, unsigned rows);

    unsigned GetRowCount() const override { return m_rows; }
    // The table's own sort would order every row it has.
    using CTableModel::SortedRows;
    std::vector<unsigned> SortedRows(unsigned column, bool descending, CWorkSteps& steps) const override
    {
        return CTableModel::SortedRows(column, descending, steps);
    }
    std::wstring NotFoundMessage(const std::wstring& text) const override;
    // Of the rows shown alone.
    bool FindAddressRow(uint32_t address, unsigned rows, unsigned& row, CWorkSteps& steps) const override
    {
        return CForwardingTable::FindAddressRow(address, rows < m_rows ? rows : m_rows, row, steps);
    }

private:
    std::unique_ptr<CTableModel> m_owned; // null when the caller's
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
