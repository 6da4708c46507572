/*
 * Layout items that place a native window in the rectangle held in m_left, m_top, m_right and
 * m_bottom. CLayoutWindow owns the CWindow object it moves, while CLayoutHandle holds a bare
 * handle whose owner must keep it valid. Both report the preferred size given at creation, and the
 * window moves only when RefreshGeometry passes the rectangle to SetWindowPos.
 */
#include "framework/win32/LayoutWindow.h"

#include "framework/win32/Window.h"

namespace Framework {
namespace Win32 {

CLayoutWindow::CLayoutWindow(uint32_t preferredWidth, uint32_t preferredHeight, uint32_t horizontalStretch,
                             uint32_t verticalStretch, CWindow* window, bool discardBitsOnMove)
    : CLayoutObject(horizontalStretch, verticalStretch)
    , m_window(window)
    , m_preferredWidth(preferredWidth)
    , m_preferredHeight(preferredHeight)
    , m_discardBitsOnMove(discardBitsOnMove)
{
}

CLayoutWindow::~CLayoutWindow()
{
    // Pointers obtained from GetWindow dangle from here on.
    delete m_window;
    m_window = nullptr;
}

std::shared_ptr<CLayoutWindow> CLayoutWindow::Create(uint32_t preferredWidth, uint32_t preferredHeight, CWindow* window)
{
    return CreateWithStretch(preferredWidth, preferredHeight, 1, 0, window, true);
}

std::shared_ptr<CLayoutWindow> CLayoutWindow::CreateWithStretch(uint32_t preferredWidth, uint32_t preferredHeight,
                                                                uint32_t horizontalStretch, uint32_t verticalStretch,
                                                                CWindow* window, bool discardBitsOnMove)
{
    // The window is ours from the call on, so it must not leak when an
    // allocation fails.
    std::unique_ptr<CWindow> windowGuard(window);
    std::unique_ptr<CLayoutWindow> item(new CLayoutWindow(preferredWidth, preferredHeight, horizontalStretch,
                                                          verticalStretch, windowGuard.get(), discardBitsOnMove));
    // From here the item alone owns the window; if both kept it, it would be deleted twice.
    // Nothing can throw between the construction and this release, and if the shared_ptr below
    // fails to allocate, item deletes the window.
    windowGuard.release();
    return std::shared_ptr<CLayoutWindow>(std::move(item));
}

uint32_t CLayoutWindow::GetPreferredWidth() const
{
    return m_preferredWidth;
}

uint32_t CLayoutWindow::GetPreferredHeight() const
{
    return m_preferredHeight;
}

void CLayoutWindow::RefreshGeometry()
{
    if (m_window == nullptr)
    {
        return;
    }
    // Without SWP_NOZORDER the null insert-after handle below would mean HWND_TOP and raise the
    // window.
    UINT flags = SWP_NOZORDER;
    if (m_discardBitsOnMove)
    {
        // The old client pixels are dropped instead of being copied to the new place, so the
        // window repaints in full.
        flags |= SWP_NOCOPYBITS;
    }
    // A negative span goes through unchanged as a negative size.
    SetWindowPos(m_window->hwnd, nullptr, m_left, m_top, LayoutMath::Subtract(m_right, m_left),
                 LayoutMath::Subtract(m_bottom, m_top), flags);
}

CLayoutHandle::CLayoutHandle(HWND window, uint32_t preferredWidth, uint32_t preferredHeight, uint32_t horizontalStretch,
                             uint32_t verticalStretch)
    : CLayoutObject(horizontalStretch, verticalStretch)
    , m_window(window)
    , m_preferredWidth(preferredWidth)
    , m_preferredHeight(preferredHeight)
{
}

std::shared_ptr<CLayoutHandle> CLayoutHandle::Create(HWND window, uint32_t preferredWidth, uint32_t preferredHeight,
                                                     uint32_t horizontalStretch, uint32_t verticalStretch)
{
    return std::shared_ptr<CLayoutHandle>(
        new CLayoutHandle(window, preferredWidth, preferredHeight, horizontalStretch, verticalStretch));
}

void CLayoutHandle::RefreshGeometry()
{
    if (m_window == nullptr)
        return;
    // The edges become a size: left 10 and right 110 give a width of 100. Without SWP_NOCOPYBITS,
    // Windows may carry the old pixels along.
    SetWindowPos(m_window, nullptr, m_left, m_top, LayoutMath::Subtract(m_right, m_left),
                 LayoutMath::Subtract(m_bottom, m_top), SWP_NOZORDER);
}

} // namespace Win32
} // namespace Framework
