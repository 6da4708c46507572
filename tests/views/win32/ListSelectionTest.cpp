// The selection of a list (CListSelection) on a symbol page built from a
// byte-made file: a click or arrow key after Ctrl+A.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/views/win32/SymbolDocumentLists.h"

using namespace ListDriving;

namespace {

// Runs the cases on one list, so what a case leaves selected or focused is what the next one
// starts from. For that reason the loop sets the focus and selects all rows again before it acts.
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
        // The release is queued before the press is sent: the list may follow the button in a
        // message loop of its own while it handles the press, and finds the release there.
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
        // Down counts from the focused row: from row 0 it reaches the expected row 1, but from row
        // 5, where the click case ends, it would reach 6.
        SetRowState(list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
        SetFocus(list);
        Press({VK_CONTROL, 'A'});
        ASSERT_TRUE(WaitFor([&] { return SelectedRows(list).size() == static_cast<size_t>(rows); }));
        test.act();
        EXPECT_TRUE(WaitFor([&] { return SelectedRows(list).size() == test.selected; }));
        const std::vector<int> selected = SelectedRows(list);
        // Ctrl+click leaves 2,999 of 3,000 rows selected, so there it is row 2's absence that is
        // checked.
        if (test.selected == 1)
            EXPECT_EQ(selected, std::vector<int>{test.row});
        else
            EXPECT_EQ(std::count(selected.begin(), selected.end(), test.row), 0);
        EXPECT_EQ(FocusedRow(list), test.row);
    }
}

} // namespace
