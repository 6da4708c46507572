// Layout items: the abstract base of every item of a layout tree and the
// empty stretchable filler.
#pragma once

#include <cstdint>
#include <memory>

namespace Framework {

class CLayoutObject;
typedef std::shared_ptr<CLayoutObject> LayoutObjectPtr;

// Two's complement 32-bit arithmetic without signed overflow: the layouts
// add offsets to edges and subtract edges, and an inverted or huge rectangle
// must wrap like the hardware does rather than be undefined.
namespace LayoutMath {

inline int32_t Add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t Subtract(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Extent from near to far edge, taken as unsigned: negative for an inverted
// rectangle becomes a huge length, which the distribution tolerates.
inline uint32_t Length(int32_t nearEdge, int32_t farEdge)
{
    return static_cast<uint32_t>(farEdge) - static_cast<uint32_t>(nearEdge);
}

} // namespace LayoutMath

class CLayoutObject : public std::enable_shared_from_this<CLayoutObject>
{
public:
    virtual ~CLayoutObject();

    virtual uint32_t GetPreferredWidth() const = 0;
    virtual uint32_t GetPreferredHeight() const = 0;
    // Applies the stored rectangle (moves windows, lays out children).
    virtual void RefreshGeometry() = 0;

    // Stores the rectangle only; nothing moves until RefreshGeometry.
    void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Layouts read the factor when the item is added to them, so a change
    // after that is not seen by them.
    void SetVerticalStretch(uint32_t stretch);
    void SetHorizontalStretch(uint32_t stretch);

    int32_t GetLeft() const { return m_left; }
    int32_t GetTop() const { return m_top; }
    int32_t GetRight() const { return m_right; }
    int32_t GetBottom() const { return m_bottom; }
    uint32_t GetHorizontalStretch() const { return m_horizontalStretch; }
    uint32_t GetVerticalStretch() const { return m_verticalStretch; }

protected:
    CLayoutObject(uint32_t horizontalStretch, uint32_t verticalStretch);

    int32_t m_left = 0;
    int32_t m_right = 0;
    int32_t m_top = 0;
    int32_t m_bottom = 0;
    uint32_t m_horizontalStretch;
    uint32_t m_verticalStretch;
};

// Empty item that only takes up room according to its stretch factors.
class CLayoutStretch : public CLayoutObject
{
public:
    static std::shared_ptr<CLayoutStretch> Create(uint32_t horizontalStretch, uint32_t verticalStretch);

    uint32_t GetPreferredWidth() const override;
    uint32_t GetPreferredHeight() const override;
    void RefreshGeometry() override;

protected:
    CLayoutStretch(uint32_t horizontalStretch, uint32_t verticalStretch);
};

} // namespace Framework
