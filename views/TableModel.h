// A table that a list page shows: column headers, rows in the model's own
// order, each cell's text and each column's sort key. Portable: the list
// page's commands (sort, find, copy, Go to Address) and the tests read a
// table only through this interface. A virtual method added here is passed
// on by the decorators' base too (views/ForwardingTable.h) and listed in its
// test (tests/views/TableDecoratorTest.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/WorkSteps.h"

class CDemangledNames;

// How a column sorts: by a number (GetSortNumber) or by its text, code by
// code.
enum class SortKind
{
    Number,
    Text
};

// The addresses a row holds, for Go to Address: start to start + size - 1;
// a size of 0 holds start alone. A marker (a mapping, section or file
// symbol) names an address only when no other row holds it.
struct AddressSpan
{
    uint32_t start = 0;
    uint32_t size = 0;
    bool marker = false;
};

class CTableModel
{
public:
    virtual ~CTableModel() = default;

    virtual unsigned GetColumnCount() const = 0;
    virtual const wchar_t* GetColumnHeader(unsigned column) const = 0;
    virtual SortKind GetSortKind(unsigned column) const = 0;

    virtual unsigned GetRowCount() const = 0;
    // The rows the table has, also past what GetRowCount can number (a
    // table that cuts its rows there): what a page says the table holds.
    virtual uint64_t GetTotalRowCount() const { return GetRowCount(); }
    // Appends the text of a cell to out, so that a copy of many rows grows
    // one buffer instead of making a string per cell.
    virtual void AppendCellText(unsigned row, unsigned column, std::wstring& out) const = 0;
    // The key of a Number column's cell; 0 for a Text column.
    virtual uint64_t GetSortNumber(unsigned row, unsigned column) const = 0;

    // The texts of every cell of row, appended to cells[0] to
    // cells[GetColumnCount() - 1]: what a copy asks for, so that a table can
    // decode the row once for all its cells.
    virtual void AppendRowTexts(unsigned row, std::wstring* cells) const
    {
        for (unsigned column = 0; column < GetColumnCount(); ++column)
            AppendCellText(row, column, cells[column]);
    }

    std::wstring GetCellText(unsigned row, unsigned column) const
    {
        std::wstring text;
        AppendCellText(row, column, text);
        return text;
    }

    // Every row, ordered by column: by GetSortNumber or by the cell text code
    // by code, as GetSortKind says. Rows whose keys are equal stay in the
    // model's order in both directions. A table overrides it when it has
    // cheaper keys than its texts; an unknown column gives the model's order.
    // steps: a step per row read and per comparison.
    std::vector<unsigned> SortedRows(unsigned column, bool descending) const
    {
        CUnwatchedSteps steps;
        return SortedRows(column, descending, steps);
    }
    virtual std::vector<unsigned> SortedRows(unsigned column, bool descending, CWorkSteps& steps) const;

    // True when the cell's text contains text (TextContains's rule). A table
    // overrides it when it can answer without making the text.
    virtual bool CellContains(unsigned row, unsigned column, const std::wstring& text, bool matchCase) const;

    // True when a searched column's cell of row contains text: what Find
    // asks of each row, so that a table can decode the row once.
    virtual bool RowContains(unsigned row, const std::wstring& text, bool matchCase) const;

    // Find looks at these columns; every column unless a table says less.
    virtual bool IsSearched(unsigned column) const
    {
        (void)column;
        return true;
    }
    // The message when no row matches text (text already shortened for
    // display by the caller).
    virtual std::wstring NotFoundMessage(const std::wstring& text) const
    {
        return L"No row contains \"" + text + L"\".";
    }

    // Go to Address: false for a table without addresses.
    virtual bool HasAddresses() const { return false; }
    // The addresses row holds; false when it holds none (a section that
    // occupies no memory, say).
    virtual bool GetAddressSpan(unsigned row, AddressSpan& span) const
    {
        (void)row;
        (void)span;
        return false;
    }
    // The addresses a copy of the row's bytes is loaded at, where it has one
    // apart from GetAddressSpan (a section's load copy); Go to Address finds
    // an address there when no row holds it at its own.
    virtual bool GetCopySpan(unsigned row, AddressSpan& span) const
    {
        (void)row;
        (void)span;
        return false;
    }
    // Of the first rows rows (at most GetRowCount()), the one Go to Address
    // finds for address: a row that is no marker before a marker, then the
    // narrowest span, then the first; else the first whose copy
    // (GetCopySpan) holds it; false when none of them holds it.
    // steps: a step per row or span looked at; a step may throw to stop
    // the search. This default looks at every row; a table that keeps its
    // spans in an index (elf/AddressIndex.h) answers from it.
    virtual bool FindAddressRow(uint32_t address, unsigned rows, unsigned& row, CWorkSteps& steps) const;
    // What the row is called where Go to Address names it: a symbol's or a
    // section's name, "Segment N".
    virtual std::wstring GetAddressName(unsigned row) const
    {
        (void)row;
        return std::wstring();
    }

    // Names shown demangled (C++ names) or as they are in the file; a table
    // without such names ignores it. Returns true when any cell changed.
    // steps: a step per row whose name is looked at; a step that throws
    // leaves the names as they were.
    bool SetDemangled(bool demangled)
    {
        CUnwatchedSteps steps;
        return SetDemangled(demangled, steps);
    }
    virtual bool SetDemangled(bool demangled, CWorkSteps& steps)
    {
        (void)demangled;
        (void)steps;
        return false;
    }
    virtual bool HasDemangledNames() const { return false; }
    // The document's demangled names, shared by all its tables, to use from
    // now on (it outlives the table); without it a table keeps its own.
    virtual void ShareDemangledNames(CDemangledNames& names) { (void)names; }
};
