#include "views/VersionOrder.h"

#include <algorithm>
#include <numeric>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A character's rank in a text run: '~' first, then the end of the run,
// letters, and every other character after them, as dpkg orders them.
int Rank(const char* text, size_t at, size_t end)
{
    if (at >= end || IsDigit(text[at]))
        return 0;
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '~')
        return -1;
    if (IsLetter(char(c)))
        return c;
    return c + 256;
}

} // namespace

int CompareVersionNames(const char* a, size_t aLength, const char* b, size_t bLength)
{
    size_t i = 0, j = 0;
    while (i < aLength || j < bLength)
    {
        // The text runs, character by character.
        while ((i < aLength && !IsDigit(a[i])) || (j < bLength && !IsDigit(b[j])))
        {
            const int order = Rank(a, i, aLength) - Rank(b, j, bLength);
            if (order != 0)
                return order;
            ++i;
            ++j;
        }
        // The digit runs, by value: leading zeros skipped, then the longer
        // run is the larger, then the first digit that differs.
        while (i < aLength && a[i] == '0')
            ++i;
        while (j < bLength && b[j] == '0')
            ++j;
        size_t aEnd = i, bEnd = j;
        while (aEnd < aLength && IsDigit(a[aEnd]))
            ++aEnd;
        while (bEnd < bLength && IsDigit(b[bEnd]))
            ++bEnd;
        if (aEnd - i != bEnd - j)
            return aEnd - i < bEnd - j ? -1 : 1;
        for (; i < aEnd; ++i, ++j)
            if (a[i] != b[j])
                return a[i] < b[j] ? -1 : 1;
    }
    return 0;
}

std::string VersionSortKey(const std::string& cell)
{
    size_t at = 0;
    while (at < cell.size() && at < 2 && cell[at] == '@')
        ++at;
    return cell.substr(at);
}

std::vector<unsigned> RowsByVersion(const std::vector<std::string>& keys, bool descending, CWorkSteps& steps)
{
    std::vector<unsigned> rows(keys.size());
    std::iota(rows.begin(), rows.end(), 0u);
    std::stable_sort(rows.begin(), rows.end(), [&](unsigned a, unsigned b) {
        steps.Step();
        const int order = CompareVersionNames(keys[a].data(), keys[a].size(), keys[b].data(), keys[b].size());
        return descending ? order > 0 : order < 0;
    });
    return rows;
}
