// The hex view as a real window: geometry from the font's real cell, the
// scroll range, the caret, keyboard, scroll bar, wheel and mouse, every
// emission of the selection signal, and what Paint draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "tests/common/Win32Support.h"
#include "tests/views/win32/WindowTestSupport.h"
#include "views/win32/MemoryView.h"

using namespace ViewsTest;

namespace {

// The geometry helpers below work from this cell, measured with the same stock font that
// DrawReference selects. The previous font goes back before the DC is released; a stock font needs
// no deleting.
SIZE FixedFontCell()
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, GetStockObject(ANSI_FIXED_FONT));
    SIZE cell = {0, 0};
    GetTextExtentPoint32W(screen, L"0", 1, &cell);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return cell;
}

// The helpers compute the expected geometry from `cell` instead of asking the view for it, so a
// test compares two independent results. Keyboard, scroll and mouse input goes in as window
// messages.
class MemoryViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cell = FixedFontCell();
        ASSERT_GT(cell.cx, 0);
        ASSERT_GT(cell.cy, 0);
        parent.reset(new CParentWindow(900, 700));
        const RECT rect = {0, 0, 400, 300};
        view.reset(new CMemoryViewPtr(parent->hwnd, rect));
        view->OnSelectionChange.connect([this](unsigned int address) { emitted.push_back(address); });
    }

    void TearDown() override
    {
        // The native window goes first, while its C++ object still exists to handle the
        // destruction messages. The parent goes last because the view is its child. Both are gone
        // before `data`, whose pointer the view was given, is destroyed.
        DestroyWindow(view->hwnd);
        view.reset();
        parent.reset();
    }

    // Sizes the view so that its client area is width by height.
    void SetClientSize(int width, int height)
    {
        // The frame's share is outer size minus client size, and it is added to the wanted size.
        // With an outer width of 400, a client width of 380 and 640 wanted, the window becomes 660
        // wide. A resize can change that share, hence the repeated measuring.
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            RECT client, outer;
            GetClientRect(view->hwnd, &client);
            if (client.right == width && client.bottom == height)
                return;
            GetWindowRect(view->hwnd, &outer);
            SetWindowPos(view->hwnd, nullptr, 0, 0, outer.right - outer.left + width - client.right,
                         outer.bottom - outer.top + height - client.bottom, SWP_NOZORDER | SWP_NOMOVE);
        }
        RECT client;
        GetClientRect(view->hwnd, &client);
        ASSERT_EQ(client.right, width);
        ASSERT_EQ(client.bottom, height);
    }

    // 7 is odd, so the pattern i * 7 + 3 takes 256 different values before it repeats. An empty
    // block is passed as a null pointer with size 0. resize can move the buffer, so the view is
    // given the pointer anew on each call.
    void SetBlock(uint32_t size)
    {
        data.resize(size);
        for (uint32_t i = 0; i < size; ++i)
            data[i] = static_cast<uint8_t>(i * 7 + 3);
        view->SetData(data.empty() ? nullptr : data.data(), size);
    }

    // The largest byte count whose row, with 5 pixels to spare, fits W.
    int BytesPerLine(int width) const
    {
        // A row needs eight address digits, then two digits, a 3 pixel gap and one character per
        // byte, plus fixed margins. If a cell were 8 pixels wide, a width of 400 would give 11: 11
        // bytes need 89 + 11 * 27 + 5 = 391 pixels, 12 need 418.
        int n = 0;
        while (25 + 8 * cell.cx + (n + 1) * (3 * cell.cx + 3) + 5 <= width)
            ++n;
        return n;
    }
    // Counts the rows that fit whole between 5 pixels above and 5 below. With a cell 16 high, 300
    // pixels hold 18, since 10 + 18 * 16 = 298. The row with the returned index is the partly
    // visible one, which the tests also expect to be drawn and clickable.
    int WholeLines(int height) const
    {
        int lines = 0;
        while (10 + (lines + 1) * cell.cy <= height)
            ++lines;
        return lines;
    }
    int ByteX(int column) const { return 8 * cell.cx + 15 + column * (2 * cell.cx + 3); }
    int RowY(int row) const { return 5 + row * cell.cy; }

    SCROLLINFO Scroll() const
    {
        SCROLLINFO info = SCROLLINFO();
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_POS;
        GetScrollInfo(view->hwnd, SB_VERT, &info);
        return info;
    }
    // rgstate[0] is the state of the bar as a whole; the later entries belong to its arrows, page
    // areas and thumb.
    bool ScrollBarDisabled() const
    {
        SCROLLBARINFO info = SCROLLBARINFO();
        info.cbSize = sizeof(info);
        GetScrollBarInfo(view->hwnd, OBJID_VSCROLL, &info);
        return (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) != 0;
    }
    POINT Caret() const
    {
        // The start value differs from the parked position, -20, -20, and from a real cell, so a
        // failing call cannot pass for either. The position is in client coordinates of the window
        // that owns the caret, which is why the tests focus the view first.
        POINT p = {-1, -1};
        GetCaretPos(&p);
        return p;
    }
    // The input helpers use SendMessageW, so the view has finished handling a message when they
    // return, and no message pump is needed.
    void Key(WPARAM key) { SendMessageW(view->hwnd, WM_KEYDOWN, key, 0); }
    void VScroll(WORD request) { SendMessageW(view->hwnd, WM_VSCROLL, MAKEWPARAM(request, 0), 0); }
    void Wheel(short delta) { SendMessageW(view->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0); }
    // The release alone is enough for a click, since the view selects on the release and not on
    // the press.
    void ClickUp(int x, int y) { SendMessageW(view->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
    void Focus()
    {
        SetFocus(view->hwnd);
        PumpMessages();
        ASSERT_EQ(GetFocus(), view->hwnd);
    }

    SIZE cell;
    std::unique_ptr<CParentWindow> parent;
    std::unique_ptr<CMemoryViewPtr> view;
    std::vector<uint8_t> data;
    std::vector<unsigned int> emitted;
};

TEST_F(MemoryViewTest, WindowClassAndStyles)
{
    EXPECT_EQ(ClassOf(view->hwnd), L"CMemoryView");
    WNDCLASSEXW wc = WNDCLASSEXW();
    wc.cbSize = sizeof(wc);
    ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"CMemoryView", &wc));
    // With no class brush the system does not erase the background, so painting has to cover the
    // whole client area. The paint tests check that with a canvas that starts red.
    EXPECT_EQ(wc.hbrBackground, nullptr);
    EXPECT_EQ(wc.hCursor, LoadCursorW(nullptr, IDC_ARROW));
    const LONG style = GetWindowLongW(view->hwnd, GWL_STYLE);
    EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_VSCROLL), WS_CHILD | WS_VISIBLE | WS_VSCROLL);
    EXPECT_TRUE(GetWindowLongW(view->hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_EQ(view->GetSelection(), 0u);
    EXPECT_EQ(view->GetDataSize(), 0u);
}

TEST_F(MemoryViewTest, ScrollRangeFollowsTheWindowSize)
{
    struct Case
    {
        int width, height;
        int extraLines; // lines of the block beyond those that fit
        int extraBytes; // bytes on a last, short line
    };
    // With extraLines 5 and extraBytes 3 the block has lines + 6 lines, so the maximum is 6. With
    // -3 and 1 it has lines - 2, so nothing scrolls and the bar is disabled.
    const Case cases[] = {
        {400, 300, 0, 0},  {400, 300, 1, 0}, {400, 300, 5, 3}, {640, 200, -3, 1},
        {250, 455, 40, 0}, {700, 123, 0, 1}, {401, 301, 2, 0},
    };
    for (const Case& c : cases)
    {
        SetClientSize(c.width, c.height);
        const int n = BytesPerLine(c.width);
        const int lines = WholeLines(c.height);
        ASSERT_GT(n, 0);
        const int fullLines = lines + c.extraLines;
        const uint32_t size = static_cast<uint32_t>(fullLines * n + c.extraBytes);
        SetBlock(size);
        const int total = fullLines + (c.extraBytes > 0 ? 1 : 0);
        const int expectedMax = total > lines ? total - lines : 0;
        const SCROLLINFO info = Scroll();
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " size " << size << " n " << n << " L "
                                        << lines);
        EXPECT_EQ(info.nMin, 0);
        EXPECT_EQ(info.nMax, expectedMax);
        EXPECT_EQ(ScrollBarDisabled(), expectedMax == 0);
    }
}

