// A bound top-level window whose handlers record each call and answer what
// the test configured, so dispatch can be watched with real messages.
#pragma once

#include "framework/win32/Window.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ZentrelTest {

class CRecordingWindow : public Framework::Win32::CWindow
{
public:
    static const wchar_t ClassName[];

    // Creates (hidden unless style says otherwise) and binds unless told not to.
    explicit CRecordingWindow(bool bind = true, DWORD style = WS_OVERLAPPEDWINDOW,
                              const RECT& rect = RECT{50, 50, 350, 250}, HWND parent = nullptr);
    ~CRecordingWindow() override;

    // Handler results by handler name ("Size", "Notify", ...); a name not
    // configured answers as CWindow does.
    std::map<std::string, int> results;
    int wndProcResult = 1;
    // False leaves the native window behind when the object goes.
    bool destroyOnExit = true;
    std::function<void(UINT message)> onWndProc;
    std::function<void(WPARAM timerId)> onTimer;

    std::vector<std::string> calls;
    std::vector<UINT> wndProcMessages;

    bool SawWndProc(UINT message) const;

    int OnCommand(WPARAM command, unsigned int notificationCode, HWND control) override;
    int OnSysCommand(WPARAM command, LPARAM param) override;
    int OnNotify(WPARAM controlId, NMHDR* header) override;
    int OnWndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnSize(unsigned int sizeType, unsigned int width, unsigned int height) override;
    int OnLeftButtonUp(int x, int y) override;
    int OnLeftButtonDown(int x, int y) override;
    int OnLeftButtonDblClk(int x, int y) override;
    int OnRightButtonUp(int x, int y) override;
    int OnMouseMove(WPARAM keyState, int x, int y) override;
    int OnMouseWheel(unsigned int delta) override;
    int OnVScroll(unsigned int request, unsigned int position) override;
    int OnHScroll(unsigned int request, unsigned int position) override;
    int OnSysKeyDown(WPARAM key) override;
    int OnKeyDown(WPARAM key) override;
    int OnKeyUp(WPARAM key) override;
    int OnDestroy() override;
    int OnCtlColorStatic(HDC dc, HWND control) override;
    int OnActivate(unsigned int state, bool minimised, HWND other) override;
    int OnActivateApp(bool active, DWORD threadId) override;
    int OnSetCursor(HWND window, unsigned int hitTest, unsigned int mouseMessage) override;
    int OnDrawItem(WPARAM controlId, DRAWITEMSTRUCT* item) override;
    int OnCopy() override;
    int OnPaint() override;
    int OnMouseLeave() override;
    int OnEraseBkgnd() override;
    int OnTimer(WPARAM timerId) override;
    int OnSetFocus() override;
    int OnKillFocus() override;

private:
    int Answer(const std::string& name, const std::string& record, int fallback);
};

} // namespace ZentrelTest
