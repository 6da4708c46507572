// The list commands on symbol pages built from byte-made files: Show
// Demangled Names shared by a document's lists, a click or arrow key after
// Ctrl+A, and a copy that cannot get its memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/common/ElfBuilder.h"
#include "tests/views/win32/ListDriving.h"
#include "views/win32/ELFSymbolView.h"
#include "views/win32/ListCommands.h"
#include "views/win32/NameDisplay.h"
#include "views/win32/ListResource.h"

using namespace ListDriving;
using namespace TestSupport;

namespace {

// An image whose ".symtab" and ".dynsym" both hold these names (with
// addresses 0x1000 + 16 * index), linked to ".strtab".
Bytes SymbolImage(const std::vector<std::string>& names)
{
    CStringTable strings;
    std::vector<ELFSYMBOL> symbols;
    for (size_t i = 0; i < names.size(); ++i)
    {
        ELFSYMBOL s = ELFSYMBOL();
        s.st_name = names[i].empty() ? 0 : strings.Add(names[i]);
        s.st_value = static_cast<uint32_t>(0x1000 + 16 * i);
        s.st_info = 0x12;
        s.st_shndx = 1;
        symbols.push_back(s);
    }
    CElfBuilder builder;
    const unsigned strtab = builder.AddSection(".strtab", ElfSectionStringTable, strings.GetBytes());
    for (const char* table : {".symtab", ".dynsym"})
    {
        const unsigned index = builder.AddSection(table, ElfSectionSymbolTable, ToBytes(symbols));
        builder.Section(index).sh_link = strtab;
        builder.Section(index).sh_entsize = 16;
    }
    return builder.Build().bytes;
}

// Both symbol pages of one document, sharing its name display.
class CDocumentLists
{
public:
    explicit CDocumentLists(const std::vector<std::string>& names)
        : m_parent(600, 400)
        , m_file(new ViewsTest::CLoadedElf(SymbolImage(names)))
    {
        for (const char* table : {".symtab", ".dynsym"})
        {
            m_pages.emplace_back(new CELFSymbolView(m_parent.hwnd, m_file->elf.get(), table, &m_names));
            lists.push_back(TestSupport::ChildrenOf(m_pages.back()->hwnd, L"SysListView32").front());
        }
        Show(0);
    }
    ~CDocumentLists()
    {
        m_pages.clear();
        ViewsTest::PumpMessages();
    }
    // The page of list i shown and focused, the other hidden.
    void Show(size_t i)
    {
        for (size_t p = 0; p < m_pages.size(); ++p)
        {
            EnableWindow(m_pages[p]->hwnd, p == i);
            ShowWindow(m_pages[p]->hwnd, p == i ? SW_SHOW : SW_HIDE);
        }
        SetForegroundWindow(GetAncestor(m_parent.hwnd, GA_ROOT));
        SetFocus(lists[i]);
        ViewsTest::PumpMessages();
    }
    std::vector<std::wstring> Names(size_t i) const
    {
        std::vector<std::wstring> names;
        const int count = static_cast<int>(SendMessageW(lists[i], LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < count; ++row)
            names.push_back(ViewsTest::ListCellText(lists[i], row, 0));
        return names;
    }

    std::vector<HWND> lists;
    CNameDisplay& Names() { return m_names; }
    CListCommands& Commands(size_t i) { return *m_pages[i]->GetCommands(); }

private:
    ViewsTest::CParentWindow m_parent;
    std::unique_ptr<ViewsTest::CLoadedElf> m_file;
    CNameDisplay m_names;
    std::vector<std::unique_ptr<CELFSymbolView>> m_pages;
};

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

// The list's own sorts it is asked for, counted on their way to it.
struct CSortCounter
{
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        CSortCounter* self = reinterpret_cast<CSortCounter*>(GetPropW(window, L"CSortCounter"));
        if (message == LVM_SORTITEMS)
            ++self->sorts;
        if (message == WM_SETREDRAW && wParam)
            ++self->redrawsOn;
        return CallWindowProcW(self->previous, window, message, wParam, lParam);
    }
    explicit CSortCounter(HWND list)
        : list(list)
    {
        SetPropW(list, L"CSortCounter", this);
        previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CSortCounter::Procedure)));
    }
    ~CSortCounter()
    {
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(list, L"CSortCounter");
    }
    HWND list;
    WNDPROC previous = nullptr;
    int sorts = 0;
    int redrawsOn = 0; // WM_SETREDRAW TRUE
};

