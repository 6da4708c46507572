// The list commands' portable part: cells quoted so that a copied row stays
// a row (read back by a parser of that text), copy with column names, and
// Find over every column of a plain table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "views/Demangle.h"
#include "views/ShownRows.h"
#include "views/TableText.h"

namespace {

using Rows = std::vector<std::vector<std::wstring>>;

// A table of texts, all columns Text.
class CTextTable : public CTableModel
{
public:
    // Each row must have a cell for every header: the column count comes from the headers alone,
    // and AppendCellText indexes the row without a check.
    CTextTable(std::vector<std::wstring> headers, Rows rows)
        : m_headers(std::move(headers))
        , m_rows(std::move(rows))
    {
    }
    unsigned GetColumnCount() const override { return static_cast<unsigned>(m_headers.size()); }
    // The pointer is into m_headers, which nothing changes after construction, so it stays good as
    // long as the table lives.
    const wchar_t* GetColumnHeader(unsigned column) const override { return m_headers[column].c_str(); }
    SortKind GetSortKind(unsigned) const override { return SortKind::Text; }
    unsigned GetRowCount() const override { return static_cast<unsigned>(m_rows.size()); }
    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override { out += m_rows[row][column]; }
    uint64_t GetSortNumber(unsigned, unsigned) const override { return 0; }

private:
    std::vector<std::wstring> m_headers;
    Rows m_rows;
};

// Reads copied text back: tab-separated cells, CR LF lines, a cell that
// starts with a quote runs to the closing quote, "" inside it being one.
Rows ParseCopied(const std::wstring& text)
{
    Rows rows;
    std::vector<std::wstring> row;
    std::wstring cell;
    size_t i = 0;
    while (i < text.size())
    {
        // A quote opens a quoted cell only while the cell is empty; after other characters it is
        // kept as plain text.
        if (text[i] == L'"' && cell.empty())
        {
            for (++i; i < text.size(); ++i)
            {
                // This test must come before the one for a closing quote. For the four characters
                // """" the first opens, the next two add one quote to the cell, and the last ends
                // it.
                if (text[i] == L'"' && i + 1 < text.size() && text[i + 1] == L'"')
                    cell += text[++i];
                else if (text[i] == L'"')
                    break;
                else
                    cell += text[i];
            }
            // The cell is not stored here: the tab or CR LF that follows does that. If the closing
            // quote is missing, i ends one past the size, which still stops the loop.
            ++i; // the closing quote
            continue;
        }
        if (text[i] == L'\t')
        {
            row.push_back(cell);
            cell.clear();
        }
        else if (text.compare(i, 2, L"\r\n") == 0)
        {
            row.push_back(cell);
            rows.push_back(row);
            row.clear();
            cell.clear();
            // Steps over the CR; the increment shared with the other branches steps over the LF.
            ++i;
        }
        else
            cell += text[i];
        ++i;
    }
    EXPECT_TRUE(row.empty() && cell.empty()) << "text not ended by CR LF";
    return rows;
}

TEST(CopiedCell, QuotedOnlyWhenItWouldBreakTheRow)
{
    struct Case
    {
        std::wstring cell;
        std::wstring copied;
    };
    // A tab, CR, LF or quote anywhere in the cell calls for quoting; commas, semicolons and
    // apostrophes do not. For say "hi" the 8 characters become 12: two quotes doubled and two put
    // around the cell.
    const Case cases[] = {
        {L"", L""},
        {L"plain text", L"plain text"},
        {L"a,b;c 'd'", L"a,b;c 'd'"},
        {L"a\tb", L"\"a\tb\""},
        {L"line\r\n", L"\"line\r\n\""},
        {L"lf\n", L"\"lf\n\""},
        {L"cr\r", L"\"cr\r\""},
        {L"say \"hi\"", L"\"say \"\"hi\"\"\""},
        {L"\"", L"\"\"\"\""},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.copied.begin(), test.copied.end()));
        EXPECT_EQ(CopiedCellLength(test.cell), test.copied.size());
        // The extra # must survive, which shows that the writer neither runs past the computed
        // length nor adds a terminating null.
        std::wstring out(test.copied.size() + 1, L'#');
        wchar_t* end = WriteCopiedCell(test.cell, &out[0]);
        EXPECT_EQ(end - &out[0], static_cast<long>(test.copied.size()));
        EXPECT_EQ(out, test.copied + L"#");
    }
}

TEST(CopiedText, ReadsBackAsTheSameRows)
{
    const Rows rows = {
        {L"plain", L"", L"x"},
        {L"tab\there", L"two\r\nlines", L"\"quoted\""},
        {L"\"", L"lf\nonly", L"end\t"},
    };
    const CTextTable table({L"A", L"B \"b\"", L"C"}, rows);
    const std::vector<unsigned> all = {0, 1, 2};
    const std::wstring text = CopiedText(table, all, false);
    EXPECT_EQ(text.size(), CopiedTextLength(table, all, false));
    EXPECT_EQ(ParseCopied(text), rows);

    // The rows are asked for as 2, 0, so the text has to follow the given order and not the
    // table's.
    Rows withHeaders = {{L"A", L"B \"b\"", L"C"}, rows[2], rows[0]};
    EXPECT_EQ(ParseCopied(CopiedText(table, {2, 0}, true)), withHeaders);
    // Compared as exact text, since a parser alone would also accept cells quoted without need.
    // The empty middle cell is just two tabs in a row.
    EXPECT_EQ(CopiedText(table, {0}, true), L"A\t\"B \"\"b\"\"\"\tC\r\nplain\t\tx\r\n");
    EXPECT_EQ(CopiedText(table, {}, false), L"");
}

