/*
 * Wraps device contexts and supplies the shared GUI font along with its line height. The measuring
 * functions select a font, measure, and put the previous one back, so the device context keeps the
 * font it had. CClientDeviceContext takes its context from GetDC and has to give it back itself,
 * since its base releases nothing.
 */
#include "framework/win32/Drawing.h"

#include <cwchar>

namespace Framework {
namespace Win32 {

CDeviceContext::CDeviceContext(HDC handle)
    : handle(handle)
{
}

CDeviceContext::~CDeviceContext()
{
}

HDC CDeviceContext::GetHandle() const
{
    return handle;
}

HGDIOBJ CDeviceContext::SelectObject(HGDIOBJ object)
{
    return ::SelectObject(handle, object);
}

BOOL CDeviceContext::DrawString(const wchar_t* text, int x, int y)
{
    return TextOutW(handle, x, y, text, static_cast<int>(wcslen(text)));
}

SIZE CDeviceContext::GetCharSize(HFONT font)
{
    HGDIOBJ previous = ::SelectObject(handle, font);
    SIZE size = {0, 0};
    GetTextExtentPoint32W(handle, L"0", 1, &size);
    ::SelectObject(handle, previous);
    return size;
}

LONG CDeviceContext::GetCharHeight(HFONT font)
{
    return GetCharSize(font).cy;
}

CClientDeviceContext::CClientDeviceContext(HWND window)
    : CDeviceContext(GetDC(window))
    , window(window)
{
}

CClientDeviceContext::~CClientDeviceContext()
{
    ReleaseDC(window, handle);
}

HFONT CreateDefaultFont()
{
    NONCLIENTMETRICSW metrics;
    static_assert(sizeof(metrics) >= 500, "NONCLIENTMETRICSW shorter than its pre-Vista form");
    ZeroMemory(&metrics, sizeof(metrics));
    // The size without iPaddedBorderWidth, which every version of Windows accepts.
    metrics.cbSize = 500;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 0, &metrics, 0);
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

// The order of static initialisation between source files is unspecified, so a static constructor
// elsewhere can't rely on this font.
CGdiObj<HFONT> DefaultFont(CreateDefaultFont());

int DefaultFontLineHeight(HWND window)
{
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, DefaultFont.GetHandle());
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    // If the metrics can't be read, tmHeight keeps its initial 0 and the result is 1, so a caller
    // can divide by it.
    return metrics.tmHeight > 1 ? static_cast<int>(metrics.tmHeight) : 1;
}

} // namespace Win32
} // namespace Framework
