// The symbol lists as a user drives them, on real list views under Wine: the
// ".dynsym" page, header clicks, the keyboard, the context menu, the real
// clipboard and the find dialog from the program's resources, each checked
// against readelf's rows of the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/Text.h"
#include "framework/win32/MemoryRoom.h"
#include "tests/common/Win32Support.h"
#include "tests/common/WindowProbe.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Readelf.h"
#include "tests/views/win32/ListDriving.h"
#include "tests/views/win32/WindowTestSupport.h"
#include "views/ElfTexts.h"
#include "views/win32/ELFSymbolView.h"
#include "views/win32/ListCommands.h"
#include "views/win32/ListResource.h"
#include "elf/SymbolTable.h"

using namespace TestSupport;
using ViewsTest::CLoadedElf;
using ViewsTest::CParentWindow;
using ViewsTest::ListCellText;

namespace {

using Row = TestSupport::ReadelfListedRow;

// Checks the symbol page's list against readelf's report of the same ELF file. The expected side
// starts here: readelf's symbols become rows of listed texts, which ReferenceOrder sorts and
// ClipboardLines joins as copied text. The actual side is CShownList, which puts a real page in a
// parent window and reads it back with list-view messages. The tests take their files from
// Sources, drive the list with clicks and pressed keys, and wait for the outcome before they
// compare. The last test also swaps the list's window procedure, steered by globals that it sets
// before the list is created.
std::vector<Row> ListedRows(const std::vector<ReadelfSymbol>& symbols)
{
    std::vector<Row> rows;
    for (const ReadelfSymbol& s : symbols)
        rows.push_back(ReadelfSymbolAsListed(s));
    return rows;
}

// The rows in the order a header click must give: by readelf's value or the
// listed text, a stable sort, so equal keys keep table order either way.
std::vector<Row> ReferenceOrder(const std::vector<ReadelfSymbol>& symbols, int column, bool descending)
{
    // Indexes are sorted, not rows, because the keys lie in two places: numbers in symbols, texts
    // in listed. One index reaches both.
    std::vector<size_t> order(symbols.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const std::vector<Row> listed = ListedRows(symbols);
    auto less = [&](size_t a, size_t b) {
        switch (column)
        {
        case 1:
            return symbols[a].value < symbols[b].value;
        case 2:
            return symbols[a].size < symbols[b].size;
        case 5:
            // Section indexes are compared through ReadelfSymbolIndex, for as text "10" would come
            // before "9".
            return ReadelfSymbolIndex(symbols[a].ndxText) < ReadelfSymbolIndex(symbols[b].ndxText);
        default:
            return listed[a][column] < listed[b][column];
        }
    };
    // Descending swaps the arguments instead of reversing the result. With sizes 4, 8, 4 in rows
    // 0, 1, 2 this gives 1, 0, 2; the ascending order 0, 2, 1 read backwards would give 1, 2, 0
    // and turn the equal rows round.
    if (descending)
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return less(b, a); });
    else
        std::stable_sort(order.begin(), order.end(), less);
    std::vector<Row> rows;
    for (size_t i : order)
        rows.push_back(listed[i]);
    return rows;
}

// The text a copy of these rows must put on the clipboard: tabs between cells, and a line end
// after the last row too. No rows give an empty string.
std::wstring ClipboardLines(const std::vector<Row>& rows)
{
    std::wstring text;
    for (const Row& row : rows)
    {
        for (size_t i = 0; i < row.size(); ++i)
            text += (i > 0 ? L"\t" : L"") + row[i];
        text += L"\r\n";
    }
    return text;
}

// Declared in this namespace so that the plain calls below find it first; TestSupport has a
// function of the same name, which the using directive makes visible at global scope.
void PumpMessages()
{
    ViewsTest::PumpMessages();
}

// For results that appear some time after the keys are pressed. It returns false when the limit
// runs out, so the caller's EXPECT_TRUE records the failure and the test goes on.
bool WaitFor(const std::function<bool()>& done)
{
    return TestSupport::WaitUntil(done, 10000);
}

std::wstring ClipboardText()
{
    return ReadClipboardText();
}

// Returns void because ASSERT_TRUE needs that. A failure is recorded and leaves this helper, not
// the test that called it.
void SetClipboardText(const std::wstring& text)
{
    ASSERT_TRUE(PutClipboardText(text));
}

