// A table of billions of rows in the real program: Zentrel.exe in its own
// process opens relocation sections that share one run of entries, its
// "Relocations" page is read back from its controls, and long work over the
// rows (Find, F3, a sort, Select All, a copy) is stopped by a real Esc. The
// times taken are printed.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "tests/common/HostileFiles.h"
#include "tests/common/Program.h"
#include "tests/common/TempFile.h"
#include "tests/common/WindowProbe.h"
#include "views/win32/ListResource.h"

using namespace TestSupport;

namespace {

constexpr DWORD kAnswerMs = 20000;
// From the Esc to the program answering again: far more than it takes,
// far less than the work it stopped.
constexpr DWORD kStopMs = 5000;
// The row clicked before the work, whose selection and focus must stay.
constexpr int kClickedRow = 3;

double SecondsSince(const LARGE_INTEGER& start)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

LARGE_INTEGER Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

// Sections of this many entries each, over one run of them.
constexpr unsigned kRunEntries = 131072;
// 16,385 sections: 2,147,614,720 rows.
constexpr unsigned kHugeCopies = 16385;

class HugeTableInputTest : public testing::Test
{
protected:
    void SetUp() override { Open(kHugeCopies); }

    // Zentrel.exe on copies sections over one run of entries, "Relocations"
    // shown.
    void Open(unsigned copies)
    {
        const Proof::HostileCase huge = Proof::MakeOverlappingRelocations(kRunEntries, copies);
        path = folder.Write(Widen(huge.name + ".elf"), huge.bytes);
        const LARGE_INTEGER start = Now();
        program.reset(new CProgram(ZENTREL_EXE, L"\"" + path + L"\""));
        ASSERT_TRUE(program->Started());
        frame = WaitForFrameWithTree(program->Id(), &tree);
        ASSERT_NE(nullptr, frame);
        thread = GetWindowThreadProcessId(frame, nullptr);
        SetForegroundWindow(frame);
        ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == frame; }, kAnswerMs));
        list = ShowRelocations();
        ASSERT_NE(nullptr, list);
        std::printf("open the file and show \"Relocations\": %.2f s\n", SecondsSince(start));
    }

    void TearDown() override
    {
        if (program)
            program->Kill(0);
    }

    // The "Relocations" item selected as the tree selects it; its page's
    // list once the page shows.
    HWND ShowRelocations()
    {
        HTREEITEM item = RemoteTopLevelItem(program->Process(), tree, L"Relocations");
        if (item == nullptr)
            return nullptr;
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        HWND found = nullptr;
        WaitUntil(
            [&] {
                for (HWND child : DescendantsOf(frame))
                {
                    if (ClassOf(child) != L"CTablePage" || !IsWindowVisible(child))
                        continue;
                    page = child;
                    const std::vector<HWND> lists = ChildrenOf(child, L"SysListView32");
                    found = lists.empty() ? nullptr : lists.front();
                }
                return found != nullptr;
            },
            kAnswerMs);
        return found;
    }

    // The row clicked, the list focused and the row alone selected.
    bool ClickRow(int row)
    {
        const RECT rect = RemoteListRowRect(program->Process(), list, row);
        if (rect.bottom <= rect.top)
            return false;
        ClickAt(POINT{rect.left + 20, (rect.top + rect.bottom) / 2});
        return WaitUntil([&] { return FocusOf(thread) == list && SelectionIs(row); }, kAnswerMs);
    }

    LRESULT Ask(UINT message, WPARAM wParam, LPARAM lParam) const
    {
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(list, message, wParam, lParam, SMTO_ABORTIFHUNG, kAnswerMs, &answer))
            return -2;
        return static_cast<LRESULT>(answer);
    }

    // row selected alone, and focused. The list's own counts: a walk over a
    // hundred million rows would take minutes.
    bool SelectionIs(int row) const
    {
        return Ask(LVM_GETSELECTEDCOUNT, 0, 0) == 1 &&
               Ask(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == row &&
               Ask(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED) == row;
    }

    // The text of the program's progress window, empty while it shows none.
    std::wstring Progress() const
    {
        for (HWND window : TopLevelWindows(program->Id(), L"Static"))
        {
            if (!IsWindowVisible(window))
                continue;
            // From the window's own text, not by a message the busy
            // program would have to answer.
            wchar_t text[128] = {};
            GetWindowTextW(window, text, 128);
            if (text[0] != L'\0')
                return text;
        }
        return std::wstring();
    }
    bool ProgressStartsWith(const std::wstring& prefix) const
    {
        return Progress().compare(0, prefix.size(), prefix) == 0;
    }

    // From an Esc pressed while the work named what shows its progress, to
    // the program answering again without the window: the seconds taken.
    double StopByEsc(const std::wstring& what)
    {
        const std::wstring prefix = what + L": ";
        EXPECT_TRUE(WaitUntil([&] { return ProgressStartsWith(prefix); }, kAnswerMs)) << Narrow(Progress());
        EXPECT_NE(std::wstring::npos, Progress().find(L"(Esc stops)")) << Narrow(Progress());
        const LARGE_INTEGER pressed = Now();
        Press({VK_ESCAPE});
        EXPECT_TRUE(WaitUntil([&] { return Progress().empty() && Ask(WM_NULL, 0, 0) == 0; }, kStopMs))
            << Narrow(Progress());
        return SecondsSince(pressed);
    }

    CTempFolder folder{L"zentrel-huge-table-tests"};
    std::wstring path;
    std::unique_ptr<CProgram> program;
    HWND frame = nullptr;
    HWND tree = nullptr;
    HWND page = nullptr;
    HWND list = nullptr;
    DWORD thread = 0;
};

