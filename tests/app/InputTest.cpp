// The list commands given as a user gives them: Zentrel.exe in its own
// process, mouse clicks and keys sent as real input to its windows, the
// result read back from its controls.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "app/Resource.h"
#include "elf/SymbolTable.h"
#include "views/win32/ListResource.h"
#include "tests/common/ElfBuilder.h"
#include "tests/common/Program.h"
#include "tests/common/TempFile.h"
#include "tests/common/WindowProbe.h"

using namespace TestSupport;

namespace {

// Time limit passed to the waits. The program handles input in its own process and in its own
// time, so a test waits for a result instead of reading it right after a key or click.
constexpr DWORD kAnswerMs = 15000;

// One row of test data. The two numbers are 32 bits wide because they are copied byte for byte
// into the four-byte fields of a symbol entry.
struct Symbol
{
    const char* name;
    uint32_t address;
    uint32_t size;
};

// Names, addresses and sizes in three different orders; two C++ names.
const Symbol kSymbols[] = {
    {"main", 0x08049010, 0x20},
    {"_ZN6shapes4areaEii", 0x08049100, 0x10},
    {"counter", 0x0804a000, 4},
    {"zeta", 0x08049030, 8},
    {"alpha", 0x08049200, 2},
    {"beta_helper", 0x08049050, 0x40},
    {"_ZNK6shapes3Box6VolumeEv", 0x08049300, 6},
    {"omega", 0x08049020, 1},
    {"delta", 0x08049400, 0x30},
    {"kappa", 0x08049040, 3},
};
// Ten symbols and the null symbol before them make 11 rows. An unsorted list shows a symbol one
// row below its index in the array: "delta" has index 8 and stands in row 9. Tests use fixed rows
// such as 2, 3 and 7, so a new order of the array changes what they expect.
constexpr int kRows = 1 + static_cast<int>(sizeof(kSymbols) / sizeof(kSymbols[0]));

// Builds a small ELF file in memory with a string table and a symbol table that refers to it. Each
// entry is put together by hand as the 16 bytes of a 32-bit ELF symbol: name offset at 0, address
// at 4, size at 8, type and binding at 12, section index at 14.
std::string SymbolFileBytes()
{
    CStringTable names;
    Bytes entries(16, 0); // the null symbol
    for (const Symbol& symbol : kSymbols)
    {
        // Zeroed first, since byte 13 is not set below and must not hold a stray value.
        uint8_t entry[16] = {};
        // The entry holds an offset into the string table, not the text, so the name has to be
        // added before the entry can be filled.
        const uint32_t name = names.Add(symbol.name);
        std::memcpy(entry, &name, 4);
        std::memcpy(entry + 4, &symbol.address, 4);
        std::memcpy(entry + 8, &symbol.size, 4);
        entry[12] = 0x12; // global function
        // The section index is stored low byte first: 0xf1 then 0xff reads as 0xfff1. An absolute
        // symbol belongs to no section, so the file needs none for the addresses.
        entry[14] = 0xf1; // SHN_ABS
        entry[15] = 0xff;
        entries.insert(entries.end(), entry, entry + 16);
    }
    CElfBuilder builder;
    const unsigned strtab = builder.AddSection(".strtab", 3, names.GetBytes());
    const unsigned symtab = builder.AddSection(CSymbolTable::SymbolTableName, 2, entries);
    // Names are looked up through this link, so the string table is added first and its index
    // kept. Without the link the name offsets would point into no known table.
    builder.Section(symtab).sh_link = strtab;
    const Bytes bytes = builder.Build().bytes;
    return std::string(bytes.begin(), bytes.end());
}

// The window with the focus in another process's thread. GetFocus answers only for the calling
// thread's own input queue, hence the thread query. Null when the query fails or the thread has no
// focus.
HWND FocusOf(DWORD thread)
{
    GUITHREADINFO info = {};
    // The call fails unless the size is filled in beforehand.
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

// Descending order is checked by walking the texts backwards as an ascending run, so equal
// neighbours pass in both directions. An empty column passes too, so a caller has to check the
// count itself.
bool IsSortedBy(const std::vector<std::wstring>& texts, bool descending)
{
    return descending ? std::is_sorted(texts.rbegin(), texts.rend()) : std::is_sorted(texts.begin(), texts.end());
}

class ListInputTest : public ::testing::Test
{
protected:
    // Starts a new program on a new file for each test, so no sorting or selection carries over.
    // The steps depend on each other: the frame gives the document, the document the tree, and
    // real keys reach the program only once its frame is in the foreground.
    void SetUp() override
    {
        const std::string bytes = SymbolFileBytes();
        path = folder.Write(L"symbols.elf", Bytes(bytes.begin(), bytes.end()));
        program.reset(new CProgram(ZENTREL_EXE, L"\"" + path + L"\""));
        ASSERT_TRUE(program->Started());
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<HWND> frames = TopLevelWindows(program->Id(), L"ZentrelFrame");
            frame = frames.empty() ? nullptr : frames.front();
            // Document() reads the frame member, so it is stored first and tested for null before
            // the call.
            return frame != nullptr && IsWindowVisible(frame) && Document() != nullptr;
        }));
        thread = GetWindowThreadProcessId(frame, nullptr);
        tree = Tree();
        ASSERT_NE(nullptr, tree);
        SetForegroundWindow(frame);
        ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == frame; }, kAnswerMs));
    }

    void TearDown() override
    {
        // TearDown also runs after a SetUp that failed, when there may be no program yet.
        if (program)
            program->Kill(0);
    }

    HWND Document() const
    {
        for (HWND client : ChildrenOf(frame, L"MDIClient"))
        {
            std::vector<HWND> documents = ChildrenOf(client, L"OptionWindow");
            if (!documents.empty())
                return documents.front();
        }
        return nullptr;
    }
    HWND Tree() const
    {
        for (HWND child : DescendantsOf(Document()))
        {
            if (ClassOf(child) == L"SysTreeView32")
                return child;
        }
        return nullptr;
    }
    // Item handles belong to the other process: they can be sent back to its tree but not read
    // here.
    HTREEITEM Item(const std::wstring& text) const { return RemoteTopLevelItem(program->Process(), tree, text); }
    // The list of the page of a top-level tree item, shown; null without one.
    HWND ShowList(const std::wstring& itemText, const wchar_t* pageClass)
    {
        HTREEITEM item = Item(itemText);
        if (item == nullptr)
            return nullptr;
        // SendMessageW returns only after the tree has handled the selection, so the page is
        // looked for right away, without a wait.
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        for (HWND child : DescendantsOf(Document()))
        {
            // Visibility counts as well as the class, so that a hidden page of the same class is
            // passed over.
            if (ClassOf(child) == pageClass && IsWindowVisible(child))
            {
                std::vector<HWND> lists = ChildrenOf(child, L"SysListView32");
                return lists.empty() ? nullptr : lists.front();
            }
        }
        return nullptr;
    }
    // The symbol list, shown and given the focus by a click on its row.
    HWND FocusSymbols(int row = 0)
    {
        HWND list = ShowList(L"Symbols", L"CELFSymbolView");
        if (list == nullptr || SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) != kRows)
            return nullptr;
        ClickRow(list, row);
        if (!WaitUntil([&] { return FocusOf(thread) == list && Selected(list) == std::vector<int>{row}; }, kAnswerMs))
            return nullptr;
        return list;
    }

    void ClickRow(HWND list, int row, bool right = false)
    {
        const RECT rect = RemoteListRowRect(program->Process(), list, row);
        ClickAt(POINT{rect.left + 20, (rect.top + rect.bottom) / 2}, right);
    }
    // A click on a column's header, offset pixels right of its left edge:
    // clicks in a row are set apart so that they never make a double click.
    void ClickHeader(HWND list, int column, int offset)
    {
        // The header is a window of its own and its handle is a plain value, so it can be asked
        // for across processes without shared memory.
        HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        RECT area = {};
        GetWindowRect(header, &area);
        // The column's left edge is the header's edge plus the widths of the columns before it;
        // for column 2 those are the widths of columns 0 and 1.
        int left = area.left;
        for (int i = 0; i < column; ++i)
            left += static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
        ClickAt(POINT{left + offset, (area.top + area.bottom) / 2});
    }
    // HDF_SORTUP, HDF_SORTDOWN or 0 for no arrow. A format that could not be read gives -1, so it
    // is not taken for a column without an arrow.
    int Arrow(HWND list, int column) const
    {
        HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        const int format = RemoteHeaderFormat(program->Process(), header, column);
        return format < 0 ? -1 : format & (HDF_SORTUP | HDF_SORTDOWN);
    }
    std::vector<std::wstring> Column(HWND list, int column) const
    {
        return RemoteListColumn(program->Process(), list, column);
    }
    // Asks row by row, one message each, which suits a list of a few rows. The state comes back as
    // the message's result, so no memory in the other process is needed.
    std::vector<int> Selected(HWND list) const
    {
        std::vector<int> rows;
        const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < count; ++row)
        {
            if (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) & LVIS_SELECTED)
                rows.push_back(row);
        }
        return rows;
    }
    int Focused(HWND list) const
    {
        // Starting from -1 searches from the first row, and the answer is -1 when no row has the
        // focus.
        return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    }
    // The one visible dialog or popup menu of the program, once it is set up.
    HWND WaitForModal(const wchar_t* className = L"#32770") const
    {
        return WaitForModalOf(program->Id(), className, kAnswerMs);
    }
    bool WaitForNoModal() const { return WaitForNoModalOf(program->Id(), kAnswerMs); }
    // The context menu's item at index chosen with the arrow keys.
    void ChooseFromMenu(int index)
    {
        // #32768 is the window class of popup menus. A failed assertion here leaves only this
        // helper, and the calling test goes on.
        ASSERT_NE(nullptr, WaitForModal(L"#32768"));
        // A menu opens with nothing highlighted, so the first Down reaches item 0 and index 2
        // takes three presses. The arrow keys skip separators, so index does not count them.
        std::vector<WORD> keys(static_cast<size_t>(index) + 1, VK_DOWN);
        for (WORD key : keys)
            Press({key});
        Press({VK_RETURN});
        EXPECT_TRUE(WaitForNoModal());
    }
    // What the program has put on the clipboard after the command given.
    std::wstring ClipboardAfter(const std::function<void()>& command)
    {
        // The marker makes a copy visible even if the clipboard already held the same text. On a
        // timeout the last text read is returned, so the caller's comparison fails and shows it.
        PutClipboardText(L"<before>");
        command();
        std::wstring text;
        WaitUntil(
            [&] {
                text = ReadClipboardText();
                // A clipboard held open by another process reads as busy, which is no result yet,
                // so the wait goes on.
                return text != L"<before>" && text != L"<clipboard busy>";
            },
            kAnswerMs);
        return text;
    }

    // Members are destroyed in reverse order, so the program goes before the folder that holds its
    // file.
    CTempFolder folder{L"zentrel-input-tests"};
    std::wstring path;
    std::unique_ptr<CProgram> program;
    HWND frame = nullptr;
    HWND tree = nullptr;
    DWORD thread = 0;
};

