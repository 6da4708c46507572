/*
 * Turns window messages that reach the handlers into text a test can compare, and lets the test
 * choose the answers. Most handlers format their arguments, call the CWindow handler for its
 * default result and hand both to Answer, which stores the call and picks the return value.
 * OnWndProc stands apart: it logs bare message numbers and returns one fixed result. The optional
 * hooks run after their message is recorded, so a hook can already see its own entry.
 */
#include "tests/framework/win32/RecordingWindow.h"

#include "tests/framework/win32/TestWindows.h"

#include <algorithm>
#include <cstdio>

namespace ZentrelTest {

namespace {

// The buffer has room for the prefix and the 16 digits of a 64-bit value; there is no padding, so
// 0 gives 0x0.
std::string Hex(unsigned long long value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "0x%llx", value);
    return text;
}

// Joins the parts in brackets: 0, 300 and 200 give (0,300,200), and an empty list gives ().
std::string Args(std::initializer_list<std::string> parts)
{
    std::string text = "(";
    for (const std::string& part : parts)
    {
        // A length above 1 means that something already follows the bracket, so a comma is due.
        text += (text.size() > 1 ? "," : "") + part;
    }
    return text + ")";
}

// Writes decimal. An unsigned int is widened without a sign, so 0xFFFFFF88 reads 4294967176 and
// not -120; expected strings must allow for that.
std::string N(long long value)
{
    return std::to_string(value);
}
std::string H(const void* pointer)
{
    return Hex(reinterpret_cast<uintptr_t>(pointer));
}

} // namespace

const wchar_t CRecordingWindow::ClassName[] = L"ZentrelRecordingWindow";

// The class has to be registered before Create names it. Without bind the window exists and hwnd
// is set, but AttachHandle is left to the test.
CRecordingWindow::CRecordingWindow(bool bind, DWORD style, const RECT& rect, HWND parent)
{
    RegisterBoundClass(ClassName, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Create(0, ClassName, L"recording", style, rect, parent, nullptr);
    if (bind)
    {
        AttachHandle();
    }
}

CRecordingWindow::~CRecordingWindow()
{
    // The test may have destroyed the window already, so the handle is checked first.
    if (destroyOnExit && IsWindow(hwnd))
    {
        // Silence the handlers first: the object is going away.
        onWndProc = nullptr;
        onTimer = nullptr;
        Destroy();
    }
}

bool CRecordingWindow::SawWndProc(UINT message) const
{
    return std::find(wndProcMessages.begin(), wndProcMessages.end(), message) != wndProcMessages.end();
}

// Stores the name with its arguments but looks up the result by the name alone, so one entry for
// Size covers every size. The fallback is computed by the caller beforehand: the CWindow handler
// therefore runs even when a configured result replaces its answer.
int CRecordingWindow::Answer(const std::string& name, const std::string& record, int fallback)
{
    calls.push_back(name + record);
    // Uses find because indexing the map would add an entry of 0 and override the fallback from
    // then on.
    auto configured = results.find(name);
    return configured != results.end() ? configured->second : fallback;
}

int CRecordingWindow::OnCommand(WPARAM command, unsigned int code, HWND control)
{
    return Answer("Command", Args({Hex(command), N(code), H(control)}), CWindow::OnCommand(command, code, control));
}

int CRecordingWindow::OnSysCommand(WPARAM command, LPARAM param)
{
    return Answer("SysCommand", Args({Hex(command), Hex(param)}), CWindow::OnSysCommand(command, param));
}

int CRecordingWindow::OnNotify(WPARAM controlId, NMHDR* header)
{
    return Answer("Notify", Args({N(controlId), H(header)}), CWindow::OnNotify(controlId, header));
}

// Does not call CWindow and ignores results; wndProcResult alone decides the answer. The message
// is stored before the hook runs, so SawWndProc already finds it there.
int CRecordingWindow::OnWndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    wndProcMessages.push_back(message);
    if (onWndProc)
    {
        onWndProc(message);
    }
    (void)wParam;
    (void)lParam;
    return wndProcResult;
}

int CRecordingWindow::OnSize(unsigned int sizeType, unsigned int width, unsigned int height)
{
    return Answer("Size", Args({N(sizeType), N(width), N(height)}), CWindow::OnSize(sizeType, width, height));
}

int CRecordingWindow::OnLeftButtonUp(int x, int y)
{
    return Answer("LeftButtonUp", Args({N(x), N(y)}), CWindow::OnLeftButtonUp(x, y));
}

