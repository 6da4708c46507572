// The control wrappers against the real common and standard controls.
#include "framework/win32/Controls.h"
#include "framework/win32/Drawing.h"

#include "tests/common/Win32Support.h"
#include "tests/common/WindowProbe.h"
#include "tests/framework/win32/RecordingWindow.h"
#include "tests/framework/win32/TestWindows.h"

#include <gtest/gtest.h>

#include <string>

using namespace Framework::Win32;
using TestSupport::ListCellText;
using ZentrelTest::CRecordingWindow;

namespace {

// 300 by 200 at (5, 5), wholly inside the 400 by 300 parent of the fixture.
const RECT ListRect = {5, 5, 305, 205};

using TestSupport::TreeItemText;

// Shown without activation: a popup that never becomes active is not handed
// to a window manager, so it goes away without waiting for one.
class ControlsTest : public testing::Test
{
protected:
    // The parent has to be visible, since IsWindowVisible on a child also asks for visible
    // ancestors.
    void SetUp() override { parent.Show(SW_SHOWNOACTIVATE); }

    // A new parent for each test. The controls are locals of the test body, so they are destroyed
    // before it.
    CRecordingWindow parent{true, WS_POPUP, RECT{40, 40, 440, 340}};
};

TEST_F(ControlsTest, StaticFromTextHasDefaultFontAndZeroRectangle)
{
    // This constructor takes no rectangle: the label starts with zero size and is placed later,
    // for example by a layout.
    CStatic label(parent.hwnd, L"Entry point:", 0);
    ASSERT_NE(label.hwnd, nullptr);

    wchar_t className[16] = {};
    GetClassNameW(label.hwnd, className, 16);
    EXPECT_STREQ(className, L"Static");
    wchar_t text[32] = {};
    GetWindowTextW(label.hwnd, text, 32);
    EXPECT_STREQ(text, L"Entry point:");
    RECT placed = ZentrelTest::RectInParent(label.hwnd);
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, 0);
    EXPECT_EQ(placed.right, 0);
    EXPECT_EQ(placed.bottom, 0);
    EXPECT_TRUE(IsWindowVisible(label.hwnd));
    EXPECT_EQ(GetWindowLongW(label.hwnd, GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
    // Compares handles, so it is the shared DefaultFont itself that was set and not an equal copy.
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(label.hwnd, WM_GETFONT, 0, 0)), DefaultFont.GetHandle());
}

TEST_F(ControlsTest, StaticFromRectangleKeepsItsOwnFont)
{
    // The temporary CRect lives until the end of this statement, long enough for the constructor
    // to read the rectangle.
    CStatic area(parent.hwnd, *CRect(0, 0, 1, 1).Get(), SS_BLACKRECT);
    ASSERT_NE(area.hwnd, nullptr);
    RECT placed = ZentrelTest::RectInParent(area.hwnd);
    EXPECT_EQ(placed.right - placed.left, 1);
    EXPECT_EQ(placed.bottom - placed.top, 1);
    // The static control types are numbers within a mask and not separate flags, so the type is
    // masked out and compared whole.
    EXPECT_EQ(GetWindowLongW(area.hwnd, GWL_STYLE) & SS_TYPEMASK, SS_BLACKRECT);
    // A null answer to WM_GETFONT means that no font was set and the control uses the system font.
    EXPECT_EQ(SendMessageW(area.hwnd, WM_GETFONT, 0, 0), 0);
    EXPECT_EQ(GetWindowTextLengthW(area.hwnd), 0);
}

