// The order of a list's rows (CListOrder) on symbol pages built from
// byte-made files: header clicks either way of reordering, and Esc in a sort
// that writes the rows anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/views/win32/SymbolDocumentLists.h"

using namespace ListDriving;

namespace {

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

} // namespace
