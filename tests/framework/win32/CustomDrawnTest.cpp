// The double-buffered custom-drawn base, painted for real and read back from
// the window.
#include "framework/win32/CustomDrawn.h"

#include "tests/common/Win32Support.h"
#include "tests/framework/win32/TestWindows.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Framework::Win32;

namespace {

// Checks a custom-drawn window by really painting it and comparing pixels, handles and GDI object
// counts. The test window's Paint records the device context and bitmap it was given, then fills
// the client area with a pattern computed from position and phase. Tests trigger paints by redraw,
// invalidation, resize or a sent message, then examine the records or copy the window's pixels
// back.
const wchar_t DrawnClass[] = L"ZentrelTestDrawn";

// Each pixel's colour tells where it was drawn and in which phase, so a copy
// from the wrong place or of the wrong paint shows up.
COLORREF PatternColour(int x, int y, int phase)
{
    // The factors are odd, so no two pixels of a client up to 256 by 256 share a colour. Phase
    // fills the blue byte and must stay within 0 to 255. Pixel (9, 7) in phase 0 is RGB(27, 35,
    // 0).
    return RGB((x * 3) & 0xFF, (y * 5) & 0xFF, phase);
}

class CTestDrawn : public CCustomDrawn
{
public:
    explicit CTestDrawn(int show = SW_SHOWNOACTIVATE, const RECT& rect = RECT{60, 60, 220, 180})
    {
        // A red class brush would show through if anything erased the window.
        ZentrelTest::RegisterBoundClass(DrawnClass, CreateSolidBrush(RGB(255, 0, 0)));
        // A popup shown without activation needs no window manager.
        Create(0, DrawnClass, L"drawn", WS_POPUP, rect, nullptr, nullptr);
        AttachHandle();
        Show(show);
    }

    // Destroys the window while this class's Paint and its records still exist; from the base
    // destructor a virtual call would no longer reach them.
    ~CTestDrawn() override { Destroy(); }

    struct PaintRecord
    {
        HDC dc;
        DWORD dcType;
        HWND dcWindow;
        HBITMAP bitmap;
        // Copied during the paint, because the bitmap may be gone by the time a test asks for its
        // size.
        BITMAP bitmapInfo;
    };

    void Paint(HDC dc) override
    {
        PaintRecord record = {};
        record.dc = dc;
        record.dcType = GetObjectType(dc);
        record.dcWindow = WindowFromDC(dc);
        record.bitmap = static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP));
        GetObjectW(record.bitmap, sizeof(record.bitmapInfo), &record.bitmapInfo);
        // Recorded before the return for an empty client, so a paint of a minimised window still
        // counts.
        paints.push_back(record);

        RECT client = GetClientRect();
        const int width = client.right;
        const int height = client.bottom;
        if (width <= 0 || height <= 0)
        {
            return;
        }
        std::vector<DWORD> pixels(size_t(width) * height);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                COLORREF colour = PatternColour(x, y, phase);
                // A 32-bit DIB pixel is 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so red and blue
                // change places: RGB(27, 35, 200) is stored as 0x001B23C8.
                pixels[size_t(y) * width + x] =
                    (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
            }
        }
        const BITMAPINFO info = TestSupport::TopDownDib32(width, height);
        SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    }

    using CCustomDrawn::GetBufferBitmap;
    using CCustomDrawn::GetBufferDC;

    int phase = 0;
    std::vector<PaintRecord> paints;
};

// The window's pixels as they are now, read through its own device context.
std::vector<COLORREF> ReadWindow(HWND window, int width, int height)
{
    HDC windowDC = GetDC(window);
    TestSupport::CMemoryCanvas copy(width, height);
    BitBlt(copy.Dc(), 0, 0, width, height, windowDC, 0, 0, SRCCOPY);
    ReleaseDC(window, windowDC);
    std::vector<COLORREF> pixels;
    pixels.reserve(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t value = copy.Pixel(x, y);
            pixels.push_back(RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF));
        }
    return pixels;
}

TEST(CustomDrawn, PaintsIntoAnOffScreenBufferOfTheClientSize)
{
    CTestDrawn window;
    window.Redraw();
    ASSERT_FALSE(window.paints.empty());
    // A copy, not a reference: the next Redraw appends to paints and may move its elements.
    const CTestDrawn::PaintRecord paint = window.paints.back();
    EXPECT_EQ(paint.dcType, DWORD(OBJ_MEMDC));
    EXPECT_EQ(paint.dcWindow, nullptr);
    EXPECT_EQ(paint.dc, window.GetBufferDC());
    EXPECT_EQ(paint.bitmap, window.GetBufferBitmap());
    RECT client = window.GetClientRect();
    EXPECT_EQ(paint.bitmapInfo.bmWidth, client.right);
    EXPECT_EQ(paint.bitmapInfo.bmHeight, client.bottom);

    // Later paints reuse the buffer.
    window.Redraw();
    EXPECT_EQ(window.paints.back().dc, paint.dc);
    EXPECT_EQ(window.paints.back().bitmap, paint.bitmap);
}

