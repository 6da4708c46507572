// The Disassembly page reached as a user reaches it: Zentrel.exe in its own
// process, a right click on a row of "Symbols", "Show Disassembly" from the
// menu, the page at the symbol's address; Enter on a call goes to its
// target, Backspace and Alt+Left back. Real mouse and key input, the result read back
// from the program's controls.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "elf/ElfConstants.h"
#include "tests/common/ElfBuilder.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Program.h"
#include "tests/common/TempFile.h"
#include "tests/common/WindowProbe.h"

using namespace TestSupport;

namespace {

constexpr DWORD kAnswerMs = 15000;

class DisassemblyInputTest : public testing::Test
{
protected:
    void TearDown() override
    {
        if (program)
            program->Kill(0);
    }

    void Open(const std::wstring& path)
    {
        program.reset(new CProgram(ZENTREL_EXE, L"\"" + path + L"\""));
        ASSERT_TRUE(program->Started());
        frame = WaitForFrameWithTree(program->Id(), &tree);
        ASSERT_NE(nullptr, frame);
        thread = GetWindowThreadProcessId(frame, nullptr);
        SetForegroundWindow(frame);
        ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == frame; }, kAnswerMs));
    }

    static HWND Find(HWND root, const wchar_t* className) { return VisibleDescendant(root, className); }

    // The visible list of the page of class pageClass.
    HWND VisibleList(const wchar_t* pageClass) const
    {
        HWND page = Find(frame, pageClass);
        return page != nullptr ? Find(page, L"SysListView32") : nullptr;
    }

    // row scrolled into view and clicked (with the right button when right).
    void ClickRow(HWND list, int row, bool right)
    {
        SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
        const RECT rect = RemoteListRowRect(program->Process(), list, row);
        ClickAt(POINT{rect.left + 20, (rect.top + rect.bottom) / 2}, right);
    }

    int Selected(HWND list) const
    {
        return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }
    std::wstring Cell(HWND list, int row, int column) const
    {
        return RemoteListCellText(program->Process(), list, row, column);
    }
    // The Address of the selected row, once the list has the focus.
    std::wstring SelectedAddress(HWND list) const
    {
        const int row = Selected(list);
        return row < 0 ? std::wstring() : Cell(list, row, 0);
    }

    std::unique_ptr<CProgram> program;
    HWND frame = nullptr;
    HWND tree = nullptr;
    DWORD thread = 0;
};

