// Show Demangled Names and Go to Address given as a user gives them:
// Zentrel.exe in its own process, clicks, keys and a paste sent as real
// input, the result read back from its controls.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "elf/Elf.h"
#include "elf/SymbolTable.h"
#include "framework/Text.h"
#include "tests/common/Fixtures.h"
#include "tests/common/HostileFiles.h"
#include "tests/common/Program.h"
#include "tests/common/TempFile.h"
#include "tests/common/WindowProbe.h"
#include "views/win32/ListResource.h"

using namespace TestSupport;

namespace {

constexpr DWORD kAnswerMs = 15000;

HWND FocusOf(DWORD thread)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

// One file open in the program, and its lists reached as a user reaches
// them.
class NameInputTest : public testing::Test
{
protected:
    void TearDown() override
    {
        if (program)
            program->Kill(0);
    }

    // Starts the program on path (a Windows path) and waits for its tree.
    void Open(const std::wstring& path)
    {
        program.reset(new CProgram(ZENTREL_EXE, L"\"" + path + L"\""));
        ASSERT_TRUE(program->Started());
        ASSERT_TRUE(WaitUntil(
            [&] {
                const std::vector<HWND> frames = TopLevelWindows(program->Id(), L"ZentrelFrame");
                frame = frames.empty() ? nullptr : frames.front();
                tree = frame != nullptr && IsWindowVisible(frame) ? Find(frame, L"SysTreeView32") : nullptr;
                return tree != nullptr;
            },
            kAnswerMs));
        thread = GetWindowThreadProcessId(frame, nullptr);
        SetForegroundWindow(frame);
        ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == frame; }, kAnswerMs));
    }

    static HWND Find(HWND root, const wchar_t* className)
    {
        for (HWND child : DescendantsOf(root))
        {
            if (ClassOf(child) == className && IsWindowVisible(child))
                return child;
        }
        return nullptr;
    }

    // The list of a top-level tree item's page, shown (the item selected as
    // the tree's own selection would), a row clicked and the list focused.
    HWND FocusList(const std::wstring& itemText, const wchar_t* pageClass, int row)
    {
        HTREEITEM item = RemoteTopLevelItem(program->Process(), tree, itemText);
        if (item == nullptr)
            return nullptr;
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        HWND list = nullptr;
        WaitUntil(
            [&] {
                HWND page = Find(frame, pageClass);
                list = page != nullptr ? Find(page, L"SysListView32") : nullptr;
                return list != nullptr;
            },
            kAnswerMs);
        if (list == nullptr)
            return nullptr;
        const RECT rect = RemoteListRowRect(program->Process(), list, row);
        ClickAt(POINT{rect.left + 20, (rect.top + rect.bottom) / 2});
        if (!WaitUntil([&] { return FocusOf(thread) == list; }, kAnswerMs))
            return nullptr;
        return list;
    }

    // The one visible dialog or popup menu of the program, once it is set up.
    HWND WaitForModal(const wchar_t* className = L"#32770") const
    {
        return WaitForModalOf(program->Id(), className, kAnswerMs);
    }
    bool WaitForNoModal() const { return WaitForNoModalOf(program->Id(), kAnswerMs); }
    // Show Demangled Names, the fourth item of the list's Shift+F10 menu.
    void ToggleDemangledNames()
    {
        Press({VK_SHIFT, VK_F10});
        ASSERT_NE(nullptr, WaitForModal(L"#32768"));
        for (int i = 0; i < 4; ++i)
            Press({VK_DOWN});
        Press({VK_RETURN});
        EXPECT_TRUE(WaitForNoModal());
    }
    // The program's window thread takes a message and answers.
    bool Answers() const
    {
        DWORD_PTR result = 0;
        return SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &result) != 0;
    }
    std::wstring Cell(HWND list, int row, int column) const
    {
        return RemoteListCellText(program->Process(), list, row, column);
    }
    int Selected(HWND list) const
    {
        return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    }

    // Outlives the program, which TearDown ends.
    CTempFolder folder{L"zentrel-name-input"};
    std::unique_ptr<CProgram> program;
    HWND frame = nullptr;
    HWND tree = nullptr;
    DWORD thread = 0;
};