TEST_F(MemoryViewTest, TooNarrowForOneByte)
{
    const int width = 25 + 8 * cell.cx + 3 * cell.cx + 3 + 4; // one pixel short
    SetClientSize(width, 200);
    ASSERT_EQ(BytesPerLine(width), 0);
    SetBlock(100);
    EXPECT_EQ(Scroll().nMax, 0);
    Focus();
    EXPECT_EQ(Caret().x, -20);
    EXPECT_EQ(Caret().y, -20);
    // With 0 bytes on a line, up and down have nowhere to go. The empty `emitted` is the sharper
    // check: selecting address 0 again would leave GetSelection the same but send a signal. Right
    // moves by one byte and does not depend on the line length.
    Key(VK_DOWN);
    Key(VK_UP);
    EXPECT_EQ(view->GetSelection(), 0u);
    EXPECT_TRUE(emitted.empty());
    Key(VK_RIGHT);
    EXPECT_EQ(view->GetSelection(), 1u);
    EXPECT_EQ(emitted, std::vector<unsigned int>({1}));
}

TEST_F(MemoryViewTest, EmptyBlock)
{
    SetClientSize(400, 300);
    SetBlock(0);
    EXPECT_EQ(Scroll().nMax, 0);
    EXPECT_TRUE(ScrollBarDisabled());
    // Without data not even address 0 is accepted, so neither the call, the key nor the click
    // sends a signal. The caret still stands at the first cell once the view has the focus.
    view->SetSelection(0);
    Key(VK_RIGHT);
    ClickUp(ByteX(0) + 1, RowY(0) + 1);
    EXPECT_TRUE(emitted.empty());
    Focus();
    EXPECT_EQ(Caret().x, ByteX(0));
    EXPECT_EQ(Caret().y, RowY(0));
}

