// CTablePage under Wine with a small table made here: header clicks and
// their arrows, Ctrl+A and Ctrl+C, Find over every column and its not-found
// box, the context menu's items and Copy with Column Names.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tests/views/win32/ListDriving.h"
#include "views/ShownRows.h"
#include "views/TableModel.h"
#include "views/TableText.h"
#include "views/win32/ListCommands.h"
#include "views/win32/ListResource.h"
#include "views/win32/TablePage.h"

using namespace ListDriving;

namespace {

struct Row
{
    std::wstring name;
    uint32_t value;
    std::wstring note;
};

// Name (text), Value (number, shown in decimal so that text order differs),
// Note (text).
class CSmallTable : public CTableModel
{
public:
    explicit CSmallTable(std::vector<Row> rows)
        : m_rows(std::move(rows))
    {
    }
    unsigned GetColumnCount() const override { return 3; }
    const wchar_t* GetColumnHeader(unsigned column) const override
    {
        static const wchar_t* const headers[] = {L"Name", L"Value", L"Note"};
        return headers[column];
    }
    SortKind GetSortKind(unsigned column) const override { return column == 1 ? SortKind::Number : SortKind::Text; }
    unsigned GetRowCount() const override { return static_cast<unsigned>(m_rows.size()); }
    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        const Row& r = m_rows[row];
        out += column == 0 ? r.name : column == 1 ? std::to_wstring(r.value) : r.note;
    }
    uint64_t GetSortNumber(unsigned row, unsigned column) const override { return column == 1 ? m_rows[row].value : 0; }

private:
    std::vector<Row> m_rows;
};

const std::vector<Row> kRows = {
    {L"delta", 10, L"plain"},
    {L"alpha", 9, L"with\ttab"},
    {L"Charlie", 100, L"say \"x\""},
    {L"bravo", 9, L"plain"},
};

class CShownTable
{
public:
    CShownTable()
        : m_parent(500, 300)
        , m_page(new CTablePage(m_parent.hwnd, std::unique_ptr<CTableModel>(new CSmallTable(kRows))))
    {
        EnableWindow(m_page->hwnd, TRUE);
        ShowWindow(m_page->hwnd, SW_SHOW);
        list = m_page->GetList();
        commands = m_page->GetCommands();
        SetForegroundWindow(GetAncestor(m_parent.hwnd, GA_ROOT));
        SetFocus(list);
        ViewsTest::PumpMessages();
    }
    // The names column as shown.
    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> names;
        const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i)
            names.push_back(ViewsTest::ListCellText(list, i, 0));
        return names;
    }

    HWND list = nullptr;
    CListCommands* commands = nullptr;

private:
    ViewsTest::CParentWindow m_parent;
    std::unique_ptr<CTablePage> m_page;
};

TEST(TablePage, HeaderClicksSortEitherWayWithArrows)
{
    CShownTable shown;
    EXPECT_EQ(ViewsTest::ListColumnCount(shown.list), 3);
    EXPECT_EQ(GetWindowLongW(shown.list, GWL_STYLE) & LVS_OWNERDATA, LVS_OWNERDATA);
    EXPECT_EQ(shown.Names(), (std::vector<std::wstring>{L"delta", L"alpha", L"Charlie", L"bravo"}));
    // Each column fits its header and its texts.
    for (int column = 0; column < 3; ++column)
    {
        const int width = static_cast<int>(SendMessageW(shown.list, LVM_GETCOLUMNWIDTH, column, 0));
        const int text =
            static_cast<int>(SendMessageW(shown.list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(L"with\ttab")));
        EXPECT_GT(width, column == 2 ? text : 20) << column;
    }
    struct Click
    {
        int column;
        std::vector<std::wstring> names;
        std::vector<int> arrows;
    };
    const Click clicks[] = {
        // Text by code: upper case first.
        {0, {L"Charlie", L"alpha", L"bravo", L"delta"}, {1, 0, 0}},
        {0, {L"delta", L"bravo", L"alpha", L"Charlie"}, {-1, 0, 0}},
        {0, {L"Charlie", L"alpha", L"bravo", L"delta"}, {1, 0, 0}},
        // By number, 9 before 10 before 100; equal values keep table order.
        {1, {L"alpha", L"bravo", L"delta", L"Charlie"}, {0, 1, 0}},
        {1, {L"Charlie", L"delta", L"alpha", L"bravo"}, {0, -1, 0}},
        {2, {L"delta", L"bravo", L"Charlie", L"alpha"}, {0, 0, 1}},
    };
    for (const Click& click : clicks)
    {
        ClickHeader(shown.list, click.column);
        EXPECT_EQ(shown.Names(), click.names) << click.column;
        EXPECT_EQ(SortArrows(shown.list), click.arrows) << click.column;
    }
}