TEST(CustomDrawn, PartialUpdateCopiesExactlyThatRectangle)
{
    CTestDrawn window;
    // Settles any pending paint first, so that later only the rectangle under test is invalid.
    UpdateWindow(window.hwnd);
    window.Redraw();
    RECT client = window.GetClientRect();
    const int width = client.right;
    const int height = client.bottom;
    std::vector<COLORREF> before = ReadWindow(window.hwnd, width, height);
    ASSERT_EQ(before[size_t(7) * width + 9], PatternColour(9, 7, 0)) << "the window cannot be read back";

    // Only blue changes, so each pixel tells which paint it came from. Paint fills the whole
    // client in the new phase, yet only the update rectangle may reach the window.
    window.phase = 200;
    const RECT update = {13, 21, 57, 66};
    const size_t paintsBefore = window.paints.size();
    InvalidateRect(window.hwnd, &update, FALSE);
    UpdateWindow(window.hwnd);
    ASSERT_EQ(window.paints.size(), paintsBefore + 1);

    std::vector<COLORREF> after = ReadWindow(window.hwnd, width, height);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            POINT point = {x, y};
            // PtInRect leaves out the right and bottom edges, as invalidation does: (56, 65) must
            // be new and (57, 65) old.
            const int expectedPhase = PtInRect(&update, point) ? 200 : 0;
            // The count rises only on a mismatch and covers them all, though just the first five
            // are reported.
            if (after[size_t(y) * width + x] != PatternColour(x, y, expectedPhase) && wrong++ < 5)
            {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") not of phase " << expectedPhase;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(CustomDrawn, EraseIsRefusedAndNothingErased)
{
    CTestDrawn window;
    TestSupport::CMemoryCanvas canvas(4, 4);
    const HDC dc = canvas.Dc();
    // Starts black, so a default erase with the class's red brush would show in the pixel read
    // below.
    PatBlt(dc, 0, 0, 4, 4, BLACKNESS);

    EXPECT_EQ(SendMessageW(window.hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0));
}

TEST(CustomDrawn, ResizesLeaveNoBufferBehind)
{
    CTestDrawn window;
    window.Redraw();
    // Taken while one buffer already exists, so the final count matches only if the resizes free
    // what they replace.
    const DWORD objectsBefore = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);

    for (int step = 0; step < 25; ++step)
    {
        SCOPED_TRACE(step);
        HDC oldDC = window.GetBufferDC();
        HBITMAP oldBitmap = window.GetBufferBitmap();
        ASSERT_NE(oldDC, nullptr);
        const size_t paintsBefore = window.paints.size();

        // Sizes run from 100 by 80 to 268 by 152, each different from the last, so no step can
        // keep its old buffer.
        window.SetSize(100 + step * 7, 80 + step * 3);

        // The resize repainted at once with a fresh buffer of the new size.
        ASSERT_GT(window.paints.size(), paintsBefore);
        const CTestDrawn::PaintRecord paint = window.paints.back();
        RECT client = window.GetClientRect();
        EXPECT_EQ(paint.bitmapInfo.bmWidth, client.right);
        EXPECT_EQ(paint.bitmapInfo.bmHeight, client.bottom);
        // A handle value seen again was freed and handed out anew; otherwise
        // the old one must be gone.
        if (paint.dc != oldDC)
        {
            EXPECT_EQ(GetObjectType(oldDC), 0u);
        }
        if (paint.bitmap != oldBitmap)
        {
            EXPECT_EQ(GetObjectType(oldBitmap), 0u);
        }
    }
    // GetGuiResources returns 0 on failure, which leaves nothing to compare.
    if (objectsBefore != 0)
    {
        EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), objectsBefore);
    }
}

TEST(CustomDrawn, EmptyClientGetsOneByOneBitmapThenTheRealSize)
{
    CTestDrawn window(SW_SHOWMINNOACTIVE, RECT{60, 60, 260, 220});
    ZentrelTest::PumpMessages();
    window.paints.clear();
    RECT client = window.GetClientRect();
    ASSERT_EQ(client.right, 0);
    ASSERT_EQ(client.bottom, 0);

    // A minimised window gets no paint of its own; ask for one.
    SendMessageW(window.hwnd, WM_PAINT, 0, 0);
    ASSERT_EQ(window.paints.size(), 1u);
    EXPECT_EQ(window.paints[0].bitmapInfo.bmWidth, 1);
    EXPECT_EQ(window.paints[0].bitmapInfo.bmHeight, 1);
    EXPECT_EQ(window.paints[0].bitmapInfo.bmBitsPixel, 1);

    window.Show(SW_SHOWNOACTIVATE);
    ZentrelTest::PumpMessages();
    ASSERT_GE(window.paints.size(), 2u);
    client = window.GetClientRect();
    // Wider than one pixel, so the leftover 1 by 1 bitmap cannot pass the size checks below.
    ASSERT_GT(client.right, 1);
    EXPECT_EQ(window.paints.back().bitmapInfo.bmWidth, client.right);
    EXPECT_EQ(window.paints.back().bitmapInfo.bmHeight, client.bottom);
    EXPECT_GT(window.paints.back().bitmapInfo.bmBitsPixel, 1);
}

} // namespace
