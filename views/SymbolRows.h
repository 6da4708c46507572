// What the symbol lists' commands work on, kept per table entry so that
// sorting, copying and finding never read the list view's cells back: the
// sort keys, the shown names, the orders by each column, name matching and
// the clipboard text. Portable, so it is tested and fuzzed natively.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "views/SymbolTable.h"

// The list's columns, in the order of SymbolColumnHeaders.
enum SymbolColumn
{
    SymbolColumnName,
    SymbolColumnAddress,
    SymbolColumnSize,
    SymbolColumnType,
    SymbolColumnBinding,
    SymbolColumnSection
};

// True when name contains text; without matchCase, letters compare without
// case (ASCII and Latin-1, the characters that a name's bytes become).
bool NameContains(const std::wstring& name, const std::wstring& text, bool matchCase);

class CSymbolRows
{
public:
    // Reads every entry of table once; table must outlive the object.
    explicit CSymbolRows(const CSymbolTable& table);

    unsigned GetCount() const;
    // The Name cell of entry index (the empty name past the end).
    const std::wstring& GetName(unsigned index) const;

    // Every entry index, ordered by column: Name, Type and Binding by their
    // shown text, code by code; Address, Size and Section (st_shndx,
    // unsigned) by number. Entries whose keys are equal stay in table
    // order in both directions. An unknown column gives table order.
    std::vector<unsigned> Sorted(int column, bool descending) const;

    // The row, of the rows shown in order (row -> entry index; empty means
    // table order), nearest after from (before it when backwards), wrapping
    // round and ending with from itself, whose name contains text. from may
    // be -1 (no row): the search then starts at the first (or last) row.
    // -1 when no row matches or text is empty.
    int Find(const std::vector<unsigned>& order, int from, bool backwards, const std::wstring& text,
             bool matchCase) const;

    // Lines of the given entries: the six cells separated by tabs, each line
    // ended by CR LF.
    std::wstring Text(const std::vector<unsigned>& indices) const;

private:
    struct Keys
    {
        uint32_t value;
        uint32_t size;
        uint16_t section;
        uint8_t typeRank;
        uint8_t bindingRank;
    };

    const CSymbolTable& m_table;
    std::vector<Keys> m_keys;
    std::vector<std::wstring> m_names;
};