TEST(TablePage, SelectAllCopyAndCopyWithColumnNames)
{
    CShownTable shown;
    ClickHeader(shown.list, 1); // by value
    const std::wstring lines =
        L"alpha\t9\t\"with\ttab\"\r\n"
        L"bravo\t9\tplain\r\n"
        L"delta\t10\tplain\r\n"
        L"Charlie\t100\t\"say \"\"x\"\"\"\r\n";
    SetClipboardText(L"left alone");
    SetFocus(shown.list);
    Press({VK_CONTROL, 'A'});
    Press({VK_CONTROL, 'C'});
    EXPECT_TRUE(WaitFor([] { return ClipboardText() != L"left alone"; }));
    EXPECT_EQ(ClipboardText(), lines);
    EXPECT_EQ(SelectedRows(shown.list).size(), 4u);

    // The menu: Copy and Select All first; no names or addresses here.
    SetClipboardText(L"left alone");
    SetRowState(shown.list, -1, 0, LVIS_SELECTED);
    SetRowState(shown.list, 3, LVIS_SELECTED, LVIS_SELECTED);
    const std::vector<std::wstring> items = UseContextMenu(shown.list, 3, 2);
    EXPECT_EQ(items, (std::vector<std::wstring>{L"Copy", L"Select All", L"Copy with Column Names"}));
    EXPECT_EQ(ClipboardText(), L"Name\tValue\tNote\r\nCharlie\t100\t\"say \"\"x\"\"\"\r\n");
}

TEST(TablePage, FindLooksAtEveryColumn)
{
    CShownTable shown;
    SetRowState(shown.list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
    struct Step
    {
        std::wstring text;
        bool matchCase;
        int row;          // -1: the box
        std::wstring box; // its text
    };
    const std::wstring longText(150, L'z');
    const Step steps[] = {
        {L"TAB", false, 1, L""},
        {L"100", false, 2, L""},
        {L"plain", true, 3, L""},
        {L"PLAIN", true, -1, L"No row contains \"PLAIN\"."},
        {longText, false, -1, L"No row contains \"" + std::wstring(100, L'z') + L"...\"."},
    };
    int current = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::string(step.text.begin(), step.text.end()));
        std::wstring box;
        {
            TestSupport::CModalWatcher watcher(L"#32770", [&](HWND dialog) {
                SetDlgItemTextW(dialog, IDC_FIND_TEXT, step.text.c_str());
                SendDlgItemMessageW(dialog, IDC_FIND_MATCH_CASE, BM_SETCHECK,
                                    step.matchCase ? BST_CHECKED : BST_UNCHECKED, 0);
                PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                if (step.row >= 0)
                    return;
                HWND found = nullptr;
                TestSupport::WaitUntil(
                    [&] {
                        std::vector<HWND> dialogs =
                            TestSupport::VisibleThreadDialogs(GetWindowThreadProcessId(dialog, nullptr));
                        found = dialogs.empty() || dialogs.front() == dialog ? nullptr : dialogs.front();
                        return found != nullptr;
                    },
                    5000);
                if (found != nullptr)
                {
                    box = TestSupport::TextOf(GetDlgItem(found, 0xFFFF));
                    PostMessageW(found, WM_COMMAND, IDOK, 0);
                }
            });
            SetFocus(shown.list);
            Press({VK_CONTROL, 'F'});
            const int expected = step.row < 0 ? current : step.row;
            EXPECT_TRUE(WaitFor([&] { return step.row < 0 ? !box.empty() : FocusedRow(shown.list) == expected; }));
        }
        ViewsTest::PumpMessages();
        EXPECT_EQ(box, step.box);
        if (step.row >= 0)
            current = step.row;
        EXPECT_EQ(SelectedRows(shown.list), std::vector<int>{current});
    }
}