TEST_F(DisassemblyInputTest, RightClickOnASymbolShowsItsCodeAndEnterFollowsACall)
{
    Open(Widen(FixturePath("cortex-m4.elf")));
    HTREEITEM symbols = RemoteTopLevelItem(program->Process(), tree, L"Symbols");
    ASSERT_NE(nullptr, symbols);
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(symbols));
    HWND list = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (list = VisibleList(L"CELFSymbolView")) != nullptr; }, kAnswerMs));
    // The row of main, and its address (a Thumb function: bit 0 cleared).
    const std::vector<std::wstring> names = RemoteListColumn(program->Process(), list, 0);
    int mainRow = -1;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == L"main")
            mainRow = static_cast<int>(i);
    ASSERT_GE(mainRow, 0);
    const unsigned long value = std::stoul(Cell(list, mainRow, 1), nullptr, 16);
    wchar_t expected[16];
    swprintf(expected, 16, L"0x%08X", static_cast<unsigned>(value & ~1ul));

    // Right click, then the menu's last item: "Show Disassembly".
    ClickRow(list, mainRow, true);
    HWND menu = WaitForModalOf(program->Id(), L"#32768", kAnswerMs);
    ASSERT_NE(nullptr, menu);
    Press({VK_UP});
    Press({VK_RETURN});
    ASSERT_TRUE(WaitForNoModalOf(program->Id(), kAnswerMs));
    HWND code = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            code = VisibleList(L"CTablePage");
            return code != nullptr && FocusOf(thread) == code && Selected(code) >= 0;
        },
        kAnswerMs));
    EXPECT_EQ(SelectedAddress(code), expected);
    EXPECT_EQ(Cell(code, Selected(code), 4), L"main");

    // The first call of main, clicked, then Enter: its target's row.
    const int first = Selected(code);
    int call = -1;
    for (int row = first; row < first + 40 && call < 0; ++row)
        if (Cell(code, row, 2).compare(0, 3, L"bl ") == 0 && !Cell(code, row, 3).empty())
            call = row;
    ASSERT_GE(call, 0);
    const std::wstring callAddress = Cell(code, call, 0);
    const std::wstring target = Cell(code, call, 3).substr(0, 10);
    ClickRow(code, call, false);
    ASSERT_TRUE(WaitUntil([&] { return SelectedAddress(code) == callAddress; }, kAnswerMs));
    Press({VK_RETURN});
    EXPECT_TRUE(WaitUntil([&] { return SelectedAddress(code) == target; }, kAnswerMs))
        << "at " << Narrow(SelectedAddress(code)) << ", the call's target is " << Narrow(target);
    // Backspace: back to the call.
    Press({VK_BACK});
    EXPECT_TRUE(WaitUntil([&] { return SelectedAddress(code) == callAddress; }, kAnswerMs))
        << "at " << Narrow(SelectedAddress(code)) << ", the call was at " << Narrow(callAddress);
    // Enter again, and Alt+Left back.
    Press({VK_RETURN});
    ASSERT_TRUE(WaitUntil([&] { return SelectedAddress(code) == target; }, kAnswerMs));
    Press({VK_MENU, VK_LEFT});
    EXPECT_TRUE(WaitUntil([&] { return SelectedAddress(code) == callAddress; }, kAnswerMs))
        << "Alt+Left: at " << Narrow(SelectedAddress(code)) << ", the call was at " << Narrow(callAddress);

    // Ctrl+D on the Section Table's row of .text: its first instruction.
    HTREEITEM sections = RemoteTopLevelItem(program->Process(), tree, L"Section Table");
    ASSERT_NE(nullptr, sections);
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(sections));
    HWND table = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            table = VisibleList(L"CTablePage");
            return table != nullptr && table != code;
        },
        kAnswerMs));
    const std::vector<std::wstring> sectionNames = RemoteListColumn(program->Process(), table, 1);
    int textRow = -1;
    for (size_t i = 0; i < sectionNames.size(); ++i)
        if (sectionNames[i] == L".text")
            textRow = static_cast<int>(i);
    ASSERT_GE(textRow, 0);
    const std::wstring textAddress = Cell(table, textRow, 3);
    ClickRow(table, textRow, false);
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(thread) == table && Selected(table) == textRow; }, kAnswerMs));
    Press({VK_CONTROL, 'D'});
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(thread) == code && SelectedAddress(code) == textAddress; }, kAnswerMs))
        << "Ctrl+D: at " << Narrow(SelectedAddress(code)) << ", .text starts at " << Narrow(textAddress);
}

// 64 MiB of x86 code: finding its rows takes seconds, past 2 s it shows how
// far it is, and a real Esc stops it; the program answers, and no page is
// left half made.
TEST_F(DisassemblyInputTest, EscStopsFindingTheRowsOfMuchCode)
{
    CElfBuilder builder;
    builder.Header().e_type = 2;
    Bytes code(64u << 20);
    std::mt19937 random(7);
    for (uint8_t& byte : code)
        byte = static_cast<uint8_t>(random());
    const unsigned text = builder.AddSection(".text", ElfSectionProgBits, code);
    builder.Section(text).sh_flags = ElfSectionFlagAlloc | ElfSectionFlagExecute;
    builder.Section(text).sh_addr = 0x08048000;
    CTempFolder folder(L"zentrel-disassembly-input");
    const std::wstring path = folder.Write("code-64MiB.elf", builder.Build().bytes);
    Open(path);
    HTREEITEM item = RemoteTopLevelItem(program->Process(), tree, L"Disassembly");
    ASSERT_NE(nullptr, item);
    // Posted: the selection makes the page, and its work runs for seconds.
    PostMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    HWND progress = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (HWND window : TopLevelWindows(program->Id(), L"Static"))
                if (IsWindowVisible(window) && TextOf(window).find(L"Disassembling") == 0)
                    progress = window;
            return progress != nullptr;
        },
        kAnswerMs));
    EXPECT_NE(TextOf(progress).find(L"(Esc stops)"), std::wstring::npos) << Narrow(TextOf(progress));
    Press({VK_ESCAPE});
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(progress) || !IsWindowVisible(progress); }, kAnswerMs));
    DWORD_PTR answer = 0;
    EXPECT_NE(0, SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &answer));
    EXPECT_EQ(nullptr, VisibleList(L"CTablePage"));
}

} // namespace
