// Go to Address over a small table: which row holds an address, in the
// order shown, and what the line under the edit box says.
#include <gtest/gtest.h>

#include "framework/Text.h"
#include "views/AddressLookup.h"

namespace {

struct Row
{
    const wchar_t* name;
    bool hasSpan;
    uint32_t start, size;
};

class CAddressTable : public CTableModel
{
public:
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
    bool GetAddressSpan(unsigned row, AddressSpan& span) const override
    {
        const Row& r = m_rows.at(row);
        span.start = r.start;
        span.size = r.size;
        return r.hasSpan;
    }
    std::wstring GetAddressName(unsigned row) const override { return m_rows.at(row).name; }

private:
    std::vector<Row> m_rows;
    bool m_hasAddresses;
};

const std::vector<Row> Rows = {
    {L"main", true, 0x08048100, 0x20},  {L"inner", true, 0x08048110, 0x4},  {L"label", true, 0x08048118, 0},
    {L"twinA", true, 0x08049000, 0x10}, {L"twinB", true, 0x08049000, 0x10}, {L"nospan", false, 0x08050000, 0x100},
    {L"top", true, 0xFFFFFFF0, 0x10},
};

struct LookupCase
{
    const wchar_t* text;
    std::vector<unsigned> order;
    int row;
    const wchar_t* description;
};

const wchar_t* const NotHex = L"Not a hexadecimal address.";

TEST(AddressLookup, RowAndDescriptionOfTypedText)
{
    const std::vector<unsigned> reversed = {6, 5, 4, 3, 2, 1, 0};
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
    };
    const CAddressTable table(Rows);
    for (const LookupCase& test : cases)
    {
        SCOPED_TRACE(Framework::ToNarrow(test.text));
        int row = 99;
        EXPECT_EQ(DescribeAddress(table, test.order, test.text, row), test.description);
        EXPECT_EQ(row, test.row);
        uint32_t address = 0;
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
        uint32_t address = 12345;
        EXPECT_TRUE(ParseHexAddress(test.first, address)) << Framework::ToNarrow(test.first);
        EXPECT_EQ(address, test.second) << Framework::ToNarrow(test.first);
    }
}

TEST(AddressLookup, TableWithoutAddressesHoldsNone)
{
    const CAddressTable table(Rows, false);
    int row = 99;
    EXPECT_EQ(DescribeAddress(table, {}, L"8048100", row), L"No row contains the address 0x08048100.");
    EXPECT_EQ(row, -1);
}

} // namespace
