/*
 * Turns typed text into a 32-bit address, finds the shown row whose span holds it and words the
 * answer. DescribeAddress runs the chain: it parses the text, searches the rows, then joins the
 * name of the row found with the offset into its span. A row travels as a position in the shown
 * order and is turned into a model row just before the table is asked; with an empty order the two
 * are equal. The last two functions stand apart from this: one tells mapping symbols by their
 * names, the other shortens a text to a measured width.
 */
#include "views/AddressLookup.h"

#include <cstring>

#include "framework/Text.h"

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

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

// Eight hexadecimal digits fill 32 bits, so the shifts in ParseHexAddress push no digit out of the
// value.
const unsigned MaxDigits = 8;

} // namespace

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
    if (end - begin >= 2 && text[begin] == L'0' && (text[begin + 1] == L'x' || text[begin + 1] == L'X'))
        begin += 2;
    // "0x" alone ends here with nothing left to read. Leading zeros count as digits, so
    // "000000001" is refused.
    if (begin == end || end - begin > MaxDigits)
        return false;
    uint32_t value = 0;
    for (size_t i = begin; i < end; ++i)
    {
        const int digit = HexDigit(text[i]);
        if (digit < 0)
            return false;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    // Written on success alone: a refused text leaves the caller's value as it was.
    address = value;
    return true;
}

int FindAddressRow(const CTableModel& table, const std::vector<unsigned>& order, uint32_t address)
{
    if (!table.HasAddresses())
        return -1;
    const unsigned rows = table.GetRowCount();
    const size_t shown = order.empty() ? rows : order.size();
    int best = -1;
    uint32_t bestSize = 0;
    bool bestMarker = false;
    for (size_t position = 0; position < shown; ++position)
    {
        const unsigned row = order.empty() ? static_cast<unsigned>(position) : order[position];
        AddressSpan span;
        if (row >= rows || !table.GetAddressSpan(row, span))
            continue;
        // The offset is unsigned, so an address below the start fails too;
        // a span does not wrap past 0xFFFFFFFF.
        const uint32_t offset = address - span.start;
        // With start 0x8000 and size 0x10, 0x800F is held and 0x8010 is not; a span of size 0
        // holds just its start.
        const bool holds = address >= span.start && (span.size == 0 ? offset == 0 : offset < span.size);
        if (!holds)
            continue;
        // Any row before a marker; then strictly narrower only: of equal
        // spans the first shown stays.
        const bool better =
            best < 0 || (bestMarker && !span.marker) || (bestMarker == span.marker && span.size < bestSize);
        if (better)
        {
            best = static_cast<int>(position);
            bestSize = span.size;
            bestMarker = span.marker;
            // No later row can beat an empty span that is no marker. An empty marker does not end
            // the search, as a row that is no marker may still follow.
            if (bestSize == 0 && !bestMarker)
                break;
        }
    }
    return best;
}

std::wstring DescribeAddress(const CTableModel& table, const std::vector<unsigned>& order, const std::wstring& text,
                             int& row)
{
    row = -1;
    uint32_t address = 0;
    if (!ParseHexAddress(text, address))
        return L"Not a hexadecimal address.";
    row = FindAddressRow(table, order, address);
    if (row < 0)
        return L"No row contains the address 0x" + Framework::FormatHex(address, 8) + L".";
    const unsigned modelRow = order.empty() ? static_cast<unsigned>(row) : order[static_cast<size_t>(row)];
    AddressSpan span;
    table.GetAddressSpan(modelRow, span);
    std::wstring description = table.GetAddressName(modelRow);
    const uint32_t offset = address - span.start;
    if (offset != 0)
    {
        description += L" + 0x";
        Framework::AppendHex(description, offset, 1);
    }
    return description;
}

bool IsMappingSymbolName(const char* name, size_t length)
{
    // strchr also finds the terminating NUL of its list, so a NUL as second character needs its
    // own test.
    if (length < 2 || name[0] != '$' || std::strchr("atdx", name[1]) == nullptr || name[1] == '\0')
        return false;
    if (length == 2 || name[2] == '.')
        return true;
    return name[1] == 'x' && length > 4 && name[2] == 'r' && name[3] == 'v';
}

std::wstring FitToWidth(const std::wstring& text, long room, const std::function<long(const std::wstring&)>& width)
{
    if (width(text) <= room)
        return text;
    // The longest start of the text that fits with its "...", found by
    // halving: a width is one measure of the text, not one per character.
    size_t fits = 0;
    // fits is taken to fit without being measured, so "..." comes back even when room is too small
    // for it. For ten characters the first measure is at 5, the next at 7 or 2.
    size_t tooLong = text.size();
    while (tooLong - fits > 1)
    {
        const size_t middle = fits + (tooLong - fits) / 2;
        if (width(text.substr(0, middle) + L"...") <= room)
            fits = middle;
        else
            tooLong = middle;
    }
    return text.substr(0, fits) + L"...";
}
