// MDI frame, client and child: each routes default processing to the MDI
// default procedure that Win32 requires for its role.
#pragma once

#include "framework/win32/Window.h"

namespace Framework {
namespace Win32 {

// The system "MDICLIENT" window; never bound, its class procedure does everything.
class CMDIClient : public CWindow
{
public:
    // Control id 3244, 600x600 until the frame's default WM_SIZE fits it; shown.
    CMDIClient(HWND parent, HMENU windowMenu);

    void DestroyChild(HWND child);
};

class CMDIFrame : public CWindow
{
public:
    CMDIFrame();
    // Deletes the client object; its native window goes with the frame's.
    ~CMDIFrame() override;

    int OnWndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // After the frame's own window is created and bound.
    void CreateClient(HMENU windowMenu);
    CMDIClient* GetClient() const { return client; }

private:
    CMDIClient* client;
};

class CMDIChild : public CWindow
{
public:
    int OnWndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Default position and size; the caller registers the class before and
    // calls AttachHandle after.
    void Create(const wchar_t* className, const wchar_t* title, DWORD style, HWND client, LPARAM param);
};

} // namespace Win32
} // namespace Framework
