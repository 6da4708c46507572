// Window core: one object bound to one native window, with the messages
// turned into calls of overridable handlers.
//
// Three layers, as in every Win32 wrapper of this kind:
//   1. WindowProcedure, the one window procedure of every bound class;
//   2. the cracking layer, the switch in WindowProcedure that turns each
//      message into a typed handler call, and the table ResultRules beside it
//      (Window.cpp), which says what becomes of each handler's result;
//   3. OnWndProc, the default processing that MDI frames and children
//      override with DefFrameProcW / DefMDIChildProcW.
//
// Handler results: 0 means handled; non-zero means default processing follows
// (OnWndProc, then DefWindowProcW when that is non-zero too). ResultRules
// lists the handlers whose result means something else.
//
// A handler's exception stops at the window procedure: its what() (or
// UnexpectedErrorMessage for one that is no std::exception) is shown in an
// error box owned by the window's root, and the message counts as handled
// (result 0). While that box is up, further failures on the same thread are
// only counted as handled.
//
// The binding ("CWindow::this") is set by AttachHandle and removed when the
// window handles WM_NCDESTROY, its last message.
#pragma once

#include <windows.h>

namespace Framework {
namespace Win32 {

// The error box's text for an exception that is not a std::exception.
extern const char* const UnexpectedErrorMessage;

class CRect
{
public:
    CRect(int left, int top, int right, int bottom);
    virtual ~CRect() {}

    RECT* Get() { return &rect; }
    const RECT* Get() const { return &rect; }

private:
    RECT rect;
};

class CWindow
{
public:
    CWindow();
    // Never destroys the native window: its owner does that first. A window
    // still bound to this object is unbound, so it cannot reach a deleted one.
    virtual ~CWindow();

    // Overridable handlers, in this fixed order.
    virtual int OnCommand(WPARAM command, unsigned int notificationCode, HWND control);
    virtual int OnSysCommand(WPARAM command, LPARAM param);
    virtual int OnNotify(WPARAM controlId, NMHDR* header);
    // Every message without a handler of its own, and default processing.
    virtual int OnWndProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual int OnSize(unsigned int sizeType, unsigned int width, unsigned int height);
    virtual int OnLeftButtonUp(int x, int y);
    virtual int OnLeftButtonDown(int x, int y);
    virtual int OnLeftButtonDblClk(int x, int y);
    virtual int OnRightButtonUp(int x, int y);
    virtual int OnMouseMove(WPARAM keyState, int x, int y);
    // The high word of wParam, zero-extended; read it as a signed 16-bit value.
    virtual int OnMouseWheel(unsigned int delta);
    virtual int OnVScroll(unsigned int request, unsigned int position);
    virtual int OnHScroll(unsigned int request, unsigned int position);
    virtual int OnSysKeyDown(WPARAM key);
    virtual int OnKeyDown(WPARAM key);
    virtual int OnKeyUp(WPARAM key);
    virtual int OnDestroy();
    virtual int OnCtlColorStatic(HDC dc, HWND control);
    virtual int OnActivate(unsigned int state, bool minimised, HWND other);
    virtual int OnActivateApp(bool active, DWORD threadId);
    virtual int OnSetCursor(HWND window, unsigned int hitTest, unsigned int mouseMessage);
    virtual int OnDrawItem(WPARAM controlId, DRAWITEMSTRUCT* item);
    virtual int OnCopy();
    virtual int OnPaint();
    virtual int OnMouseLeave();
    virtual int OnEraseBkgnd();
    virtual int OnTimer(WPARAM timerId);
    virtual int OnSetFocus();
    virtual int OnKillFocus();

    static bool IsClassRegistered(const wchar_t* className);
    // Registers className with the shared window procedure unless it already
    // is: class style 0, the module's instance, the arrow cursor, no icon and
    // no menu. Once per process; every object of the class shares it.
    static void RegisterWindowClass(const wchar_t* className, HBRUSH background);
    // Runs until the window no longer exists; WM_QUIT does not end it.
    static void RunMessageLoop(CWindow* window);

    // The shared window procedure that bound classes register.
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void Create(DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style, const RECT& rect,
                HWND parent, void* param);
    BOOL AttachHandle();
    BOOL Destroy();
    BOOL Show(int command);
    BOOL Enable(bool enable);
    BOOL SetText(const wchar_t* text);
    BOOL SetTextA(const char* text);
    HWND SetFocus();
    BOOL SetMenu(HMENU menu);
    HWND GetParent();
    BOOL GetClientRect(RECT* rect);
    RECT GetClientRect();
    BOOL SetSize(int width, int height);
    BOOL SetPosition(int x, int y);
    BOOL Redraw();
    void Center(HWND parent);

    HWND hwnd;

private:
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // The cracking layer and default processing, unguarded.
    static LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

} // namespace Win32
} // namespace Framework
