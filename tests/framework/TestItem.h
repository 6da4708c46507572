// A window-free layout item: fixed preferences that a test may change, and a
// record of every rectangle it was refreshed with.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/LayoutObject.h"

namespace LayoutTest {

// Edges, not a position with a size, and signed, so inverted and negative rectangles can be
// recorded as they are.
struct Rect
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;

    bool operator==(const Rect& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

// GoogleTest prints a Rect through this when a comparison fails.
inline std::ostream& operator<<(std::ostream& out, const Rect& rect)
{
    return out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ")";
}

inline Rect RectOf(const Framework::CLayoutObject& item)
{
    return Rect{item.GetLeft(), item.GetTop(), item.GetRight(), item.GetBottom()};
}

// The preferences are public fields read afresh by the getters, so a test can change them between
// two layouts.
class CTestItem : public Framework::CLayoutObject
{
public:
    // The constructor is private, so items are created under a shared_ptr; std::make_shared could
    // not reach it.
    static std::shared_ptr<CTestItem> Create(uint32_t width, uint32_t height, uint32_t horizontalStretch = 0,
                                             uint32_t verticalStretch = 0)
    {
        return std::shared_ptr<CTestItem>(new CTestItem(width, height, horizontalStretch, verticalStretch));
    }

    ~CTestItem() override
    {
        // Lets a test see when the last owner lets go. The bool must outlive the item.
        if (destroyed != nullptr)
        {
            *destroyed = true;
        }
    }

    uint32_t GetPreferredWidth() const override { return width; }
    uint32_t GetPreferredHeight() const override { return height; }

    void RefreshGeometry() override
    {
        // Recorded before the callback runs, so onRefresh already finds this rectangle in
        // refreshes.
        refreshes.push_back(RectOf(*this));
        if (log != nullptr)
        {
            log->push_back(name);
        }
        if (onRefresh)
        {
            onRefresh();
        }
    }

    void SetHorizontalStretch(uint32_t stretch) { m_horizontalStretch = stretch; }

    uint32_t width;
    uint32_t height;
    std::vector<Rect> refreshes;
    std::string name;
    // Not owned. Items that share one log show the order in which they were refreshed.
    std::vector<std::string>* log = nullptr;
    std::function<void()> onRefresh;
    bool* destroyed = nullptr;

private:
    CTestItem(uint32_t width, uint32_t height, uint32_t horizontalStretch, uint32_t verticalStretch)
        : CLayoutObject(horizontalStretch, verticalStretch)
        , width(width)
        , height(height)
    {
    }
};

} // namespace LayoutTest
