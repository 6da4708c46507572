// Go to Address: reading the address a user types and finding the row of a
// table that holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "elf/AddressIndex.h"
#include "elf/SymbolIndex.h"
#include "views/TableModel.h"

// The edit box holds at most one character less than this: a text that
// reaches it may have been cut by the box (a paste too long), and is no
// address, as no cut text may read as another address.
constexpr size_t kMaxAddressText = 256;

// A hexadecimal address, with or without "0x" (or "0X"), at most eight
// digits, blanks around it allowed; false for anything else, and for a
// text of kMaxAddressText characters or more.
bool ParseHexAddress(const std::wstring& text, uint32_t& address);

// The row shown (position in order: row -> model row; empty means the
// model's order) whose span holds address: a row that is no marker before
// a marker, then the narrowest span, then the first in the order shown. -1
// when none holds it or the table has no addresses. The table finds its
// best row (CTableModel::FindAddressRow, through its index where it has
// one); in another order, the first shown of the rows as good as that one.
// steps: a step per row or span looked at; a step may throw to stop.
int FindAddressRow(const CTableModel& table, const std::vector<unsigned>& order, uint32_t address, CWorkSteps& steps);
int FindAddressRow(const CTableModel& table, const std::vector<unsigned>& order, uint32_t address);

// What the line under the edit box says for the typed text: "NAME + 0xOFFSET"
// (just "NAME" at the span's start), "No row contains the address
// 0x080000A0.", or "Not a hexadecimal address.". row receives the row shown,
// or -1. steps watch the search as in FindAddressRow.
std::wstring DescribeAddress(const CTableModel& table, const std::vector<unsigned>& order, const std::wstring& text,
                             int& row, CWorkSteps& steps);
std::wstring DescribeAddress(const CTableModel& table, const std::vector<unsigned>& order, const std::wstring& text,
                             int& row);

// Go to Address of a table through an index of its own spans
// (CAddressIndex), made from GetAddressSpan when first asked for: a table
// keeps one and answers FindAddressRow with it. A search stopped while the
// index is made leaves none, to be made again.
class CAddressRows
{
public:
    CAddressRows();
    ~CAddressRows();
    CAddressRows(const CAddressRows&) = delete;
    CAddressRows& operator=(const CAddressRows&) = delete;

    bool Find(const CTableModel& table, uint32_t address, unsigned rows, unsigned& row, CWorkSteps& steps) const;
    // For a table whose spans changed.
    void Forget() { m_index.reset(); }

private:
    mutable std::unique_ptr<CAddressIndex> m_index;
};

// text as it fits room (in the units of width, which measures a text): the
// whole of it, or its longest start that fits followed by "...".
std::wstring FitToWidth(const std::wstring& text, long room, const std::function<long(const std::wstring&)>& width);
