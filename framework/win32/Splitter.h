// A bar across its owner window that the mouse drags up and down, between a
// pane above and what lies below it. Not a window of its own: the owner
// passes its mouse and cursor messages on and asks the bar where it lies each
// time it lays itself out. Until it is dragged the bar lies at a share of the
// owner's height; then where it was put, as far as there is room at each
// size, so that no size the owner went through changes where it lies at
// another.
#pragma once

#include <windows.h>

#include <climits>

namespace Framework {
namespace Win32 {

class CSplitter
{
public:
    // The default place is numerator / denominator of the owner's height.
    CSplitter(int thickness, int numerator, int denominator);

    // The bar's top edge for an owner of that height: its place, at least
    // least and at most most (least wins). Until it is dragged its place is
    // its share, or enough when that is less: what the pane above needs.
    int Place(int height, int least, int most, int enough = INT_MAX);
    // The top edge Place gave last; 0 before.
    int GetPlace() const { return m_place; }
    int GetThickness() const { return m_thickness; }

    // The owner's messages, in its client coordinates. A press on the bar
    // takes the mouse until it is let go; each is true when the bar took
    // the message.
    bool OnLeftButtonDown(HWND owner, int y);
    bool OnLeftButtonUp();
    // True when the bar moved: the owner lays itself out again.
    bool OnMouseMove(int y);
    // The up-and-down cursor over the bar.
    bool OnSetCursor(HWND owner, HWND window, unsigned hitTest);

private:
    bool IsOnBar(int y) const { return y >= m_place && y < m_place + m_thickness; }

    int m_thickness;
    int m_numerator;
    int m_denominator;
    int m_place = 0;
    int m_dragged = 0; // where the bar was put; 0 before it was dragged
    bool m_dragging = false;
    int m_grab = 0; // where in the bar it was taken
};

} // namespace Win32
} // namespace Framework
