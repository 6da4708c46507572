#include "views/HexGeometry.h"

#include <cstdint>

CHexGeometry::CHexGeometry(int cx_, int cy_, int width_, int height_)
    : cx(cx_)
    , cy(cy_)
    , width(width_)
    , height(height_)
    , lines(0)
    , bytesPerLine(0)
{
    // A font without a cell (it cannot happen with a real font) shows nothing.
    if (cx <= 0 || cy <= 0)
        return;
    // A client lower than the margins has no whole line, not a negative count.
    int l = (height - 2 * Margin) / cy;
    lines = l > 0 ? l : 0;
    // A full row is the margins, the address, the two gaps and n times a
    // byte cell and its character wide (30 + 8*cx + n*(3*cx + 3) pixels).
    const int64_t cell = static_cast<int64_t>(cx);
    int64_t room = static_cast<int64_t>(width) - AddressDigits * cell - (2 * Margin + 2 * Gap);
    int64_t n = room / ((ByteDigits + 1) * cell + ByteGap);
    bytesPerLine = n > 0 ? static_cast<int>(n) : 0;
}

uint32_t CHexGeometry::TotalLines(uint32_t size) const
{
    if (bytesPerLine == 0)
        return 0;
    uint32_t n = static_cast<uint32_t>(bytesPerLine);
    return size / n + (size % n != 0 ? 1 : 0);
}

int CHexGeometry::ScrollMax(uint32_t size) const
{
    uint32_t total = TotalLines(size);
    uint32_t visible = static_cast<uint32_t>(lines);
    if (total <= visible)
        return 0;
    uint32_t max = total - visible;
    return max > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int>(max);
}

uint64_t CHexGeometry::FirstAddress(int position) const
{
    if (position <= 0)
        return 0;
    return static_cast<uint64_t>(position) * static_cast<uint64_t>(bytesPerLine);
}

bool CHexGeometry::CaretPosition(uint32_t selection, uint64_t first, int& x, int& y) const
{
    if (bytesPerLine == 0)
        return false;
    uint64_t n = static_cast<uint64_t>(bytesPerLine);
    uint64_t end = first + static_cast<uint64_t>(VisibleRows()) * n;
    if (selection < first || selection >= end)
        return false;
    uint64_t d = selection - first;
    x = ByteX(static_cast<int>(d % n));
    y = RowY(static_cast<int>(d / n));
    return true;
}

bool CHexGeometry::HitTest(int x, int y, uint64_t first, uint64_t& address) const
{
    if (bytesPerLine == 0)
        return false;
    int dx = x - ByteX(0);
    int dy = y - RowY(0);
    if (dx < 0 || dy < 0)
        return false;
    int row = dy / cy;
    int column = dx / ByteCellWidth();
    // Only drawn rows: a click in the sliver below the partly visible row
    // would otherwise select a byte that is not on the screen.
    if (column >= bytesPerLine || row >= VisibleRows())
        return false;
    address = first + static_cast<uint64_t>(row) * static_cast<uint64_t>(bytesPerLine) + static_cast<uint64_t>(column);
    return true;
}