// Ascending, descending, ascending, with the arrow, from clicks of the
// mouse: each click is one sort. A notification that comes back to the list
// sorts it again within the same click.
TEST_F(ListInputTest, HeaderClicksSortUpDownUpWithTheArrow)
{
    struct Page
    {
        const wchar_t* item;
        const wchar_t* pageClass;
        int textColumn; // sorted by its text
        int other;
    } pages[] = {{L"Symbols", L"CELFSymbolView", 0, 1}, {L"Section Table", L"CTablePage", 1, 2}};
    for (const Page& page : pages)
    {
        SCOPED_TRACE(Narrow(page.item));
        HWND list = ShowList(page.item, page.pageClass);
        ASSERT_NE(nullptr, list);
        // The same column is clicked three times, at 10, 22 and 34 pixels from its left edge.
        const bool descending[] = {false, true, false};
        for (int click = 0; click < 3; ++click)
        {
            SCOPED_TRACE("click " + std::to_string(click + 1));
            const int arrow = descending[click] ? HDF_SORTDOWN : HDF_SORTUP;
            ClickHeader(list, page.textColumn, 10 + 12 * click);
            // The arrow is waited for first, and the rows are read only once it shows the new
            // direction.
            EXPECT_TRUE(WaitUntil([&] { return Arrow(list, page.textColumn) == arrow; }, kAnswerMs))
                << Arrow(list, page.textColumn);
            const std::vector<std::wstring> names = Column(list, page.textColumn);
            // Without this check a column that came back empty would count as sorted.
            EXPECT_EQ(static_cast<size_t>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)), names.size());
            EXPECT_TRUE(IsSortedBy(names, descending[click]));
            EXPECT_EQ(0, Arrow(list, page.other));
        }
        // Another column starts ascending, and the first loses its arrow.
        ClickHeader(list, page.other, 10);
        EXPECT_TRUE(WaitUntil([&] { return Arrow(list, page.other) == HDF_SORTUP; }, kAnswerMs));
        EXPECT_EQ(0, Arrow(list, page.textColumn));
    }
    // The symbols by address: numbers, not texts.
    HWND list = ShowList(L"Symbols", L"CELFSymbolView");
    // The address order from the loop's last click on this page must still hold after a visit to
    // another page. The null symbol is in row 0, so row 1 holds the lowest address of the array,
    // that of "main".
    std::vector<std::wstring> addresses = Column(list, 1);
    EXPECT_TRUE(IsSortedBy(addresses, false));
    EXPECT_EQ(L"0x08049010", addresses[1]);
}