TEST_F(ControlsTest, EditGetsStylesTextAndDefaultFont)
{
    // The rectangle gives edges: from (10, 20) to (110, 45) the box is 100 wide and 25 high.
    CEdit box(parent.hwnd, *CRect(10, 20, 110, 45).Get(), L"0x08048000", ES_READONLY, WS_EX_CLIENTEDGE);
    ASSERT_NE(box.hwnd, nullptr);

    wchar_t className[16] = {};
    GetClassNameW(box.hwnd, className, 16);
    EXPECT_STREQ(className, L"Edit");
    wchar_t text[32] = {};
    GetWindowTextW(box.hwnd, text, 32);
    EXPECT_STREQ(text, L"0x08048000");
    EXPECT_TRUE(GetWindowLongW(box.hwnd, GWL_STYLE) & ES_READONLY);
    EXPECT_TRUE(GetWindowLongW(box.hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    RECT placed = ZentrelTest::RectInParent(box.hwnd);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.top, 20);
    EXPECT_EQ(placed.right, 110);
    EXPECT_EQ(placed.bottom, 45);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(box.hwnd, WM_GETFONT, 0, 0)), DefaultFont.GetHandle());
}

TEST_F(ControlsTest, ListViewColumnsItemsAndTexts)
{
    CListView list(parent.hwnd, ListRect, LVS_REPORT, WS_EX_CLIENTEDGE);
    ASSERT_NE(list.hwnd, nullptr);
    wchar_t className[32] = {};
    GetClassNameW(list.hwnd, className, 32);
    EXPECT_STREQ(className, L"SysListView32");

    const wchar_t* headings[] = {L"Name", L"Value", L"Size"};
    for (int index = 0; index < 3; ++index)
    {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        // pszText is not const because the same structure also serves for reading text back; an
        // insertion does not write through it.
        column.pszText = const_cast<wchar_t*>(headings[index]);
        // Widths 50, 51 and 52 differ, so reading 52 from column 2 shows that the columns landed
        // in the order of their indexes.
        column.cx = 50 + index;
        EXPECT_EQ(list.InsertColumn(index, &column), index);
    }
    EXPECT_EQ(SendMessageW(list.hwnd, LVM_GETCOLUMNWIDTH, 2, 0), 52);

    for (int row = 0; row < 2; ++row)
    {
        // Must stay alive until InsertItem has returned, because item points into it. The list
        // keeps a copy of the text.
        std::wstring name = L"symbol" + std::to_wstring(row);
        LVITEMW item = {};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = const_cast<wchar_t*>(name.c_str());
        EXPECT_EQ(list.InsertItem(&item), row);
        // The suffix is decimal: row 1 gives 0x11 from 1 + 10, not a hexadecimal eleven.
        list.SetItemText(row, 1, (L"0x" + std::to_wstring(row + 10)).c_str());
    }
    EXPECT_EQ(SendMessageW(list.hwnd, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(ListCellText(list.hwnd, 0, 0), L"symbol0");
    EXPECT_EQ(ListCellText(list.hwnd, 1, 0), L"symbol1");
    EXPECT_EQ(ListCellText(list.hwnd, 1, 1), L"0x11");
    // Column 2 was never given a text, and such a cell reads as empty.
    EXPECT_EQ(ListCellText(list.hwnd, 0, 2), L"");

    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(SendMessageW(list.hwnd, LVM_GETITEMCOUNT, 0, 0), 0);
}

// Sort callback that puts the larger lParam first. It compares and does not subtract, since a
// difference of two LPARAMs may not fit the int result. The last parameter, the value passed along
// with the sort request, is not needed.
int CALLBACK ReverseByParam(LPARAM a, LPARAM b, LPARAM)
{
    return a > b ? -1 : (a < b ? 1 : 0);
}

// The typed messages, sent or straight to the list's procedure, against
// what the list answers to the raw messages.
TEST_F(ControlsTest, ListViewControlSendsEachMessageAsTyped)
{
    CListView owner(parent.hwnd, ListRect, LVS_REPORT, 0);
    ASSERT_NE(owner.hwnd, nullptr);
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<wchar_t*>(L"Name");
    column.cx = 80;
    owner.InsertColumn(0, &column);
    // The list needs a second column for the cell texts and for the header checks below; reusing
    // the same description is enough.
    owner.InsertColumn(1, &column);
    // The procedure that the second control in the table calls directly. Both ways work on the
    // same window, so they must give the same answers.
    const WNDPROC procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(owner.hwnd, GWLP_WNDPROC));
    const struct
    {
        const char* way;
        CListViewControl control;
    } ways[] = {{"sent", owner.Control()}, {"straight to the procedure", CListViewControl(owner.hwnd, procedure)}};
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.way);
        CListViewControl control = way.control;
        // Both rounds share one list, so rows, selection and focus of the first are cleared here.
        // The columns stay, which is why the header format is put back at the end of a round.
        owner.DeleteAllItems();
        EXPECT_EQ(control.Handle(), owner.hwnd);
        for (int row = 0; row < 5; ++row)
        {
            LVITEMW item = {};
            item.mask = LVIF_PARAM;
            item.iItem = row;
            // The row number doubles as the key for the later sort.
            item.lParam = row;
            EXPECT_EQ(row, control.InsertItem(item));
            EXPECT_TRUE(control.SetItemText(row, 1, (L"cell" + std::to_wstring(row)).c_str()));
        }
        EXPECT_EQ(5, control.GetItemCount());
        LVITEMW named = {};
        // The mask names the text alone, so the lParam of row 2, needed for the sort, is left as
        // it is.
        named.mask = LVIF_TEXT;
        named.iItem = 2;
        named.pszText = const_cast<wchar_t*>(L"two");
        EXPECT_TRUE(control.SetItem(named));
        EXPECT_EQ(L"two", ListCellText(owner.hwnd, 2, 0));

        // Index -1 addresses all rows, so this clears any selection before rows 1 and 3 are
        // selected.
        EXPECT_TRUE(control.SetItemState(-1, 0, LVIS_SELECTED));
        EXPECT_TRUE(control.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
        EXPECT_TRUE(control.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
        EXPECT_EQ(2, control.GetSelectedCount());
        // The search starts after the given row: -1 begins at the top, 1 finds 3, and 3 finds
        // nothing and answers -1. A loop over the selection feeds each answer back in until it
        // gets -1.
        EXPECT_EQ(1, control.GetNextItem(-1, LVNI_SELECTED));
        EXPECT_EQ(3, control.GetNextItem(1, LVNI_SELECTED));
        EXPECT_EQ(-1, control.GetNextItem(3, LVNI_SELECTED));
        EXPECT_EQ(3, control.GetFocusedItem());
        // Asks for two states and gets one back: row 1 is selected, but the focus is on row 3.
        EXPECT_EQ(UINT(LVIS_SELECTED), control.GetItemState(1, LVIS_SELECTED | LVIS_FOCUSED));
        EXPECT_EQ(0u, control.GetItemState(2, LVIS_SELECTED));
        control.SetSelectionMark(4);
        EXPECT_EQ(4, control.GetSelectionMark());

        RECT first = {};
        RECT second = {};
        EXPECT_TRUE(control.GetItemRect(0, first, LVIR_BOUNDS));
        EXPECT_TRUE(control.GetItemRect(1, second, LVIR_BOUNDS));
        // Rows follow each other without a gap, so the bottom of one is the top of the next.
        EXPECT_EQ(first.bottom, second.top);
        // There are five rows, so index 9 is refused.
        EXPECT_FALSE(control.GetItemRect(9, first, LVIR_BOUNDS));
        EXPECT_TRUE(control.EnsureVisible(4, false));
        EXPECT_GT(control.GetStringWidth(L"wide text"), control.GetStringWidth(L"w"));

        // Reversed by lParam: texts and states go with their rows.
        EXPECT_TRUE(control.SortItems(&ReverseByParam, 0));
        EXPECT_EQ(L"cell4", ListCellText(owner.hwnd, 0, 1));
        EXPECT_EQ(L"cell0", ListCellText(owner.hwnd, 4, 1));
        // Row r moves to 4 - r. The selected rows 1 and 3 swap places, so the same indexes are
        // still selected, while the focus goes from 3 to 1. The focus is what proves that the
        // states moved.
        EXPECT_EQ(1, control.GetNextItem(-1, LVNI_SELECTED));
        EXPECT_EQ(3, control.GetNextItem(1, LVNI_SELECTED));
        EXPECT_EQ(1, control.GetFocusedItem());

        CHeaderControl header(control.GetHeader());
        ASSERT_NE(nullptr, control.GetHeader());
        EXPECT_EQ(2, header.GetItemCount());
        int format = 0;
        ASSERT_TRUE(header.GetItemFormat(1, format));
        // The arrow is added to the format read before; writing the flag alone would drop the
        // column's other format bits.
        EXPECT_TRUE(header.SetItemFormat(1, format | HDF_SORTDOWN));
        int shown = 0;
        ASSERT_TRUE(header.GetItemFormat(1, shown));
        EXPECT_EQ(format | HDF_SORTDOWN, shown);
        // Takes the arrow off again, so that the next round starts from the same header.
        EXPECT_TRUE(header.SetItemFormat(1, format));
        // Two columns have indexes 0 and 1, so 2 is the first one refused.
        EXPECT_FALSE(header.GetItemFormat(2, shown));
    }
}

TEST_F(ControlsTest, ListViewColumnWidthKeepsLow16Bits)
{
    CListView list(parent.hwnd, ListRect, LVS_REPORT, 0);
    LVCOLUMNW column = {};
    column.mask = LVCF_WIDTH;
    column.cx = 10;
    ASSERT_EQ(list.InsertColumn(0, &column), 0);

    // The message carries the width in the low word of its parameter: 0x10000 + 57 arrives as 57,
    // and 0x7FFF0000 + 300 as 300.
    const struct
    {
        int width;
        int expected;
    } cases[] = {{120, 120}, {0x10000 + 57, 57}, {0x7FFF0000 + 300, 300}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        list.SetColumnWidth(0, c.width);
        EXPECT_EQ(SendMessageW(list.hwnd, LVM_GETCOLUMNWIDTH, 0, 0), c.expected);
    }
}

TEST_F(ControlsTest, ListViewExtendedStyleIsReplacedNotAdded)
{
    CListView list(parent.hwnd, ListRect, LVS_REPORT, 0);
    list.SetExtendedListViewStyle(LVS_EX_GRIDLINES);
    EXPECT_EQ(list.GetExtendedListViewStyle(), DWORD(LVS_EX_GRIDLINES));

    // The return value is the style before the call, while the new style stands alone afterwards.
    EXPECT_EQ(list.SetExtendedListViewStyle(LVS_EX_FULLROWSELECT), DWORD(LVS_EX_GRIDLINES));
    EXPECT_EQ(list.GetExtendedListViewStyle(), DWORD(LVS_EX_FULLROWSELECT));

    // To add a style and keep the others, the caller has to combine it with the current one, as
    // here.
    list.SetExtendedListViewStyle(list.GetExtendedListViewStyle() | LVS_EX_GRIDLINES);
    EXPECT_EQ(list.GetExtendedListViewStyle(), DWORD(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
}

TEST_F(ControlsTest, TreeViewInsertSelectExpandAndRead)
{
    CTreeView tree(parent.hwnd, *CRect(0, 0, 200, 250).Get(),
                   TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE);
    ASSERT_NE(tree.hwnd, nullptr);
    wchar_t className[32] = {};
    GetClassNameW(tree.hwnd, className, 32);
    EXPECT_STREQ(className, L"SysTreeView32");
    // An empty tree answers null for both root and selection.
    EXPECT_EQ(tree.GetRoot(), nullptr);
    EXPECT_EQ(tree.GetSelection(), nullptr);

    // Inserts behind the existing siblings, so items keep the order of the calls. The handle
    // returned serves as parent for the next level.
    auto insert = [&](HTREEITEM parentItem, const wchar_t* text, LPARAM param) {
        TVINSERTSTRUCTW insertion = {};
        insertion.hParent = parentItem;
        insertion.hInsertAfter = TVI_LAST;
        insertion.item.mask = TVIF_TEXT | TVIF_PARAM;
        insertion.item.pszText = const_cast<wchar_t*>(text);
        insertion.item.lParam = param;
        return tree.InsertItem(&insertion);
    };
    HTREEITEM header = insert(TVI_ROOT, L"Header", 1);
    HTREEITEM sections = insert(TVI_ROOT, L"Sections", 2);
    HTREEITEM text = insert(sections, L".text", 3);
    ASSERT_NE(header, nullptr);
    ASSERT_NE(text, nullptr);
    // The root is the first top-level item, so Sections, inserted second, does not change it.
    EXPECT_EQ(tree.GetRoot(), header);
    EXPECT_EQ(TreeItemText(tree.hwnd, text), L".text");

    EXPECT_TRUE(tree.SelectItem(sections));
    EXPECT_EQ(tree.GetSelection(), sections);

    // Works because Sections already has a child; a tree view does not expand an item without
    // children.
    EXPECT_TRUE(tree.Expand(sections, TVE_EXPAND));
    EXPECT_TRUE(SendMessageW(tree.hwnd, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(sections), TVIS_EXPANDED) &
                TVIS_EXPANDED);

    // The caller's hItem is stale on purpose: GetItem must overwrite it.
    TVITEMW item = {};
    item.mask = TVIF_PARAM;
    item.hItem = header;
    EXPECT_TRUE(tree.GetItem(&item, text));
    // Had the stale handle been used, the lParam below would be 1, that of Header, and not 3.
    EXPECT_EQ(item.hItem, text);
    EXPECT_EQ(item.lParam, 3);

    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetRoot(), nullptr);
    EXPECT_EQ(SendMessageW(tree.hwnd, TVM_GETCOUNT, 0, 0), 0);
}

// A control whose creation failed sends to a null handle: every answer is
// "nothing", never a crash.
TEST(Controls, FailedCreationAnswersFalse)
{
    // Yields a handle that was valid once and no longer is, so creating a child under it fails.
    HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(gone);

    CTreeView tree(gone, *CRect(0, 0, 10, 10).Get(), 0, 0);
    EXPECT_EQ(tree.hwnd, nullptr);
    TVITEMW item = {};
    item.mask = TVIF_TEXT;
    EXPECT_FALSE(tree.GetItem(&item, nullptr));
    EXPECT_FALSE(tree.SelectItem(nullptr));
    EXPECT_FALSE(tree.Expand(nullptr, TVE_EXPAND));
    EXPECT_FALSE(tree.DeleteAllItems());

    CListView list(gone, *CRect(0, 0, 10, 10).Get(), LVS_REPORT, 0);
    EXPECT_EQ(list.hwnd, nullptr);
    LVITEMW entry = {};
    // 0 is also the index of a first row, so this answer alone does not reveal the failure; hwnd
    // does.
    EXPECT_EQ(list.InsertItem(&entry), 0);
}

TEST(Drawing, DefaultFontIsTheMessageBoxFont)
{
    ASSERT_NE(DefaultFont.GetHandle(), nullptr);
    EXPECT_EQ(GetObjectType(DefaultFont.GetHandle()), DWORD(OBJ_FONT));

    NONCLIENTMETRICSW metrics = {};
    // Windows reads the size to tell which layout of the structure it is given, so it must be set
    // before the call.
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
    LOGFONTW font = {};
    // GetObjectW returns the number of bytes stored, so a full LOGFONTW confirms that the fields
    // compared below are filled.
    ASSERT_EQ(GetObjectW(DefaultFont.GetHandle(), sizeof(font), &font), int(sizeof(font)));
    EXPECT_STREQ(font.lfFaceName, metrics.lfMessageFont.lfFaceName);
    EXPECT_EQ(font.lfHeight, metrics.lfMessageFont.lfHeight);
    EXPECT_EQ(font.lfWeight, metrics.lfMessageFont.lfWeight);

    // Each call makes a font of its own for its caller to own.
    CGdiObj<HFONT> another(CreateDefaultFont());
    EXPECT_NE(another.GetHandle(), DefaultFont.GetHandle());
    EXPECT_EQ(GetObjectType(another.GetHandle()), DWORD(OBJ_FONT));
}

TEST(Drawing, GdiObjectIsDeletedWithItsOwner)
{
    HFONT font = CreateDefaultFont();
    {
        CGdiObj<HFONT> owner(font);
        EXPECT_EQ(owner.GetHandle(), font);
    }
    // A deleted handle has no type, so 0 shows that the owner's destructor freed the font.
    EXPECT_EQ(GetObjectType(font), 0u);
}

TEST(Drawing, CharSizeMeasuresOneCellAndRestoresTheFont)
{
    HDC memory = CreateCompatibleDC(nullptr);
    // Remembered to check at the end that measuring selected its font just for the moment.
    HGDIOBJ before = GetCurrentObject(memory, OBJ_FONT);
    HFONT fixed = static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
    SIZE expected = {};
    HGDIOBJ saved = SelectObject(memory, fixed);
    GetTextExtentPoint32W(memory, L"0", 1, &expected);
    // In a fixed-pitch font eight characters are eight cells wide, so this confirms that the width
    // of a single cell can be multiplied to place text.
    SIZE wide = {};
    GetTextExtentPoint32W(memory, L"00000000", 8, &wide);
    // The old font goes back before the wrapper is tested, so GetCharSize has to select the font
    // it is given by itself.
    SelectObject(memory, saved);

    CDeviceContext dc(memory);
    EXPECT_EQ(dc.GetHandle(), memory);
    SIZE cell = dc.GetCharSize(fixed);
    EXPECT_EQ(cell.cx, expected.cx);
    EXPECT_EQ(cell.cy, expected.cy);
    EXPECT_EQ(cell.cx * 8, wide.cx);
    EXPECT_EQ(dc.GetCharHeight(fixed), expected.cy);
    EXPECT_EQ(GetCurrentObject(memory, OBJ_FONT), before);
    DeleteDC(memory);
}

TEST(Drawing, DrawStringWritesTheWholeText)
{
    TestSupport::CMemoryCanvas canvas(200, 30);
    const HDC memory = canvas.Dc();
    // A white ground, so that any pixel of another colour counts as ink.
    PatBlt(memory, 0, 0, 200, 30, WHITENESS);
    {
        CDeviceContext dc(memory);
        // The earlier font is kept and selected again before the wrapper goes, as GDI expects of
        // whoever borrows a device context.
        HGDIOBJ oldFont = dc.SelectObject(GetStockObject(ANSI_FIXED_FONT));
        EXPECT_EQ(GetCurrentObject(memory, OBJ_FONT), GetStockObject(ANSI_FIXED_FONT));
        SIZE cell = dc.GetCharSize(static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT)));
        EXPECT_TRUE(dc.DrawString(L"MMMM", 0, 0));
        // Ink in the last of the four cells, none beyond.
        auto inked = [&](int from, int to) {
            for (int x = from; x < to; ++x)
                for (int y = 0; y < cell.cy; ++y)
                    if (GetPixel(memory, x, y) != RGB(255, 255, 255))
                        return true;
            return false;
        };
        // With cells 8 wide this looks at columns 24 to 31, where the fourth M falls. A text cut
        // short would leave them white.
        EXPECT_TRUE(inked(3 * cell.cx, 4 * cell.cx));
        // Leaves one column of tolerance after the last cell before it insists on white.
        EXPECT_FALSE(inked(4 * cell.cx + 1, 200));
        dc.SelectObject(oldFont);
    }
    // Not owned: the device context survives its wrapper.
    EXPECT_EQ(GetObjectType(memory), DWORD(OBJ_MEMDC));
}

TEST(Drawing, ClientDeviceContextBelongsToTheWindow)
{
    CRecordingWindow window;
    // Declared after the window, so it is destroyed first, while the window it belongs to still
    // exists.
    CClientDeviceContext dc(window.hwnd);
    ASSERT_NE(dc.GetHandle(), nullptr);
    // Windows itself names the window behind the context; one for the whole screen or in memory
    // would not give this handle.
    EXPECT_EQ(WindowFromDC(dc.GetHandle()), window.hwnd);
}

} // namespace
