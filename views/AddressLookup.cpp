/*
 * Turns typed hexadecimal text into an address, finds the table row whose span holds it, and words
 * the answer for display. DescribeAddress parses, then searches, then names the row; the search
 * takes the table's own best row and walks the rows again only when they are shown in another
 * order. CAddressRows answers the same question from an index it builds on first use and keeps.
 * The loops over rows call Step before each row, so a step that throws ends the work there.
 */
#include "views/AddressLookup.h"

#include <algorithm>
#include <cstring>

#include "framework/Text.h"

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// Gives -1 for a character that is no digit, which is how ParseHexAddress spots it; 'c' and 'C'
// both give 2 + 10 = 12.
int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// Eight digits of four bits fill a uint32_t exactly, so no bit is shifted out while parsing.
// Leading zeros count too: "000000001" is refused.
const unsigned MaxDigits = 8;

} // namespace

// Writes address only on success, so a caller's value survives a text that is refused.
bool ParseHexAddress(const std::wstring& text, uint32_t& address)
{
    if (text.size() >= kMaxAddressText)
        return false;
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    // The prefix does not count towards the eight digits. "0x" alone leaves nothing and is refused
    // below, while a single "0" is too short to be a prefix and parses as zero.
    if (end - begin >= 2 && text[begin] == L'0' && (text[begin + 1] == L'x' || text[begin + 1] == L'X'))
        begin += 2;
    if (begin == end || end - begin > MaxDigits)
        return false;
    uint32_t value = 0;
    for (size_t i = begin; i < end; ++i)
    {
        const int digit = HexDigit(text[i]);
        if (digit < 0)
            return false;
        // "1F" gives 1, then 1 << 4 | 15 = 31.
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    address = value;
    return true;
}

namespace {

// A span of size 0 holds just its start; one of size 4 at 0x100 holds 0x100 to 0x103.
bool Holds(const AddressSpan& span, uint32_t address)
{
    // The offset is unsigned, so an address below the start fails too; a
    // span does not wrap past 0xFFFFFFFF.
    const uint32_t offset = address - span.start;
    return address >= span.start && (span.size == 0 ? offset == 0 : offset < span.size);
}

} // namespace

// Scans in model order, keeping the best span so far, and turns to load copies only if no row's
// own span matched. With spans of 0x40 bytes at 0x100 and 8 bytes at 0x110, neither a marker,
// address 0x112 gives the second. row is left alone when the result is false.
bool CTableModel::FindAddressRow(uint32_t address, unsigned rows, unsigned& row, CWorkSteps& steps) const
{
    if (!HasAddresses())
        return false;
    rows = std::min(rows, GetRowCount());
    bool found = false;
    AddressSpan best;
    for (unsigned at = 0; at < rows; ++at)
    {
        steps.Step();
        AddressSpan span;
        if (!GetAddressSpan(at, span) || !Holds(span, address))
            continue;
        // Any row before a marker; then strictly narrower only: of equal
        // spans the first stays.
        if (!found || (best.marker && !span.marker) || (best.marker == span.marker && span.size < best.size))
        {
            found = true;
            best = span;
            row = at;
            // Nothing beats an empty span that is no marker, so the scan can stop. An empty marker
            // does not end it, since a later row that is no marker would still win.
            if (best.size == 0 && !best.marker)
                break;
        }
    }
    if (found)
        return true;
    // No row at its own address: the first whose load copy holds it.
    for (unsigned at = 0; at < rows; ++at)
    {
        steps.Step();
        AddressSpan copy;
        // Unlike in Holds, a copy of size 0 matches nothing, not even its start.
        if (GetCopySpan(at, copy) && address >= copy.start && address - copy.start < copy.size)
        {
            row = at;
            return true;
        }
    }
    return false;
}

// The result is a position in order, not a model row; the two agree only when order is empty.
int FindAddressRow(const CTableModel& table, const std::vector<unsigned>& order, uint32_t address, CWorkSteps& steps)
{
    if (!table.HasAddresses())
        return -1;
    const unsigned rows = table.GetRowCount();
    unsigned best = 0;
    if (!table.FindAddressRow(address, rows, best, steps))
        return -1;
    if (order.empty())
        return static_cast<int>(best);
    // In another order: the rule over the rows shown, which ends at the
    // first row as good as the table's best (none shown can be better).
    AddressSpan bestSpan;
    table.GetAddressSpan(best, bestSpan);
    int found = -1;
    AddressSpan foundSpan;
    for (size_t position = 0; position < order.size(); ++position)
    {
        steps.Step();
        const unsigned row = order[position];
        AddressSpan span;
        // order may name rows the table does not have; they are passed over before their span is
        // asked for.
        if (row >= rows || !table.GetAddressSpan(row, span) || !Holds(span, address))
            continue;
        if (found < 0 || (foundSpan.marker && !span.marker) ||
            (foundSpan.marker == span.marker && span.size < foundSpan.size))
        {
            found = static_cast<int>(position);
            foundSpan = span;
            if (row == best || (span.marker == bestSpan.marker && span.size == bestSpan.size))
                break;
        }
    }
    return found;
}

int FindAddressRow(const CTableModel& table, const std::vector<unsigned>& order, uint32_t address)
{
    CUnwatchedSteps steps;
    return FindAddressRow(table, order, address, steps);
}

std::wstring DescribeAddress(const CTableModel& table, const std::vector<unsigned>& order, const std::wstring& text,
                             int& row, CWorkSteps& steps)
{
    row = -1;
    uint32_t address = 0;
    if (!ParseHexAddress(text, address))
        return L"Not a hexadecimal address.";
    row = FindAddressRow(table, order, address, steps);
    if (row < 0)
        return L"No row contains the address 0x" + Framework::FormatHex(address, 8) + L".";
    // row is a position shown, but the table's names and spans go by model row.
    const unsigned modelRow = order.empty() ? static_cast<unsigned>(row) : order[static_cast<size_t>(row)];
    AddressSpan span;
    table.GetAddressSpan(modelRow, span);
    std::wstring description = table.GetAddressName(modelRow);
    AddressSpan copy;
    // Taking a size of 0 as 1 keeps an empty span matching at its start. An address outside the
    // row's own span was found through its load copy, so the offset must be counted from the
    // copy's start instead.
    if ((address < span.start || address - span.start >= std::max<uint32_t>(span.size, 1)) &&
        table.GetCopySpan(modelRow, copy))
    {
        description += L" (load copy)";
        span = copy;
    }
    const uint32_t offset = address - span.start;
    if (offset != 0)
    {
        description += L" + 0x";
        Framework::AppendHex(description, offset, 1);
    }
    return description;
}

std::wstring DescribeAddress(const CTableModel& table, const std::vector<unsigned>& order, const std::wstring& text,
                             int& row)
{
    CUnwatchedSteps steps;
    return DescribeAddress(table, order, text, row, steps);
}

CAddressRows::CAddressRows() = default;
CAddressRows::~CAddressRows() = default;

bool CAddressRows::Find(const CTableModel& table, uint32_t address, unsigned rows, unsigned& row,
                        CWorkSteps& steps) const
{
    if (!table.HasAddresses())
        return false;
    // The index covers the whole table, not just the rows asked about, so later calls with another
    // limit can use it.
    if (m_index == nullptr)
    {
        const unsigned count = table.GetRowCount();
        std::vector<AddressIndexSpan> spans;
        spans.reserve(count);
        for (unsigned at = 0; at < count; ++at)
        {
            steps.Step();
            AddressSpan span;
            if (!table.GetAddressSpan(at, span))
                continue;
            AddressIndexSpan entry;
            entry.start = span.start;
            // The sum is made in 64 bits: a span at 0xFFFFFFFF with size 1 ends at 0x100000000,
            // which would wrap to 0 in 32.
            entry.end = uint64_t(span.start) + std::max<uint32_t>(span.size, 1);
            // Packs the order of preference into one number: the marker bit sits above the 32 bits
            // of size, so even an empty marker (0x100000000) ranks behind the widest other span
            // (0xFFFFFFFF).
            entry.rank = (span.marker ? uint64_t(1) << 32 : 0) | span.size;
            entry.id = at;
            spans.push_back(entry);
        }
        m_index.reset(new CAddressIndex(std::move(spans), steps));
    }
    uint32_t found = 0;
    if (!m_index->Find(address, found))
        return false;
    if (found < rows)
    {
        row = found;
        return true;
    }
    // The best row lies past the rows asked about: look at those alone.
    return table.CTableModel::FindAddressRow(address, rows, row, steps);
}

std::wstring FitToWidth(const std::wstring& text, long room, const std::function<long(const std::wstring&)>& width)
{
    if (width(text) <= room)
        return text;
    // The longest start of the text that fits with its "...", found by
    // halving: a width is one measure of the text, not one per character.
    size_t fits = 0;
    // The whole text is already known not to fit, so it is the first upper bound. The halving
    // relies on a longer start never measuring narrower. With 10 characters of which 4 fit, it
    // tries 5, 2, 3 and 4, then stops with the bounds at 4 and 5.
    size_t tooLong = text.size();
    while (tooLong - fits > 1)
    {
        const size_t middle = fits + (tooLong - fits) / 2;
        if (width(text.substr(0, middle) + L"...") <= room)
            fits = middle;
        else
            tooLong = middle;
    }
    // When not even one character fits, this is "..." alone, even if that is wider than room.
    return text.substr(0, fits) + L"...";
}
