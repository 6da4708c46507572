// The order of a list's rows and where rows go in a sort (views/RowOrder.h),
// and the tables' sorts themselves: stable in both directions with more
// equal keys than a sort's insertion threshold (16 in the common library
// sorts, which are stable below it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "views/RowOrder.h"
#include "elf/SymbolTable.h"
#include "views/SymbolTableModel.h"
#include "tests/common/ElfBuilder.h"

using TestSupport::Bytes;
using TestSupport::CElfBuilder;
using TestSupport::CStringTable;

namespace {

using Rows = std::vector<unsigned>;

// PositionsOf inverts an order. In the cycle {1, 2, 0} model row 0 is shown at 2, row 1 at 0 and
// row 2 at 1, hence {2, 0, 1}; the reversed order is its own inverse. ModelRowAt gives the
// position itself where the order has no entry, so an empty order stands for the model's and {0}
// still yields 1, 2, 3.
TEST(RowOrder, ModelRowsAndPositions)
{
    struct Case
    {
        const char* what;
        Rows order;
        Rows positions; // PositionsOf(order)
        Rows modelRows; // at 0..3
    } cases[] = {
        {"the model's order", {}, {}, {0, 1, 2, 3}},
        {"reversed", {3, 2, 1, 0}, {3, 2, 1, 0}, {3, 2, 1, 0}},
        {"a cycle", {1, 2, 0}, {2, 0, 1}, {1, 2, 0, 3}},
        {"one row", {0}, {0}, {0, 1, 2, 3}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(test.positions, PositionsOf(test.order));
        Rows rows;
        for (size_t shown = 0; shown < 4; ++shown)
            rows.push_back(ModelRowAt(test.order, shown));
        EXPECT_EQ(test.modelRows, rows);
    }
}

TEST(RowOrder, RowsFollowedToTheirNewPositions)
{
    // The inverse is {1, 3, 4, 2, 0}, so rows 0, 4, 2 map to 1, 0, 4, in the order asked and not
    // sorted. With five rows, 5 is the first one out of range; it leaves no gap, so the result may
    // be shorter than the input.
    const Rows positions = PositionsOf({4, 0, 3, 1, 2}); // model row -> position
    struct Case
    {
        const char* what;
        Rows rows;
        Rows shown;
    } cases[] = {
        {"none", {}, {}},
        {"in the order given", {0, 4, 2}, {1, 0, 4}},
        {"beyond the table: left out", {1, 5, 99}, {3}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(test.shown, PositionsOfRows(test.rows, positions));
    }
}

TEST(RowOrder, InversionsAgainstCountingEveryPair)
{
    // A fixed start makes a failure repeat with the same permutations; the state runs on from one
    // size to the next.
    uint32_t state = 7;
    for (size_t size : {0u, 1u, 2u, 17u, 100u, 1000u})
    {
        SCOPED_TRACE(size);
        Rows positions(size);
        for (size_t i = 0; i < size; ++i)
            positions[i] = static_cast<unsigned>(i);
        // Shuffles from the end: state % i picks an index in 0..i-1, the element's own included,
        // so the values remain a permutation of 0..size-1.
        for (size_t i = size; i > 1; --i)
        {
            state = state * 1664525u + 1013904223u;
            std::swap(positions[i - 1], positions[state % i]);
        }
        uint64_t pairs = 0;
        for (size_t a = 0; a < size; ++a)
            for (size_t b = a + 1; b < size; ++b)
                pairs += positions[a] > positions[b] ? 1 : 0;
        EXPECT_EQ(pairs, CountInversions(positions));
        // No two values are equal, so reversing turns each inverted pair into an ordered one and
        // the other way round. Of the 136 pairs of 17 rows, 40 inversions would become 96.
        std::reverse(positions.begin(), positions.end());
        EXPECT_EQ(size * (size - (size > 0 ? 1 : 0)) / 2 - pairs, CountInversions(positions));
    }
}

TEST(RowOrder, ReorderWayFollowsThePairsTheListsSortWouldSwap)
{
    // Eight rows: reversed, 28 pairs; one pair apart, 1.
    const Rows reversed = {7, 6, 5, 4, 3, 2, 1, 0};
    const Rows swapped = {1, 0, 2, 3, 4, 5, 6, 7};
    // The list is sorted in place while the inversions exceed neither swapsPerRow times the row
    // count nor mostSwaps; a count equal to mostSwaps still passes. Reversed needs 28: 3 a row
    // allows only 24, 4 a row allows 32, then a total of 27 refuses and 28 admits.
    struct Case
    {
        const char* what;
        Rows shown;
        Rows order; // wanted
        uint64_t swapsPerRow;
        uint64_t mostSwaps;
        ReorderWay way;
    } cases[] = {
        {"reversed, 3 a row allowed", {}, reversed, 3, 100, ReorderWay::Rewrite},
        {"reversed, 4 a row allowed", {}, reversed, 4, 100, ReorderWay::SortInPlace},
        {"reversed, 4 a row but 27 in all allowed", {}, reversed, 4, 27, ReorderWay::Rewrite},
        {"reversed, 4 a row and 28 in all allowed", {}, reversed, 4, 28, ReorderWay::SortInPlace},
        {"one pair, none allowed", {}, swapped, 0, 100, ReorderWay::Rewrite},
        {"one pair, one in all allowed", {}, swapped, 1, 1, ReorderWay::SortInPlace},
        {"already so", reversed, reversed, 0, 0, ReorderWay::SortInPlace},
        {"back from reversed", reversed, {0, 1, 2, 3, 4, 5, 6, 7}, 3, 100, ReorderWay::Rewrite},
        {"no rows", {}, {}, 0, 0, ReorderWay::SortInPlace},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // The inversions are counted from what is shown to what is wanted, not from the model's
        // order. That is why going from reversed to reversed costs 0, and going back to the
        // model's order costs 28 again.
        EXPECT_EQ(test.way, ChooseReorderWay(test.shown, PositionsOf(test.order), test.swapsPerRow, test.mostSwaps));
    }
}

// The rows in key order, equal keys in the model's order in either
// direction: what every table's sort must give.
Rows StableOrder(const std::vector<int>& keys, bool descending)
{
    std::vector<int> distinct = keys;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // Only the distinct keys are reversed, not the finished rows. Keys {1, 0, 1, 0} give {1, 3, 0,
    // 2} ascending and {0, 2, 1, 3} descending; reversing the ascending rows would give {2, 0, 3,
    // 1}, with the ties backwards.
    if (descending)
        std::reverse(distinct.begin(), distinct.end());
    Rows rows;
    // One pass over the rows for each key, in rising row order, so ties come out right without
    // relying on a library sort's stability.
    for (int key : distinct)
        for (unsigned row = 0; row < keys.size(); ++row)
            if (keys[row] == key)
                rows.push_back(row);
    return rows;
}

// A plain table, one Number and one Text column over the same keys.
class CKeyTable : public CTableModel
{
public:
    explicit CKeyTable(std::vector<int> keys)
        : m_keys(std::move(keys))
    {
    }
    unsigned GetColumnCount() const override { return 2; }
    const wchar_t* GetColumnHeader(unsigned column) const override { return column == 0 ? L"N" : L"T"; }
    SortKind GetSortKind(unsigned column) const override { return column == 0 ? SortKind::Number : SortKind::Text; }
    unsigned GetRowCount() const override { return static_cast<unsigned>(m_keys.size()); }
    void AppendCellText(unsigned row, unsigned, std::wstring& out) const override
    {
        // One letter per key, so the texts rank as the numbers do and one expected order serves
        // both columns. Keys must be small and not negative: cast to uint64_t, a negative one
        // would rank last in the Number column but first here.
        out += static_cast<wchar_t>(L'a' + m_keys[row]);
    }
    uint64_t GetSortNumber(unsigned row, unsigned column) const override
    {
        // The Text column gives 0 for every row, so a sort that wrongly used numbers there would
        // see only ties and leave the rows in the model's order.
        return column == 0 ? static_cast<uint64_t>(m_keys[row]) : 0;
    }

private:
    std::vector<int> m_keys;
};

// 40 rows over 3 keys: 13 or 14 equal keys each, in no order.
std::vector<int> ManyEqualKeys()
{
    std::vector<int> keys;
    // The keys repeat 0, 1, 2, 0, 1, which makes 16 rows with key 0, 16 with key 1 and 8 with key
    // 2.
    for (int i = 0; i < 40; ++i)
        keys.push_back((i * 7 + i / 5) % 3);
    return keys;
}

TEST(SortedRows, APlainTableKeepsTheModelsOrderAmongEqualKeys)
{
    // More equal keys than the insertion threshold: 20 of each.
    std::vector<int> keys;
    // Even rows get 1 and odd rows 0, so ascending must give 1, 3, ..., 39 and then 0, 2, ..., 38.
    for (int i = 0; i < 40; ++i)
        keys.push_back(i % 2 == 0 ? 1 : 0);
    for (const std::vector<int>& table : {keys, ManyEqualKeys()})
    {
        const CKeyTable model(table);
        for (unsigned column : {0u, 1u})
            for (bool descending : {false, true})
            {
                SCOPED_TRACE("column " + std::to_string(column) + (descending ? " descending" : " ascending"));
                EXPECT_EQ(StableOrder(table, descending), model.SortedRows(column, descending));
            }
    }
}

// An image whose ".symtab" holds entries (16 bytes each), named in strings.
Bytes SymbolTableImage(const CStringTable& strings, const Bytes& entries)
{
    CElfBuilder builder;
    const unsigned strtab = builder.AddSection(".strtab", 3, strings.GetBytes());
    const unsigned symtab = builder.AddSection(CSymbolTable::SymbolTableName, 2, entries);
    builder.Section(symtab).sh_link = strtab;
    builder.Section(symtab).sh_entsize = 16;
    return builder.Build().bytes;
}

TEST(SortedRows, TheSymbolTableKeepsTheModelsOrderAmongEqualKeysInEveryColumn)
{
    // 40 symbols; each column's key takes two or three values over them.
    CStringTable strings;
    // The names are out of order on purpose: key 0 is "beta", which sorts second, so the name
    // column cannot pass by following the keys.
    const uint32_t names[] = {strings.Add("beta"), strings.Add("alpha"), strings.Add("gamma")};
    const uint8_t infos[] = {0x12, 0x11, 0x22}; // FUNC GLOBAL, OBJECT GLOBAL, FUNC WEAK
    const uint16_t sections[] = {1, 0xFFF1, 2};
    const std::vector<int> keys = ManyEqualKeys();
    Bytes entries;
    for (int key : keys)
    {
        uint8_t entry[16] = {};
        // Falls as the key rises (0x2000, 0x1000, 0), so the address column orders the rows the
        // opposite way to the size column.
        const uint32_t address = 0x1000u * static_cast<uint32_t>(2 - key);
        const uint32_t size = 4u * static_cast<uint32_t>(key);
        // The fields go to their offsets in a 32-bit ELF symbol: name 0, value 4, size 8, info 12,
        // section 14. Byte 13 stays 0.
        std::memcpy(entry, &names[key], 4);
        std::memcpy(entry + 4, &address, 4);
        std::memcpy(entry + 8, &size, 4);
        entry[12] = infos[key];
        std::memcpy(entry + 14, &sections[key], 2);
        entries.insert(entries.end(), entry, entry + 16);
    }
    const Bytes image = SymbolTableImage(strings, entries);
    const CELF elf(image.data(), image.size());
    const CSymbolTableModel model(elf, CSymbolTable::SymbolTableName);
    // Without rows, the expected and the sorted lists would both be empty and every check below
    // would pass.
    ASSERT_EQ(40u, model.GetRowCount());

    // Each column's key as the sort sees it: a text compared code by code or
    // a number.
    for (unsigned column = 0; column < SymbolColumnCount; ++column)
    {
        std::vector<std::wstring> texts;
        for (unsigned row = 0; row < model.GetRowCount(); ++row)
            texts.push_back(model.GetCellText(row, column));
        std::vector<std::wstring> distinct = texts;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        // StableOrder compares ints, so a text is replaced by its place among the distinct texts:
        // "alpha" 0, "beta" 1, "gamma" 2. Number columns use their sort number itself; the
        // largest, 0xFFF1, fits an int.
        std::vector<int> ranks;
        for (unsigned row = 0; row < model.GetRowCount(); ++row)
        {
            const int rank =
                static_cast<int>(std::find(distinct.begin(), distinct.end(), texts[row]) - distinct.begin());
            ranks.push_back(model.GetSortKind(column) == SortKind::Number
                                ? static_cast<int>(model.GetSortNumber(row, column))
                                : rank);
        }
        for (bool descending : {false, true})
        {
            SCOPED_TRACE("column " + std::to_string(column) + (descending ? " descending" : " ascending"));
            EXPECT_EQ(StableOrder(ranks, descending), model.SortedRows(column, descending));
        }
    }
}

// Names compared byte by byte however much of them they share: empty ones,
// one that is the shared start itself, ones that agree in the eight bytes
// after it and differ later or only in length, a byte past 0x7F, and
// names without a shared start at all.
TEST(SortedRows, TheSymbolTableSortsNamesByEveryByte)
{
    const std::vector<std::vector<std::string>> cases = {
        {"sym_abcdefgh", "", "sym_", "sym_abcdefghi", "sym_a", "sym_abcdefgh", "sym_\xff", "sym_abcdefgg", "", "sym_b",
         "sym_abcdefgh_long_tail_2", "sym_abcdefgh_long_tail_1", "sym_"},
        {"b", "a", "", "ab", "\xe9t\xe9", "a"},
        {"", ""},
    };
    for (const std::vector<std::string>& names : cases)
    {
        CStringTable strings;
        Bytes entries;
        for (const std::string& name : names)
        {
            uint8_t entry[16] = {};
            // Offset 0 is the empty name in an ELF string table, so empty names need no string of
            // their own.
            const uint32_t offset = name.empty() ? 0 : strings.Add(name);
            std::memcpy(entry, &offset, 4);
            entry[12] = 0x12;
            entries.insert(entries.end(), entry, entry + 16);
        }
        const Bytes image = SymbolTableImage(strings, entries);
        const CELF elf(image.data(), image.size());
        const CSymbolTableModel model(elf, CSymbolTable::SymbolTableName);
        ASSERT_EQ(names.size(), model.GetRowCount());
        // The expected order comes from the wide texts shown, where the byte 0xFF has code 255 and
        // follows every ASCII letter. Compared as a signed char it would come before them.
        std::vector<std::wstring> texts;
        for (unsigned row = 0; row < model.GetRowCount(); ++row)
            texts.push_back(model.GetCellText(row, SymbolColumnName));
        for (bool descending : {false, true})
        {
            SCOPED_TRACE(names.front() + (descending ? " descending" : " ascending"));
            Rows expected(texts.size());
            for (unsigned row = 0; row < expected.size(); ++row)
                expected[row] = row;
            // Descending swaps the operands instead of reversing the result, so equal names still
            // compare as neither less and stay in table order. The second case gives {2, 1, 5, 3,
            // 0, 4} ascending and {4, 0, 3, 1, 5, 2} descending, with the two "a" rows as 1, 5
            // both times.
            std::stable_sort(expected.begin(), expected.end(), [&](unsigned a, unsigned b) {
                return descending ? texts[b] < texts[a] : texts[a] < texts[b];
            });
            EXPECT_EQ(expected, model.SortedRows(SymbolColumnName, descending));
        }
    }
}

} // namespace
