// Real windows for the page and hex view tests: a plain parent of a given
// client size, reading controls back, and ELF images held for a test.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "tests/common/Win32Support.h"
#include "tests/common/WindowProbe.h"

namespace ViewsTest {

// A plain window (DefWindowProcW) whose client area is width by height,
// shown inside a top-level window of the run so that focus and carets work.
class CParentWindow
{
public:
    CParentWindow(int width, int height);
    ~CParentWindow();
    // Resizes the client area.
    void SetClientSize(int width, int height);

    HWND hwnd;

private:
    CParentWindow(const CParentWindow&) = delete;
    CParentWindow& operator=(const CParentWindow&) = delete;
};

using TestSupport::PumpMessages;
using TestSupport::RectInParent;

using TestSupport::ChildrenInPlaceOrder;
using TestSupport::ClassOf;
using TestSupport::TextOf;

using TestSupport::ListCellText;
std::wstring ListColumnText(HWND list, int column);
int ListColumnCount(HWND list);

// An image and its parsed view, alive for the test.
struct CLoadedElf
{
    explicit CLoadedElf(const std::vector<uint8_t>& bytes);
    static std::unique_ptr<CLoadedElf> FromFixture(const std::string& name);

    std::vector<uint8_t> bytes;
    std::unique_ptr<CELF> elf;
};

} // namespace ViewsTest
