// Go to Address over a small table: which row holds an address, in the
// order shown, and what the line under the edit box says.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "elf/Elf.h"
#include "framework/Text.h"
#include "tests/common/Fixtures.h"
#include "views/AddressLookup.h"
#include "views/SymbolTableModel.h"

namespace {

// One row of the table under test. With hasSpan false the numbers are still handed out, but the
// table says they don't count.
struct Row
{
    const wchar_t* name;
    bool hasSpan;
    // The span runs from start to start + size - 1. A size of 0 holds its start address alone:
    // 8048118 finds "label", while 8048119 falls back to "main + 0x19".
    uint32_t start, size;
    bool marker = false;
};

// A one-column model with fixed rows, so that the lookup runs without an ELF file. It keeps its
// own vector of rows, but their names stay pointers to the literals.
class CAddressTable : public CTableModel
{
public:
    // hasAddresses is independent of the rows: when it is false, GetAddressSpan still answers, so
    // a lookup that skips HasAddresses would find a row and fail the test.
    CAddressTable(std::vector<Row> rows, bool hasAddresses = true)
        : m_rows(std::move(rows))
        , m_hasAddresses(hasAddresses)
    {
    }

    unsigned GetColumnCount() const override { return 1; }
    const wchar_t* GetColumnHeader(unsigned) const override { return L"Name"; }
    SortKind GetSortKind(unsigned) const override { return SortKind::Text; }
    unsigned GetRowCount() const override { return static_cast<unsigned>(m_rows.size()); }
    void AppendCellText(unsigned row, unsigned, std::wstring& out) const override { out += m_rows.at(row).name; }
    uint64_t GetSortNumber(unsigned, unsigned) const override { return 0; }

