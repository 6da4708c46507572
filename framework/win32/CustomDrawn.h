// A window base that paints through an off-screen bitmap of the client size,
// so the screen never shows a half-drawn picture.
#pragma once

#include "framework/win32/Window.h"

namespace Framework {
namespace Win32 {

class CCustomDrawn : public virtual CWindow
{
public:
    CCustomDrawn();
    // Frees the buffer; the native window is not destroyed.
    ~CCustomDrawn() override;

    // Releases the buffer and repaints at once with one of the new size; 1.
    int OnSize(unsigned int sizeType, unsigned int width, unsigned int height) override;
    int OnPaint() override;
    // 1: nothing is erased, the paint covers everything.
    int OnEraseBkgnd() override;

    // Draws the complete client area into the off-screen device context.
    virtual void Paint(HDC dc) = 0;

protected:
    // Deletes the off-screen device context first, so the bitmap is no longer
    // selected and really goes away, then the bitmap.
    void FreeBuffer();

    HDC GetBufferDC() const { return bufferDC; }
    HBITMAP GetBufferBitmap() const { return bufferBitmap; }

private:
    HBITMAP bufferBitmap;
    HDC bufferDC;
};

} // namespace Win32
} // namespace Framework