// Names whose demangling has no bound of its own (the hostile set's): the
// toggle answers, shows the real name demangled in "Symbols" and in
// "Relocations", and every other name as it is.
TEST_F(NameInputTest, TheDemanglingToggleOnBombsAnswersAndLeavesThemAsTheyAre)
{
    const Proof::HostileCase bombs = Proof::MakeDemanglingBombs();
    Open(folder.Write(L"bombs.elf", bombs.bytes));
    HWND symbols = FocusList(L"Symbols", L"CELFSymbolView", 1);
    ASSERT_NE(nullptr, symbols);
    const int real = 6;
    const std::wstring realName = Framework::ToWide(Proof::RealMangledName);
    ASSERT_EQ(Cell(symbols, real, 0), realName);
    std::vector<std::wstring> before;
    for (int row = 1; row < real; ++row)
        before.push_back(Cell(symbols, row, 0));

    ToggleDemangledNames();
    EXPECT_TRUE(Answers());
    EXPECT_TRUE(
        WaitUntil([&] { return Cell(symbols, real, 0) == Framework::ToWide(Proof::RealDemangledName); }, kAnswerMs))
        << Narrow(Cell(symbols, real, 0));
    for (int row = 1; row < real; ++row)
        EXPECT_EQ(Cell(symbols, row, 0), before[static_cast<size_t>(row - 1)]) << row;
    EXPECT_EQ(Cell(symbols, real + 1, 0), before[0]) << "a row sharing the first name";

    // The document's other list with names shows them demangled too.
    HWND relocations = FocusList(L"Relocations", L"CTablePage", 0);
    ASSERT_NE(nullptr, relocations);
    const int symbolName = 5;
    EXPECT_EQ(Cell(relocations, 0, symbolName), before[0]);
    EXPECT_EQ(Cell(relocations, real - 1, symbolName), Framework::ToWide(Proof::RealDemangledName));
    ToggleDemangledNames();
    EXPECT_TRUE(Answers());
    EXPECT_TRUE(WaitUntil([&] { return Cell(relocations, real - 1, symbolName) == realName; }, kAnswerMs));
}

// A Cortex-M program: Ctrl+G refuses a pasted text that a box of 32
// characters once cut into another address, and names the function at its
// start, not the mapping symbol "$t" that shares the address.
TEST_F(NameInputTest, CtrlGRefusesALongPasteAndNamesTheFunctionNotItsMappingSymbol)
{
    const std::string path = FixturePath("mapping-cortex-m.elf");
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    const CELF elf(bytes.data(), bytes.size());
    const CSymbolTable symbols(elf);
    int scaleRow = -1;
    uint32_t scale = 0;
    for (unsigned i = 0; i < symbols.GetCount(); ++i)
    {
        if (symbols.GetName(i) == "scale")
        {
            scaleRow = static_cast<int>(i);
            scale = symbols.GetSymbol(i).st_value & ~1u;
        }
    }
    ASSERT_GE(scaleRow, 0);
    const std::wstring digits = Framework::FormatHex(scale, 8);

    Open(Widen(path));
    HWND list = FocusList(L"Symbols", L"CELFSymbolView", 0);
    ASSERT_NE(nullptr, list);
    Press({VK_CONTROL, 'G'});
    HWND dialog = WaitForModal();
    ASSERT_NE(nullptr, dialog);
    HWND edit = GetDlgItem(dialog, IDC_GOTO_ADDRESS);
    HWND line = GetDlgItem(dialog, IDC_GOTO_RESULT);
    // Nine digits: the start of scale and one more.
    const std::wstring paste = std::wstring(22, L' ') + L"0x" + digits + L"1";
    ASSERT_TRUE(PutClipboardText(paste));
    Press({VK_CONTROL, 'V'});
    EXPECT_TRUE(WaitUntil([&] { return TextOf(edit) == paste; }, kAnswerMs)) << Narrow(TextOf(edit));
    EXPECT_TRUE(WaitUntil([&] { return TextOf(line) == L"Not a hexadecimal address."; }, kAnswerMs))
        << Narrow(TextOf(line));
    // Enter does nothing: the dialog still takes keys.
    Press({VK_RETURN});
    Press({VK_BACK});
    EXPECT_TRUE(WaitUntil([&] { return TextOf(line) == L"scale"; }, kAnswerMs)) << Narrow(TextOf(line));
    Press({VK_RETURN});
    EXPECT_TRUE(WaitForNoModal());
    EXPECT_TRUE(WaitUntil([&] { return Selected(list) == scaleRow; }, kAnswerMs));
    EXPECT_EQ(Cell(list, Selected(list), 0), L"scale");
}

} // namespace
