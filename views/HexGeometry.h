// Geometry of the hex memory view, in one place: painting, the scroll range,
// the caret and hit-testing all read it. Portable, so it is unit-tested
// natively.
//
// Row r (from the top) starts at y = Margin + r*cy. The address takes
// AddressDigits cells at x = Margin, then a Gap, then n byte cells of
// ByteDigits characters plus ByteGap each, a Gap and the n characters, with
// Margin left free on the right.
#pragma once

#include <cstdint>

struct CHexGeometry
{
    // Pixels around the dump on all four sides.
    static constexpr int Margin = 5;
    // Pixels between the addresses and the bytes, and between the bytes and
    // the characters.
    static constexpr int Gap = 10;
    // Pixels after each byte's two digits.
    static constexpr int ByteGap = 3;
    static constexpr int AddressDigits = 8;
    static constexpr int ByteDigits = 2;

    // Character cell and client size.
    CHexGeometry(int cx, int cy, int width, int height);

    int cx, cy, width, height;
    int lines;        // whole visible lines L (never negative)
    int bytesPerLine; // n: bytes that fit a row, leaving Margin on the right

    // Rows drawn: the whole lines and the partly visible one below them.
    int VisibleRows() const { return lines + 1; }
    // Lines of a block of `size` bytes: ceil(size / n), 0 when n is 0.
    uint32_t TotalLines(uint32_t size) const;
    // Largest scroll position: total lines minus visible lines, at least 0,
    // at most INT32_MAX (the scroll bar's limit).
    int ScrollMax(uint32_t size) const;
    // First address shown at scroll position p (64 bits: p * n may pass 4 GiB).
    uint64_t FirstAddress(int position) const;

    int RowY(int row) const { return Margin + row * cy; }
    int AddressX() const { return Margin; }
    int ByteX(int column) const { return Margin + AddressDigits * cx + Gap + column * ByteCellWidth(); }
    int CharX(int column) const { return ByteX(bytesPerLine) + Gap + column * cx; }
    // A byte's digits and the gap after them.
    int ByteCellWidth() const { return ByteDigits * cx + ByteGap; }

    // Caret corner for `selection` when it lies in a drawn row, given the
    // first address shown; false when it must be parked off-screen.
    bool CaretPosition(uint32_t selection, uint64_t first, int& x, int& y) const;
    // Address under the client point (x, y): a byte cell or the gap after
    // it, in a drawn row. False for the address column, the characters and
    // the margins. The address may lie past the block's end.
    bool HitTest(int x, int y, uint64_t first, uint64_t& address) const;
};