// A page's own commands are rows after the list's: each in the menu in
// order, grayed and checked as it says, chosen there or given by its key
// (Ctrl+Shift+G here, beside the list's Ctrl+G, which this table without
// addresses does not offer); a row not offered is neither.
TEST(TablePage, APagesOwnCommandsJoinTheMenuAndTheKeys)
{
    CShownTable shown;
    CListCommands& commands = *shown.commands;
    int disassembled = 0;
    int resolved = 0;
    bool offered = true;
    commands.AddCommand({ID_LIST_FIRST_PAGE_COMMAND,
                         L"Show Disassembly",
                         {},
                         nullptr,
                         [&] { return SendMessageW(shown.list, LVM_GETSELECTEDCOUNT, 0, 0) == 1; },
                         [&] { return disassembled > 0; },
                         [&] { ++disassembled; }});
    commands.AddCommand({ID_LIST_FIRST_PAGE_COMMAND + 1,
                         L"Resolve Addresses...",
                         {'G', true, true},
                         [&] { return offered; },
                         nullptr,
                         nullptr,
                         [&] { ++resolved; }});

    struct Step
    {
        const char* what;
        std::vector<int> selected; // rows selected before
        int choose;                // the menu item taken, -1: none
        std::vector<UINT> states;  // the items' grayed and checked bits
        int disassembled;
        int resolved;
    };
    const std::vector<std::wstring> all = {L"Copy", L"Select All", L"Copy with Column Names", L"Show Disassembly",
                                           L"Resolve Addresses..."};
    const Step steps[] = {
        {"two rows: grayed", {0, 1}, -1, {0, 0, 0, MF_GRAYED, 0}, 0, 0},
        {"one row: chosen", {2}, 3, {0, 0, 0, 0, 0}, 1, 0},
        {"now checked", {2}, 4, {0, 0, 0, MF_CHECKED, 0}, 1, 1},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        SetRowState(shown.list, -1, 0, LVIS_SELECTED);
        for (int row : step.selected)
            SetRowState(shown.list, row, LVIS_SELECTED, LVIS_SELECTED);
        std::vector<UINT> states;
        EXPECT_EQ(all, UseContextMenu(shown.list, step.selected.front(), step.choose, &states));
        EXPECT_EQ(step.states, states);
        EXPECT_EQ(step.disassembled, disassembled);
        EXPECT_EQ(step.resolved, resolved);
    }

    // Its key, as a user presses it; Ctrl+G and Shift+G alone are not it.
    SetFocus(shown.list);
    Press({VK_CONTROL, VK_SHIFT, 'G'});
    EXPECT_TRUE(WaitFor([&] { return resolved == 2; }));
    Press({VK_CONTROL, 'G'});
    Press({VK_SHIFT, 'G'});
    ViewsTest::PumpMessages();
    EXPECT_EQ(2, resolved);

    // Not offered: out of the menu, and its key does nothing.
    offered = false;
    EXPECT_EQ((std::vector<std::wstring>(all.begin(), all.end() - 1)), UseContextMenu(shown.list, 2, -1));
    SetFocus(shown.list);
    Press({VK_CONTROL, VK_SHIFT, 'G'});
    ViewsTest::PumpMessages();
    EXPECT_EQ(2, resolved);
}