TEST_F(MemoryViewTest, CaretFollowsSelectionOnDrawnRowsOnly)
{
    SetClientSize(400, 300);
    const int n = BytesPerLine(400);
    const int lines = WholeLines(300);
    // Twenty lines more than fit make the addresses below valid, so a parked caret means a row out
    // of sight and not a refused selection.
    SetBlock(static_cast<uint32_t>(n * (lines + 20)));
    Focus();
    EXPECT_EQ(Caret().x, ByteX(0));
    EXPECT_EQ(Caret().y, RowY(0));

    struct Case
    {
        uint32_t selection;
        int x, y; // -20, -20: parked
    };
    const Case cases[] = {
        {1, ByteX(1), RowY(0)},
        {static_cast<uint32_t>(n + 2), ByteX(2), RowY(1)},
        {static_cast<uint32_t>(n * lines + n - 1), ByteX(n - 1), RowY(lines)}, // the partly visible row
        {static_cast<uint32_t>(n * (lines + 1)), -20, -20},                    // below it
    };
    for (const Case& c : cases)
    {
        view->SetSelection(c.selection);
        EXPECT_EQ(view->GetSelection(), c.selection);
        EXPECT_EQ(Caret().x, c.x) << c.selection;
        EXPECT_EQ(Caret().y, c.y) << c.selection;
    }
    // The view did not scroll after the selection.
    EXPECT_EQ(Scroll().nPos, 0);

    // Scrolled one line down, the first line is above the top.
    view->SetSelection(0);
    VScroll(SB_LINEDOWN);
    EXPECT_EQ(Caret().x, -20);
    EXPECT_EQ(Caret().y, -20);
    view->SetSelection(static_cast<uint32_t>(n));
    EXPECT_EQ(Caret().x, ByteX(0));
    EXPECT_EQ(Caret().y, RowY(0));

    // Losing the focus takes the caret away; regaining it puts it back.
    SetFocus(parent->hwnd);
    PumpMessages();
    Focus();
    EXPECT_EQ(Caret().x, ByteX(0));
    EXPECT_EQ(Caret().y, RowY(0));
}

