// Resolve Addresses in Zentrel.exe started as its own process, driven as a
// user drives it: Ctrl+Shift+G in the symbol list (and the context menu of
// "Source Lines"), a crash log pasted with Ctrl+V, the rows read back from
// the dialog's list against the resolver over the same text and against
// addr2line's answers, then Enter and a double click on a row, which select
// the row of the list holding its address.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>

#include "elf/Elf.h"
#include "tests/common/DwarfReferences.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Program.h"
#include "tests/common/WindowProbe.h"
#include "views/ElfDocument.h"
#include "views/ResolvedAddresses.h"
#include "views/win32/ListResource.h"

using namespace TestSupport;

namespace {

std::wstring Hex(uint32_t value)
{
    wchar_t text[16];
    swprintf(text, 16, L"0x%08x", value);
    return text;
}

int SelectedRow(HWND list)
{
    return static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

class ResolveInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_bytes = ReadFileBytes(FixturePath("inline-i386.elf"));
        m_elf.reset(new CELF(m_bytes.data(), m_bytes.size()));
        m_document.reset(new CElfDocument(*m_elf));
        m_program.reset(new CProgram(ZENTREL_EXE, L"\"" + WindowsPath(FixturePath("inline-i386.elf")) + L"\""));
        ASSERT_TRUE(m_program->Started());
        m_frame = WaitForFrameWithTree(m_program->Id(), &m_tree);
        ASSERT_NE(nullptr, m_frame);
    }

    HWND ShowItem(const std::wstring& text)
    {
        HTREEITEM item = RemoteTopLevelItem(m_program->Process(), m_tree, text);
        EXPECT_NE(item, nullptr) << Narrow(text);
        SendMessageW(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        HWND list = nullptr;
        WaitUntil([&] {
            list = VisibleDescendant(m_frame, WC_LISTVIEWW);
            return list != nullptr && SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0;
        });
        return list;
    }

    POINT RowCenter(HWND list, int row)
    {
        const RECT r = RemoteListRowRect(m_program->Process(), list, row);
        return POINT{r.left + 20, (r.top + r.bottom) / 2};
    }

    HWND WaitForDialog()
    {
        HWND dialog = nullptr;
        EXPECT_TRUE(WaitUntil([&] {
            std::vector<HWND> dialogs = VisibleDialogs(m_program->Id());
            dialog = dialogs.empty() ? nullptr : dialogs.front();
            return dialog != nullptr && TextOf(dialog) == L"Resolve Addresses";
        }));
        return dialog;
    }

    // The dialog's rows read back, cell by cell, against the resolver's
    // table of the same text.
    void ExpectRows(HWND dialog, const CResolvedAddressTable& expected)
    {
        HWND list = GetDlgItem(dialog, IDC_RESOLVE_LIST);
        HWND summary = GetDlgItem(dialog, IDC_RESOLVE_SUMMARY);
        EXPECT_TRUE(WaitUntil([&] {
            return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == static_cast<LRESULT>(expected.GetRowCount()) &&
                   TextOf(summary) == expected.GetSummary();
        })) << Narrow(TextOf(summary));
        for (unsigned column = 0; column < expected.GetColumnCount(); ++column)
        {
            const std::vector<std::wstring> cells =
                RemoteListColumn(m_program->Process(), list, static_cast<int>(column));
            ASSERT_EQ(cells.size(), expected.GetRowCount());
            for (unsigned row = 0; row < cells.size(); ++row)
                EXPECT_EQ(Narrow(cells[row]), Narrow(expected.GetCellText(row, column))) << row << ", " << column;
        }
    }

    std::vector<uint8_t> m_bytes;
    std::unique_ptr<CELF> m_elf;
    std::unique_ptr<CElfDocument> m_document;
    std::unique_ptr<CProgram> m_program;
    HWND m_frame = nullptr;
    HWND m_tree = nullptr;
};

TEST_F(ResolveInputTest, PastedLogResolvedAndShownInTheList)
{
    // A Linux trace of addresses addr2line answered for, one of them in a
    // three-deep inline chain, with "name+0xN" and a library offset.
    const std::vector<Addr2lineAnswer> answers = ReadAddr2line("inline-i386.elf");
    std::vector<const Addr2lineAnswer*> chosen;
    for (const Addr2lineAnswer& answer : answers)
        if (answer.frames.size() >= 3 && chosen.empty())
            chosen.push_back(&answer);
    ASSERT_EQ(chosen.size(), 1u);
    chosen.push_back(&answers[answers.size() / 2]);
    chosen.push_back(&answers.back());
    std::wstring log = L"Program received signal SIGSEGV, Segmentation fault.\r\n";
    for (size_t i = 0; i < chosen.size(); ++i)
        log += L"#" + std::to_wstring(i) + L"  " + Hex(chosen[i]->address) + L" in ?? ()\r\n";
    log += L"#3  main+0x3b\r\n#4  libfoo.so+0x1234\r\n";
    CUnwatchedSteps steps;
    const CResolvedAddressTable expected(m_document->GetAddressResolver(), log, steps);
    ASSERT_EQ(expected.GetAddressCount(), 5u);

    HWND symbols = ShowItem(L"Symbols");
    ASSERT_NE(symbols, nullptr);
    SetForegroundWindow(m_frame);
    WaitUntil([&] { return GetForegroundWindow() == m_frame; }, 5000);
    ClickAt(RowCenter(symbols, 0));
    Press({VK_CONTROL, VK_SHIFT, 'G'});
    HWND dialog = WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    HWND edit = GetDlgItem(dialog, IDC_RESOLVE_TEXT);
    const DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(thread) == edit; }));
    ASSERT_TRUE(PutClipboardText(log));
    Press({VK_CONTROL, 'V'});
    ExpectRows(dialog, expected);

    // The rows of the chosen addresses as addr2line -f -i -C -s gives them:
    // each frame's source, innermost first.
    HWND list = GetDlgItem(dialog, IDC_RESOLVE_LIST);
    const std::vector<std::wstring> addresses = RemoteListColumn(m_program->Process(), list, 0);
    const std::vector<std::wstring> sources = RemoteListColumn(m_program->Process(), list, 2);
    unsigned row = 0;
    unsigned chains = 0;
    for (const Addr2lineAnswer* answer : chosen)
    {
        SCOPED_TRACE(Narrow(Hex(answer->address)));
        for (size_t frame = 0; frame < answer->frames.size(); ++frame, ++row)
        {
            ASSERT_LT(row, sources.size());
            EXPECT_EQ(Narrow(sources[row]), answer->frames[frame].file + ":" + answer->frames[frame].line);
        }
        chains += answer->frames.size() >= 3 ? 1 : 0;
    }
    EXPECT_EQ(chains, 1u);

    // Enter on the last frame of main+0x3b goes to main in the symbol list.
    int mainRow = -1;
    for (size_t i = 0; i < addresses.size(); ++i)
        if (addresses[i] == L"0x0804903B")
            mainRow = static_cast<int>(i);
    ASSERT_GE(mainRow, 0);
    ClickAt(RowCenter(list, mainRow));
    ASSERT_TRUE(WaitUntil([&] { return SelectedRow(list) == mainRow; }));
    Press({VK_RETURN});
    EXPECT_TRUE(WaitUntil([&] { return VisibleDialogs(m_program->Id()).empty(); }));
    ASSERT_TRUE(WaitUntil([&] { return SelectedRow(symbols) >= 0; }));
    EXPECT_EQ(RemoteListCellText(m_program->Process(), symbols, SelectedRow(symbols), 0), L"main");

    // From the context menu of "Source Lines": the item before the last
    // (Show Disassembly), the text kept;
    // a double click goes to the line row that holds the address.
    HWND lines = ShowItem(L"Source Lines");
    ASSERT_NE(lines, nullptr);
    ClickAt(RowCenter(lines, 1), true);
    ASSERT_NE(WaitForModalOf(m_program->Id(), L"#32768", 10000), nullptr);
    Press({VK_UP});
    Press({VK_UP});
    Press({VK_RETURN});
    dialog = WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDC_RESOLVE_TEXT)), log);
    ExpectRows(dialog, expected);
    list = GetDlgItem(dialog, IDC_RESOLVE_LIST);
    const POINT at = RowCenter(list, mainRow);
    ClickAt(at);
    ClickAt(at);
    EXPECT_TRUE(WaitUntil([&] { return VisibleDialogs(m_program->Id()).empty(); }));
    ASSERT_TRUE(WaitUntil([&] { return SelectedRow(lines) >= 0; }));
    const std::wstring lineAddress = RemoteListCellText(m_program->Process(), lines, SelectedRow(lines), 0);
    const uint32_t start = static_cast<uint32_t>(std::wcstoul(lineAddress.c_str(), nullptr, 16));
    EXPECT_LE(start, 0x0804903Bu) << Narrow(lineAddress);
    EXPECT_GT(start + 0x10, 0x0804903Bu) << Narrow(lineAddress);
}

