// What every ELF page shares, the form pages (views/win32/FormPage.h) and the
// symbol page alike: their window class, their hidden and disabled child
// window, and the fitting to the parent's client area.
#pragma once

#include "framework/win32/Window.h"

// Registers the class once per process: arrow cursor, menu-coloured
// background, the shared window procedure.
void RegisterPageClass(const wchar_t* className);
// Creates the page's window (child, disabled, hidden, 1 by 1 at the origin)
// and binds the object to it.
void CreatePageWindow(Framework::Win32::CWindow& page, const wchar_t* className, HWND parent);
// Moves the page to (0, 0) at the parent's client size; returns the page's
// client rectangle.
RECT FitToParent(Framework::Win32::CWindow& page);