TEST_F(MemoryViewTest, ArrowKeysAndEverySignal)
{
    SetClientSize(400, 300);
    const uint32_t n = static_cast<uint32_t>(BytesPerLine(400));
    // Three full lines and a last one of 2 bytes, so the last address is 3 * n + 1.
    const uint32_t size = 3 * n + 2;
    SetBlock(size);
    struct Step
    {
        WPARAM key;
        uint32_t selection;
        bool emits;
    };
    // The steps build on one another: 0, 1, 1 + n, 1 + 2n, 1 + 3n, then back. From 1 + 3n, down
    // would need address 1 + 4n and right 3n + 2; both are past the end and refused without a
    // signal.
    const Step steps[] = {
        {VK_LEFT, 0, false}, // before the first byte
        {VK_UP, 0, false},   // above the first line
        {VK_RIGHT, 1, true},         {VK_DOWN, 1 + n, true},
        {VK_DOWN, 1 + 2 * n, true},  {VK_DOWN, 1 + 3 * n, true},   // onto the short last line
        {VK_DOWN, 1 + 3 * n, false}, {VK_RIGHT, 3 * n + 1, false}, // already the last byte
        {VK_UP, 1 + 2 * n, true},    {VK_LEFT, 2 * n, true},
        {'A', 2 * n, false},         {VK_HOME, 2 * n, false},
    };
    std::vector<unsigned int> expected;
    for (const Step& s : steps)
    {
        Key(s.key);
        if (s.emits)
            expected.push_back(s.selection);
        EXPECT_EQ(view->GetSelection(), s.selection) << "key " << s.key;
        EXPECT_EQ(emitted, expected) << "key " << s.key;
    }
    // Every accepted selection is reported, also an unchanged one.
    view->SetSelection(2 * n);
    expected.push_back(2 * n);
    // The size itself is the first address out of range. The other two have the top bit set and
    // would look negative, so too small rather than too large, in a signed comparison.
    view->SetSelection(size);
    view->SetSelection(0x80000000u);
    view->SetSelection(0xFFFFFFFFu);
    EXPECT_EQ(emitted, expected);
}

TEST_F(MemoryViewTest, ScrollBarAndWheel)
{
    SetClientSize(400, 300);
    const int n = BytesPerLine(400);
    const int lines = WholeLines(300);
    SetBlock(static_cast<uint32_t>(n * (lines + 25)));
    ASSERT_EQ(Scroll().nMax, 25);
    struct Step
    {
        const char* what;
        std::function<void()> act;
        int position;
    };
    // A page is 10 lines and the steps are cumulative: 1, 11, 21, then 31 is cut to 25, and a page
    // back gives 15. The wheel moves one line by the sign of the delta, not by its amount.
    const Step steps[] = {
        {"line up at the top", [&] { VScroll(SB_LINEUP); }, 0},
        {"line down", [&] { VScroll(SB_LINEDOWN); }, 1},
        {"page down", [&] { VScroll(SB_PAGEDOWN); }, 11},
        {"page down", [&] { VScroll(SB_PAGEDOWN); }, 21},
        {"page down stops at the end", [&] { VScroll(SB_PAGEDOWN); }, 25},
        {"line down at the end", [&] { VScroll(SB_LINEDOWN); }, 25},
        {"page up", [&] { VScroll(SB_PAGEUP); }, 15},
        {"top does nothing", [&] { VScroll(SB_TOP); }, 15},
        {"bottom does nothing", [&] { VScroll(SB_BOTTOM); }, 15},
        {"end scroll does nothing", [&] { VScroll(SB_ENDSCROLL); }, 15},
        {"wheel towards the user", [&] { Wheel(-WHEEL_DELTA); }, 16},
        {"wheel away", [&] { Wheel(WHEEL_DELTA); }, 15},
        {"a big turn is one line", [&] { Wheel(-4 * WHEEL_DELTA); }, 16},
        {"a small turn is one line", [&] { Wheel(1); }, 15},
        {"page up stops at the top",
         [&] {
             VScroll(SB_PAGEUP);
             VScroll(SB_PAGEUP);
         },
         0},
    };
    for (const Step& s : steps)
    {
        s.act();
        EXPECT_EQ(Scroll().nPos, s.position) << s.what;
    }
    EXPECT_TRUE(emitted.empty());
}