// The list asks for a cell's text with a buffer of its own length: a text
// that does not fit is cut there and ends with "...".
TEST(TablePage, CellCutToTheListsBufferEndsWithDots)
{
    ViewsTest::CParentWindow parent(500, 300);
    const std::wstring note(300, L'n');
    CTablePage page(parent.hwnd, std::unique_ptr<CTableModel>(new CSmallTable({{L"long", 1, note}})));
    const struct
    {
        int buffer;
        std::wstring shown;
    } cases[] = {
        {64, std::wstring(60, L'n') + L"..."},
        {301, note},
        {1024, note},
        {4, L"..."},
    };
    for (const auto& c : cases)
    {
        std::vector<wchar_t> buffer(static_cast<size_t>(c.buffer), L'\xFFFF');
        LVITEMW item = {};
        item.iSubItem = 2;
        item.pszText = buffer.data();
        item.cchTextMax = c.buffer;
        SendMessageW(page.GetList(), LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(std::wstring(buffer.data()), c.shown) << c.buffer;
    }
}

// A table of 14 columns (as many as a relocation row has) that counts how
// often each row is decoded: once for its texts or a search of it whole,
// once for each cell asked alone.
class CCountingTable : public CTableModel
{
public:
    static constexpr unsigned kColumns = 14;
    explicit CCountingTable(unsigned rows)
        : decodes(rows, 0)
    {
    }
    unsigned GetColumnCount() const override { return kColumns; }
    const wchar_t* GetColumnHeader(unsigned) const override { return L"Cell"; }
    SortKind GetSortKind(unsigned) const override { return SortKind::Number; }
    unsigned GetRowCount() const override { return static_cast<unsigned>(decodes.size()); }
    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        out += Cell(Decode(row), column);
    }
    uint64_t GetSortNumber(unsigned row, unsigned) const override { return row; }
    void AppendRowTexts(unsigned row, std::wstring* cells) const override
    {
        const unsigned value = Decode(row);
        for (unsigned column = 0; column < kColumns; ++column)
            cells[column] += Cell(value, column);
    }
    bool RowContains(unsigned row, const std::wstring& text, bool matchCase) const override
    {
        const unsigned value = Decode(row);
        for (unsigned column = 0; column < kColumns; ++column)
            if (TextContains(Cell(value, column), text, matchCase))
                return true;
        return false;
    }

    mutable std::vector<unsigned> decodes;

private:
    unsigned Decode(unsigned row) const { return ++decodes[row], row; }
    static std::wstring Cell(unsigned row, unsigned column) { return std::to_wstring(row * kColumns + column); }
};