    bool HasAddresses() const override { return m_hasAddresses; }
    // Fills the span even for a row that has none. "nospan" thus offers a plausible range,
    // 0x08050000 to 0x080500FF, and looking up 8050010 shows that the return value is heeded.
    bool GetAddressSpan(unsigned row, AddressSpan& span) const override
    {
        // at() throws on a row past the end, so a wrong index from the lookup fails the test
        // instead of reading stray memory.
        const Row& r = m_rows.at(row);
        span.start = r.start;
        span.size = r.size;
        span.marker = r.marker;
        return r.hasSpan;
    }
    std::wstring GetAddressName(unsigned row) const override { return m_rows.at(row).name; }

private:
    std::vector<Row> m_rows;
    bool m_hasAddresses;
};

// "inner" and "label" lie within "main", the twins share one span, and "top" ends at the last
// 32-bit address: 0xFFFFFFF0 + 0x10 wraps to 0 in 32 bits, so an end computed that way would lose
// ffffffff.
const std::vector<Row> Rows = {
    {L"main", true, 0x08048100, 0x20},  {L"inner", true, 0x08048110, 0x4},  {L"label", true, 0x08048118, 0},
    {L"twinA", true, 0x08049000, 0x10}, {L"twinB", true, 0x08049000, 0x10}, {L"nospan", false, 0x08050000, 0x100},
    {L"top", true, 0xFFFFFFF0, 0x10},
};

struct LookupCase
{
    std::wstring text;
    // Table rows in the order shown; empty means the table's own order.
    std::vector<unsigned> order;
    // A position in the order, not a table row, or -1 when nothing is found. In the reversed order
    // "inner", table row 1, is expected at position 5.
    int row;
    const wchar_t* description;
};

// A text that doesn't parse and an address that no row holds both give row -1; only the
// description tells them apart.
const wchar_t* const NotHex = L"Not a hexadecimal address.";

TEST(AddressLookup, RowAndDescriptionOfTypedText)
{
    // Position p shows row 6 - p. Between equal spans the first one shown wins, so 8049004 gives
    // "twinB" at position 2 here but "twinA" at position 3 in table order.
    const std::vector<unsigned> reversed = {6, 5, 4, 3, 2, 1, 0};
    // The ends of a span are tried on both sides: 0x0804811F is the last address of "main", and
    // 0x08048120 is already outside it.
    const LookupCase cases[] = {
        {L"08048104", {}, 0, L"main + 0x4"},
        {L"0x08048100", {}, 0, L"main"},
        {L"0x0804811F", {}, 0, L"main + 0x1F"},
        {L"08048120", {}, -1, L"No row contains the address 0x08048120."},
        {L"0X8048112", {}, 1, L"inner + 0x2"},
        {L"8048112", reversed, 5, L"inner + 0x2"},
        {L"8048118", {}, 2, L"label"},
        {L"8048119", {}, 0, L"main + 0x19"},
        {L"8049004", {}, 3, L"twinA + 0x4"},
        {L"8049004", reversed, 2, L"twinB + 0x4"},
        {L"8049004", {4, 0, 3}, 0, L"twinB + 0x4"},
        // A row left out of the order is not found.
        {L"8048112", {0, 2}, 0, L"main + 0x12"},
        {L"8050010", {}, -1, L"No row contains the address 0x08050010."},
        {L"  80480a0\t", {}, -1, L"No row contains the address 0x080480A0."},
        {L"ffffffff", {}, 6, L"top + 0xF"},
        {L"0", {}, -1, L"No row contains the address 0x00000000."},
        {L"", {}, -1, NotHex},
        {L"   ", {}, -1, NotHex},
        {L"0x", {}, -1, NotHex},
        {L"123456789", {}, -1, NotHex},
        {L"0x123456789", {}, -1, NotHex},
        {L"g1", {}, -1, NotHex},
        {L"0x-1", {}, -1, NotHex},
        {L"1 2", {}, -1, NotHex},
        {L"+1", {}, -1, NotHex},
        {L"x10", {}, -1, NotHex},
        // A paste whose last digit a box of 32 characters would have cut.
        {std::wstring(22, L' ') + L"0x080490001", {}, -1, NotHex},
        // Blanks aside, up to the box's limit; a text that reaches it may
        // have been cut.
        {std::wstring(kMaxAddressText - 8, L' ') + L"8048104", {}, 0, L"main + 0x4"},
        {std::wstring(kMaxAddressText - 7, L' ') + L"8048104", {}, -1, NotHex},
    };
    const CAddressTable table(Rows);
    for (const LookupCase& test : cases)
    {
        // The length is traced too, because the cases padded with blanks look alike when printed.
        SCOPED_TRACE(Framework::ToNarrow(test.text) + " (" + std::to_string(test.text.size()) + " characters)");
        // 99 is neither a position in these tables nor -1, so the check below also proves that row
        // is written when the lookup fails.
        int row = 99;
        EXPECT_EQ(DescribeAddress(table, test.order, test.text, row), std::wstring(test.description));
        EXPECT_EQ(row, test.row);
        uint32_t address = 0;
        // The two steps are also called separately: a text that parses must lead FindAddressRow to
        // the same row, and one that doesn't must be a case that expects NotHex.
        if (ParseHexAddress(test.text, address))
            EXPECT_EQ(FindAddressRow(table, test.order, address), test.row);
        else
            EXPECT_STREQ(test.description, NotHex);
    }
}

TEST(AddressLookup, ParsesEightDigitsWithOrWithoutPrefix)
{
    const std::pair<const wchar_t*, uint32_t> cases[] = {
        {L"0", 0}, {L"fFfFfFfF", 0xFFFFFFFF}, {L"0x00000001", 1}, {L" 0XaBc ", 0xABC}, {L"00000000", 0},
    };
    for (const auto& test : cases)
    {
        // A start value that no case expects, so that the cases for 0 prove the address was
        // stored.
        uint32_t address = 12345;
        EXPECT_TRUE(ParseHexAddress(test.first, address)) << Framework::ToNarrow(test.first);
        EXPECT_EQ(address, test.second) << Framework::ToNarrow(test.first);
    }
}

TEST(AddressLookup, TableWithoutAddressesHoldsNone)
{
    const CAddressTable table(Rows, false);
    int row = 99;
    // The address is the start of "main", so only the table's flag can make this a miss.
    EXPECT_EQ(DescribeAddress(table, {}, L"8048100", row), L"No row contains the address 0x08048100.");
    EXPECT_EQ(row, -1);
}

// A Cortex-M program: a function's start holds "$t" too, its literal pool
// "$d", a section symbol the whole section. Any other row comes first.
TEST(AddressLookup, MappingSectionAndFileSymbolsNameAnAddressOnlyWhenNothingElseHoldsIt)
{
    // "scale" covers 0x8000 to 0x8013. "$d" at 0x8010 is narrower but a marker, so it must lose to
    // "scale"; from 0x8014 on only ".text" is left to name the address.
    const std::vector<Row> rows = {
        {L".text", true, 0x8000, 0x100, true}, {L"$t", true, 0x8000, 0, true},   {L"scale", true, 0x8000, 0x14},
        {L"$d", true, 0x8010, 0, true},        {L"label", true, 0x8004, 0},      {L"scale.c", true, 0, 0, true},
        {L"$d.1", true, 0x9000, 0, true},      {L"$t.2", true, 0x9000, 0, true},
    };
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"8000", L"scale"},        {L"8010", L"scale + 0x10"}, {L"8013", L"scale + 0x13"}, {L"8004", L"label"},
        {L"8014", L".text + 0x14"}, {L"0", L"scale.c"},         {L"9000", L"$d.1"}, // of markers alone, the narrowest
                                                                                    // and then the first
    };
    const CAddressTable table(rows);
    for (const auto& test : cases)
    {
        int row = -1;
        EXPECT_EQ(DescribeAddress(table, {}, test.first, row), test.second) << Framework::ToNarrow(test.first);
    }
}

