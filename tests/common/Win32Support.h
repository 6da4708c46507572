// Helpers of every test and benchmark program that drives real windows
// (Windows builds only): the message pump, the performance counter, where a
// window lies in its parent, a list view's cells, and the 32-bit pixel
// buffers and memory device contexts that paints are read back through.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// Dispatches every message already waiting for this thread.
void PumpMessages();

// The performance counter in seconds, for the benchmark programs' figures.
double CounterSeconds();

// The window's outer rectangle in the client coordinates of its parent.
RECT RectInParent(HWND window);

// The text of a list view cell (subItem 0: the item's own), up to 1023
// characters.
std::wstring ListCellText(HWND list, int item, int subItem);

// A top-down DIB of width by height with 32 bits (0x00RRGGBB) per pixel, for
// CreateDIBSection and SetDIBitsToDevice: row 0 is the top row.
BITMAPINFO TopDownDib32(int width, int height);

// A memory device context with a width by height TopDownDib32 selected into
// it: what a paint is drawn into off the screen and read back from. The
// bitmap's first contents are undefined; both go with the object.
class CMemoryCanvas
{
public:
    CMemoryCanvas(int width, int height);
    ~CMemoryCanvas();
    CMemoryCanvas(const CMemoryCanvas&) = delete;
    CMemoryCanvas& operator=(const CMemoryCanvas&) = delete;

    HDC Dc() const { return m_dc; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Paints the whole canvas in one colour.
    void Fill(COLORREF colour);
    // A pixel as 0x00RRGGBB, once GDI has finished what it was given.
    uint32_t Pixel(int x, int y) const;

private:
    int m_width;
    int m_height;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_previous;
    void* m_bits = nullptr;
};

// Reserves the process's free address space but for about budget bytes, in
// blocks of at most 16 MiB, so that whatever needs more runs out of memory as
// it would in a full address space, without using that memory first; and
// memory looks short to whoever measures what is left. Released with the
// object.
class CAddressSpaceLeft
{
public:
    explicit CAddressSpaceLeft(size_t budget);
    ~CAddressSpaceLeft();
    CAddressSpaceLeft(const CAddressSpaceLeft&) = delete;
    CAddressSpaceLeft& operator=(const CAddressSpaceLeft&) = delete;
    size_t Reserved() const;

private:
    struct Block
    {
        void* address;
        size_t size;
    };
    std::vector<Block> m_blocks;
};

} // namespace TestSupport