TEST_F(MemoryViewTest, ClicksSelectByteCells)
{
    SetClientSize(400, 300);
    const int n = BytesPerLine(400);
    const int lines = WholeLines(300);
    // Two full lines of the visible ones and a short third of 3 bytes,
    // then enough for a scroll range.
    SetBlock(static_cast<uint32_t>(n * (lines + 4) + 3));
    const int last = n - 1;
    const int charX = 25 + 8 * cell.cx + n * (2 * cell.cx + 3);
    struct Case
    {
        const char* what;
        int x, y;
        int selection; // -1: unchanged
    };
    // A byte cell includes the gap on its right, so it is 2 * cell.cx + 3 wide, and the third case
    // hits its last pixel. ByteX(n) + 2 would fall into column n, which a row does not have, and
    // must not select the first byte of the next row.
    const Case cases[] = {
        {"byte 0", ByteX(0), RowY(0), 0},
        {"second digit of byte 2 on row 1", ByteX(2) + cell.cx + 1, RowY(1) + cell.cy / 2, n + 2},
        {"gap after byte 1", ByteX(1) + 2 * cell.cx + 2, RowY(0), 1},
        {"last byte of the row", ByteX(last) + 1, RowY(2), 2 * n + last},
        {"gap before the characters", ByteX(n) + 2, RowY(0), -1},
        {"character column", charX + 1, RowY(0), -1},
        {"address column", 6, RowY(1), -1},
        {"left of the first byte", ByteX(0) - 1, RowY(0), -1},
        {"top margin", ByteX(0) + 1, 4, -1},
        {"partly visible row", ByteX(0) + 1, RowY(lines) + 1, n * lines},
    };
    for (const Case& c : cases)
    {
        view->SetSelection(static_cast<uint32_t>(n + 1)); // a known start
        // Setting the start sends a signal of its own, so the list is cleared between that and the
        // click.
        emitted.clear();
        ClickUp(c.x, c.y);
        const uint32_t expected = c.selection < 0 ? static_cast<uint32_t>(n + 1) : static_cast<uint32_t>(c.selection);
        EXPECT_EQ(view->GetSelection(), expected) << c.what;
        EXPECT_EQ(emitted.size(), c.selection < 0 ? 0u : 1u) << c.what;
    }

    // Scrolled down to the end: the short last row has 3 bytes.
    VScroll(SB_PAGEDOWN);
    ASSERT_EQ(Scroll().nPos, 5);
    const int shortRow = lines - 1;
    view->SetSelection(0);
    ClickUp(ByteX(2) + 1, RowY(shortRow) + 1);
    EXPECT_EQ(view->GetSelection(), static_cast<uint32_t>(n * (lines + 4) + 2));
    ClickUp(ByteX(3) + 1, RowY(shortRow) + 1); // blank cell
    EXPECT_EQ(view->GetSelection(), static_cast<uint32_t>(n * (lines + 4) + 2));
    ClickUp(ByteX(0) + 1, RowY(shortRow + 1) + 1); // beyond the end
    EXPECT_EQ(view->GetSelection(), static_cast<uint32_t>(n * (lines + 4) + 2));
    ClickUp(ByteX(1), RowY(0));
    EXPECT_EQ(view->GetSelection(), static_cast<uint32_t>(5 * n + 1));

    // The button going down only takes the focus.
    SetFocus(parent->hwnd);
    PumpMessages();
    SendMessageW(view->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ByteX(0), RowY(0)));
    EXPECT_EQ(GetFocus(), view->hwnd);
    EXPECT_EQ(view->GetSelection(), static_cast<uint32_t>(5 * n + 1));
}

