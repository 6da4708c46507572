// The decorators of CTableModel pass every method on: each one declared by
// their base (checked when this file compiles), each call reaching the table
// beneath once, and a copy and a Find through a watched table asking the
// table for each row whole, once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "views/Demangle.h"
#include "views/ForwardingTable.h"
#include "views/ShownRows.h"
#include "views/TableText.h"
#include "views/WatchedTable.h"

namespace {

// True when Class, the class whose member the pointer names, is the
// forwarding base itself: a method it does not declare names CTableModel's.
// Signature picks one of a name's overloads.
template <typename Signature, typename Class>
constexpr bool Forwarded(Signature Class::*)
{
    return std::is_same<Class, CForwardingTable>::value;
}

// Every virtual method of CTableModel. One added there is forwarded in
// CForwardingTable and listed here, and in CRecordingTable below.
static_assert(Forwarded<unsigned() const>(&CForwardingTable::GetColumnCount), "");
static_assert(Forwarded<const wchar_t*(unsigned) const>(&CForwardingTable::GetColumnHeader), "");
static_assert(Forwarded<SortKind(unsigned) const>(&CForwardingTable::GetSortKind), "");
static_assert(Forwarded<unsigned() const>(&CForwardingTable::GetRowCount), "");
static_assert(Forwarded<uint64_t() const>(&CForwardingTable::GetTotalRowCount), "");
static_assert(Forwarded<void(unsigned, unsigned, std::wstring&) const>(&CForwardingTable::AppendCellText), "");
static_assert(Forwarded<uint64_t(unsigned, unsigned) const>(&CForwardingTable::GetSortNumber), "");
static_assert(Forwarded<void(unsigned, std::wstring*) const>(&CForwardingTable::AppendRowTexts), "");
static_assert(Forwarded<std::vector<unsigned>(unsigned, bool, CWorkSteps&) const>(&CForwardingTable::SortedRows), "");
static_assert(Forwarded<bool(unsigned, unsigned, const std::wstring&, bool) const>(&CForwardingTable::CellContains),
              "");
static_assert(Forwarded<bool(unsigned, const std::wstring&, bool) const>(&CForwardingTable::RowContains), "");
static_assert(Forwarded<bool(unsigned) const>(&CForwardingTable::IsSearched), "");
static_assert(Forwarded<std::wstring(const std::wstring&) const>(&CForwardingTable::NotFoundMessage), "");
static_assert(Forwarded<bool() const>(&CForwardingTable::HasAddresses), "");
static_assert(Forwarded<bool(unsigned, AddressSpan&) const>(&CForwardingTable::GetAddressSpan), "");
static_assert(Forwarded<bool(uint32_t, unsigned, unsigned&, CWorkSteps&) const>(&CForwardingTable::FindAddressRow), "");
static_assert(Forwarded<std::wstring(unsigned) const>(&CForwardingTable::GetAddressName), "");
static_assert(Forwarded<bool(bool, CWorkSteps&)>(&CForwardingTable::SetDemangled), "");
static_assert(Forwarded<bool() const>(&CForwardingTable::HasDemangledNames), "");
static_assert(Forwarded<void(CDemangledNames&)>(&CForwardingTable::ShareDemangledNames), "");

// A table of rows rows and 14 columns (as many as a relocation row has)
// that counts what it is asked, by method, and how often each row is
// decoded: once for its texts or a search of it, once for each cell asked
// alone.
class CRecordingTable : public CTableModel
{
public:
    static constexpr unsigned kColumns = 14;

    explicit CRecordingTable(unsigned rows)
        : decodes(rows, 0)
        , m_rows(rows)
    {
    }

