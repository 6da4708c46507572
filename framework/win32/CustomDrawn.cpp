/*
 * Keeps a memory device context and its bitmap from one paint to the next. OnPaint builds them
 * when the context is missing, has Paint redraw the whole picture, then copies just the update
 * rectangle to the window. A size change discards both.
 */
#include "framework/win32/CustomDrawn.h"

namespace Framework {
namespace Win32 {

CCustomDrawn::CCustomDrawn()
    : bufferBitmap(nullptr)
    , bufferDC(nullptr)
{
}

CCustomDrawn::~CCustomDrawn()
{
    FreeBuffer();
}

void CCustomDrawn::FreeBuffer()
{
    if (bufferDC != nullptr)
    {
        DeleteDC(bufferDC);
    }
    if (bufferBitmap != nullptr)
    {
        DeleteObject(bufferBitmap);
    }
    // The nulls make a second call harmless and tell OnPaint to rebuild.
    bufferDC = nullptr;
    bufferBitmap = nullptr;
}

int CCustomDrawn::OnSize(unsigned int, unsigned int, unsigned int)
{
    FreeBuffer();
    Redraw();
    return 1;
}

int CCustomDrawn::OnPaint()
{
    PAINTSTRUCT paint;
    HDC windowDC = BeginPaint(hwnd, &paint);
    if (bufferDC == nullptr)
    {
        // A bitmap left from a rebuild whose device context failed goes first.
        FreeBuffer();
        RECT client = GetClientRect();
        bufferDC = CreateCompatibleDC(windowDC);
        // Made from windowDC because a new memory context starts out monochrome, and a bitmap
        // compatible with it would be too.
        bufferBitmap = CreateCompatibleBitmap(windowDC, client.right, client.bottom);
        SelectObject(bufferDC, bufferBitmap);
    }
    Paint(bufferDC);
    const RECT& update = paint.rcPaint;
    BitBlt(windowDC, update.left, update.top, update.right - update.left, update.bottom - update.top, bufferDC,
           update.left, update.top, SRCCOPY);
    EndPaint(hwnd, &paint);
    return 0;
}

int CCustomDrawn::OnEraseBkgnd()
{
    return 1;
}

} // namespace Win32
} // namespace Framework