TEST_F(MemoryViewTest, SmallerBlockKeepsTheSelection)
{
    SetClientSize(400, 300);
    SetBlock(100);
    view->SetSelection(40);
    SetBlock(10);
    EXPECT_EQ(view->GetSelection(), 40u);
    // Address 40 lies outside the 10 byte block, and so do its neighbours 41 and 39, which makes
    // both keys fail without a signal. The selection moves again once a valid address is set.
    Key(VK_RIGHT);
    Key(VK_LEFT);
    EXPECT_EQ(view->GetSelection(), 40u);
    view->SetSelection(3);
    EXPECT_EQ(view->GetSelection(), 3u);
    EXPECT_EQ(emitted, std::vector<unsigned int>({40, 3}));
}

// ----------------------------------------------------------------- paint

// A canvas that starts red, so a paint that misses a pixel shows.
class CCanvas : public TestSupport::CMemoryCanvas
{
public:
    CCanvas(int width, int height)
        : CMemoryCanvas(width, height)
    {
        Fill(RGB(200, 0, 0));
    }
    // Goes row by row and leaves the first differing pixel in x and y for the failure message, or
    // -1, -1 when there is none. The bounds are this canvas's own, so both canvases need the same
    // size.
    bool SameAs(const CCanvas& other, int& x, int& y) const
    {
        for (y = 0; y < Height(); ++y)
            for (x = 0; x < Width(); ++x)
                if (Pixel(x, y) != other.Pixel(x, y))
                    return false;
        x = y = -1;
        return true;
    }
    int NonWhite(int left, int top, int right, int bottom) const
    {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += Pixel(x, y) != 0xFFFFFF;
        return count;
    }
};

// The dump drawn independently of the view: white, then every text of the
// rows from `first` in the fixed font.
void DrawReference(CCanvas& canvas, const std::vector<uint8_t>& bytes, uint32_t first, int n, int rows, SIZE cell)
{
    PatBlt(canvas.Dc(), 0, 0, canvas.Width(), canvas.Height(), WHITENESS);
    HGDIOBJ oldFont = SelectObject(canvas.Dc(), GetStockObject(ANSI_FIXED_FONT));
    uint32_t address = first;
    // Ends at `rows` or at the end of the block, whichever comes first, so rows beyond the data
    // stay white without an address. A line takes n bytes or what is left: with 115 bytes and n =
    // 11, the row at address 110 gets 5.
    for (int row = 0; row < rows && address < bytes.size(); ++row)
    {
        const int y = 5 + row * cell.cy;
        wchar_t text[16];
        swprintf(text, 16, L"%08X", address);
        TextOutW(canvas.Dc(), 5, y, text, 8);
        uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(n), static_cast<uint32_t>(bytes.size()) - address);
        for (uint32_t k = 0; k < count; ++k)
        {
            const uint8_t b = bytes[address + k];
            swprintf(text, 16, L"%02X", b);
            TextOutW(canvas.Dc(), 8 * cell.cx + 15 + static_cast<int>(k) * (2 * cell.cx + 3), y, text, 2);
            // 0x7F still counts as a character; 0x1F and 0x80 are the nearest values that become a
            // dot.
            wchar_t c = (b >= 0x20 && b <= 0x7F) ? static_cast<wchar_t>(b) : L'.';
            TextOutW(canvas.Dc(), 25 + 8 * cell.cx + n * (2 * cell.cx + 3) + static_cast<int>(k) * cell.cx, y, &c, 1);
        }
        address += count;
    }
    SelectObject(canvas.Dc(), oldFont);
}

