/*
 * Wraps the window and GDI calls that tests use to drive controls and read back what was painted.
 * CMemoryCanvas builds its bitmap from TopDownDib32, and Pixel relies on that layout to read the
 * memory directly.
 */
#include "tests/common/Win32Support.h"

#include <commctrl.h>

namespace TestSupport {

void PumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

double CounterSeconds()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

RECT RectInParent(HWND window)
{
    RECT rect = {0, 0, 0, 0};
    GetWindowRect(window, &rect);
    // The rectangle is passed as two points, its corners, so both move into the parent's
    // coordinates.
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::wstring ListCellText(HWND list, int item, int subItem)
{
    wchar_t buffer[1024] = L"";
    LVITEMW cell = LVITEMW();
    cell.iSubItem = subItem;
    cell.pszText = buffer;
    cell.cchTextMax = 1024;
    SendMessageW(list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&cell));
    return buffer;
}

BITMAPINFO TopDownDib32(int width, int height)
{
    BITMAPINFO info = BITMAPINFO();
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

CMemoryCanvas::CMemoryCanvas(int width, int height)
    : m_width(width)
    , m_height(height)
    , m_dc(CreateCompatibleDC(nullptr))
{
    const BITMAPINFO info = TopDownDib32(width, height);
    m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    m_previous = SelectObject(m_dc, m_bitmap);
}

CMemoryCanvas::~CMemoryCanvas()
{
    // The bitmap has to leave the device context before it is deleted, since GDI does not delete a
    // selected one.
    SelectObject(m_dc, m_previous);
    DeleteObject(m_bitmap);
    DeleteDC(m_dc);
}

void CMemoryCanvas::Fill(COLORREF colour)
{
    RECT all = {0, 0, m_width, m_height};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(m_dc, &all, brush);
    DeleteObject(brush);
}

uint32_t CMemoryCanvas::Pixel(int x, int y) const
{
    // GDI may still hold drawing calls back, so they are flushed before memory is read. Rows of
    // 32-bit pixels have no padding: in a canvas 10 wide, pixel (2, 1) is element 12.
    GdiFlush();
    return static_cast<const uint32_t*>(m_bits)[static_cast<size_t>(y) * m_width + x] & 0xFFFFFF;
}

} // namespace TestSupport
