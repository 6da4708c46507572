/*
 * Gives a cell's sort key by reading the number its text starts with, so that 9 comes before 10
 * although cells are kept as texts.
 */
#include "views/DecodedTable.h"

#include <cctype>

uint64_t CDecodedTable::GetSortNumber(unsigned row, unsigned column) const
{
    if (row >= m_rows.size() || column >= m_rows[row].size() || GetSortKind(column) != SortKind::Number)
        return 0;
    const std::string& text = m_rows[row][column];
    size_t at = 0;
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        at = 2;
        base = 16;
    }
    uint64_t value = 0;
    for (; at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at])); ++at)
    {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
        const unsigned digit = c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'a' + 10);
        // Tested before the multiplication, which could overflow. A letter ends a decimal number:
        // "12ab" gives 12.
        if (digit >= base || value > (UINT64_MAX - digit) / base)
            break;
        value = value * base + digit;
    }
    return value;
}
