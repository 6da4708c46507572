// A table whose rows a decoder in elf/ has already turned into readelf's
// texts: the small blocks (the ELF header, attributes, versions, groups),
// whose rows are few and each backed by bytes of the file.
#pragma once

#include <string>
#include <vector>

#include "views/ElfTableModel.h"

using DecodedCells = std::vector<std::string>;

class CDecodedTable : public CElfTableModel
{
public:
    unsigned GetRowCount() const override { return static_cast<unsigned>(m_rows.size()); }
    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        if (row < m_rows.size() && column < m_rows[row].size())
            AppendWide(out, m_rows[row][column]);
    }
    // A Number column's cell read as readelf writes numbers: decimal, or
    // hexadecimal after "0x"; the digits it starts with, 0 for none.
    uint64_t GetSortNumber(unsigned row, unsigned column) const override;

protected:
    const std::vector<DecodedCells>& Rows() const { return m_rows; }

    template <unsigned Count>
    CDecodedTable(const CELF& elf, const TableColumn (&columns)[Count], std::vector<DecodedCells> rows)
        : CElfTableModel(elf, columns)
        , m_rows(std::move(rows))
    {
    }

private:
    std::vector<DecodedCells> m_rows;
};
