// Layout item that moves one child window.
#pragma once

#include <cstdint>
#include <memory>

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

} // namespace Win32
} // namespace Framework
