// The base of every decorator of CTableModel (a watched table, the first rows
// of one): each virtual method passes straight on to the table beneath, so a
// decorator overrides only what it changes. A decorator that derived from
// CTableModel itself ran the default of any method it forgot beneath every
// command: a copy of a relocation row went cell by cell, decoding the row 14
// times, after the table had learnt to decode it once. A method added to
// CTableModel is forwarded here and listed in the test that checks each one
// (tests/views/TableDecoratorTest.cpp).
#pragma once

#include "views/TableModel.h"

class CForwardingTable : public CTableModel
{
public:
    // table must outlive the object.
    explicit CForwardingTable(CTableModel& table)
        : m_table(table)
    {
    }

    unsigned GetColumnCount() const override { return m_table.GetColumnCount(); }
    const wchar_t* GetColumnHeader(unsigned column) const override { return m_table.GetColumnHeader(column); }
    SortKind GetSortKind(unsigned column) const override { return m_table.GetSortKind(column); }

    unsigned GetRowCount() const override { return m_table.GetRowCount(); }
    uint64_t GetTotalRowCount() const override { return m_table.GetTotalRowCount(); }
    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        m_table.AppendCellText(row, column, out);
    }
    uint64_t GetSortNumber(unsigned row, unsigned column) const override { return m_table.GetSortNumber(row, column); }
    void AppendRowTexts(unsigned row, std::wstring* cells) const override { m_table.AppendRowTexts(row, cells); }

    using CTableModel::SortedRows;
    std::vector<unsigned> SortedRows(unsigned column, bool descending, CWorkSteps& steps) const override
    {
        return m_table.SortedRows(column, descending, steps);
    }

    bool CellContains(unsigned row, unsigned column, const std::wstring& text, bool matchCase) const override
    {
        return m_table.CellContains(row, column, text, matchCase);
    }
    bool RowContains(unsigned row, const std::wstring& text, bool matchCase) const override
    {
        return m_table.RowContains(row, text, matchCase);
    }
    bool IsSearched(unsigned column) const override { return m_table.IsSearched(column); }
    std::wstring NotFoundMessage(const std::wstring& text) const override { return m_table.NotFoundMessage(text); }

    bool HasAddresses() const override { return m_table.HasAddresses(); }
    bool GetAddressSpan(unsigned row, AddressSpan& span) const override { return m_table.GetAddressSpan(row, span); }
    bool FindAddressRow(uint32_t address, unsigned rows, unsigned& row, CWorkSteps& steps) const override
    {
        return m_table.FindAddressRow(address, rows, row, steps);
    }
    std::wstring GetAddressName(unsigned row) const override { return m_table.GetAddressName(row); }

    using CTableModel::SetDemangled;
    bool SetDemangled(bool demangled, CWorkSteps& steps) override { return m_table.SetDemangled(demangled, steps); }
    bool HasDemangledNames() const override { return m_table.HasDemangledNames(); }
    void ShareDemangledNames(CDemangledNames& names) override { m_table.ShareDemangledNames(names); }

private:
    CTableModel& m_table;
};