// A symbol page shown and enabled as the option window shows it, its list
// focused.
class CShownList
{
public:
    // The page is given a bare pointer to the CELF inside m_file, so the file is loaded first and
    // has to outlive the page. If making the page throws, as the out-of-memory test expects, the
    // members already made are released and the destructor body does not run.
    CShownList(const std::string& path, const char* table)
        : m_parent(600, 400)
        , m_file(new CLoadedElf(ReadFileBytes(path)))
        , m_page(new CELFSymbolView(m_parent.hwnd, m_file->elf.get(), table))
    {
        // The page has to be enabled and shown before SetFocus below, as a child of a disabled
        // window does not get the focus.
        EnableWindow(m_page->hwnd, TRUE);
        ShowWindow(m_page->hwnd, SW_SHOW);
        std::vector<HWND> lists = ViewsTest::ChildrenInPlaceOrder(m_page->hwnd, L"SysListView32");
        // Stays null when the page has no list view; otherwise the first one in place order is
        // driven.
        list = lists.empty() ? nullptr : lists.front();
        // Keyboard input goes to the foreground window's thread, and there to the window with the
        // focus, so both are set before a test presses keys.
        SetForegroundWindow(GetAncestor(m_parent.hwnd, GA_ROOT));
        SetFocus(list);
        PumpMessages();
    }
    // The page is destroyed by hand so that messages left by its end are handled while the parent
    // window and the file still exist.
    ~CShownList()
    {
        m_page.reset();
        PumpMessages();
    }

