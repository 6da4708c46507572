// Helpers of every test and benchmark program that drives real windows
// (Windows builds only): the message pump, the performance counter, where a window lies in its parent, a list view's
// cells, and the 32-bit pixel buffers that paints are read back through.
#pragma once

#include <windows.h>

#include <string>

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

} // namespace TestSupport
