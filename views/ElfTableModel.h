// CElfTableModel, what the ELF tables share: fixed columns over one file, and
// the number formats of their cells appended in place.
#pragma once

#include <cstdint>
#include <string>

#include "views/TableModel.h"

class CELF;

struct TableColumn
{
    const wchar_t* header;
    SortKind sort;
};

// A table of fixed columns over one file.
class CElfTableModel : public CTableModel
{
public:
    unsigned GetColumnCount() const override { return m_columnCount; }
    const wchar_t* GetColumnHeader(unsigned column) const override
    {
        return column < m_columnCount ? m_columns[column].header : L"";
    }
    SortKind GetSortKind(unsigned column) const override
    {
        return column < m_columnCount ? m_columns[column].sort : SortKind::Text;
    }

protected:
    template <unsigned Count>
    CElfTableModel(const CELF& elf, const TableColumn (&columns)[Count])
        : m_elf(elf)
        , m_columns(columns)
        , m_columnCount(Count)
    {
    }

    const CELF& m_elf;

private:
    const TableColumn* m_columns;
    unsigned m_columnCount;
};

// "0x" and eight upper-case digits.
void AppendHex8(std::wstring& out, uint32_t value);
// "0x" and the digits without leading zeros ("0x0", "0x1000").
void AppendHexShort(std::wstring& out, uint32_t value);
// Lower-case digits without prefix or leading zeros, as readelf's "%lx".
void AppendHexLower(std::wstring& out, uint32_t value);
void AppendDecimal(std::wstring& out, uint64_t value);
// Narrow text as Framework::ToWide converts it.
void AppendWide(std::wstring& out, const std::string& text);
void AppendWide(std::wstring& out, const char* text, size_t length);