// The list holds the first hundred million rows and the line above it says
// how many the file's sections hold.
TEST_F(HugeTableInputTest, TheLineSaysHowManyRowsThereAreAndTheListHoldsTheFirst)
{
    const std::vector<HWND> lines = ChildrenOf(page, L"Static");
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(L"This table has 2,147,614,720 rows; the list shows the first 100,000,000.", TextOf(lines.front()));
    EXPECT_TRUE(IsWindowVisible(lines.front()));
    EXPECT_EQ(100000000, Ask(LVM_GETITEMCOUNT, 0, 0));
    // The last row shown is an entry of the shared run: 0x1000 + 4 * (row %
    // 131,072).
    EXPECT_EQ(L"0x000793FC", RemoteListCellText(program->Process(), list, 99999999, 1));
}

// Go to Address among a hundred million rows: as each key is typed the line
// names the row whose entry patches the address, and Enter selects it.
TEST_F(HugeTableInputTest, GoToAddressNamesAndSelectsItsRowAsTheKeysAreTyped)
{
    ASSERT_TRUE(ClickRow(kClickedRow));
    Press({VK_CONTROL, 'G'});
    HWND dialog = WaitForModalOf(program->Id(), L"#32770", kAnswerMs);
    ASSERT_NE(nullptr, dialog);
    HWND line = GetDlgItem(dialog, IDC_GOTO_RESULT);
    // 0x1000 + 4 * row, even rows against the symbol, odd ones relative:
    // 0x8000 is row 7,168, 0x8000C row 130,051.
    const struct
    {
        wchar_t key;
        const wchar_t* line;
    } keys[] = {
        {L'8', L"No row contains the address 0x00000008."},
        {L'0', L"No row contains the address 0x00000080."},
        {L'0', L"No row contains the address 0x00000800."},
        {L'0', L"_ZN4many11relocationsEv"},
        {L'c', L"R_386_RELATIVE"},
    };
    for (const auto& key : keys)
    {
        const LARGE_INTEGER typed = Now();
        TypeText(std::wstring(1, key.key));
        EXPECT_TRUE(WaitUntil([&] { return TextOf(line) == key.line; }, kAnswerMs)) << Narrow(TextOf(line));
        std::printf("Go to Address, a key: %.3f s\n", SecondsSince(typed));
    }
    Press({VK_RETURN});
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, kAnswerMs));
    EXPECT_TRUE(WaitUntil([&] { return SelectionIs((0x8000C - 0x1000) / 4); }, kAnswerMs));
    EXPECT_EQ(L"0x0008000C", RemoteListCellText(program->Process(), list, (0x8000C - 0x1000) / 4, 1));
}

