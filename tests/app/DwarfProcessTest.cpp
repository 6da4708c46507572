// The DWARF of a C++ program with inlined calls in Zentrel.exe started as
// its own process: "Source Lines" read back row by row from its list, and Go
// to Address on the symbol list typed with the real keyboard, its line read
// back with the source position (an inline chain, a line per frame).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>

#include "elf/Dwarf.h"
#include "elf/Elf.h"
#include "tests/common/DwarfReferences.h"
#include "elf/SymbolTable.h"
#include "tests/common/DwarfReferences.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Program.h"
#include "tests/common/WindowProbe.h"
#include "views/DwarfSourceNamer.h"
#include "views/Tables.h"
#include "views/win32/ListResource.h"

using namespace TestSupport;

namespace {

HTREEITEM FindTopItem(HANDLE process, HWND tree, const std::wstring& text)
{
    for (HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
         item != nullptr; item = reinterpret_cast<HTREEITEM>(
                              SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
        if (RemoteTreeItemText(process, tree, item) == text)
            return item;
    return nullptr;
}

class DwarfProcessTest : public ::testing::Test
{
protected:
    virtual const char* File() const { return "inline-i386.elf"; }

    void SetUp() override
    {
        m_bytes = ReadFileBytes(FixturePath(File()));
        m_elf.reset(new CELF(m_bytes.data(), m_bytes.size()));
        m_program.reset(new CProgram(ZENTREL_EXE, L"\"" + WindowsPath(FixturePath(File())) + L"\""));
        ASSERT_TRUE(m_program->Started());
        m_frame = WaitForFrameWithTree(m_program->Id(), &m_tree);
        ASSERT_NE(nullptr, m_frame);
    }

    // The list of the page of a top-level item, once it is shown.
    HWND ShowItem(const std::wstring& text)
    {
        HTREEITEM item = FindTopItem(m_program->Process(), m_tree, text);
        EXPECT_NE(item, nullptr) << Narrow(text);
        SendMessageW(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        HWND list = nullptr;
        WaitUntil([&] {
            list = VisibleDescendant(m_frame, WC_LISTVIEWW);
            return list != nullptr && SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0;
        });
        return list;
    }

    std::vector<uint8_t> m_bytes;
    std::unique_ptr<CELF> m_elf;
    std::unique_ptr<CProgram> m_program;
    HWND m_frame = nullptr;
    HWND m_tree = nullptr;
};

TEST_F(DwarfProcessTest, SourceLinesShowEveryRow)
{
    HWND list = ShowItem(L"Source Lines");
    ASSERT_NE(list, nullptr);
    const auto table = MakeTable(*m_elf, ElfTable::SourceLines);
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(table->GetRowCount()));
    for (unsigned column = 0; column < table->GetColumnCount(); ++column)
    {
        const std::vector<std::wstring> cells = RemoteListColumn(m_program->Process(), list, static_cast<int>(column));
        ASSERT_EQ(cells.size(), table->GetRowCount());
        for (unsigned row = 0; row < cells.size(); ++row)
            EXPECT_EQ(Narrow(cells[row]), Narrow(table->GetCellText(row, column))) << row << ", " << column;
    }
}

// Ctrl+G on the symbol list, then an address typed key by key: the box
// under it names the symbol, then the source position a line per frame,
// innermost first, as addr2line -f -i -C -s gives them (llvm-symbolizer's
// where the two differ): a three-deep inline chain in C++ and in C, whole.
// Tab reaches the box, which is read-only, and Ctrl+C copies its text.
TEST(GoToAddressProcess, NamesEveryFrameOfTheSourcePosition)
{
    for (const char* fixture : {"inline-i386.elf", "chain-i386.elf"})
    {
        SCOPED_TRACE(fixture);
        const std::vector<Addr2lineAnswer> gnu = ReadAddr2line(fixture);
        const std::vector<Addr2lineAnswer> llvm = ReadAddr2line(fixture, true);
        ASSERT_EQ(gnu.size(), llvm.size());
        // The deepest chain the references hold.
        size_t deepest = 0;
        for (size_t i = 0; i < gnu.size(); ++i)
            if (gnu[i].frames.size() > gnu[deepest].frames.size())
                deepest = i;
        ASSERT_GE(gnu[deepest].frames.size(), 3u);
        const uint32_t address = gnu[deepest].address;
        // The symbol holding it: the function the outermost frame names.
        const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath(fixture));
        const CELF elf(bytes.data(), bytes.size());
        const CSymbolTable symbols(elf);
        uint32_t start = 0;
        for (unsigned i = 1; i < symbols.GetCount(); ++i)
            if (symbols.GetName(i) == gnu[deepest].frames.back().function)
                start = symbols.GetSymbol(i).st_value;
        ASSERT_NE(start, 0u);
        wchar_t name[64];
        swprintf(name, 64, L"%hs + 0x%X", gnu[deepest].frames.back().function.c_str(), address - start);
        auto answerOf = [&](const std::vector<Addr2lineFrame>& frames) {
            std::wstring text = address == start ? Widen(frames.back().function) : name;
            for (size_t i = 0; i < frames.size(); ++i)
                text += L"\r\n" + std::wstring(i > 0 ? L"inlined into " : L"") + Widen(frames[i].function) + L" at " +
                        Widen(frames[i].file) + L":" + Widen(frames[i].line);
            return text;
        };

        CProgram program(ZENTREL_EXE, L"\"" + WindowsPath(FixturePath(fixture)) + L"\"");
        ASSERT_TRUE(program.Started());
        HWND tree = nullptr;
        HWND frame = WaitForFrameWithTree(program.Id(), &tree);
        ASSERT_NE(frame, nullptr);
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET,
                     reinterpret_cast<LPARAM>(RemoteTopLevelItem(program.Process(), tree, L"Symbols")));
        HWND list = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            list = VisibleDescendant(frame, WC_LISTVIEWW);
            return list != nullptr && SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0;
        }));
        SetForegroundWindow(frame);
        WaitUntil([&] { return GetForegroundWindow() == frame; }, 5000);
        const RECT row = RemoteListRowRect(program.Process(), list, 0);
        ClickAt({row.left + 20, (row.top + row.bottom) / 2});
        Press({VK_CONTROL, 'G'});
        HWND dialog = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<HWND> dialogs = VisibleDialogs(program.Id());
            dialog = dialogs.empty() ? nullptr : dialogs.front();
            return dialog != nullptr && TextOf(dialog) == L"Go to Address";
        }));
        EXPECT_NE(GetWindowLongW(dialog, GWL_STYLE) & WS_THICKFRAME, 0) << "resizable";
        HWND box = GetDlgItem(dialog, IDC_GOTO_RESULT);
        ASSERT_NE(box, nullptr);
        EXPECT_NE(GetWindowLongW(box, GWL_STYLE) & ES_READONLY, 0);
        wchar_t typed[16];
        swprintf(typed, 16, L"%x", address);
        TypeText(typed);
        const std::wstring fromGnu = answerOf(gnu[deepest].frames);
        const std::wstring fromLlvm = answerOf(llvm[deepest].frames);
        std::wstring shown;
        EXPECT_TRUE(WaitUntil([&] {
            shown = TextOf(box);
            return shown == fromGnu || shown == fromLlvm;
        })) << Narrow(shown)
            << "\n--- addr2line:\n"
            << Narrow(fromGnu);
        // Tab past OK and Cancel to the box, whose text is selected; Ctrl+C.
        ASSERT_TRUE(PutClipboardText(L"-"));
        const DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
        for (int i = 0; i < 3 && FocusOf(thread) != box; ++i)
        {
            const HWND before = FocusOf(thread);
            Press({VK_TAB});
            WaitUntil([&] { return FocusOf(thread) != before; }, 2000);
        }
        ASSERT_EQ(FocusOf(thread), box);
        Press({VK_CONTROL, 'C'});
        EXPECT_TRUE(WaitUntil([&] { return ReadClipboardText() == shown; })) << Narrow(ReadClipboardText());
        Press({VK_ESCAPE});
        EXPECT_TRUE(WaitUntil([&] { return VisibleDialogs(program.Id()).empty(); }));
        program.Kill(0);
    }
}

} // namespace
