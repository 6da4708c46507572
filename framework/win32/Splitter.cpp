#include "framework/win32/Splitter.h"

#include <algorithm>

namespace Framework {
namespace Win32 {

CSplitter::CSplitter(int thickness, int numerator, int denominator)
    : m_thickness(thickness)
    , m_numerator(numerator)
    , m_denominator(denominator > 0 ? denominator : 1)
{
}

int CSplitter::Place(int height, int least, int most, int enough)
{
    const int share = static_cast<int>(static_cast<long long>(height) * m_numerator / m_denominator);
    const int wanted = m_dragged > 0 ? m_dragged : std::min(share, enough);
    m_place = std::max(least, std::min(wanted, most));
    // A bar dragged past the room there is stops where the room ends.
    if (m_dragging)
        m_dragged = m_place;
    return m_place;
}

bool CSplitter::OnLeftButtonDown(HWND owner, int y)
{
    if (!IsOnBar(y))
        return false;
    m_dragging = true;
    m_grab = y - m_place;
    SetCapture(owner);
    return true;
}

bool CSplitter::OnLeftButtonUp()
{
    if (!m_dragging)
        return false;
    m_dragging = false;
    ReleaseCapture();
    return true;
}

bool CSplitter::OnMouseMove(int y)
{
    if (!m_dragging || y - m_grab == m_place)
        return false;
    // The bar keeps the point it was taken by under the mouse.
    m_dragged = y - m_grab;
    return true;
}

bool CSplitter::OnSetCursor(HWND owner, HWND window, unsigned hitTest)
{
    POINT where = {};
    GetCursorPos(&where);
    ScreenToClient(owner, &where);
    if (window != owner || hitTest != HTCLIENT || !IsOnBar(where.y))
        return false;
    SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
    return true;
}

} // namespace Win32
} // namespace Framework
