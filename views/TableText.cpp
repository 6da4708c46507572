/*
 * Holds the defaults a table model inherits for sorting and searching, and the free functions that
 * find a row, build clipboard text and fit column widths. Sorting reads each row's key once and
 * orders row numbers. Searching goes from FindRow through RowContains to CellContains, so a model
 * can override either of the last two. Copying runs ForEachLine twice, first to measure and then
 * to write, and both passes must apply the same quoting and separator rules.
 */
#include "views/TableText.h"

#include <algorithm>
#include <numeric>

namespace {

// Lowers A to Z and the Latin-1 capitals, which lie 0x20 below their small letters: 0xC9 becomes
// 0xE9. 0xD7 is the multiplication sign; folding it would make it match the division sign, 0xF7.
wchar_t Fold(wchar_t c)
{
    if ((c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<wchar_t>(c + 0x20);
    return c;
}

// Tabs and line ends would be taken for the copy's own separators, and a quote for the start of a
// quoted cell. Measuring and writing both ask here, which keeps their lengths equal.
bool NeedsQuotes(const std::wstring& cell)
{
    // One test a character: copying calls this twice for every cell.
    for (wchar_t c : cell)
        if (c == L'\t' || c == L'\r' || c == L'\n' || c == L'"')
            return true;
    return false;
}

// One comparison of two texts, not two.
int Compare(const std::wstring& a, const std::wstring& b)
{
    return a.compare(b);
}

// The overload for number keys; a 64-bit difference would not fit the int result.
int Compare(uint64_t a, uint64_t b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

template <typename Key>
void StableSortBy(std::vector<unsigned>& rows, bool descending, Key key, CWorkSteps& steps)
{
    // The row breaks ties, ascending either way: a total order, so an
    // unstable sort gives the one stable result.
    if (descending)
        std::sort(rows.begin(), rows.end(), [&](unsigned a, unsigned b) {
            steps.Step();
            // Swapped operands reverse the keys' order but not the row test, so ties stay
            // ascending.
            const int order = Compare(key(b), key(a));
            return order < 0 || (order == 0 && a < b);
        });
    else
        std::sort(rows.begin(), rows.end(), [&](unsigned a, unsigned b) {
            steps.Step();
            const int order = Compare(key(a), key(b));
            return order < 0 || (order == 0 && a < b);
        });
}

// The header line or one row, through scratch cells that keep their
// capacity, so that counting and writing make no string per cell; each row
// is asked for whole, once.
template <typename Cell>
void ForEachLine(const CTableModel& table, const std::vector<unsigned>& rows, bool withHeaders, Cell cell)
{
    // Calls cell with the text and whether it is the line's first or last cell, from which callers
    // place the tabs and line ends. With a single column both are true.
    const unsigned columns = table.GetColumnCount();
    std::vector<std::wstring> scratch(columns);
    if (withHeaders)
    {
        for (unsigned column = 0; column < columns; ++column)
        {
            scratch[column].assign(table.GetColumnHeader(column));
            cell(scratch[column], column == 0, column + 1 == columns);
        }
    }
    for (unsigned row : rows)
    {
        // AppendRowTexts appends, so text left from the previous row would otherwise run into this
        // one.
        for (std::wstring& text : scratch)
            text.clear();
        table.AppendRowTexts(row, scratch.data());
        for (unsigned column = 0; column < columns; ++column)
            cell(scratch[column], column == 0, column + 1 == columns);
    }
}

} // namespace

std::vector<unsigned> CTableModel::SortedRows(unsigned column, bool descending, CWorkSteps& steps) const
{
    std::vector<unsigned> rows(GetRowCount());
    std::iota(rows.begin(), rows.end(), 0u);
    if (column >= GetColumnCount())
        return rows;
    if (GetSortKind(column) == SortKind::Number)
    {
        // Indexed by row number, so a key is still found after the sort has moved its row.
        std::vector<uint64_t> keys(rows.size());
        for (unsigned row : rows)
        {
            steps.Step();
            keys[row] = GetSortNumber(row, column);
        }
        StableSortBy(
            rows, descending, [&](unsigned row) { return keys[row]; }, steps);
    }
    else
    {
        std::vector<std::wstring> texts(rows.size());
        for (unsigned row : rows)
        {
            steps.Step();
            AppendCellText(row, column, texts[row]);
        }
        // The explicit reference return type matters: without it the lambda would copy a string
        // for each key it hands to a comparison.
        StableSortBy(
            rows, descending, [&](unsigned row) -> const std::wstring& { return texts[row]; }, steps);
    }
    return rows;
}

// Stops at the first searched column that matches.
bool CTableModel::RowContains(unsigned row, const std::wstring& text, bool matchCase) const
{
    for (unsigned column = 0; column < GetColumnCount(); ++column)
        if (IsSearched(column) && CellContains(row, column, text, matchCase))
            return true;
    return false;
}

bool CTableModel::CellContains(unsigned row, unsigned column, const std::wstring& text, bool matchCase) const
{
    return TextContains(GetCellText(row, column), text, matchCase);
}

bool TextContains(const std::wstring& name, const std::wstring& text, bool matchCase)
{
    if (matchCase)
        return name.find(text) != std::wstring::npos;
    auto same = [](wchar_t a, wchar_t b) { return Fold(a) == Fold(b); };
    return std::search(name.begin(), name.end(), text.begin(), text.end(), same) != name.end();
}

// Gives the answer TextContains would give for the widened name, without making that string. A
// search character above 0xFF matches no byte, folded or not.
bool BytesContain(const char* name, size_t length, const std::wstring& text, bool matchCase)
{
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(name);
    const unsigned char* end = begin + length;
    auto same = [matchCase](unsigned char a, wchar_t b) {
        const wchar_t c = static_cast<wchar_t>(a);
        return matchCase ? c == b : Fold(c) == Fold(b);
    };
    return std::search(begin, end, text.begin(), text.end(), same) != end;
}

int FindRow(const CTableModel& table, const std::vector<unsigned>& order, int from, bool backwards,
            const std::wstring& text, bool matchCase)
{
    const long long rows =
        order.empty() ? static_cast<long long>(table.GetRowCount()) : static_cast<long long>(order.size());
    if (text.empty() || rows == 0)
        return -1;
    long long start = from;
    // With 5 rows and from -1, a forward search starts at 4 and steps to 0; a backward one starts
    // at 0 and steps to 4. A from past the end is treated the same way.
    if (start < 0 || start >= rows)
        start = backwards ? 0 : rows - 1; // one step from here is the first row searched
    // Runs up to and including rows, so the starting row is tried last: with 5 rows and from 1 the
    // order is 2, 3, 4, 0, 1.
    for (long long step = 1; step <= rows; ++step)
    {
        // The remainder of a negative number is negative in C++, so rows is added before the
        // second one: going back 3 from row 1 of 5 gives -2, then 3.
        const long long row = ((backwards ? start - step : start + step) % rows + rows) % rows;
        // The model is asked by entry index, but the result is the position in the shown order.
        const unsigned index = order.empty() ? static_cast<unsigned>(row) : order[static_cast<size_t>(row)];
        if (table.RowContains(index, text, matchCase))
            return static_cast<int>(row);
    }
    return -1;
}

// Must equal what WriteCopiedCell writes: two outer quotes and one more for each inner quote. The
// three characters a"b take 3 + 2 + 1 = 6.
size_t CopiedCellLength(const std::wstring& cell)
{
    if (!NeedsQuotes(cell))
        return cell.size();
    return cell.size() + 2 + static_cast<size_t>(std::count(cell.begin(), cell.end(), L'"'));
}

// Writes no terminating NUL and returns the position after the last character; the caller provides
// CopiedCellLength characters of room.
wchar_t* WriteCopiedCell(const std::wstring& cell, wchar_t* out)
{
    if (!NeedsQuotes(cell))
        return std::copy(cell.begin(), cell.end(), out);
    *out++ = L'"';
    for (wchar_t c : cell)
    {
        if (c == L'"')
            *out++ = L'"';
        *out++ = c;
    }
    *out++ = L'"';
    return out;
}

uint64_t CopiedTextLength(const CTableModel& table, const std::vector<unsigned>& rows, bool withHeaders)
{
    uint64_t length = 0;
    ForEachLine(table, rows, withHeaders, [&](const std::wstring& cell, bool first, bool last) {
        // A tab before each cell but the first and CR LF after the last: cells of 1, 2 and 0
        // characters make 3 + 2 + 2 = 7.
        length += CopiedCellLength(cell) + (first ? 0 : 1) + (last ? 2 : 0);
    });
    return length;
}

// out needs room for CopiedTextLength of the same arguments, and the table's texts must not change
// between the two calls.
wchar_t* WriteCopiedText(const CTableModel& table, const std::vector<unsigned>& rows, bool withHeaders, wchar_t* out)
{
    ForEachLine(table, rows, withHeaders, [&](const std::wstring& cell, bool first, bool last) {
        if (!first)
            *out++ = L'\t';
        out = WriteCopiedCell(cell, out);
        if (last)
        {
            *out++ = L'\r';
            *out++ = L'\n';
        }
    });
    return out;
}

std::wstring CopiedText(const CTableModel& table, const std::vector<unsigned>& rows, bool withHeaders)
{
    std::wstring text(static_cast<size_t>(CopiedTextLength(table, rows, withHeaders)), L'\0');
    // No rows and no headers give an empty text, with nothing to write.
    if (!text.empty())
        WriteCopiedText(table, rows, withHeaders, &text[0]);
    return text;
}

// Narrows the widest columns first. For wanted 50, 200 and 300 in a room of 400, the 50 stays and
// the other two share 350, giving 50, 175 and 175.
std::vector<int> FitWidthsToRoom(const std::vector<int>& wanted, int room, int least)
{
    long long total = 0;
    for (int width : wanted)
        total += width;
    if (total <= room || wanted.empty())
        return wanted;
    // The widest cap that fits: columns up to it as wanted, the rest at it.
    std::vector<int> sorted(wanted);
    std::sort(sorted.begin(), sorted.end());
    long long below = 0; // the widths of the columns narrower than the cap
    int cap = least;
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        // An equal share of the room left for this column and the wider ones. As the total exceeds
        // room, some column must want more than its share, and that share becomes the cap.
        const long long share = (room - below) / static_cast<long long>(sorted.size() - i);
        if (share < sorted[i])
        {
            // The cap does not go below least, so the result can still be wider than room. Columns
            // that wanted less than least keep their width.
            cap = static_cast<int>(std::max<long long>(share, least));
            break;
        }
        below += sorted[i];
    }
    std::vector<int> widths(wanted);
    for (int& width : widths)
        width = std::min(width, cap);
    return widths;
}