// Hostile texts through the real box: only addresses, past the bound, and
// megabytes with none; each answered, the line saying when the bound cut it.
TEST_F(ResolveInputTest, HostileTextsAnsweredWithinTheirBounds)
{
    HWND symbols = ShowItem(L"Symbols");
    ASSERT_NE(symbols, nullptr);
    SetForegroundWindow(m_frame);
    WaitUntil([&] { return GetForegroundWindow() == m_frame; }, 5000);
    ClickAt(RowCenter(symbols, 0));
    Press({VK_CONTROL, VK_SHIFT, 'G'});
    HWND dialog = WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    HWND edit = GetDlgItem(dialog, IDC_RESOLVE_TEXT);
    const DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(thread) == edit; }));
    std::wstring addresses;
    for (size_t i = 0; i <= kMaxPastedAddresses; ++i)
        addresses += L"0x08049000 ";
    std::wstring words;
    while (words.size() < 4 * 1024 * 1024)
        words += L"no address in this line of a log, only words and 0x, 1234567 and deadbeefs\r\n";
    struct Case
    {
        const char* what;
        const std::wstring* text;
        bool cut;
    } cases[] = {{"only addresses, one past the bound", &addresses, true}, {"4 MiB without an address", &words, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CUnwatchedSteps steps;
        const CResolvedAddressTable expected(m_document->GetAddressResolver(), *c.text, steps);
        EXPECT_EQ(expected.IsCut(), c.cut);
        ASSERT_TRUE(PutClipboardText(*c.text));
        Press({VK_CONTROL, 'A'});
        Press({VK_CONTROL, 'V'});
        HWND list = GetDlgItem(dialog, IDC_RESOLVE_LIST);
        HWND summary = GetDlgItem(dialog, IDC_RESOLVE_SUMMARY);
        EXPECT_TRUE(WaitUntil(
            [&] {
                return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == static_cast<LRESULT>(expected.GetRowCount()) &&
                       TextOf(summary) == expected.GetSummary();
            },
            60000))
            << Narrow(TextOf(summary));
        EXPECT_EQ(TextOf(summary).find(L"bound") != std::wstring::npos, c.cut) << Narrow(TextOf(summary));
    }
    Press({VK_ESCAPE});
    EXPECT_TRUE(WaitUntil([&] { return VisibleDialogs(m_program->Id()).empty(); }));
}

} // namespace
