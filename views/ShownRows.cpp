/*
 * Limits a table to its first rows and words the messages that tell the user so. ShownRowsOf wraps
 * a table only when it is too long for the list.
 */
#include "views/ShownRows.h"

#include "framework/Text.h"

// The base binds to the table before m_owned takes it over; the move leaves the object where it
// is, so the reference holds. The count is then asked through the base, as the parameter is null
// by that point.
CFirstRowsTable::CFirstRowsTable(std::unique_ptr<CTableModel> table, unsigned rows)
    : CForwardingTable(*table)
    , m_owned(std::move(table))
    , m_rows(rows < CForwardingTable::GetRowCount() ? rows : CForwardingTable::GetRowCount())
{
}

CFirstRowsTable::CFirstRowsTable(CTableModel& table, unsigned rows)
    : CForwardingTable(table)
    , m_rows(rows < table.GetRowCount() ? rows : table.GetRowCount())
{
}

std::wstring CFirstRowsTable::NotFoundMessage(const std::wstring& text) const
{
    return CForwardingTable::NotFoundMessage(text) + L" Only the first " + Framework::GroupedDecimalText(m_rows) +
           L" rows were searched.";
}

std::unique_ptr<CTableModel> ShownRowsOf(std::unique_ptr<CTableModel> table)
{
    // A table of exactly kMaxShownRows rows is returned unwrapped.
    if (table->GetRowCount() <= kMaxShownRows)
        return table;
    return std::unique_ptr<CTableModel>(new CFirstRowsTable(std::move(table), kMaxShownRows));
}

namespace {

std::wstring LineOf(unsigned long long rows, unsigned long long shown, const wchar_t* end)
{
    if (shown >= rows)
        return std::wstring();
    return L"This table has " + Framework::GroupedDecimalText(rows) + L" rows; the list shows the first " +
           Framework::GroupedDecimalText(shown) + end;
}

} // namespace

std::wstring ShownRowsLine(unsigned long long rows, unsigned long long shown)
{
    return LineOf(rows, shown, L".");
}

std::wstring ShownRowsLineForMemory(unsigned long long rows, unsigned long long shown)
{
    return LineOf(rows, shown, L": there is not enough memory for more.");
}
