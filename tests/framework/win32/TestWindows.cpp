/*
 * Registers window classes whose messages go to CWindow::WindowProcedure, which is what lets test
 * windows be bound to CWindow objects.
 */
#include "tests/framework/win32/TestWindows.h"

#include "framework/win32/Window.h"

namespace ZentrelTest {

void RegisterBoundClass(const wchar_t* className, HBRUSH background, UINT style)
{
    // Tests share class names; the first registration stays, and later arguments are ignored.
    if (Framework::Win32::CWindow::IsClassRegistered(className))
    {
        return;
    }
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = style;
    windowClass.lpfnWndProc = &Framework::Win32::CWindow::WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass);
}

} // namespace ZentrelTest
