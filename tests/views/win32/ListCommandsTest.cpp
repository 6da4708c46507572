// The list commands on symbol pages built from byte-made files: Show
// Demangled Names shared by a document's lists, the context menu's items and
// Go to Address.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "views/win32/ListResource.h"
#include "tests/views/win32/SymbolDocumentLists.h"

using namespace ListDriving;

namespace {

std::wstring Lines(const std::vector<std::wstring>& names)
{
    std::wstring text;
    for (size_t i = 0; i < names.size(); ++i)
    {
        wchar_t address[16];
        swprintf(address, 16, L"0x%08X", static_cast<unsigned>(0x1000 + 16 * i));
        text += names[i] + L"\t" + address + L"\t0x00000000\tSTT_FUNC\tSTB_GLOBAL\t1\r\n";
    }
    return text;
}

TEST(ShowDemangledNames, SwitchesBothListsOfTheDocument)
{
    const std::vector<std::string> file = {"", "_Z3fooi", "main", "_ZN5Alpha3barEv", "_Zbroken"};
    const std::vector<std::wstring> raw = {L"", L"_Z3fooi", L"main", L"_ZN5Alpha3barEv", L"_Zbroken"};
    const std::vector<std::wstring> readable = {L"", L"foo(int)", L"main", L"Alpha::bar()", L"_Zbroken"};
    CDocumentLists document(file);
    EXPECT_FALSE(document.Names().IsDemangled());
    EXPECT_EQ(document.Names(0), raw);

    // Copy, Select All, Copy with Column Names, Show Demangled Names.
    const std::vector<std::wstring> items = UseContextMenu(document.lists[0], 1, 3);
    ASSERT_GE(items.size(), 4u);
    EXPECT_EQ(items[3], L"Show Demangled Names");
    EXPECT_TRUE(document.Names().IsDemangled());
    EXPECT_EQ(document.Names(0), readable);
    EXPECT_EQ(document.Names(1), readable);

    // The other list copies, sorts and finds by the names it shows.
    document.Show(1);
    SetClipboardText(L"left alone");
    Press({VK_CONTROL, 'A'});
    Press({VK_CONTROL, 'C'});
    EXPECT_TRUE(WaitFor([] { return ClipboardText() != L"left alone"; }));
    EXPECT_EQ(ClipboardText(), Lines(readable));
    ClickHeader(document.lists[1], 0);
    EXPECT_EQ(document.Names(1), (std::vector<std::wstring>{L"", L"Alpha::bar()", L"_Zbroken", L"foo(int)", L"main"}));

    // And back, from the second list: the first follows.
    UseContextMenu(document.lists[1], 0, 3);
    EXPECT_FALSE(document.Names().IsDemangled());
    EXPECT_EQ(document.Names(0), raw);
    EXPECT_EQ(document.Names(1),
              (std::vector<std::wstring>{L"", L"_ZN5Alpha3barEv", L"_Zbroken", L"_Z3fooi", L"main"}));
}

// Show Demangled Names stops at Esc (a step a name looked at, one a name
// rewritten): in the first list's rewrite (2,500 names), in the second
// list's names after the first was switched (1,500) or in its rewrite
// (1,200). Both lists show the names they did, the state and the menu's
// check are unchanged, and the switch without Esc then happens.
TEST(EscStops, ShowDemangledNames)
{
    for (unsigned rows : {2500u, 1500u, 1200u})
    {
        SCOPED_TRACE(rows);
        CDocumentLists document(ManyMangledNames(rows));
        const std::vector<std::wstring> raw = document.Names(0);
        ASSERT_EQ(raw, document.Names(1));

        PostMessageW(document.lists[0], WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_FALSE(document.Commands(0).SetDemangled(true));
        EXPECT_FALSE(document.Names().IsDemangled());
        EXPECT_FALSE(document.Commands(1).IsDemangled());
        EXPECT_TRUE(raw == document.Names(0));
        EXPECT_TRUE(raw == document.Names(1));

        EXPECT_TRUE(document.Commands(0).SetDemangled(true));
        EXPECT_EQ(L"n" + raw[0].substr(4, 4) + L"(int)", document.Names(1)[0]);
        EXPECT_EQ(L"n" + raw[rows - 1].substr(4, 4) + L"(int)", document.Names(0)[rows - 1]);
    }
}

TEST(GoToAddress, SelectsFocusesAndShowsTheRow)
{
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i)
        names.push_back("symbol_" + std::to_string(i));
    CDocumentLists document(names);
    HWND list = document.lists[0];
    // The menu offers it after the other items.
    const std::vector<std::wstring> items = UseContextMenu(list, 0, -1);
    EXPECT_EQ(items, (std::vector<std::wstring>{L"Copy", L"Select All", L"Copy with Column Names",
                                                L"Show Demangled Names", L"Go to Address..."}));
    struct Case
    {
        const wchar_t* typed;
        int row;
    };
    // 0x1000 + 16 * row; the list starts with rows 0 and 1 selected.
    const Case cases[] = {{L"0x0000AC40", 2500}, {L"1010", 1}, {L"CB70", 2999}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.row);
        SetRowState(list, -1, 0, LVIS_SELECTED);
        SetRowState(list, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        SetRowState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
        SendMessageW(list, LVM_ENSUREVISIBLE, 0, FALSE);
        {
            TestSupport::CModalWatcher watcher(L"#32770", [&](HWND dialog) {
                SetDlgItemTextW(dialog, IDC_GOTO_ADDRESS, test.typed);
                SetFocus(GetDlgItem(dialog, IDC_GOTO_ADDRESS));
                Press({VK_RETURN});
            });
            SetFocus(list);
            Press({VK_CONTROL, 'G'});
            EXPECT_TRUE(WaitFor([&] { return watcher.Seen() && FocusedRow(list) == test.row; }));
        }
        ViewsTest::PumpMessages();
        EXPECT_EQ(SelectedRows(list), std::vector<int>{test.row});
        EXPECT_EQ(FocusedRow(list), test.row);
        const int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
        const int perPage = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
        EXPECT_TRUE(test.row >= top && test.row < top + perPage) << top << " " << perPage;
        EXPECT_EQ(GetFocus(), list);
    }
}

} // namespace