    unsigned GetColumnCount() const override { return Count("GetColumnCount", kColumns); }
    const wchar_t* GetColumnHeader(unsigned) const override { return Count("GetColumnHeader", L"Column"); }
    SortKind GetSortKind(unsigned) const override { return Count("GetSortKind", SortKind::Number); }
    unsigned GetRowCount() const override { return Count("GetRowCount", m_rows); }
    uint64_t GetTotalRowCount() const override { return Count("GetTotalRowCount", uint64_t(m_rows) + 1); }
    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        Count("AppendCellText", 0);
        out += Cell(Decode(row), column);
    }
    uint64_t GetSortNumber(unsigned row, unsigned) const override { return Count("GetSortNumber", m_rows - row); }
    void AppendRowTexts(unsigned row, std::wstring* cells) const override
    {
        Count("AppendRowTexts", 0);
        const unsigned value = Decode(row);
        for (unsigned column = 0; column < kColumns; ++column)
            cells[column] += Cell(value, column);
    }
    std::vector<unsigned> SortedRows(unsigned, bool, CWorkSteps&) const override
    {
        return Count("SortedRows", std::vector<unsigned>{7});
    }
    bool CellContains(unsigned row, unsigned column, const std::wstring& text, bool matchCase) const override
    {
        Count("CellContains", 0);
        return TextContains(Cell(Decode(row), column), text, matchCase);
    }
    bool RowContains(unsigned row, const std::wstring& text, bool matchCase) const override
    {
        Count("RowContains", 0);
        const unsigned value = Decode(row);
        for (unsigned column = 0; column < kColumns; ++column)
            if (TextContains(Cell(value, column), text, matchCase))
                return true;
        return false;
    }
    bool IsSearched(unsigned) const override { return Count("IsSearched", true); }
    std::wstring NotFoundMessage(const std::wstring&) const override
    {
        return Count("NotFoundMessage", std::wstring(L"none"));
    }
    bool HasAddresses() const override { return Count("HasAddresses", true); }
    bool GetAddressSpan(unsigned, AddressSpan& span) const override
    {
        span.start = 0x1234;
        return Count("GetAddressSpan", true);
    }
    bool FindAddressRow(uint32_t address, unsigned rows, unsigned& row, CWorkSteps&) const override
    {
        row = address < rows ? address : 0;
        return Count("FindAddressRow", address < rows);
    }
    std::wstring GetAddressName(unsigned) const override { return Count("GetAddressName", std::wstring(L"here")); }
    bool SetDemangled(bool, CWorkSteps&) override { return Count("SetDemangled", true); }
    bool HasDemangledNames() const override { return Count("HasDemangledNames", true); }
    void ShareDemangledNames(CDemangledNames& names) override
    {
        Count("ShareDemangledNames", 0);
        shared = &names;
    }

    // Calls by method; decodes by row.
    mutable std::map<std::string, unsigned> calls;
    mutable std::vector<unsigned> decodes;
    CDemangledNames* shared = nullptr;

private:
    template <typename Result>
    Result Count(const char* method, Result result) const
    {
        ++calls[method];
        return result;
    }
    unsigned Decode(unsigned row) const
    {
        ++decodes[row];
        return row;
    }
    static std::wstring Cell(unsigned value, unsigned column) { return std::to_wstring(value * kColumns + column); }

    unsigned m_rows;
};

class CCountedSteps final : public CWorkSteps
{
public:
    void Step() override { ++steps; }
    unsigned long long steps = 0;
};

// The decorators, each over table.
struct Decorator
{
    const char* what;
    std::function<std::unique_ptr<CTableModel>(CTableModel& table, CWorkSteps& steps)> make;
    // Methods the decorator answers itself.
    std::vector<std::string> own;
};

const Decorator kDecorators[] = {
    {"forwarding", [](CTableModel& table, CWorkSteps&) { return std::make_unique<CForwardingTable>(table); }, {}},
    {"watched",
     [](CTableModel& table, CWorkSteps& steps) { return std::make_unique<CWatchedTable>(table, steps); },
     {}},
    {"first rows",
     [](CTableModel& table, CWorkSteps&) { return std::make_unique<CFirstRowsTable>(table, 1000); },
     {"GetRowCount", "SortedRows", "NotFoundMessage"}},
};