// Find for a text no row holds walks every row shown: Esc on its progress
// stops it, with no box, the row clicked before still selected and focused.
TEST_F(HugeTableInputTest, EscStopsAFindOverEveryRow)
{
    ASSERT_TRUE(ClickRow(kClickedRow));
    const LARGE_INTEGER asked = Now();
    Press({VK_CONTROL, 'F'});
    HWND dialog = WaitForModalOf(program->Id(), L"#32770", kAnswerMs);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(L"Find", TextOf(dialog));
    TypeText(L"no row holds this");
    Press({VK_RETURN});
    ASSERT_TRUE(WaitUntil([&] { return ProgressStartsWith(L"Searching: "); }, kAnswerMs)) << Narrow(Progress());
    std::printf("Ctrl+F, typed, Enter to the progress window: %.2f s\n", SecondsSince(asked));
    std::printf("Esc to the program answering: %.2f s\n", StopByEsc(L"Searching"));
    EXPECT_TRUE(VisibleDialogs(program->Id()).empty());
    EXPECT_TRUE(SelectionIs(kClickedRow));
    EXPECT_EQ(list, FocusOf(thread));
    // F3 looks again from the same row, and Esc stops it the same way.
    Press({VK_F3});
    std::printf("F3, Esc to the program answering: %.2f s\n", StopByEsc(L"Searching"));
    EXPECT_TRUE(VisibleDialogs(program->Id()).empty());
    EXPECT_TRUE(SelectionIs(kClickedRow));
}

// 80 sections: 10,485,760 rows, selected by Wine's list view in seconds.
constexpr unsigned kTenMillionCopies = 80;

class TenMillionRowsTest : public HugeTableInputTest
{
protected:
    void SetUp() override { Open(kTenMillionCopies); }
};

// A copy of ten million rows shows its progress; Esc stops it and leaves
// the clipboard as the test left it, with no box, every row still selected.
// (A hundred million rows selected take Wine's list view over a minute; a
// copy of them counts their texts, stoppable the same way, and is then
// refused for want of memory.)
TEST_F(TenMillionRowsTest, EscStopsACopyOfEveryRow)
{
    const LRESULT rows = static_cast<LRESULT>(kRunEntries) * kTenMillionCopies;
    ASSERT_EQ(rows, Ask(LVM_GETITEMCOUNT, 0, 0));
    ASSERT_TRUE(ClickRow(kClickedRow));
    LARGE_INTEGER asked = Now();
    Press({VK_CONTROL, 'A'});
    ASSERT_TRUE(WaitUntil([&] { return Progress().empty() && Ask(LVM_GETSELECTEDCOUNT, 0, 0) == rows; }, 60000));
    std::printf("Ctrl+A over %ld rows to the program answering: %.2f s\n", static_cast<long>(rows),
                SecondsSince(asked));
    ASSERT_TRUE(PutClipboardText(L"left by the test"));
    asked = Now();
    Press({VK_CONTROL, 'C'});
    ASSERT_TRUE(WaitUntil([&] { return ProgressStartsWith(L"Copying: "); }, kAnswerMs)) << Narrow(Progress());
    std::printf("Ctrl+C to the progress window: %.2f s\n", SecondsSince(asked));
    std::printf("Esc to the program answering: %.2f s\n", StopByEsc(L"Copying"));
    EXPECT_TRUE(VisibleDialogs(program->Id()).empty());
    EXPECT_EQ(L"left by the test", ReadClipboardText());
    EXPECT_EQ(rows, Ask(LVM_GETSELECTEDCOUNT, 0, 0));
    EXPECT_EQ(list, FocusOf(thread));
}

