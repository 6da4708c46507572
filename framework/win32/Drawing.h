// Device-context and GDI object wrappers, and the program's default GUI font.
#pragma once

#include <windows.h>

namespace Framework {
namespace Win32 {

// A device context that is not owned: nothing is released.
class CDeviceContext
{
public:
    explicit CDeviceContext(HDC handle);
    virtual ~CDeviceContext();

    HDC GetHandle() const;
    HGDIOBJ SelectObject(HGDIOBJ object);
    BOOL DrawString(const wchar_t* text, int x, int y);
    // Extent of the text "0" in the font: one cell of a fixed-pitch font.
    SIZE GetCharSize(HFONT font);
    LONG GetCharHeight(HFONT font);

protected:
    HDC handle;

private:
    CDeviceContext(const CDeviceContext&) = delete;
    CDeviceContext& operator=(const CDeviceContext&) = delete;
};

// The client-area device context of a window, released on destruction.
class CClientDeviceContext : public CDeviceContext
{
public:
    explicit CClientDeviceContext(HWND window);
    ~CClientDeviceContext() override;

private:
    HWND window;
};

// Owns one GDI object and deletes it on destruction.
template <typename T>
class CGdiObj
{
public:
    explicit CGdiObj(T handle)
        : handle(handle)
    {
    }

    virtual ~CGdiObj()
    {
        if (handle != nullptr)
        {
            DeleteObject(handle);
        }
    }

    T GetHandle() const { return handle; }

private:
    CGdiObj(const CGdiObj&) = delete;
    CGdiObj& operator=(const CGdiObj&) = delete;

    T handle;
};

// The message-box font of the user's settings at the time of the call.
HFONT CreateDefaultFont();

// Made during static initialisation, deleted at process exit; never owned by
// the controls that use it.
extern CGdiObj<HFONT> DefaultFont;

// The height of a line of DefaultFont in window's device context, at least 1.
int DefaultFontLineHeight(HWND window);

} // namespace Win32
} // namespace Framework
