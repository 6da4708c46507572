// A custom-drawn, scrollable hex dump of a block of bytes with a caret on
// the selected byte. The bytes come from the virtual GetByte; CMemoryViewPtr
// takes them from a pointer. Geometry: views/HexGeometry.h.
#pragma once

#include <cstdint>

#include <boost/signals2/signal.hpp>

#include "framework/win32/CustomDrawn.h"
#include "views/HexGeometry.h"

class CMemoryView : public Framework::Win32::CCustomDrawn
{
public:
    CMemoryView(HWND parent, const RECT& rect);
    virtual ~CMemoryView();

    // Emitted with the address after every accepted SetSelection.
    boost::signals2::signal<void(unsigned int)> OnSelectionChange;

    // Stores the size and updates the scroll range; keeps the selection and
    // the scroll position and does not repaint.
    void SetDataSize(uint32_t size);
    // Ignored when the address is not below the size (or above INT32_MAX).
    void SetSelection(uint32_t address);
    uint32_t GetSelection() const { return m_selection; }
    uint32_t GetDataSize() const { return m_size; }

    int OnSize(unsigned int sizeType, unsigned int width, unsigned int height) override;
    int OnLeftButtonUp(int x, int y) override;
    int OnLeftButtonDown(int x, int y) override;
    int OnMouseWheel(unsigned int delta) override;
    int OnVScroll(unsigned int request, unsigned int position) override;
    int OnKeyDown(WPARAM key) override;
    int OnSetFocus() override;
    int OnKillFocus() override;

protected:
    void Paint(HDC deviceContext) override;
    // Called only for addresses below the size.
    virtual uint8_t GetByte(uint32_t address) = 0;
    // The caller owns the result and deletes it (a stock font by default).
    virtual HFONT GetFont();

private:
    // Cell of the view's font and the current client size.
    CHexGeometry GetGeometry();
    CHexGeometry GetGeometry(int cx, int cy);
    // The vertical bar's fields named by mask.
    SCROLLINFO GetScrollInfo(UINT mask);
    int GetScrollPosition();
    int GetScrollTrackPosition();
    void UpdateScrollRange();
    void UpdateCaretPosition();

    uint32_t m_selection;
    uint32_t m_size;
};

class CMemoryViewPtr : public CMemoryView
{
public:
    CMemoryViewPtr(HWND parent, const RECT& rect);

    // The bytes stay valid and unchanged while shown; size readable bytes.
    void SetData(const uint8_t* data, uint32_t size);
    const uint8_t* GetData() const { return m_data; }

protected:
    uint8_t GetByte(uint32_t address) override;

private:
    const uint8_t* m_data;
};