TEST_F(ListInputTest, CtrlAThenAClickSelectsTheClickedRowAlone)
{
    HWND list = FocusSymbols(0);
    ASSERT_NE(nullptr, list);
    Press({VK_CONTROL, 'A'});
    EXPECT_TRUE(WaitUntil([&] { return Selected(list).size() == static_cast<size_t>(kRows); }, kAnswerMs));
    ClickRow(list, 4);
    EXPECT_TRUE(WaitUntil([&] { return Selected(list) == std::vector<int>{4}; }, kAnswerMs));
    EXPECT_EQ(4, Focused(list));
}

TEST_F(ListInputTest, CtrlCCopiesTheSelectedRowsAndTheMenuWithColumnNames)
{
    HWND list = FocusSymbols(2);
    ASSERT_NE(nullptr, list);
    std::wstring row;
    // The expected text is built from the cells shown, joined by tabs, so it follows whatever the
    // list displays.
    for (int column = 0; column < 6; ++column)
        row += (column > 0 ? L"\t" : L"") + RemoteListCellText(program->Process(), list, 2, column);
    EXPECT_EQ(row + L"\r\n", ClipboardAfter([&] { Press({VK_CONTROL, 'C'}); }));

    // The context menu by a right click: Copy with Column Names.
    const std::wstring copied = ClipboardAfter([&] {
        ClickRow(list, 2, true);
        // Index 2 is Copy with Column Names, whose text is the same row under a line of headings.
        ChooseFromMenu(2);
    });
    EXPECT_EQ(L"Name\tAddress\tSize\tType\tBinding\tSection\r\n" + row + L"\r\n", copied);
}