    int Count() const { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }
    // Reads the six columns that a Row holds. The seventh, "Version", which some tables have, is
    // read by the test that needs it.
    std::vector<Row> Rows() const
    {
        std::vector<Row> rows;
        for (int i = 0; i < Count(); ++i)
        {
            Row row;
            for (int c = 0; c < 6; ++c)
                row[c] = ListCellText(list, i, c);
            rows.push_back(row);
        }
        return rows;
    }
    // LVM_GETNEXTITEM looks after the row it is given, so -1 starts at row 0 and each hit starts
    // the next search. The result -1 ends the loop, and the rows come out in rising order.
    std::vector<int> Selected() const
    {
        std::vector<int> rows;
        for (int i = -1; (i = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, i, LVNI_SELECTED))) >= 0;)
            rows.push_back(i);
        return rows;
    }
    int Focused() const { return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, -1, LVNI_FOCUSED)); }
    // The count per page takes in fully visible rows, so a row cut off at the bottom is not in
    // view. With top row 10 and 8 per page, rows 10 to 17 are.
    bool IsRowInView(int row) const
    {
        const int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
        const int perPage = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
        return row >= top && row < top + perPage;
    }
    // Changes the bits in mask and leaves the row's other states alone. Row -1 means every row to
    // LVM_SETITEMSTATE, which SelectOnly uses to clear the selection.
    void SetRowState(int row, UINT state, UINT mask) const
    {
        LVITEMW item = {};
        item.state = state;
        item.stateMask = mask;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
    // The order of rows does not matter, since a selection has none: {4, 1} selects rows 1 and 4.
    // The focus is not moved, so tests that need it call FocusRow too.
    void SelectOnly(const std::vector<int>& rows) const
    {
        SetRowState(-1, 0, LVIS_SELECTED);
        for (int row : rows)
            SetRowState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    void FocusRow(int row) const { SetRowState(row, LVIS_FOCUSED, LVIS_FOCUSED); }

    HWND Header() const { return reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)); }
    // A left click on the column's header, scrolled into view first (the
    // columns are wider than the list).
    void ClickHeader(int column) const
    {
        RECT item = {};
        SendMessageW(Header(), HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
        RECT client = {};
        GetClientRect(list, &client);
        SCROLLINFO scroll = {};
        scroll.cbSize = sizeof(scroll);
        scroll.fMask = SIF_POS;
        GetScrollInfo(list, SB_HORZ, &scroll);
        // LVM_SCROLL takes a distance, not a position: a column whose left edge is at 400, in a
        // list scrolled to 150, needs 250. The position therefore has to be read first.
        SendMessageW(list, LVM_SCROLL, static_cast<WPARAM>(item.left - scroll.nPos), 0);
        PumpMessages();
        // The rectangle read before the scroll still holds, because it is in the header's own
        // coordinates and the header window moves as a whole with the list's columns.
        const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
        SendMessageW(Header(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(Header(), WM_LBUTTONUP, 0, at);
        PumpMessages();
    }
    // Each column's sort arrow: 1 up, -1 down, 0 none.
    std::vector<int> Arrows() const
    {
        std::vector<int> arrows;
        for (int i = 0; i < 6; ++i)
        {
            HDITEMW item = {};
            item.mask = HDI_FORMAT;
            SendMessageW(Header(), HDM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            arrows.push_back((item.fmt & HDF_SORTUP) ? 1 : (item.fmt & HDF_SORTDOWN) ? -1 : 0);
        }
        return arrows;
    }
    // A right click on the row, as the mouse gives it: the list tracks the
    // button until it is released, then reports the click.
    void RightClickRow(int row) const
    {
        // LVM_GETITEMRECT reads the wanted part of the row from left before it fills in the
        // rectangle, so this has to be set before the call.
        RECT r = {};
        r.left = LVIR_LABEL;
        SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
        const LPARAM at = MAKELPARAM(r.left + 5, (r.top + r.bottom) / 2);
        // Queued ahead of the press, because SendMessageW does not return until the list has
        // handled the press, and the list waits for this release while it does.
        PostMessageW(list, WM_RBUTTONUP, 0, at);
        SendMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, at);
        PumpMessages();
    }

    CELFSymbolView& Page() const { return *m_page; }

    // A window that belongs to the page; the handle is no longer valid once m_page is reset.
    HWND list = nullptr;

private:
    // Members are destroyed in reverse order, so keep the page after the file and the parent
    // window it depends on.
    CParentWindow m_parent;
    std::unique_ptr<CLoadedElf> m_file;
    std::unique_ptr<CELFSymbolView> m_page;
};

struct ListSource
{
    std::string file;   // the ELF file
    std::string report; // readelf's report of it
    std::string table;
};

// The fixture's two tables and the installed corpus libraries' ".dynsym".
std::vector<ListSource> Sources()
{
    // The order matters: several tests take front(), the fixture's ".dynsym", and others count on
    // the first corpus library being at index 2.
    std::vector<ListSource> sources = {
        {FixturePath("shared.so"), FixturePath("shared.so.readelf"), CSymbolTable::DynamicSymbolTableName},
        {FixturePath("shared.so"), FixturePath("shared.so.readelf"), CSymbolTable::SymbolTableName},
    };
    // A comma-separated list fixed when the tests are built. Empty names are skipped, so an empty
    // list leaves the two fixture tables, and the tests that need a library then fail on their
    // size check.
    std::istringstream names(ZENTREL_CORPUS_LIBRARIES);
    std::string name;
    while (std::getline(names, name, ','))
    {
        // Wine shows the root of the host's file system as drive Z:, which is how the page opens
        // the installed library. The report is a stored fixture, so it has to match the library
        // that is installed.
        if (!name.empty())
            sources.push_back({"Z:/usr/lib/i386-linux-gnu/" + name,
                               FixturePath("corpus-" + name + CSymbolTable::DynamicSymbolTableName),
                               CSymbolTable::DynamicSymbolTableName});
    }
    return sources;
}

// Compares whole tables in file order, before any sorting: the column count first, then the six
// common columns, then the versions where the table has them.
TEST(DynamicSymbolPage, ListsWhatReadelfReports)
{
    const std::vector<ListSource> sources = Sources();
    ASSERT_GT(sources.size(), 2u) << "no corpus library installed";
    for (const ListSource& source : sources)
    {
        SCOPED_TRACE(source.file + " " + source.table);
        const std::vector<ReadelfSymbol> symbols = ReadelfTableRows(ReadReadelf(source.report), source.table);
        // Without this an empty report and an empty list would compare equal, and the source would
        // pass with nothing checked.
        ASSERT_FALSE(symbols.empty());
        CShownList shown(source.file, source.table.c_str());
        // A seventh column, "Version", where readelf shows versions.
        std::vector<std::wstring> versions;
        for (const ReadelfSymbol& symbol : symbols)
            versions.push_back(Widen(ReadelfSymbolVersion(symbol)));
        // One symbol with a version is enough for the page to have the seventh column; the rows
        // without one must then show an empty text there.
        const bool versioned =
            std::any_of(versions.begin(), versions.end(), [](const std::wstring& v) { return !v.empty(); });
        EXPECT_EQ(ViewsTest::ListColumnCount(shown.list), versioned ? 7 : 6);
        EXPECT_EQ(shown.Rows(), ListedRows(symbols));
        if (!versioned)
            continue;
        EXPECT_EQ(ViewsTest::ListColumnText(shown.list, 6), L"Version");
        std::vector<std::wstring> shownVersions;
        for (int i = 0; i < shown.Count(); ++i)
            shownVersions.push_back(ListCellText(shown.list, i, 6));
        EXPECT_EQ(shownVersions, versions);
    }
}

// Clicks each header three times and compares the whole list with ReferenceOrder after each click.
// The list is not reset between columns, so every column but the first is sorted from an order
// that an earlier one left.
TEST(SymbolListSorting, EachColumnBothWaysAgainstReadelf)
{
    // The fixture's small tables, and one large library.
    std::vector<ListSource> sources = Sources();
    // Keeps at most three sources. The minimum matters, because resize with a larger number would
    // add empty sources when no library is listed.
    sources.resize(std::min<size_t>(sources.size(), 3));
    for (const ListSource& source : sources)
    {
        SCOPED_TRACE(source.file + " " + source.table);
        const std::vector<ReadelfSymbol> symbols = ReadelfTableRows(ReadReadelf(source.report), source.table);
        CShownList shown(source.file, source.table.c_str());
        EXPECT_EQ(shown.Arrows(), std::vector<int>(6, 0));
        for (int column = 0; column < 6; ++column)
        {
            SCOPED_TRACE("column " + std::to_string(column));
            // Made anew for each column, so the comparison also proves that the arrow of the
            // column sorted before has gone.
            std::vector<int> arrows(6, 0);
            // Another column starts ascending; a second click descends, a
            // third ascends again.
            for (int click : {0, 1, 2})
            {
                const bool descending = click == 1;
                shown.ClickHeader(column);
                EXPECT_EQ(shown.Rows(), ReferenceOrder(symbols, column, descending)) << "click " << click;
                arrows[column] = descending ? -1 : 1;
                EXPECT_EQ(shown.Arrows(), arrows) << "click " << click;
            }
        }
        // The texts stayed where the columns say.
        EXPECT_EQ(ViewsTest::ListColumnText(shown.list, 1), L"Address");
    }
}

// The list is sorted by size, descending, before anything is copied, so that shown order and table
// order differ and a copy in table order would be noticed.
TEST(SymbolListClipboard, CopiesTheSelectedRowsInShownOrder)
{
    const ListSource source = Sources().front();
    const std::vector<ReadelfSymbol> symbols = ReadelfTableRows(ReadReadelf(source.report), source.table);
    CShownList shown(source.file, source.table.c_str());
    shown.ClickHeader(2);
    shown.ClickHeader(2); // by size, descending
    const std::vector<Row> shownRows = ReferenceOrder(symbols, 2, true);
    ASSERT_EQ(shown.Rows(), shownRows);
    // The cases below use row 4.
    ASSERT_GE(shownRows.size(), 5u);
    const std::wstring sentinel = L"left alone";

    struct Case
    {
        const char* what;
        // {4, 1} is given out of order on purpose: the copy must hold row 1 before row 4, as
        // shown.
        std::vector<int> selection; // before the keys
        std::vector<std::vector<WORD>> keys;
        std::vector<Row> expected; // empty: the clipboard keeps the sentinel
    };
    const Case cases[] = {
        {"Ctrl+A, Ctrl+C", {}, {{VK_CONTROL, 'A'}, {VK_CONTROL, 'C'}}, shownRows},
        {"a selection", {4, 1}, {{VK_CONTROL, 'C'}}, {shownRows[1], shownRows[4]}},
        {"nothing selected", {}, {{VK_CONTROL, 'C'}}, {}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // Set again for each case, so that a changed clipboard can come from this case's keys
        // alone.
        SetClipboardText(sentinel);
        shown.SelectOnly(test.selection);
        SetFocus(shown.list);
        for (const auto& chord : test.keys)
            Press(chord);
        if (test.expected.empty())
        {
            // Ctrl+A after it shows that the keys before it were handled.
            Press({VK_CONTROL, 'A'});
            EXPECT_TRUE(WaitFor([&] { return shown.Selected().size() == shownRows.size(); }));
            EXPECT_EQ(ClipboardText(), sentinel);
        }
        else
        {
            // Waits for any change and not for the right text, so that a wrong copy fails at once
            // in the next line and shows its text.
            EXPECT_TRUE(WaitFor([&] { return ClipboardText() != sentinel; }));
            EXPECT_EQ(ClipboardText(), ClipboardLines(test.expected));
        }
    }
}

// Opens the menu by mouse and by keyboard and picks an item with the arrow keys. Copy must change
// the clipboard and leave one row selected; Select All must select the rows and leave the
// clipboard alone.
TEST(SymbolListClipboard, ContextMenuCopiesAndSelectsAll)
{
    const ListSource source = Sources().front();
    const std::vector<Row> rows = ListedRows(ReadelfTableRows(ReadReadelf(source.report), source.table));
    CShownList shown(source.file, source.table.c_str());
    const std::wstring sentinel = L"left alone";
    struct Case
    {
        const char* what;
        std::vector<WORD> keys; // none: a right-click on row 3
        // The menu opens with no item chosen, so the first press lands on the first item: 1 is
        // Copy, 2 is Select All.
        int downs;              // arrow presses to the item
        std::wstring expectedClipboard;
        size_t expectedSelected;
    };
    const Case cases[] = {
        {"Copy: the clicked row", {}, 1, ClipboardLines({rows[3]}), 1},
        {"Select All", {}, 2, sentinel, rows.size()},
        {"Shift+F10, Copy: the focused row", {VK_SHIFT, VK_F10}, 1, ClipboardLines({rows[3]}), 1},
        {"menu key, Select All", {VK_APPS}, 2, sentinel, rows.size()},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        SetClipboardText(sentinel);
        // For the mouse cases nothing is selected beforehand, so the right click itself has to
        // select row 3. The keyboard cases act on the row selected and focused here.
        shown.SelectOnly(test.keys.empty() ? std::vector<int>{} : std::vector<int>{3});
        if (!test.keys.empty())
            shown.FocusRow(3);
        std::vector<std::wstring> items;
        {
            // "#32768" is the window class of popup menus. The menu runs its own message loop
            // until it is closed, so the watcher has to be in place before it opens, and its
            // handler reads the items and closes the menu.
            TestSupport::CModalWatcher watcher(L"#32768", [&](HWND menuWindow) {
                HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
                for (int i = 0; i < GetMenuItemCount(menu); ++i)
                {
                    wchar_t text[64] = L"";
                    GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
                    items.push_back(text);
                }
                for (int i = 0; i < test.downs; ++i)
                    Press({VK_DOWN});
                Press({VK_RETURN});
            });
            if (test.keys.empty())
                shown.RightClickRow(3);
            else
                Press(test.keys);
            EXPECT_TRUE(WaitFor([&] { return watcher.Seen(); }));
        }
        // Handles what the closed menu may have left in the queue before the clipboard and the
        // selection are read.
        PumpMessages();
        // Copy and Select All first, then the commands every list page has.
        EXPECT_EQ(items, (std::vector<std::wstring>{L"Copy", L"Select All", L"Copy with Column Names",
                                                    L"Show Demangled Names", L"Go to Address..."}));
        EXPECT_EQ(ClipboardText(), test.expectedClipboard);
        EXPECT_EQ(shown.Selected().size(), test.expectedSelected);
    }
}

// One step of a find session on the fixture's ".dynsym", in table order:
// 0 "", 1 imported_counter, 2 compute_alias, 3 alpha_value, 4 compute_twice,
// 5 compute, 6 fallback, 7 Alpha_value, 8 ALPHA_name.
struct FindStep
{
    const char* what;
    // Dialog puts the text in by message, Typed presses its letters, and Cancelled fills the
    // dialog in but leaves with Esc. Next and Previous press F3 and Shift+F3 and open no find
    // dialog, so their text is null.
    enum Action
    {
        Dialog,
        Typed,
        Cancelled,
        Next,
        Previous
    } action;
    const wchar_t* text; // for the dialog
    bool matchCase;
    int row;                // the row found; -1: the not-found box
    const wchar_t* boxText; // for -1
};

// The steps form one session: each starts at the row and with the search text that the ones before
// it left, so they cannot be reordered or run alone.
TEST(SymbolListFind, DialogF3AndShiftF3)
{
    const ListSource source = Sources().front();
    CShownList shown(source.file, source.table.c_str());
    ASSERT_EQ(ListCellText(shown.list, 8, 0), L"ALPHA_name");
    shown.FocusRow(0);
    // Without case "alpha" is in rows 3, 7 and 8, so F3 goes 3, 7, 8 and back to 3. With case it
    // is in row 3 alone, which is reached from 7 by wrapping. Each step that finds a row expects
    // one other than the current row, so the wait on the focus below cannot be met by the old row.
    const FindStep steps[] = {
        {"typed, Enter: the next row without case", FindStep::Typed, L"alpha", false, 3, nullptr},
        {"F3", FindStep::Next, nullptr, false, 7, nullptr},
        {"F3 again", FindStep::Next, nullptr, false, 8, nullptr},
        {"F3 wraps to the top", FindStep::Next, nullptr, false, 3, nullptr},
        {"Shift+F3 wraps to the bottom", FindStep::Previous, nullptr, false, 8, nullptr},
        {"Shift+F3", FindStep::Previous, nullptr, false, 7, nullptr},
        {"match case, from 7", FindStep::Dialog, L"alpha", true, 3, nullptr},
        {"match case, upper", FindStep::Dialog, L"ALPHA", true, 8, nullptr},
        {"Esc changes nothing", FindStep::Cancelled, L"compute", false, 8, nullptr},
        {"not found", FindStep::Dialog, L"Compute", true, -1, L"No symbol name contains \"Compute\"."},
        {"F3 after it: the box again", FindStep::Next, nullptr, false, -1, L"No symbol name contains \"Compute\"."},
        {"a part of a name", FindStep::Dialog, L"_TWI", false, 4, nullptr},
    };
    // The row the last step ended on, which a search that finds nothing must leave selected and
    // focused.
    int current = 0;
    for (const FindStep& step : steps)
    {
        SCOPED_TRACE(step.what);
        std::wstring boxText;
        bool matchCaseShown = false;
        {
            // "#32770" is the class of the find dialog and of message boxes alike, so the handler
            // tells them apart by the find dialog's edit field. A box comes first when F3 repeats
            // a search that finds nothing.
            TestSupport::CModalWatcher watcher(L"#32770", [&](HWND dialog) {
                if (GetDlgItem(dialog, IDC_FIND_TEXT) == nullptr)
                {
                    boxText = TestSupport::TextOf(GetDlgItem(dialog, 0xFFFF)); // the message box
                    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                    return;
                }
                if (step.action == FindStep::Typed)
                {
                    // The edit has the focus; the last text (none yet) is selected.
                    for (const wchar_t* c = step.text; *c != L'\0'; ++c)
                        Press({static_cast<WORD>(towupper(*c))});
                    // Enter must not be pressed before the edit holds the whole text, or a part of
                    // it would be searched for.
                    TestSupport::WaitUntil(
                        [&] { return TestSupport::TextOf(GetDlgItem(dialog, IDC_FIND_TEXT)) == step.text; }, 5000);
                }
                else
                {
                    SetDlgItemTextW(dialog, IDC_FIND_TEXT, step.text);
                    SendDlgItemMessageW(dialog, IDC_FIND_MATCH_CASE, BM_SETCHECK,
                                        step.matchCase ? BST_CHECKED : BST_UNCHECKED, 0);
                }
                // Noted while the dialog is open, since its controls are gone when the test checks
                // this below.
                matchCaseShown = GetDlgItem(dialog, IDC_FIND_MATCH_CASE) != nullptr &&
                                 TestSupport::TextOf(GetDlgItem(dialog, IDC_FIND_MATCH_CASE)) == L"Match &case";
                Press({static_cast<WORD>(step.action == FindStep::Cancelled ? VK_ESCAPE : VK_RETURN)});
                // The not-found box follows the dialog on the same thread.
                if (step.row < 0)
                {
                    HWND box = nullptr;
                    TestSupport::WaitUntil(
                        [&] {
                            std::vector<HWND> dialogs =
                                TestSupport::VisibleThreadDialogs(GetWindowThreadProcessId(dialog, nullptr));
                            // The find dialog may still be visible while it closes, so it is not
                            // taken for the box; the wait looks again until another dialog is in
                            // front.
                            box = dialogs.empty() || dialogs.front() == dialog ? nullptr : dialogs.front();
                            return box != nullptr;
                        },
                        5000);
                    // If no box came in time boxText stays empty, and the comparison with the
                    // step's text fails below.
                    if (box != nullptr)
                    {
                        boxText = TestSupport::TextOf(GetDlgItem(box, 0xFFFF));
                        PostMessageW(box, WM_COMMAND, IDOK, 0);
                    }
                }
            });
            SetFocus(shown.list);
            switch (step.action)
            {
            case FindStep::Next:
                Press({VK_F3});
                break;
            case FindStep::Previous:
                Press({VK_SHIFT, VK_F3});
                break;
            default:
                Press({VK_CONTROL, 'F'});
                break;
            }
            const int expected = step.row < 0 ? current : step.row;
            // A search that finds nothing, or one cancelled, does not move the focus, so there is
            // no new row to wait for. Those steps wait until the watcher has seen a dialog and the
            // box text is as expected, which is empty for Esc.
            EXPECT_TRUE(WaitFor([&] {
                return step.row < 0 || step.action == FindStep::Cancelled
                           ? watcher.Seen() && boxText == (step.boxText ? step.boxText : L"")
                           : shown.Focused() == expected;
            }));
        }
        PumpMessages();
        if (step.action == FindStep::Dialog || step.action == FindStep::Typed)
        {
            EXPECT_TRUE(matchCaseShown);
        }
        if (step.row < 0)
        {
            EXPECT_EQ(boxText, step.boxText);
        }
        const int expected = step.row < 0 ? current : step.row;
        EXPECT_EQ(shown.Selected(), std::vector<int>{expected});
        EXPECT_EQ(shown.Focused(), expected);
        // After the dialog or the box has closed the focus must be back in the list, or the next
        // F3 would not reach it.
        EXPECT_EQ(GetFocus(), shown.list);
        current = expected;
    }
}

// Searches a large library's list for the name in its last row, from row 0, and checks that the
// row found, out of view before, has been scrolled into view.
TEST(SymbolListFind, FoundRowIsScrolledIntoView)
{
    std::vector<ListSource> sources = Sources();
    ASSERT_GT(sources.size(), 2u);
    const ListSource& source = sources[2];
    SCOPED_TRACE(source.file);
    const std::vector<Row> rows = ListedRows(ReadelfTableRows(ReadReadelf(source.report), source.table));
    // The last row's name, and the first row after row 0 whose name has it.
    const std::wstring text = rows.back()[0];
    ASSERT_FALSE(text.empty());
    // The find starts after the focused row 0, so the expected row is looked for from 1. It may
    // come before the last row, as any name that contains the text counts.
    int expected = -1;
    for (size_t i = 1; i < rows.size() && expected < 0; ++i)
    {
        if (rows[i][0].find(text) != std::wstring::npos)
            expected = static_cast<int>(i);
    }
    // Far enough down that the row cannot be in view from the start; the check on IsRowInView
    // below confirms it.
    ASSERT_GT(expected, 100);
    CShownList shown(source.file, source.table.c_str());
    shown.FocusRow(0);
    ASSERT_FALSE(shown.IsRowInView(expected));
    {
        TestSupport::CModalWatcher watcher(L"#32770", [&](HWND dialog) {
            SetDlgItemTextW(dialog, IDC_FIND_TEXT, text.c_str());
            // The expected row was found with a case-sensitive search, so the dialog has to match
            // case too.
            SendDlgItemMessageW(dialog, IDC_FIND_MATCH_CASE, BM_SETCHECK, BST_CHECKED, 0);
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        Press({VK_CONTROL, 'F'});
        EXPECT_TRUE(WaitFor([&] { return shown.Focused() == expected; }));
    }
    PumpMessages();
    EXPECT_EQ(shown.Selected(), std::vector<int>{expected});
    EXPECT_TRUE(shown.IsRowInView(expected));
}

// A list view that runs out of memory from a row on: the page's list, made
// to refuse rows or texts as a list without memory does.
struct ListFailure
{
    // Any other value, such as the 0 it starts with, makes the list refuse nothing.
    UINT message = 0; // LVM_INSERTITEMW or LVM_SETITEMTEXTW
    int fromRow = 0;
    int fromColumn = 0;  // for texts
    bool silent = false; // a text dropped and success reported, as Wine's list does
};
// Global because a window procedure gets no argument of the test's own. It is read at each
// message, so it stays in force for as long as the list lives.
ListFailure g_failure;
// The list's own procedure, kept by the hook when it replaces it; messages that are not refused
// are passed on to it.
WNDPROC g_listProcedure = nullptr;
// The texts read back from the list.
int g_textsRead = 0;

LRESULT CALLBACK FailingListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    // lParam points to an item for some messages only, so item is not read until the message has
    // been checked.
    const LVITEMW* item = reinterpret_cast<const LVITEMW*>(lParam);
    if (message == LVM_GETITEMTEXTW)
        ++g_textsRead;
    // -1 is how a list view reports that a row could not be inserted. The row is in the item here,
    // while LVM_SETITEMTEXTW below carries it in wParam.
    if (message == g_failure.message && message == LVM_INSERTITEMW && item->iItem >= g_failure.fromRow)
        return -1;
    if (message == g_failure.message && message == LVM_SETITEMTEXTW && static_cast<int>(wParam) >= g_failure.fromRow &&
        item->iSubItem >= g_failure.fromColumn)
        return g_failure.silent ? TRUE : FALSE;
    return CallWindowProcW(g_listProcedure, list, message, wParam, lParam);
}

// Windows calls a CBT hook with HCBT_CREATEWND before the new window gets its first message, so
// the list is replaced before a row can be inserted. For other codes wParam need not be a window,
// which is why the code is tested first.
LRESULT CALLBACK SubclassNewLists(int code, WPARAM wParam, LPARAM lParam)
{
    const HWND window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND && ViewsTest::ClassOf(window) == L"SysListView32")
        g_listProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FailingListProcedure)));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A list that runs out of memory keeps its first rows whole, says so above
// it, and its commands see those rows alone; one that can hold none fails.
// A text dropped without a word is found by reading the texts back, which
// the page does only when memory could have run short: here when the test
// has reserved most of the address space.
TEST(SymbolPage, ListOutOfMemoryShowsTheRowsThatFit)
{
    const ListSource source = Sources().front();
    const std::vector<ReadelfSymbol> all = ReadelfTableRows(ReadReadelf(source.report), source.table);
    ASSERT_EQ(9u, all.size());
    struct Case
    {
        const char* what;
        ListFailure failure;
        int shown; // 0: the page fails
        bool shortOfMemory;
    };
    // The second and third numbers are the first row and column refused, and a row with a missing
    // text does not count: a text refused in row 4, column 2 leaves rows 0 to 3, so 4 are shown.
    // The table's last row is 8, so a failure from row 9 on refuses nothing.
    const Case cases[] = {
        {"rows refused from row 5", {LVM_INSERTITEMW, 5, 0}, 5, false},
        {"a text refused in row 4", {LVM_SETITEMTEXTW, 4, 2}, 4, false},
        {"a text dropped in row 3", {LVM_SETITEMTEXTW, 3, 4, true}, 3, true},
        {"a text dropped in row 0", {LVM_SETITEMTEXTW, 0, 5, true}, 0, true},
        {"nothing refused", {LVM_INSERTITEMW, 9, 0}, 9, false},
        {"nothing refused, memory short", {LVM_INSERTITEMW, 9, 0}, 9, true},
        {"no row fits", {LVM_SETITEMTEXTW, 0, 0}, 0, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // The failure and the count have to be set before the page is made, because the rows are
        // inserted while it is being built.
        g_failure = test.failure;
        g_textsRead = 0;
        // Limited to this thread, on which the page and its list are created.
        HHOOK hook = SetWindowsHookExW(WH_CBT, &SubclassNewLists, nullptr, GetCurrentThreadId());
        ASSERT_NE(nullptr, hook);
        std::unique_ptr<CShownList> made;
        {
            // Lives in this block alone, so the address space is given back before the list is
            // read and driven.
            std::unique_ptr<CAddressSpaceLeft> reserved;
            if (test.shortOfMemory)
                reserved.reset(new CAddressSpaceLeft(Framework::Win32::kAmpleMemoryRoom / 4));
            // std::bad_alloc is the expected end when not one row fits; made then stays null,
            // which is checked below. Any other exception fails the test.
            try
            {
                made.reset(new CShownList(source.file, source.table.c_str()));
            }
            catch (const std::bad_alloc&)
            {
            }
        }
        // Later windows are made without the hook, but this list keeps the replaced procedure. The
        // number of texts read is checked before Rows() is called, as the test's own reading could
        // add to it.
        UnhookWindowsHookEx(hook);
        // With room to spare the list is believed; short, it is read back.
        if (test.shortOfMemory)
            EXPECT_GE(g_textsRead, test.shown * SymbolColumnCount);
        else
            EXPECT_EQ(0, g_textsRead);
        if (test.shown == 0)
        {
            EXPECT_EQ(nullptr, made);
            continue;
        }
        ASSERT_NE(nullptr, made);
        CShownList& shown = *made;
        // The rows the list should hold. The comparisons of copying and sorting below use these
        // and not the whole table.
        const std::vector<ReadelfSymbol> fitting(all.begin(), all.begin() + test.shown);
        ASSERT_EQ(test.shown, shown.Count());
        EXPECT_EQ(ListedRows(fitting), shown.Rows());

        const std::vector<HWND> lines = ViewsTest::ChildrenInPlaceOrder(shown.Page().hwnd, L"Static");
        // With all nine rows shown there must be no line about memory, and the list keeps its
        // usual place at the top.
        if (test.shown == 9)
        {
            EXPECT_TRUE(lines.empty());
            EXPECT_EQ(10, ViewsTest::RectInParent(shown.list).top);
            continue;
        }
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(L"This table has 9 rows; the list shows the first " + std::to_wstring(test.shown) +
                      L": there is not enough memory for more.",
                  ViewsTest::TextOf(lines[0]));
        EXPECT_TRUE(IsWindowVisible(lines[0]));
        EXPECT_LE(ViewsTest::RectInParent(lines[0]).bottom, ViewsTest::RectInParent(shown.list).top);

        // "fallback" is row 6, beyond the list's rows.
        shown.SelectOnly({1});
        shown.FocusRow(1);
        // Gives the commands a search text directly, so that F3 searches at once without the find
        // dialog.
        shown.Page().GetCommands()->SetFindText(L"fallback", false);
        SetFocus(shown.list);
        EXPECT_EQ(L"No symbol name contains \"fallback\". Only the first " + std::to_wstring(test.shown) +
                      L" rows were searched.",
                  ListDriving::MessageBoxTextOf([] { Press({VK_F3}); }));
        EXPECT_EQ(std::vector<int>{1}, shown.Selected());

        // Ctrl+A and Ctrl+C must copy the rows the list holds, not the table's full nine.
        SetClipboardText(L"left alone");
        SetFocus(shown.list);
        Press({VK_CONTROL, 'A'});
        Press({VK_CONTROL, 'C'});
        EXPECT_TRUE(WaitFor([&] { return ClipboardText() != L"left alone"; }));
        EXPECT_EQ(ClipboardLines(ListedRows(fitting)), ClipboardText());

        // The first click on a header sorts ascending and the second descending, which is the
        // order of these two values. Sorting must not bring in a row that did not fit.
        for (bool descending : {false, true})
        {
            shown.ClickHeader(0);
            EXPECT_EQ(ReferenceOrder(fitting, 0, descending), shown.Rows()) << descending;
        }
    }
}

} // namespace