// Ctrl+C of every row and a Find that matches none, as a user gives them:
// each row is decoded once to count the copy and once to write it, and once
// to search it. The list decodes the rows it draws besides (and the page
// the first ones, to fit its columns): the rows past them are counted.
TEST(TablePage, ACopyAndAFindDecodeEachRowOnce)
{
    constexpr unsigned kRows = 3000;
    constexpr unsigned kCounted = 500;
    ViewsTest::CParentWindow parent(500, 300);
    CCountingTable* table = new CCountingTable(kRows);
    CTablePage page(parent.hwnd, std::unique_ptr<CTableModel>(table));
    EnableWindow(page.hwnd, TRUE);
    ShowWindow(page.hwnd, SW_SHOW);
    HWND list = page.GetList();
    SetForegroundWindow(GetAncestor(parent.hwnd, GA_ROOT));
    SetFocus(list);
    ViewsTest::PumpMessages();
    ASSERT_LT(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), static_cast<LRESULT>(kCounted));
    auto decodesPast = [&] { return std::vector<unsigned>(table->decodes.begin() + kCounted, table->decodes.end()); };

    Press({VK_CONTROL, 'A'});
    ASSERT_TRUE(WaitFor([&] { return SelectedRows(list).size() == kRows; }));
    SetClipboardText(L"left alone");
    table->decodes.assign(kRows, 0);
    Press({VK_CONTROL, 'C'});
    EXPECT_TRUE(WaitFor([] { return ClipboardText() != L"left alone"; }));
    EXPECT_EQ(std::vector<unsigned>(kRows - kCounted, 2), decodesPast());
    const std::wstring copied = ClipboardText();
    EXPECT_EQ(L"14\t15\t16", copied.substr(copied.find(L"\r\n") + 2, 8));

    // Every row searched, from the one after the focused: the box says none
    // holds the text.
    table->decodes.assign(kRows, 0);
    std::wstring box;
    {
        bool asked = false;
        TestSupport::CModalWatcher watcher(
            L"#32770",
            [&](HWND dialog) {
                if (!asked)
                {
                    asked = true;
                    SetDlgItemTextW(dialog, IDC_FIND_TEXT, L"absent");
                    SetFocus(GetDlgItem(dialog, IDC_FIND_TEXT));
                    Press({VK_RETURN});
                    return;
                }
                box = TestSupport::TextOf(GetDlgItem(dialog, 0xFFFF));
                PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            },
            TestSupport::ModalWindowIsSetUp, TestSupport::CModalWatcher::Windows::Each);
        Press({VK_CONTROL, 'F'});
        EXPECT_TRUE(WaitFor([&] { return !box.empty(); }));
    }
    ViewsTest::PumpMessages();
    EXPECT_EQ(L"No row contains \"absent\".", box);
    EXPECT_EQ(std::vector<unsigned>(kRows - kCounted, 1), decodesPast());
}

// More rows than a list can show: each cell names its row.
class CHugeTable : public CTableModel
{
public:
    // total: the rows it says it has beyond those it numbers; 0 for none.
    explicit CHugeTable(unsigned rows, uint64_t total = 0)
        : m_rows(rows)
        , m_total(total)
    {
    }
    unsigned GetColumnCount() const override { return 2; }
    const wchar_t* GetColumnHeader(unsigned column) const override { return column == 0 ? L"Row" : L"Text"; }
    SortKind GetSortKind(unsigned column) const override { return column == 0 ? SortKind::Number : SortKind::Text; }
    unsigned GetRowCount() const override { return m_rows; }
    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        out += (column == 0 ? L"" : L"row ") + std::to_wstring(row);
    }
    uint64_t GetSortNumber(unsigned row, unsigned) const override { return row; }
    uint64_t GetTotalRowCount() const override { return m_total != 0 ? m_total : m_rows; }

private:
    unsigned m_rows;
    uint64_t m_total;
};

// A table whose sort cannot get its memory.
class CUnsortableTable : public CHugeTable
{
public:
    CUnsortableTable()
        : CHugeTable(12345)
    {
    }
    std::vector<unsigned> SortedRows(unsigned, bool, CWorkSteps&) const override { throw std::bad_alloc(); }
};

// A sort refused for the table's size says so, with the size, and leaves
// the rows and arrows as they were.
TEST(TablePage, ASortWithoutMemorySaysSoWithTheTablesSize)
{
    ViewsTest::CParentWindow parent(500, 300);
    CTablePage page(parent.hwnd, std::unique_ptr<CTableModel>(new CUnsortableTable()));
    EnableWindow(page.hwnd, TRUE);
    ShowWindow(page.hwnd, SW_SHOW);
    ViewsTest::PumpMessages();
    HWND list = page.GetList();
    EXPECT_EQ(
        L"The 12,345 rows could not be sorted: there is not enough memory for a table of this size. Their "
        L"order is unchanged.",
        MessageBoxTextOf([&] { ClickHeader(list, 1); }));
    EXPECT_EQ(L"row 0", ViewsTest::ListCellText(list, 0, 1));
    EXPECT_EQ((std::vector<int>{0, 0}), SortArrows(list));
}