TEST(FindRow, AnyCellOfAPlainTable)
{
    const CTextTable table({L"A", L"B"}, {{L"one", L"red"}, {L"two", L"Green"}, {L"three", L"blue"}});
    struct Case
    {
        const wchar_t* text;
        bool matchCase;
        int from;
        int row;
    };
    // The search starts after the given row, so -1 begins at row 0. "e" from row 0 skips "one" and
    // finds "Green" in row 1; from row 2 it wraps round to row 0. A result of -1 means no match.
    const Case cases[] = {
        {L"green", false, -1, 1}, {L"green", true, -1, -1}, {L"e", false, 0, 1},
        {L"e", false, 2, 0},      {L"hre", true, 0, 2},     {L"x", false, -1, -1},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.text, test.text + wcslen(test.text)));
        EXPECT_EQ(FindRow(table, {}, test.from, false, test.text, test.matchCase), test.row);
    }
    EXPECT_EQ(table.NotFoundMessage(L"x"), L"No row contains \"x\".");
}

TEST(SortedRows, TextColumnsOfAPlainTableStable)
{
    const CTextTable table({L"A"}, {{L"b"}, {L"a"}, {L"B"}, {L"a"}});
    // Capital B sorts before a. The two equal cells, rows 1 and 3, keep that order in both
    // directions, so the descending result is not the ascending one reversed.
    EXPECT_EQ(table.SortedRows(0, false), (std::vector<unsigned>{2, 1, 3, 0}));
    EXPECT_EQ(table.SortedRows(0, true), (std::vector<unsigned>{0, 1, 3, 2}));
}

// A text table that records the demangled names it is given.
class CSharingTable : public CTextTable
{
public:
    using CTextTable::CTextTable;
    // Only the address is kept, enough to check that the very same object was passed on.
    void ShareDemangledNames(CDemangledNames& names) override { shared = &names; }
    CDemangledNames* shared = nullptr;
};

// The first rows of a table, owned or the caller's: no more rows than the
// table has, the rest passed on to the table.
TEST(FirstRowsTable, ShowsItsRowsAndPassesTheRestOn)
{
    const Rows rows = {{L"a"}, {L"b"}, {L"c"}};
    CSharingTable table({L"Name"}, rows);
    CDemangledNames names;
    {
        CFirstRowsTable first(table, 2);
        EXPECT_EQ(2u, first.GetRowCount());
        EXPECT_EQ(L"b", first.GetCellText(1, 0));
        first.ShareDemangledNames(names);
        EXPECT_EQ(&names, table.shared);
        EXPECT_EQ(L"No row contains \"c\". Only the first 2 rows were searched.", first.NotFoundMessage(L"c"));
    }
    // The caller's table outlives the first rows.
    EXPECT_EQ(3u, table.GetRowCount());
    // The limit of 5 is above the 3 rows there are, so the count stays 3. The table is handed over
    // here and has no other owner.
    CFirstRowsTable owning(std::unique_ptr<CTableModel>(new CSharingTable({L"Name"}, rows)), 5);
    EXPECT_EQ(3u, owning.GetRowCount());
}

TEST(ShownRowsLine, SaysWhyWhenRowsAreMissing)
{
    EXPECT_EQ(L"This table has 200,000 rows; the list shows the first 1,234.", ShownRowsLine(200000, 1234));
    EXPECT_EQ(L"This table has 200,000 rows; the list shows the first 1,234: there is not enough memory for more.",
              ShownRowsLineForMemory(200000, 1234));
    // With all rows shown there is nothing to explain, so both lines are empty, even the one that
    // would blame memory.
    EXPECT_EQ(L"", ShownRowsLine(5, 5));
    EXPECT_EQ(L"", ShownRowsLineForMemory(5, 5));
}

} // namespace

TEST(FitWidthsToRoom, TheWidestCutToFit)
{
    const struct
    {
        std::vector<int> wanted;
        int room;
        std::vector<int> fitted;
    } cases[] = {
        {{100, 50, 80}, 300, {100, 50, 80}},   // room for all
        {{100, 50, 80}, 230, {100, 50, 80}},   // exactly
        {{400, 50, 80}, 300, {170, 50, 80}},   // the widest takes what is left
        {{400, 300, 50}, 350, {150, 150, 50}}, // two cut to one width
        {{400, 300, 50}, 100, {60, 60, 50}},   // no less than the least
        {{}, 10, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.room);
        EXPECT_EQ(FitWidthsToRoom(c.wanted, c.room, 60), c.fitted);
    }
}
