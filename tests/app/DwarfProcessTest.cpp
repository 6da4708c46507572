// The DWARF of a C++ program with inlined calls in Zentrel.exe started as
// its own process: "Source Lines" read back row by row from its list, and Go
// to Address on the symbol list typed with the real keyboard, its line read
// back with the source position (an inline chain, cut where the line ends).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>

#include "elf/Dwarf.h"
#include "elf/Elf.h"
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

// Ctrl+G on the symbol list, then an address typed key by key: the line
// names the symbol and, in brackets, the source position.
TEST_F(DwarfProcessTest, GoToAddressNamesTheSourceLine)
{
    HWND list = ShowItem(L"Symbols");
    ASSERT_NE(list, nullptr);
    SetForegroundWindow(m_frame);
    WaitUntil([&] { return GetForegroundWindow() == m_frame; }, 5000);
    ClickAt([&] {
        const RECT row = RemoteListRowRect(m_program->Process(), list, 0);
        return POINT{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
    }());
    WaitUntil([&] { return GetFocus() == list || GetForegroundWindow() == m_frame; }, 5000);
    Press({VK_CONTROL, 'G'});
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        std::vector<HWND> dialogs = VisibleDialogs(m_program->Id());
        dialog = dialogs.empty() ? nullptr : dialogs.front();
        return dialog != nullptr && TextOf(dialog) == L"Go to Address";
    }));
    HWND line = GetDlgItem(dialog, IDC_GOTO_RESULT);
    ASSERT_NE(line, nullptr);

    CDwarf dwarf(*m_elf);
    const std::unique_ptr<CSourceNamer> namer = MakeDwarfSourceNamer(dwarf);
    struct Case
    {
        const wchar_t* typed;
        const wchar_t* name;
    } cases[] = {
        {L"8049000", L"main"},        // main's first row: inline.cpp:14
        {L"804903b", L"main + 0x3B"}, // three deep: perimeter in twice in main
        {L"8049069", L"_ZNK6Widget4areaEv + 0x9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Narrow(c.typed));
        Press({VK_END});
        for (int i = 0; i < 12; ++i)
            Press({VK_BACK});
        TypeText(c.typed);
        const uint32_t address = static_cast<uint32_t>(std::wcstoul(c.typed, nullptr, 16));
        const std::wstring source = namer->NameSource(address);
        ASSERT_FALSE(source.empty());
        std::wstring shown;
        EXPECT_TRUE(WaitUntil([&] {
            shown = TextOf(line);
            return shown.compare(0, wcslen(c.name) + 2, std::wstring(c.name) + L" (") == 0;
        })) << Narrow(shown);
        // The line whole, or its start up to "..." where it ends.
        const std::wstring whole = std::wstring(c.name) + L" (" + source + L")";
        if (shown != whole)
        {
            ASSERT_GT(shown.size(), 3u) << Narrow(shown);
            EXPECT_EQ(shown.substr(shown.size() - 3), L"...") << Narrow(shown);
            EXPECT_EQ(whole.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0)
                << Narrow(shown) << " / " << Narrow(whole);
        }
        if (address == 0x804903b)
        {
            EXPECT_NE(source.find(L" at widget.h:6, inlined into "), std::wstring::npos) << Narrow(source);
            EXPECT_EQ(shown.substr(shown.size() - 3), L"...") << "a chain this long is cut: " << Narrow(shown);
        }
    }
    Press({VK_ESCAPE});
    EXPECT_TRUE(WaitUntil([&] { return VisibleDialogs(m_program->Id()).empty(); }));
}

// An object of RISC-V, moved to 0x2000: its line rows' addresses are those
// its relocations give (RELA addends, ADD and SUB pairs, the symbol's section
// address), as llvm-dwarfdump reads them.
class DwarfObjectProcessTest : public DwarfProcessTest
{
protected:
    const char* File() const override { return "dwarf-riscv32-moved.o"; }
};

TEST_F(DwarfObjectProcessTest, SourceLinesAreRelocated)
{
    HWND list = ShowItem(L"Source Lines");
    ASSERT_NE(list, nullptr);
    std::vector<uint64_t> expected;
    for (const DumpLineTable& table : ReadDumpLineTables(File()))
        for (const DumpLineRow& row : table.rows)
            expected.push_back(row.address);
    ASSERT_GT(expected.size(), 10u);
    const std::vector<std::wstring> cells = RemoteListColumn(m_program->Process(), list, 0);
    std::vector<uint64_t> shown;
    for (const std::wstring& cell : cells)
        shown.push_back(std::wcstoull(cell.c_str(), nullptr, 16));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(shown.front(), 0x2000u);
}

} // namespace
