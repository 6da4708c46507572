// Helpers of the window framework tests: class registration as the program
// does it; the pump and the rectangles come from the shared support.
#pragma once

#include <windows.h>

#include "tests/common/Win32Support.h"

namespace ZentrelTest {

// Registers a class with the shared window procedure unless it exists.
void RegisterBoundClass(const wchar_t* className, HBRUSH background = nullptr, UINT style = 0);

using TestSupport::PumpMessages;
using TestSupport::RectInParent;

} // namespace ZentrelTest