TEST_F(ListInputTest, CtrlFFindsAndF3AndShiftF3FindTheNextAndThePrevious)
{
    HWND list = FocusSymbols(0);
    ASSERT_NE(nullptr, list);
    const std::vector<std::wstring> names = Column(list, 0);
    std::vector<int> matches;
    for (int row = 0; row < kRows; ++row)
    {
        if (names[static_cast<size_t>(row)].find(L"ta") != std::wstring::npos)
            matches.push_back(row);
    }
    // "zeta", "beta_helper" and "delta" contain "ta", in rows 4, 6 and 9. Three matches are needed
    // to step forward twice and back once.
    ASSERT_EQ(3u, matches.size());

    Press({VK_CONTROL, 'F'});
    HWND dialog = WaitForModal();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(L"Find Symbol", TextOf(dialog));
    TypeText(L"ta");
    Press({VK_RETURN});
    // The search starts from row 0, so Enter selects row 4, F3 goes to 6 and then 9, and Shift+F3
    // returns to 6.
    EXPECT_TRUE(WaitUntil([&] { return Selected(list) == std::vector<int>{matches[0]}; }, kAnswerMs));
    Press({VK_F3});
    EXPECT_TRUE(WaitUntil([&] { return Selected(list) == std::vector<int>{matches[1]}; }, kAnswerMs));
    Press({VK_F3});
    EXPECT_TRUE(WaitUntil([&] { return Selected(list) == std::vector<int>{matches[2]}; }, kAnswerMs));
    Press({VK_SHIFT, VK_F3});
    EXPECT_TRUE(WaitUntil([&] { return Selected(list) == std::vector<int>{matches[1]}; }, kAnswerMs));
    EXPECT_EQ(matches[1], Focused(list));

    // A table's Find dialog names no symbol.
    HWND table = ShowList(L"Section Table", L"CTablePage");
    ASSERT_NE(nullptr, table);
    ClickRow(table, 1);
    // Ctrl+F acts on the focused list, so the key waits until the table has the focus; the
    // dialog's title then tells which list took the command.
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(thread) == table; }, kAnswerMs));
    Press({VK_CONTROL, 'F'});
    dialog = WaitForModal();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(L"Find", TextOf(dialog));
    Press({VK_ESCAPE});
    EXPECT_TRUE(WaitForNoModal());
}

