// The pattern the four ELF pages share: their window class, their hidden and
// disabled child window, the form of labels and read-only boxes, and the
// fitting to the parent's client area.
#pragma once

#include "framework/GridLayout.h"
#include "framework/LayoutObject.h"
#include "framework/win32/Controls.h"
#include "framework/win32/Window.h"

// Registers the class once per process: arrow cursor, menu-coloured
// background, the shared window procedure.
void RegisterPageClass(const wchar_t* className);
// Creates the page's window (child, disabled, hidden, 1 by 1 at the origin)
// and binds the object to it.
void CreatePageWindow(Framework::Win32::CWindow& page, const wchar_t* className, HWND parent);
// A read-only value box with the default font.
Framework::Win32::CEdit* CreateValueBox(HWND page);
// Rows 0 to count - 1 of the grid: label in column 0, box in column 1, each
// wrapped at a preferred 100 by 20.
void FillForm(Framework::CGridLayout& grid, HWND page, const wchar_t* const* labels,
              Framework::Win32::CEdit* const* boxes, unsigned count);
// Covers the parent's client area; the form gets its preferred height below
// the 10-pixel margin and is cut off, not squeezed, on a low page.
void ArrangeFormPage(Framework::Win32::CWindow& page, Framework::CLayoutObject& grid);
// Moves the page to (0, 0) at the parent's client size; returns the page's
// client rectangle.
RECT FitToParent(Framework::Win32::CWindow& page);
