// Helpers shared by the window tests: class registration as the program does
// it, and running the queue until it is empty.
#pragma once

#include <windows.h>

namespace ZentrelTest {

// Registers a class with the shared window procedure unless it exists.
void RegisterBoundClass(const wchar_t* className, HBRUSH background = nullptr, UINT style = 0);

// Dispatches every message already waiting for this thread.
void PumpMessages();

// The window's rectangle in the client coordinates of its parent.
RECT RectInParent(HWND window);

} // namespace ZentrelTest
