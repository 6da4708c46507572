// Geometry of the hex memory view, in one place: painting, the scroll range,
// the caret and hit-testing all read it. Portable, so it is unit-tested
// natively.
//
// Row r (from the top) starts at y = 5 + r*cy. The address takes 8 cells at
// x = 5, then a 10-pixel gap, then n byte cells of 2 characters plus a
// 3-pixel gap, a 10-pixel gap and the n characters.
#pragma once

#include <cstdint>

struct CHexGeometry
{
    // Character cell and client size.
    CHexGeometry(int cx, int cy, int width, int height);

    int cx, cy, width, height;
    int lines;        // whole visible lines L (never negative)
    int bytesPerLine; // n: bytes that fit a row, leaving 5 pixels on the right

    // Rows drawn: the whole lines and the partly visible one below them.
    int VisibleRows() const { return lines + 1; }
    // Lines of a block of `size` bytes: ceil(size / n), 0 when n is 0.
    uint32_t TotalLines(uint32_t size) const;
    // Largest scroll position: total lines minus visible lines, at least 0,
    // at most INT32_MAX (the scroll bar's limit).
    int ScrollMax(uint32_t size) const;
    // First address shown at scroll position p (64 bits: p * n may pass 4 GiB).
    uint64_t FirstAddress(int position) const;

    int RowY(int row) const { return 5 + row * cy; }
    int AddressX() const { return 5; }
    int ByteX(int column) const { return 8 * cx + 15 + column * (2 * cx + 3); }
    int CharX(int column) const { return 25 + 8 * cx + bytesPerLine * (2 * cx + 3) + column * cx; }

    // Caret corner for `selection` when it lies in a drawn row, given the
    // first address shown; false when it must be parked off-screen.
    bool CaretPosition(uint32_t selection, uint64_t first, int& x, int& y) const;
    // Address under the client point (x, y): a byte cell or the gap after
    // it, in a drawn row. False for the address column, the characters and
    // the margins. The address may lie past the block's end.
    bool HitTest(int x, int y, uint64_t first, uint64_t& address) const;
};