// Work over many rows stops at Esc and leaves the list, its selection and
// the clipboard as they were: no found row, no box, no copy.
TEST(TablePage, EscStopsAFindAndACopyOfManyRows)
{
    ViewsTest::CParentWindow parent(500, 300);
    CTablePage page(parent.hwnd, std::unique_ptr<CTableModel>(new CHugeTable(kMaxShownRows)));
    EnableWindow(page.hwnd, TRUE);
    ShowWindow(page.hwnd, SW_SHOW);
    ViewsTest::PumpMessages();
    HWND list = page.GetList();
    CListCommands& commands = *page.GetCommands();
    SetRowState(list, 7, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);

    // Two hundred million cells, none of which holds the text.
    commands.SetFindText(L"absent", false);
    PostMessageW(list, WM_KEYDOWN, VK_ESCAPE, 0);
    bool boxed = false;
    {
        // A box would come while FindNext runs: the watcher ends it.
        TestSupport::CModalWatcher watcher(L"#32770", [&](HWND box) {
            boxed = true;
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        commands.FindNext(false);
    }
    EXPECT_FALSE(boxed);
    EXPECT_EQ(std::vector<int>{7}, SelectedRows(list));
    EXPECT_EQ(7, FocusedRow(list));

    // Select All, row by row: the rows it selected before Esc are
    // deselected again.
    SetRowState(list, 20000, LVIS_SELECTED, LVIS_SELECTED);
    PostMessageW(list, WM_KEYDOWN, VK_ESCAPE, 0);
    commands.SelectAll();
    EXPECT_EQ((std::vector<int>{7, 20000}), SelectedRows(list));
    EXPECT_EQ(7, FocusedRow(list));

    // Selecting all of them would take Wine's list view minutes: a copy of
    // 5,000 rows, 10,000 steps; a sort of them, some 70,000.
    CTablePage copied(parent.hwnd, std::unique_ptr<CTableModel>(new CHugeTable(5000)));
    SetRowState(copied.GetList(), -1, LVIS_SELECTED, LVIS_SELECTED);
    SetClipboardText(L"left alone");
    PostMessageW(copied.GetList(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(copied.GetCommands()->CopySelection());
    EXPECT_EQ(L"left alone", ClipboardText());
    PostMessageW(copied.GetList(), WM_KEYDOWN, VK_ESCAPE, 0);
    copied.GetCommands()->SortByColumn(1);
    EXPECT_EQ(-1, copied.GetCommands()->GetSortColumn());
    EXPECT_TRUE(copied.GetCommands()->GetOrder().empty());
    EXPECT_EQ((std::vector<int>{0, 0}), SortArrows(copied.GetList()));
    EXPECT_EQ(5000, SendMessageW(copied.GetList(), LVM_GETSELECTEDCOUNT, 0, 0));

    // Without Esc, row by row (from a million rows on) selects every row,
    // past the ones selected before.
    CTablePage all(parent.hwnd, std::unique_ptr<CTableModel>(new CHugeTable(1000000)));
    for (int row : {3, 999999})
        SetRowState(all.GetList(), row, LVIS_SELECTED, LVIS_SELECTED);
    SetRowState(all.GetList(), 3, LVIS_FOCUSED, LVIS_FOCUSED);
    all.GetCommands()->SelectAll();
    EXPECT_EQ(1000000, SendMessageW(all.GetList(), LVM_GETSELECTEDCOUNT, 0, 0));
    for (int row : {0, 4, 999998, 999999})
        EXPECT_EQ(LVIS_SELECTED, SendMessageW(all.GetList(), LVM_GETITEMSTATE, row, LVIS_SELECTED)) << row;
    EXPECT_EQ(3, FocusedRow(all.GetList()));
}

// The list holds the first rows it can, and the line above it says how many
// there are: never a list of fewer rows than the table without a word.
TEST(TablePage, MoreRowsThanAListHoldsAreSaidAboveTheList)
{
    struct Case
    {
        unsigned rows;
        int shown;
        std::wstring line;
        uint64_t total = 0; // past what the table numbers
    } cases[] = {
        {4000000000u, 100000000, L"This table has 4,000,000,000 rows; the list shows the first 100,000,000."},
        // Beyond a signed count: it once reached the list as a negative one.
        {2147516417u, 100000000, L"This table has 2,147,516,417 rows; the list shows the first 100,000,000."},
        // Rows the table cut at 32 bits: the line says how many it has.
        {4294967294u, 100000000, L"This table has 4,295,229,440 rows; the list shows the first 100,000,000.",
         4295229440u},
        {100000000u, 100000000, L""},
        {5u, 5, L""},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.rows);
        ViewsTest::CParentWindow parent(500, 300);
        CTablePage page(parent.hwnd, std::unique_ptr<CTableModel>(new CHugeTable(test.rows, test.total)));
        EnableWindow(page.hwnd, TRUE);
        ShowWindow(page.hwnd, SW_SHOW);
        ViewsTest::PumpMessages();
        HWND list = page.GetList();
        EXPECT_EQ(test.shown, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        EXPECT_EQ(test.total != 0 ? test.total : test.rows, page.GetTableRowCount());
        EXPECT_EQ(test.line, page.GetRowsLine());
        EXPECT_EQ(L"row " + std::to_wstring(test.shown - 1), ViewsTest::ListCellText(list, test.shown - 1, 1));
        // The line, when there is one, stands above the list.
        std::vector<HWND> statics = TestSupport::ChildrenOf(page.hwnd, L"Static");
        ASSERT_EQ(test.line.empty() ? 0u : 1u, statics.size());
        if (!statics.empty())
        {
            EXPECT_TRUE(IsWindowVisible(statics.front()));
            EXPECT_LE(ViewsTest::RectInParent(statics.front()).bottom, ViewsTest::RectInParent(list).top);
        }
    }
}

} // namespace

namespace {

// A table page's columns fit their texts within the list: at a width too
// narrow for them all, the widest (a long directory, say) is cut so that the
// columns after it stay in sight at their widths; at a width with room, each
// is as wide as its texts; back and forth, the same.
TEST(TablePage, ColumnsFitTheirTextsWithinTheList)
{
    const std::wstring directory =
        L"/build/reproducible-path/a-long-source-directory-of-a-package/subdirectory/"
        L"and-its-subdirectory/where-the-unit-was-compiled";
    const std::vector<Row> rows = {{directory, 4096, L"Code Size"}, {L"short", 12, L"x"}};
    ViewsTest::CParentWindow parent(400, 300);
    CTablePage page(parent.hwnd, std::unique_ptr<CTableModel>(new CSmallTable(rows)));
    EnableWindow(page.hwnd, TRUE);
    ShowWindow(page.hwnd, SW_SHOW);
    const HWND list = page.GetList();
    const auto widths = [&] {
        std::vector<int> w;
        for (int c = 0; c < 3; ++c)
            w.push_back(static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0)));
        return w;
    };
    const auto textWidth = [&](const std::wstring& text) {
        return static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
    };
    const struct
    {
        int width;
        bool roomForAll;
    } cases[] = {{400, false}, {1400, true}, {600, false}, {1400, true}};
    std::vector<int> narrowRest;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        parent.SetClientSize(c.width, 300);
        page.ArrangeToParent();
        ViewsTest::PumpMessages();
        RECT client = {};
        GetClientRect(list, &client);
        const std::vector<int> w = widths();
        EXPECT_LE(w[0] + w[1] + w[2], client.right);
        EXPECT_GT(w[1], textWidth(L"4096"));
        EXPECT_GT(w[2], textWidth(L"Code Size"));
        if (c.roomForAll)
        {
            EXPECT_GT(w[0], textWidth(directory));
        }
        else
        {
            EXPECT_LT(w[0], textWidth(directory));
            if (narrowRest.empty())
                narrowRest = {w[1], w[2]};
            // The narrow columns as wide as their texts wherever the widest is cut.
            EXPECT_EQ(std::vector<int>({w[1], w[2]}), narrowRest);
        }
    }
}

} // namespace
