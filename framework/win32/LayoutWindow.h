// Layout item that moves one child window.
#pragma once

#include <cstdint>
#include <memory>

#include <windows.h>

#include "framework/LayoutObject.h"

namespace Framework {
namespace Win32 {

class CWindow;

class CLayoutWindow : public CLayoutObject
{
public:
    // Stretch 1, 0; moves with SWP_NOCOPYBITS. Takes ownership of the window.
    static std::shared_ptr<CLayoutWindow> Create(uint32_t preferredWidth, uint32_t preferredHeight, CWindow* window);
    static std::shared_ptr<CLayoutWindow> CreateWithStretch(uint32_t preferredWidth, uint32_t preferredHeight,
                                                            uint32_t horizontalStretch, uint32_t verticalStretch,
                                                            CWindow* window, bool discardBitsOnMove);

    // Deletes the window object (not the native window).
    ~CLayoutWindow() override;

    uint32_t GetPreferredWidth() const override;
    uint32_t GetPreferredHeight() const override;
    // One SetWindowPos to the stored rectangle, on every call.
    void RefreshGeometry() override;

    CWindow* GetWindow() const { return m_window; }
    bool GetDiscardBitsOnMove() const { return m_discardBitsOnMove; }

protected:
    CLayoutWindow(uint32_t preferredWidth, uint32_t preferredHeight, uint32_t horizontalStretch,
                  uint32_t verticalStretch, CWindow* window, bool discardBitsOnMove);

private:
    CLayoutWindow(const CLayoutWindow&) = delete;
    CLayoutWindow& operator=(const CLayoutWindow&) = delete;

    CWindow* m_window;
    uint32_t m_preferredWidth;
    uint32_t m_preferredHeight;
    bool m_discardBitsOnMove;
};

// Layout item that moves a window another object owns (a list a pane keeps,
// a control a page keeps): it holds the handle alone.
class CLayoutHandle : public CLayoutObject
{
public:
    static std::shared_ptr<CLayoutHandle> Create(HWND window, uint32_t preferredWidth, uint32_t preferredHeight,
                                                 uint32_t horizontalStretch, uint32_t verticalStretch);

    uint32_t GetPreferredWidth() const override { return m_preferredWidth; }
    uint32_t GetPreferredHeight() const override { return m_preferredHeight; }
    // One SetWindowPos to the stored rectangle (SWP_NOZORDER), on every call.
    void RefreshGeometry() override;

    HWND GetHandle() const { return m_window; }

private:
    CLayoutHandle(HWND window, uint32_t preferredWidth, uint32_t preferredHeight, uint32_t horizontalStretch,
                  uint32_t verticalStretch);

    HWND m_window;
    uint32_t m_preferredWidth;
    uint32_t m_preferredHeight;
};

} // namespace Win32
} // namespace Framework