// Either way of reordering an ordinary list (its own sort, or its rows
// written anew) leaves the same rows, each row's lParam its model row, and
// the selection and focus on the rows they were on. Rows are written with
// the list's drawing off throughout: drawing turned on in between made each
// row written cost a repaint's worth.
TEST(SortWays, EachWayKeepsTheRowsTheirSelectionAndFocus)
{
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i)
        names.push_back(std::string(1, static_cast<char>('a' + (i * 11) % 26)) + std::to_string(i));
    struct Case
    {
        const char* what;
        uint64_t swapsPerRow;
        int sorts;     // LVM_SORTITEMS sent per click
        int redrawsOn; // drawing turned on again per click
    } cases[] = {
        {"the list's own sort", ~0ull, 1, 0},
        {"rows written anew", 0, 0, 1},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        CDocumentLists document(names);
        HWND list = document.lists[0];
        document.Commands(0).SetSwapsPerRewrittenRow(test.swapsPerRow);
        const std::vector<std::wstring> before = document.Names(0);
        SetRowState(list, -1, 0, LVIS_SELECTED);
        for (int row : {3, 8, 21})
            SetRowState(list, row, LVIS_SELECTED, LVIS_SELECTED);
        SetRowState(list, 8, LVIS_FOCUSED, LVIS_FOCUSED);
        std::vector<std::wstring> chosen = {before[3], before[8], before[21]};
        const std::wstring focused = before[8];

        CSortCounter counter(list);
        for (bool descending : {false, true})
        {
            SCOPED_TRACE(descending ? "descending" : "ascending");
            ClickHeader(list, 0);
            std::vector<std::wstring> expected = before;
            std::sort(expected.begin(), expected.end());
            if (descending)
                std::reverse(expected.begin(), expected.end());
            const std::vector<std::wstring> shown = document.Names(0);
            EXPECT_EQ(expected, shown);
            std::vector<std::wstring> selected;
            for (int row : SelectedRows(list))
                selected.push_back(shown[static_cast<size_t>(row)]);
            std::sort(selected.begin(), selected.end());
            std::sort(chosen.begin(), chosen.end());
            EXPECT_EQ(chosen, selected);
            ASSERT_GE(FocusedRow(list), 0);
            EXPECT_EQ(focused, shown[static_cast<size_t>(FocusedRow(list))]);
            for (int row = 0; row < static_cast<int>(shown.size()); ++row)
            {
                LVITEMW item = {};
                item.mask = LVIF_PARAM;
                item.iItem = row;
                SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
                EXPECT_EQ(document.Commands(0).ModelRow(row), static_cast<unsigned>(item.lParam)) << row;
            }
        }
        EXPECT_EQ(2 * test.sorts, counter.sorts);
        EXPECT_EQ(2 * test.redrawsOn, counter.redrawsOn);
    }
}

// Each row's lParam, which must be the model row it shows.
std::vector<unsigned> RowParams(HWND list)
{
    std::vector<unsigned> params;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
    {
        LVITEMW item = {};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        params.push_back(static_cast<unsigned>(item.lParam));
    }
    return params;
}

// count mangled names out of order. The work looks at the keyboard every
// 4,096 steps: a step per row read or compared by the model, two per cell
// a list rewrites, one per name it switches.
std::vector<std::string> ManyMangledNames(unsigned count = 3000)
{
    std::vector<std::string> names;
    for (unsigned i = 0; i < count; ++i)
    {
        char name[16];
        snprintf(name, sizeof name, "_Z5n%04ui", i * 7919 % 10000);
        names.push_back(name);
    }
    return names;
}