TEST_F(MemoryViewTest, PaintDrawsTheRowsOfTheScrollPosition)
{
    const int width = 420, height = 230;
    SetClientSize(width, height);
    const int n = BytesPerLine(width);
    const int lines = WholeLines(height);
    // Every byte value, more lines than fit, and a short last line.
    std::vector<uint8_t> bytes(std::max(256, n * (lines + 6)) + static_cast<size_t>(n) / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    view->SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));

    ASSERT_GT(Scroll().nMax, 3);
    for (int position : {0, 3, Scroll().nMax})
    {
        SCOPED_TRACE(position);
        SCROLLINFO info = SCROLLINFO();
        info.cbSize = sizeof(info);
        info.fMask = SIF_POS;
        info.nPos = position;
        // The position is set without a WM_VSCROLL message, so Paint has to read it from the
        // scroll bar. Position 3 makes 3 * n the first address.
        SetScrollInfo(view->hwnd, SB_VERT, &info, TRUE);
        ASSERT_EQ(Scroll().nPos, position);

        CCanvas painted(width, height);
        HFONT before = static_cast<HFONT>(GetCurrentObject(painted.Dc(), OBJ_FONT));
        static_cast<Framework::Win32::CCustomDrawn&>(*view).Paint(painted.Dc());
        // The font goes back, so a font made for the paint can be deleted.
        EXPECT_EQ(static_cast<HFONT>(GetCurrentObject(painted.Dc(), OBJ_FONT)), before);

        CCanvas reference(width, height);
        // One row more than fits, because the partly visible row is drawn as well; the canvas cuts
        // it off at its bottom edge.
        DrawReference(reference, bytes, static_cast<uint32_t>(position * n), n, lines + 1, cell);
        int x = 0, y = 0;
        EXPECT_TRUE(painted.SameAs(reference, x, y)) << "first difference at " << x << "," << y;
        // Sanity of the reference itself: white corner, ink in the address
        // and in the first byte cell.
        EXPECT_EQ(painted.Pixel(width - 1, height - 1), 0xFFFFFFu);
        EXPECT_GT(painted.NonWhite(5, 5, 5 + 8 * cell.cx, 5 + cell.cy), 0);
        EXPECT_GT(painted.NonWhite(ByteX(0), 5, ByteX(0) + 2 * cell.cx, 5 + cell.cy), 0);
    }
}

TEST_F(MemoryViewTest, PaintOfAnEmptyOrNarrowView)
{
    SetClientSize(300, 120);
    SetBlock(0);
    {
        CCanvas painted(300, 120);
        static_cast<Framework::Win32::CCustomDrawn&>(*view).Paint(painted.Dc());
        EXPECT_EQ(painted.NonWhite(0, 0, 300, 120), 0);
    }
    // No byte fits: every row shows the address 00000000 and nothing else.
    const int width = 25 + 8 * cell.cx + 2 * cell.cx;
    SetClientSize(width, 120);
    ASSERT_EQ(BytesPerLine(width), 0);
    SetBlock(50);
    CCanvas painted(width, 120);
    static_cast<Framework::Win32::CCustomDrawn&>(*view).Paint(painted.Dc());
    CCanvas reference(width, 120);
    PatBlt(reference.Dc(), 0, 0, width, 120, WHITENESS);
    HGDIOBJ old = SelectObject(reference.Dc(), GetStockObject(ANSI_FIXED_FONT));
    // With 0 bytes per line the address does not advance from row to row, so the rows, down to the
    // partly visible one, show address 0 although the block has 50 bytes.
    for (int row = 0; row <= WholeLines(120); ++row)
        TextOutW(reference.Dc(), 5, 5 + row * cell.cy, L"00000000", 8);
    SelectObject(reference.Dc(), old);
    int x = 0, y = 0;
    EXPECT_TRUE(painted.SameAs(reference, x, y)) << "first difference at " << x << "," << y;
}

} // namespace
