/*
 * Reads a symbol table once into small sort keys and wide names, and answers sorting and searching
 * from those. Sorted returns a vector of symbol indices, which Find can walk as the shown order
 * and Text can write out as lines. Keys and names share one index, the symbol's number in the
 * table. Text alone goes back to the table, for the finished cells of each row.
 */
#include "views/SymbolRows.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "framework/Text.h"
#include "views/ElfTexts.h"

namespace {

// Folds ASCII and Latin-1 capitals, whose small letters lie 0x20 higher. 0xD7 is the
// multiplication sign and has no small form. Characters beyond Latin-1 come back unchanged, so
// they match only exactly.
wchar_t Fold(wchar_t c)
{
    if ((c >= L'A' && c <= L'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<wchar_t>(c + 0x20);
    return c;
}

// Ranks of the sixteen values of a four-bit field by their shown text, so
// that the sort compares small numbers instead of texts.
template <typename TextOf>
std::array<uint8_t, 16> TextRanks(TextOf textOf)
{
    std::array<std::wstring, 16> texts;
    for (unsigned v = 0; v < 16; ++v)
        texts[v] = textOf(v);
    std::array<unsigned, 16> byText;
    std::iota(byText.begin(), byText.end(), 0u);
    std::stable_sort(byText.begin(), byText.end(), [&](unsigned a, unsigned b) { return texts[a] < texts[b]; });
    std::array<uint8_t, 16> ranks = {};
    for (unsigned rank = 0; rank < 16; ++rank)
    {
        // Equal texts (none today) share a rank.
        const unsigned v = byText[rank];
        // The walk goes up the sorted values, so the rank of the one before is already set. With
        // three values whose texts are B, A, B, the ranks would be 1, 0, 1.
        ranks[v] =
            static_cast<uint8_t>(rank > 0 && texts[v] == texts[byText[rank - 1]] ? ranks[byText[rank - 1]] : rank);
    }
    return ranks;
}

template <typename Key>
void SortBy(std::vector<unsigned>& indices, bool descending, Key key)
{
    // The index breaks ties, ascending either way: a total order, so an
    // unstable sort gives the one stable result.
    if (descending)
        std::sort(indices.begin(), indices.end(), [&](unsigned a, unsigned b) {
            // The const reference binds to a name in place, and keeps a key returned by value
            // alive until the comparison is done.
            const auto& ka = key(a);
            const auto& kb = key(b);
            return kb < ka || (!(ka < kb) && a < b);
        });
    else
        std::sort(indices.begin(), indices.end(), [&](unsigned a, unsigned b) {
            const auto& ka = key(a);
            const auto& kb = key(b);
            return ka < kb || (!(kb < ka) && a < b);
        });
}

} // namespace

bool NameContains(const std::wstring& name, const std::wstring& text, bool matchCase)
{
    if (matchCase)
        return name.find(text) != std::wstring::npos;
    auto same = [](wchar_t a, wchar_t b) { return Fold(a) == Fold(b); };
    return std::search(name.begin(), name.end(), text.begin(), text.end(), same) != name.end();
}

CSymbolRows::CSymbolRows(const CSymbolTable& table)
    : m_table(table)
{
    const auto typeRanks = TextRanks([](unsigned v) { return SymbolTypeText(static_cast<uint8_t>(v)); });
    // The type is the low four bits of st_info and the binding the high four, hence the shift. An
    // st_info of 0x12 takes typeRanks[2] and bindingRanks[1].
    const auto bindingRanks = TextRanks([](unsigned v) { return SymbolBindingText(static_cast<uint8_t>(v << 4)); });
    const unsigned count = table.GetCount();
    m_keys.reserve(count);
    m_names.reserve(count);
    for (unsigned i = 0; i < count; ++i)
    {
        const ELFSYMBOL symbol = table.GetSymbol(i);
        m_keys.push_back(Keys{symbol.st_value, symbol.st_size, symbol.st_shndx, typeRanks[symbol.st_info & 0xF],
                              bindingRanks[symbol.st_info >> 4]});
        // Converted once here, since a sort or a search reads the names many times over.
        m_names.push_back(Framework::ToWide(table.GetName(i)));
    }
}

unsigned CSymbolRows::GetCount() const
{
    return static_cast<unsigned>(m_keys.size());
}

const std::wstring& CSymbolRows::GetName(unsigned index) const
{
    // Static, so that the reference returned for an index out of range stays valid after the call.
    static const std::wstring none;
    return index < m_names.size() ? m_names[index] : none;
}

std::vector<unsigned> CSymbolRows::Sorted(int column, bool descending) const
{
    std::vector<unsigned> indices(m_keys.size());
    std::iota(indices.begin(), indices.end(), 0u);
    switch (column)
    {
    case SymbolColumnName:
        // Without the written return type the lambda would return a copy of the name at each
        // comparison.
        SortBy(indices, descending, [&](unsigned i) -> const std::wstring& { return m_names[i]; });
        break;
    case SymbolColumnAddress:
        SortBy(indices, descending, [&](unsigned i) { return m_keys[i].value; });
        break;
    case SymbolColumnSize:
        SortBy(indices, descending, [&](unsigned i) { return m_keys[i].size; });
        break;
    case SymbolColumnType:
        SortBy(indices, descending, [&](unsigned i) { return m_keys[i].typeRank; });
        break;
    case SymbolColumnBinding:
        SortBy(indices, descending, [&](unsigned i) { return m_keys[i].bindingRank; });
        break;
    case SymbolColumnSection:
        SortBy(indices, descending, [&](unsigned i) { return m_keys[i].section; });
        break;
    // An unknown column leaves the table's own order, whatever descending says.
    default:
        break;
    }
    return indices;
}

// Both from and the result are places in order, not symbol indices; with an empty order the two
// are the same.
int CSymbolRows::Find(const std::vector<unsigned>& order, int from, bool backwards, const std::wstring& text,
                      bool matchCase) const
{
    const long long rows =
        order.empty() ? static_cast<long long>(m_names.size()) : static_cast<long long>(order.size());
    if (text.empty() || rows == 0)
        return -1;
    long long start = from;
    if (start < 0 || start >= rows)
        start = backwards ? 0 : rows - 1; // one step from here is the first row searched
    // The search wraps around and looks at each row at most once. The row at from comes last, so a
    // repeated search moves on to the next match and returns to the same row only when no other
    // matches.
    for (long long step = 1; step <= rows; ++step)
    {
        // The remainder of a negative number is negative or zero in C++, so rows is added before
        // the second one. Backwards from row 0 of 5, the first step gives -1, then 4, the last
        // row.
        const long long row = ((backwards ? start - step : start + step) % rows + rows) % rows;
        const unsigned index = order.empty() ? static_cast<unsigned>(row) : order[static_cast<size_t>(row)];
        if (NameContains(GetName(index), text, matchCase))
            return static_cast<int>(row);
    }
    return -1;
}

std::wstring CSymbolRows::Text(const std::vector<unsigned>& indices) const
{
    std::wstring text;
    // Most rows are about a hundred characters: one allocation for most lists.
    text.reserve(indices.size() * 96);
    for (unsigned index : indices)
    {
        const SymbolTexts cells = m_table.GetTexts(index);
        // Tabs between cells and a line break after every row, the last included.
        for (int column = 0; column < SymbolColumnCount; ++column)
        {
            if (column > 0)
                text += L'\t';
            text += cells[column];
        }
        text += L"\r\n";
    }
    return text;
}