TEST_F(ListInputTest, CtrlGGoesToTheRowThatHoldsTheAddress)
{
    HWND list = FocusSymbols(0);
    ASSERT_NE(nullptr, list);
    Press({VK_CONTROL, 'G'});
    HWND dialog = WaitForModal();
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(L"Go to Address", TextOf(dialog));
    // Inside "delta" (0x08049400, 0x30 bytes).
    TypeText(L"0804942f");
    Press({VK_RETURN});
    EXPECT_TRUE(WaitForNoModal());
    const std::vector<std::wstring> names = Column(list, 0);
    // If the name is missing this becomes the number of rows, which no selected row can equal, so
    // the check below fails.
    const int delta = static_cast<int>(std::find(names.begin(), names.end(), L"delta") - names.begin());
    EXPECT_TRUE(WaitUntil([&] { return Selected(list) == std::vector<int>{delta}; }, kAnswerMs));
}

// Show Demangled Names from the menu of Shift+F10, on and off again.
TEST_F(ListInputTest, ShiftF10MenuTurnsDemangledNamesOnAndOff)
{
    HWND list = FocusSymbols(2);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(L"_ZN6shapes4areaEii", RemoteListCellText(program->Process(), list, 2, 0));
    Press({VK_SHIFT, VK_F10});
    ChooseFromMenu(3);
    EXPECT_TRUE(WaitUntil(
        [&] { return RemoteListCellText(program->Process(), list, 2, 0) == L"shapes::area(int, int)"; }, kAnswerMs))
        << Narrow(RemoteListCellText(program->Process(), list, 2, 0));
    // One command changes the whole list, so the other rows are read without a further wait.
    // "counter" is not a mangled name and must stay as it is.
    EXPECT_EQ(L"shapes::Box::Volume() const", RemoteListCellText(program->Process(), list, 7, 0));
    EXPECT_EQ(L"counter", RemoteListCellText(program->Process(), list, 3, 0));
    Press({VK_SHIFT, VK_F10});
    ChooseFromMenu(3);
    EXPECT_TRUE(WaitUntil([&] { return RemoteListCellText(program->Process(), list, 2, 0) == L"_ZN6shapes4areaEii"; },
                          kAnswerMs));
}

// Tab from the tree into the list, Shift+Tab back.
TEST_F(ListInputTest, TabAndShiftTabMoveBetweenTheTreeAndTheList)
{
    HWND list = FocusSymbols(0);
    ASSERT_NE(nullptr, list);
    // The click in FocusSymbols put the focus in the list, so the way back to the tree is tried
    // first.
    Press({VK_SHIFT, VK_TAB});
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(thread) == tree; }, kAnswerMs));
    Press({VK_TAB});
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(thread) == list; }, kAnswerMs));
}

} // namespace