TEST(AddressLookup, MappingSymbolNames)
{
    // After the letter a name may end or go on with a dot. Only "$x" may also be followed by an
    // architecture string, hence "$xrv32i2p1" but neither "$drv32" nor "$xr".
    const std::pair<const char*, bool> cases[] = {
        {"$a", true},   {"$t", true},    {"$d", true},   {"$x", true},
        {"$t.0", true}, {"$d.12", true}, {"$x.1", true}, {"$xrv32i2p1", true},
        {"$", false},   {"$b", false},   {"$tx", false}, {"$drv32", false},
        {"t", false},   {"a$t", false},  {"$xr", false}, {"__data_start", false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(IsMappingSymbolName(test.first, std::strlen(test.first)), test.second) << test.first;
    // Counted, not terminated: "$t" cut from "$tx".
    EXPECT_TRUE(IsMappingSymbolName("$tx", 2));
    EXPECT_FALSE(IsMappingSymbolName("$", 1));
    // A null pointer with length 0 must be turned down before any character is read.
    EXPECT_FALSE(IsMappingSymbolName(nullptr, 0));
}

// Widths of one unit a character, and of three for "W".
TEST(AddressLookup, ALineIsWholeOrCutWithDotsToItsRoom)
{
    // Stands in for measuring text in a font. The wide "W" exposes code that counts characters
    // instead of measuring them.
    const auto width = [](const std::wstring& text) {
        long units = 0;
        for (wchar_t c : text)
            units += c == L'W' ? 3 : 1;
        return units;
    };
    struct FitCase
    {
        const wchar_t* text;
        long room;
        const wchar_t* shown;
    };
    // The dots take 3 units of the room. "aWb" is 5 wide: in a room of 4 one unit is left, enough
    // for "a" but not for "W". Dots are shown even in a room of 0, while an empty text stays
    // empty.
    const FitCase cases[] = {
        {L"Widget::area + 0x20", 21, L"Widget::area + 0x20"},
        {L"Widget::area + 0x20", 20, L"Widget::area + ..."},
        {L"abcdef", 6, L"abcdef"},
        {L"abcdef", 5, L"ab..."},
        {L"abcdef", 3, L"..."},
        {L"abcdef", 0, L"..."},
        {L"", 0, L""},
        {L"aWb", 4, L"a..."},
        {L"aWbcdef", 8, L"aWb..."},
    };
    for (const FitCase& test : cases)
        EXPECT_EQ(FitToWidth(test.text, test.room, width), test.shown)
            << Framework::ToNarrow(test.text) << " in " << test.room;
}

// Programs built for Cortex-M and RISC-V: at each function's first and last
// address Go to Address names the function that addr2line -f names.
class FunctionAddresses : public testing::TestWithParam<const char*>
{
};

TEST_P(FunctionAddresses, NameTheFunctionAddr2lineNames)
{
    const std::string file = GetParam();
    const std::vector<uint8_t> bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath(file));
    const CELF elf(bytes.data(), bytes.size());
    const CSymbolTableModel symbols(elf, CSymbolTable::SymbolTableName);
    unsigned markers = 0;
    for (unsigned row = 0; row < symbols.GetRowCount(); ++row)
    {
        AddressSpan span;
        // The && matters: the marker is read only for a row that has a span. Each such marker adds
        // 1.
        markers += symbols.GetAddressSpan(row, span) && span.marker;
    }
    // Without markers in the symbol table the names below could match without showing that markers
    // are passed over.
    EXPECT_GT(markers, 0u) << "mapping symbols to pass over";

    // Pairs of an address and a name, separated by white space; a name with a blank in it would
    // shift all pairs after it.
    std::ifstream reference(TestSupport::FixturePath(file + ".functions"));
    ASSERT_TRUE(reference.good());
    std::string address, name;
    unsigned compared = 0;
    while (reference >> address >> name)
    {
        int row = -1;
        const std::wstring line = DescribeAddress(symbols, {}, Framework::ToWide(address), row);
        // Cuts the offset off, so "scale + 0x10" is compared as "scale". At a function's first
        // address there is no offset: find gives npos and substr keeps the whole line.
        EXPECT_EQ(Framework::ToNarrow(line.substr(0, line.find(L" + 0x"))), name) << file << " " << address;
        ++compared;
    }
    // Reading stops quietly at the first incomplete pair, so a reference that is empty or cut
    // short would otherwise pass.
    EXPECT_GE(compared, 6u);
}

INSTANTIATE_TEST_SUITE_P(Programs, FunctionAddresses, testing::Values("mapping-cortex-m.elf", "mapping-riscv32.elf"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // GoogleTest takes only letters, digits and underscores in a test
                             // name, and these file names hold dashes and dots.
                             return TestSupport::TestNameOf(info.param);
                         });

} // namespace
