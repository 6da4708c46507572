#include "framework/LayoutObject.h"

namespace Framework {

CLayoutObject::CLayoutObject(uint32_t horizontalStretch, uint32_t verticalStretch)
    : m_horizontalStretch(horizontalStretch)
    , m_verticalStretch(verticalStretch)
{
}

CLayoutObject::~CLayoutObject() = default;

// Edges are kept as given, without ordering or clamping, so an inverted rectangle stays inverted.
void CLayoutObject::SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
}

void CLayoutObject::SetVerticalStretch(uint32_t stretch)
{
    m_verticalStretch = stretch;
}

void CLayoutObject::SetHorizontalStretch(uint32_t stretch)
{
    m_horizontalStretch = stretch;
}

CLayoutStretch::CLayoutStretch(uint32_t horizontalStretch, uint32_t verticalStretch)
    : CLayoutObject(horizontalStretch, verticalStretch)
{
}

std::shared_ptr<CLayoutStretch> CLayoutStretch::Create(uint32_t horizontalStretch, uint32_t verticalStretch)
{
    return std::shared_ptr<CLayoutStretch>(new CLayoutStretch(horizontalStretch, verticalStretch));
}

// With 0 in both directions, the filler adds nothing to the preferred size of the layout that
// holds it.
uint32_t CLayoutStretch::GetPreferredWidth() const
{
    return 0;
}

uint32_t CLayoutStretch::GetPreferredHeight() const
{
    return 0;
}

// There is no window or child to move, so the stored rectangle is all there is.
void CLayoutStretch::RefreshGeometry()
{
}

} // namespace Framework
