// Geometry of the hex view: line and byte counts, the scroll range, where the
// caret goes and which byte a point hits.
#include <gtest/gtest.h>

#include <cstdint>

#include "views/HexGeometry.h"

namespace {

TEST(HexGeometry, BytesPerLineLeavesFivePixelsRight)
{
    struct Case
    {
        int cx, width, bytes;
    };
    const Case cases[] = {
        {8, 200, 3},
        {8, 400, 11},
        {8, 640, 20},
        // Exactly one byte: 25 + 8*8 + 27 = 116 wide, plus 5 free.
        {8, 121, 1},
        {8, 120, 0},
        {8, 0, 0},
        {8, -50, 0},
        {7, 640, 23},
        {1, 100, 10},
    };
    for (const Case& c : cases)
    {
        CHexGeometry g(c.cx, 13, c.width, 300);
        EXPECT_EQ(g.bytesPerLine, c.bytes) << "cx " << c.cx << " W " << c.width;
        if (g.bytesPerLine > 0)
        {
            // The row, ending with the last character cell, fits.
            EXPECT_LE(g.CharX(g.bytesPerLine - 1) + c.cx + 5, c.width);
        }
        // One byte more would not fit.
        EXPECT_GT(25 + 8 * c.cx + (c.bytes + 1) * (3 * c.cx + 3) + 5, c.width);
    }
}

TEST(HexGeometry, WholeLines)
{
    struct Case
    {
        int cy, height, lines;
    };
    const Case cases[] = {
        {13, 400, 30},
        {13, 23, 1},
        {13, 22, 0},
        {16, 10, 0},
        // A client lower than the margins has no lines, not negative ones.
        {8, 0, 0},
        {8, 2, 0},
    };
    for (const Case& c : cases)
    {
        CHexGeometry g(8, c.cy, 400, c.height);
        EXPECT_EQ(g.lines, c.lines) << "cy " << c.cy << " H " << c.height;
        EXPECT_EQ(g.VisibleRows(), c.lines + 1);
    }
}

TEST(HexGeometry, NoCellMeansNothingFits)
{
    CHexGeometry g(0, 0, 400, 400);
    EXPECT_EQ(g.lines, 0);
    EXPECT_EQ(g.bytesPerLine, 0);
    EXPECT_EQ(g.TotalLines(100), 0u);
}

TEST(HexGeometry, ScrollRange)
{
    // cx 8, W 400: 11 bytes per line; cy 13, H 140: 10 whole lines.
    const CHexGeometry g(8, 13, 400, 140);
    ASSERT_EQ(g.bytesPerLine, 11);
    ASSERT_EQ(g.lines, 10);
    struct Case
    {
        uint32_t size, total;
        int max;
    };
    const Case cases[] = {
        {0, 0, 0},    {1, 1, 0},    {110, 10, 0}, // exactly fits
        {111, 11, 1},                             // one line more than fits
        {121, 11, 1}, {122, 12, 2}, {0xFFFFFFFFu, 390451573u, 390451563},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(g.TotalLines(c.size), c.total) << c.size;
        EXPECT_EQ(g.ScrollMax(c.size), c.max) << c.size;
    }
    // One byte per line: more lines than the scroll bar counts.
    const CHexGeometry narrow(8, 13, 8 * 8 + 30 + 27, 140);
    ASSERT_EQ(narrow.bytesPerLine, 1);
    EXPECT_EQ(narrow.ScrollMax(0xFFFFFFFFu), INT32_MAX);
    // Nothing fits a line: no range whatever the size.
    const CHexGeometry none(8, 13, 100, 140);
    EXPECT_EQ(none.ScrollMax(1000), 0);
}

TEST(HexGeometry, FirstAddressDoesNotWrap)
{
    const CHexGeometry g(8, 13, 640, 140); // 20 per line
    EXPECT_EQ(g.FirstAddress(0), 0u);
    EXPECT_EQ(g.FirstAddress(-3), 0u);
    EXPECT_EQ(g.FirstAddress(7), 140u);
    EXPECT_EQ(g.FirstAddress(INT32_MAX), uint64_t(INT32_MAX) * 20u);
}

TEST(HexGeometry, RowLayout)
{
    const CHexGeometry g(8, 13, 400, 140); // n = 11
    EXPECT_EQ(g.RowY(0), 5);
    EXPECT_EQ(g.RowY(3), 44);
    EXPECT_EQ(g.AddressX(), 5);
    EXPECT_EQ(g.ByteX(0), 79);  // 5 + 8 cells + 10
    EXPECT_EQ(g.ByteX(2), 117); // cells of 2 characters and 3 pixels
    // Characters start 10 pixels after the last byte cell, on every row.
    EXPECT_EQ(g.CharX(0), g.ByteX(11) + 10);
    EXPECT_EQ(g.CharX(3), g.CharX(0) + 24);
}

TEST(HexGeometry, CaretOnDrawnRowsOnly)
{
    const CHexGeometry g(8, 13, 400, 140); // n = 11, 11 rows drawn
    struct Case
    {
        uint32_t selection;
        uint64_t first;
        bool shown;
        int x, y;
    };
    const Case cases[] = {
        {0, 0, true, 79, 5},
        {12, 0, true, 79 + 19, 18},
        {120, 0, true, 79 + 10 * 19, 5 + 10 * 13}, // the partly visible row
        {121, 0, false, 0, 0},                     // below it
        {21, 22, false, 0, 0},                     // above the top
        {22, 22, true, 79, 5},
        {0xFFFFFFFFu, 0xFFFFFFF0u, true, 79 + 4 * 19, 18},
    };
    for (const Case& c : cases)
    {
        int x = -1, y = -1;
        EXPECT_EQ(g.CaretPosition(c.selection, c.first, x, y), c.shown) << c.selection;
        if (c.shown && g.CaretPosition(c.selection, c.first, x, y))
        {
            EXPECT_EQ(x, c.x) << c.selection;
            EXPECT_EQ(y, c.y) << c.selection;
        }
    }
    int x, y;
    EXPECT_FALSE(CHexGeometry(8, 13, 100, 140).CaretPosition(0, 0, x, y));
}

TEST(HexGeometry, HitTestCellsAndGaps)
{
    const CHexGeometry g(8, 13, 400, 140); // n = 11, rows 0..10 drawn
    struct Case
    {
        const char* what;
        int x, y;
        bool hit;
        uint64_t address;
    };
    const Case cases[] = {
        {"first digit of byte 0", 79, 5, true, 0},
        {"gap after byte 0", 79 + 18, 17, true, 0},
        {"byte 1", 79 + 19, 5, true, 1},
        {"last byte of row 1", 79 + 10 * 19 + 5, 18, true, 21},
        {"gap before the characters", 79 + 11 * 19 + 2, 5, false, 0},
        {"character column", g.CharX(0), 5, false, 0},
        {"address column", 20, 5, false, 0},
        {"top margin", 80, 4, false, 0},
        {"partly visible row", 80, 5 + 10 * 13 + 2, true, 110},
        {"below the drawn rows", 80, 5 + 11 * 13, false, 0},
    };
    for (const Case& c : cases)
    {
        uint64_t address = 12345;
        EXPECT_EQ(g.HitTest(c.x, c.y, 0, address), c.hit) << c.what;
        if (c.hit)
        {
            EXPECT_EQ(address, c.address) << c.what;
            EXPECT_TRUE(g.HitTest(c.x, c.y, 33, address));
            EXPECT_EQ(address, c.address + 33) << c.what << " scrolled";
        }
    }
}

} // namespace