// A click on a header sorts a hundred million rows, with its progress: Esc
// stops it, and the rows, the arrows and the selection stay as they were.
TEST_F(HugeTableInputTest, EscStopsASortByAHeaderClick)
{
    ASSERT_TRUE(ClickRow(kClickedRow));
    // Rows 1 and 2 hold 0x00001004 and 0x00001008; sorted up, the 0x00001000
    // of each section's first row would stand there.
    const std::vector<std::wstring> before = RemoteListColumn(program->Process(), list, 1, 0, 3);
    ASSERT_EQ(3u, before.size());
    ASSERT_NE(before[0], before[1]);
    HWND header = reinterpret_cast<HWND>(Ask(LVM_GETHEADER, 0, 0));
    ASSERT_NE(nullptr, header);
    RECT area = {};
    GetWindowRect(header, &area);
    const int offset = static_cast<int>(Ask(LVM_GETCOLUMNWIDTH, 0, 0)) + 10;
    const LARGE_INTEGER asked = Now();
    ClickAt(POINT{area.left + offset, (area.top + area.bottom) / 2});
    ASSERT_TRUE(WaitUntil([&] { return ProgressStartsWith(L"Sorting: "); }, kAnswerMs)) << Narrow(Progress());
    std::printf("a click on Offset to \"Sorting:\" shown: %.2f s\n", SecondsSince(asked));
    std::printf("Esc to the program answering: %.2f s\n", StopByEsc(L"Sorting"));
    EXPECT_TRUE(VisibleDialogs(program->Id()).empty());
    EXPECT_TRUE(SelectionIs(kClickedRow));
    EXPECT_EQ(before, RemoteListColumn(program->Process(), list, 1, 0, 3));
    for (int column = 0; column < 2; ++column)
        EXPECT_EQ(0, RemoteHeaderFormat(program->Process(), header, column) & (HDF_SORTUP | HDF_SORTDOWN));
}

// Select All over a hundred million rows shows its progress; Esc stops it
// and leaves the selection as it was, and the clipboard as the test left it.
// A copy then copies the row still selected.
TEST_F(HugeTableInputTest, EscStopsSelectAllAndTheCopyCopiesTheRowStillSelected)
{
    ASSERT_TRUE(ClickRow(kClickedRow));
    ASSERT_TRUE(PutClipboardText(L"left by the test"));
    const LARGE_INTEGER asked = Now();
    Press({VK_CONTROL, 'A'});
    ASSERT_TRUE(WaitUntil([&] { return ProgressStartsWith(L"Selecting: "); }, kAnswerMs)) << Narrow(Progress());
    std::printf("Ctrl+A to the progress window: %.2f s\n", SecondsSince(asked));
    // The rows it selected are deselected again, which may show its own
    // progress: waited for until the program answers.
    const LARGE_INTEGER pressed = Now();
    Press({VK_ESCAPE});
    EXPECT_TRUE(WaitUntil([&] { return Progress().empty() && Ask(WM_NULL, 0, 0) == 0; }, kAnswerMs))
        << Narrow(Progress());
    std::printf("Esc to the program answering: %.2f s\n", SecondsSince(pressed));
    EXPECT_TRUE(VisibleDialogs(program->Id()).empty());
    EXPECT_TRUE(SelectionIs(kClickedRow));
    EXPECT_EQ(L"left by the test", ReadClipboardText());

    std::wstring row;
    for (int column = 0; column < 7; ++column)
        row += (column > 0 ? L"\t" : L"") + RemoteListCellText(program->Process(), list, kClickedRow, column);
    Press({VK_CONTROL, 'C'});
    EXPECT_TRUE(WaitUntil([&] { return ReadClipboardText() == row + L"\r\n"; }, kAnswerMs))
        << Narrow(ReadClipboardText());
}

} // namespace