int CRecordingWindow::OnLeftButtonDown(int x, int y)
{
    return Answer("LeftButtonDown", Args({N(x), N(y)}), CWindow::OnLeftButtonDown(x, y));
}

int CRecordingWindow::OnLeftButtonDblClk(int x, int y)
{
    return Answer("LeftButtonDblClk", Args({N(x), N(y)}), CWindow::OnLeftButtonDblClk(x, y));
}

int CRecordingWindow::OnRightButtonUp(int x, int y)
{
    return Answer("RightButtonUp", Args({N(x), N(y)}), CWindow::OnRightButtonUp(x, y));
}

int CRecordingWindow::OnMouseMove(WPARAM keyState, int x, int y)
{
    return Answer("MouseMove", Args({N(keyState), N(x), N(y)}), CWindow::OnMouseMove(keyState, x, y));
}

int CRecordingWindow::OnMouseWheel(unsigned int delta)
{
    return Answer("MouseWheel", Args({N(delta)}), CWindow::OnMouseWheel(delta));
}

int CRecordingWindow::OnVScroll(unsigned int request, unsigned int position)
{
    return Answer("VScroll", Args({N(request), N(position)}), CWindow::OnVScroll(request, position));
}

int CRecordingWindow::OnHScroll(unsigned int request, unsigned int position)
{
    return Answer("HScroll", Args({N(request), N(position)}), CWindow::OnHScroll(request, position));
}

int CRecordingWindow::OnSysKeyDown(WPARAM key)
{
    return Answer("SysKeyDown", Args({N(key)}), CWindow::OnSysKeyDown(key));
}

int CRecordingWindow::OnKeyDown(WPARAM key)
{
    return Answer("KeyDown", Args({N(key)}), CWindow::OnKeyDown(key));
}

int CRecordingWindow::OnKeyUp(WPARAM key)
{
    return Answer("KeyUp", Args({N(key)}), CWindow::OnKeyUp(key));
}

int CRecordingWindow::OnDestroy()
{
    // No argument list is added, so the entry is the bare name, Destroy; the other handlers
    // without arguments do the same.
    return Answer("Destroy", "", CWindow::OnDestroy());
}

int CRecordingWindow::OnCtlColorStatic(HDC dc, HWND control)
{
    return Answer("CtlColorStatic", Args({H(dc), H(control)}), CWindow::OnCtlColorStatic(dc, control));
}

int CRecordingWindow::OnActivate(unsigned int state, bool minimised, HWND other)
{
    return Answer("Activate", Args({N(state), N(minimised), H(other)}), CWindow::OnActivate(state, minimised, other));
}

int CRecordingWindow::OnActivateApp(bool active, DWORD threadId)
{
    return Answer("ActivateApp", Args({N(active), N(threadId)}), CWindow::OnActivateApp(active, threadId));
}

int CRecordingWindow::OnSetCursor(HWND window, unsigned int hitTest, unsigned int mouseMessage)
{
    return Answer("SetCursor", Args({H(window), N(hitTest), N(mouseMessage)}),
                  CWindow::OnSetCursor(window, hitTest, mouseMessage));
}

int CRecordingWindow::OnDrawItem(WPARAM controlId, DRAWITEMSTRUCT* item)
{
    // Records the control id from the structure, or 0 when there is no structure.
    return Answer("DrawItem", Args({N(controlId), N(item != nullptr ? item->CtlID : 0)}),
                  CWindow::OnDrawItem(controlId, item));
}

int CRecordingWindow::OnCopy()
{
    return Answer("Copy", "", CWindow::OnCopy());
}

int CRecordingWindow::OnPaint()
{
    return Answer("Paint", "", CWindow::OnPaint());
}

int CRecordingWindow::OnMouseLeave()
{
    return Answer("MouseLeave", "", CWindow::OnMouseLeave());
}

int CRecordingWindow::OnEraseBkgnd()
{
    return Answer("EraseBkgnd", "", CWindow::OnEraseBkgnd());
}

int CRecordingWindow::OnTimer(WPARAM timerId)
{
    // The result is settled before the hook runs, so a hook that changes results affects later
    // timer calls, not this one.
    int result = Answer("Timer", Args({N(timerId)}), CWindow::OnTimer(timerId));
    if (onTimer)
    {
        onTimer(timerId);
    }
    return result;
}

int CRecordingWindow::OnSetFocus()
{
    return Answer("SetFocus", "", CWindow::OnSetFocus());
}

int CRecordingWindow::OnKillFocus()
{
    return Answer("KillFocus", "", CWindow::OnKillFocus());
}

} // namespace ZentrelTest