// Each method asked of a decorator reaches the table once, and only that
// method: a method that fell to CTableModel's default would ask others.
TEST(TableDecorators, PassEveryMethodOnOnce)
{
    CDemangledNames names;
    std::wstring text;
    std::vector<std::wstring> cells(CRecordingTable::kColumns);
    AddressSpan span;
    CUnwatchedSteps unwatched;
    const std::pair<const char*, std::function<void(CTableModel&)>> methods[] = {
        {"GetColumnCount", [](CTableModel& t) { EXPECT_EQ(14u, t.GetColumnCount()); }},
        {"GetColumnHeader", [](CTableModel& t) { EXPECT_STREQ(L"Column", t.GetColumnHeader(2)); }},
        {"GetSortKind", [](CTableModel& t) { EXPECT_EQ(SortKind::Number, t.GetSortKind(1)); }},
        {"GetRowCount", [](CTableModel& t) { EXPECT_EQ(10u, t.GetRowCount()); }},
        {"GetTotalRowCount", [](CTableModel& t) { EXPECT_EQ(11u, t.GetTotalRowCount()); }},
        {"AppendCellText", [&](CTableModel& t) { t.AppendCellText(2, 3, text); }},
        {"GetSortNumber", [](CTableModel& t) { EXPECT_EQ(7u, t.GetSortNumber(3, 0)); }},
        {"AppendRowTexts", [&](CTableModel& t) { t.AppendRowTexts(1, cells.data()); }},
        {"SortedRows", [&](CTableModel& t) { EXPECT_EQ(std::vector<unsigned>{7}, t.SortedRows(0, false, unwatched)); }},
        {"CellContains", [](CTableModel& t) { EXPECT_TRUE(t.CellContains(1, 0, L"14", true)); }},
        {"RowContains", [](CTableModel& t) { EXPECT_FALSE(t.RowContains(1, L"x", true)); }},
        {"IsSearched", [](CTableModel& t) { EXPECT_TRUE(t.IsSearched(0)); }},
        {"NotFoundMessage", [](CTableModel& t) { EXPECT_EQ(L"none", t.NotFoundMessage(L"x")); }},
        {"HasAddresses", [](CTableModel& t) { EXPECT_TRUE(t.HasAddresses()); }},
        {"GetAddressSpan",
         [&](CTableModel& t) {
             EXPECT_TRUE(t.GetAddressSpan(0, span));
             EXPECT_EQ(0x1234u, span.start);
         }},
        {"FindAddressRow",
         [&](CTableModel& t) {
             unsigned row = 0;
             EXPECT_TRUE(t.FindAddressRow(3, 10, row, unwatched));
             EXPECT_EQ(3u, row);
         }},
        {"GetAddressName", [](CTableModel& t) { EXPECT_EQ(L"here", t.GetAddressName(0)); }},
        {"SetDemangled", [&](CTableModel& t) { EXPECT_TRUE(t.SetDemangled(true, unwatched)); }},
        {"HasDemangledNames", [](CTableModel& t) { EXPECT_TRUE(t.HasDemangledNames()); }},
        {"ShareDemangledNames", [&](CTableModel& t) { t.ShareDemangledNames(names); }},
    };
    for (const Decorator& decorator : kDecorators)
    {
        SCOPED_TRACE(decorator.what);
        for (const auto& [method, call] : methods)
        {
            if (std::find(decorator.own.begin(), decorator.own.end(), method) != decorator.own.end())
                continue;
            SCOPED_TRACE(method);
            CRecordingTable table(10);
            CCountedSteps steps;
            std::unique_ptr<CTableModel> decorated = decorator.make(table, steps);
            table.calls.clear();
            call(*decorated);
            EXPECT_EQ((std::map<std::string, unsigned>{{method, 1}}), table.calls);
        }
    }
}

// What the first rows answer themselves: their count, a sort of those rows
// alone, and the table's not-found message with a word on the rest.
TEST(TableDecorators, FirstRowsSortAndSearchTheirOwnRows)
{
    CRecordingTable table(10);
    CFirstRowsTable first(table, 5);
    EXPECT_EQ(5u, first.GetRowCount());
    EXPECT_EQ((std::vector<unsigned>{4, 3, 2, 1, 0}), first.SortedRows(0, false));
    EXPECT_EQ(L"none Only the first 5 rows were searched.", first.NotFoundMessage(L"x"));
    EXPECT_EQ(0u, table.calls["SortedRows"]);
}

// A copy of every row and a Find that matches none, through a watched
// table over each decorator (the first rows cover every row here): each
// row is asked for whole, its texts once to count the copy and once to
// write it, and once whether it holds the text; no cell is made alone. A
// step is a row.
TEST(TableDecorators, ACopyAndAFindDecodeEachRowOnce)
{
    constexpr unsigned kRows = 300;
    for (const Decorator& decorator : kDecorators)
    {
        SCOPED_TRACE(decorator.what);
        CRecordingTable table(kRows);
        CUnwatchedSteps unwatched;
        std::unique_ptr<CTableModel> shown = decorator.make(table, unwatched);
        CCountedSteps steps;
        const CWatchedTable watched(*shown, steps);
        std::vector<unsigned> rows;
        for (unsigned row = 0; row < kRows; ++row)
            rows.push_back(row);

        const std::wstring copied = CopiedText(watched, rows, false);
        EXPECT_EQ(L"0\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\r\n", copied.substr(0, copied.find(L"\r\n") + 2));
        EXPECT_EQ(std::vector<unsigned>(kRows, 2), table.decodes);
        EXPECT_EQ(2u * kRows, table.calls["AppendRowTexts"]);
        EXPECT_EQ(0u, table.calls["AppendCellText"]);
        EXPECT_EQ(2u * kRows, steps.steps);

        table.decodes.assign(kRows, 0);
        steps.steps = 0;
        EXPECT_EQ(-1, FindRow(watched, {}, 17, false, L"absent", false));
        EXPECT_EQ(std::vector<unsigned>(kRows, 1), table.decodes);
        EXPECT_EQ(0u, table.calls["CellContains"]);
        EXPECT_EQ(kRows, steps.steps);
        // And a match is still found, in the row after the one it starts at.
        EXPECT_EQ(5, FindRow(watched, {}, 4, false, std::to_wstring(5 * 14 + 3), true));
    }
}

} // namespace