// A sort that writes the rows anew stops at Esc (already waiting when the
// header is clicked) and leaves the rows, each row's model row, the arrows,
// the selection and the focus as they were, whether the rows were in the
// file's order or sorted before, and whether it stopped in the model's sort
// (3,000 rows: some 38,000 steps) or in the rewrite after it (250 rows: some
// 2,700 steps sorting, 3,000 rewriting); the same click without Esc then
// sorts.
TEST(EscStops, ASortThatWritesTheRowsAnew)
{
    for (const auto& [rows, sortsBefore] : {std::pair{3000u, 0}, {3000u, 1}, {250u, 0}, {250u, 1}})
    {
        SCOPED_TRACE(std::to_string(rows) + " rows, sorts before: " + std::to_string(sortsBefore));
        CDocumentLists document(ManyMangledNames(rows));
        HWND list = document.lists[0];
        CListCommands& commands = document.Commands(0);
        commands.SetSwapsPerRewrittenRow(0);
        for (int i = 0; i < sortsBefore; ++i)
            ClickHeader(list, 0);
        SetRowState(list, -1, 0, LVIS_SELECTED);
        const int last = static_cast<int>(rows) - 9;
        for (int row : {3, 8, last})
            SetRowState(list, row, LVIS_SELECTED, LVIS_SELECTED);
        SetRowState(list, 8, LVIS_FOCUSED, LVIS_FOCUSED);
        const std::vector<std::wstring> names = document.Names(0);
        const std::vector<unsigned> params = RowParams(list);
        const std::vector<int> arrows = SortArrows(list);
        const std::vector<unsigned> order = commands.GetOrder();

        PostMessageW(list, WM_KEYDOWN, VK_ESCAPE, 0);
        ClickHeader(list, 0);
        EXPECT_TRUE(names == document.Names(0));
        EXPECT_TRUE(params == RowParams(list));
        EXPECT_EQ(arrows, SortArrows(list));
        EXPECT_TRUE(order == commands.GetOrder());
        EXPECT_EQ((std::vector<int>{3, 8, last}), SelectedRows(list));
        EXPECT_EQ(8, FocusedRow(list));

        ClickHeader(list, 0);
        std::vector<std::wstring> sorted = names;
        std::sort(sorted.begin(), sorted.end());
        if (sortsBefore == 1)
            std::reverse(sorted.begin(), sorted.end());
        EXPECT_TRUE(sorted == document.Names(0));
    }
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

TEST(ClickAfterSelectAll, LeavesOnlyWhatTheClickOrKeySelects)
{
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i)
        names.push_back("symbol_" + std::to_string(i));
    CDocumentLists document(names);
    HWND list = document.lists[0];
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    ASSERT_EQ(rows, 3000);

    struct Case
    {
        const char* what;
        std::function<void()> act;
        size_t selected; // how many rows stay selected
        int row;         // the one selected (or the one left out), and focused
    };
    auto click = [list](int row, WPARAM keys) {
        const POINT at = RowPoint(list, row);
        PostMessageW(list, WM_LBUTTONUP, keys, MAKELPARAM(at.x, at.y));
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(at.x, at.y));
    };
    const Case cases[] = {
        {"a click", [&] { click(5, 0); }, 1, 5},
        {"Down", [&] { Press({VK_DOWN}); }, 1, 1},
        {"End", [&] { Press({VK_END}); }, 1, rows - 1},
        {"Ctrl+click toggles one row", [&] { click(2, MK_CONTROL); }, static_cast<size_t>(rows - 1), 2},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        SetRowState(list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
        SetFocus(list);
        Press({VK_CONTROL, 'A'});
        ASSERT_TRUE(WaitFor([&] { return SelectedRows(list).size() == static_cast<size_t>(rows); }));
        test.act();
        EXPECT_TRUE(WaitFor([&] { return SelectedRows(list).size() == test.selected; }));
        const std::vector<int> selected = SelectedRows(list);
        if (test.selected == 1)
            EXPECT_EQ(selected, std::vector<int>{test.row});
        else
            EXPECT_EQ(std::count(selected.begin(), selected.end(), test.row), 0);
        EXPECT_EQ(FocusedRow(list), test.row);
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

// Address space taken so that no block of 4 MiB or more can be had while it
// is held: reservations of falling sizes, wherever the system places them,
// until none of 4 MiB fits. Smaller allocations still succeed.
class CAddressSpaceHeld
{
public:
    CAddressSpaceHeld()
    {
        for (SIZE_T size = SIZE_T(256) << 20; size >= (SIZE_T(4) << 20); size /= 2)
        {
            while (void* held = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS))
                m_held.push_back(held);
        }
    }
    ~CAddressSpaceHeld()
    {
        for (void* held : m_held)
            VirtualFree(held, 0, MEM_RELEASE);
    }
    bool Holds() const { return !m_held.empty(); }

private:
    std::vector<void*> m_held;
};

std::wstring LongCellText(HWND list, int row, int column)
{
    std::vector<wchar_t> buffer(8192, L'\0');
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer.data();
}

TEST(CopyWithoutMemory, SaysSoAndChangesNothing)
{
    // 1,500 rows of one 4,095-character name: a copy of some 12 MiB.
    const std::vector<std::string> names(1500, std::string(4095, 'n'));
    CDocumentLists document(names);
    HWND list = document.lists[0];
    SetFocus(list);
    Press({VK_CONTROL, 'A'});
    ASSERT_TRUE(WaitFor([&] { return SelectedRows(list).size() == 1500u; }));
    const std::wstring sentinel = L"left alone";
    SetClipboardText(sentinel);
    std::wstring box;
    {
        const CAddressSpaceHeld held;
        ASSERT_TRUE(held.Holds());
        {
            // What the copy will ask for, beyond reach.
            HGLOBAL probe = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(12) << 20);
            ASSERT_EQ(probe, nullptr);
        }
        box = MessageBoxTextOf([&] {
            SetFocus(list);
            Press({VK_CONTROL, 'C'});
        });
    }
    EXPECT_EQ(box,
              L"The 1,500 selected rows could not be copied: there is not enough memory. The clipboard is "
              L"unchanged.");
    EXPECT_TRUE(ClipboardText() == sentinel);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1500);
    EXPECT_EQ(SelectedRows(list).size(), 1500u);
    EXPECT_TRUE(LongCellText(list, 1499, 0) == std::wstring(4095, L'n'));

    // With the memory back the same copy is made.
    SetFocus(list);
    Press({VK_CONTROL, 'C'});
    EXPECT_TRUE(WaitFor([&] { return ClipboardText() != sentinel; }));
    EXPECT_EQ(ClipboardText().size(), 1500u * (4095 + 46));
}

} // namespace
