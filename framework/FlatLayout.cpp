/*
 * Arranges items in a row or a column with one shared procedure, leaving the choice of axis to
 * virtual methods. AppendItem fills two lists: the items, measured for the size across the axis,
 * and the slots, which include the gaps and give the size along it. RefreshGeometry divides the
 * layout's own length among the slots and hands each item its span, so SetRect must come first.
 */
#include "framework/FlatLayout.h"

#include <algorithm>

namespace Framework {

// The factors tell an enclosing layout where this one may grow: a row passes 1, 0 and a column 0,
// 1.
CFlatLayout::CFlatLayout(uint32_t horizontalStretch, uint32_t verticalStretch, uint32_t spacing)
    : CLayoutObject(horizontalStretch, verticalStretch)
    , m_spacing(spacing)
{
}

CFlatLayout::~CFlatLayout() = default;

void CFlatLayout::AppendItem(const LayoutObjectPtr& item)
{
    if (!item)
    {
        return;
    }
    // The gap goes before every item but the first, so none trails: three items with a spacing of
    // 4 make five entries.
    if (!m_items.empty() && m_spacing != 0)
    {
        m_entries.push_back(LayoutEntry::CreateSpacer(m_spacing));
    }
    m_items.push_back(item);
    // The list takes ownership of the new entry.
    m_entries.push_back(CreateEntry(*item));
}

void CFlatLayout::RefreshGeometry()
{
    DistributeSpace(m_entries, GetAvailableLength());
    for (LayoutEntry& entry : m_entries)
    {
        // A gap has nothing to place; its span has already pushed the next slot along.
        if (!entry.item)
        {
            continue;
        }
        // Depth first: a nested layout is laid out before the next slot is placed.
        SetItemSpan(*entry.item, entry.start, entry.end);
        entry.item->RefreshGeometry();
    }
}

namespace {

// Asks the items afresh on each call, unlike the size along the axis, which uses the lengths
// recorded in the entries. Gives 0 for no items.
template <typename Measure>
uint32_t LargestAmong(const CFlatLayout::ItemList& items, Measure measure)
{
    uint32_t largest = 0;
    for (const LayoutObjectPtr& item : items)
    {
        largest = std::max(largest, measure(*item));
    }
    return largest;
}

} // namespace

// Row

CHorizontalLayout::CHorizontalLayout(uint32_t spacing)
    : CFlatLayout(1, 0, spacing)
{
}

std::shared_ptr<CHorizontalLayout> CHorizontalLayout::Create(uint32_t spacing)
{
    // The constructor is protected, which std::make_shared could not call.
    return std::shared_ptr<CHorizontalLayout>(new CHorizontalLayout(spacing));
}

uint32_t CHorizontalLayout::GetPreferredWidth() const
{
    // Gaps count too: items of 30 and 50 with a spacing of 5 prefer 85.
    return GetTotalPreferredLength(m_entries);
}

uint32_t CHorizontalLayout::GetPreferredHeight() const
{
    return LargestAmong(m_items, [](const CLayoutObject& item) { return item.GetPreferredHeight(); });
}

LayoutEntry* CHorizontalLayout::CreateEntry(CLayoutObject& item) const
{
    // The item must already be owned by a shared_ptr, or shared_from_this has nothing to share.
    // The -1 says that this is no grid slot.
    return new LayoutEntry(item.GetPreferredWidth(), item.GetHorizontalStretch(), item.shared_from_this(), -1);
}

void CHorizontalLayout::SetItemSpan(CLayoutObject& item, int32_t start, int32_t end) const
{
    // Spans are offsets from the layout's edge: with m_left 10, a span of 35 to 85 becomes 45 to
    // 95. Top and bottom are the layout's own.
    item.SetRect(LayoutMath::Add(m_left, start), m_top, LayoutMath::Add(m_left, end), m_bottom);
}

uint32_t CHorizontalLayout::GetItemPreferredLength(const CLayoutObject& item) const
{
    return item.GetPreferredWidth();
}

uint32_t CHorizontalLayout::GetAvailableLength() const
{
    return LayoutMath::Length(m_left, m_right);
}

// Column

CVerticalLayout::CVerticalLayout(uint32_t spacing)
    : CFlatLayout(0, 1, spacing)
{
}

std::shared_ptr<CVerticalLayout> CVerticalLayout::Create(uint32_t spacing)
{
    return std::shared_ptr<CVerticalLayout>(new CVerticalLayout(spacing));
}

uint32_t CVerticalLayout::GetPreferredWidth() const
{
    // The widest item decides, since all of them share the column's width.
    return LargestAmong(m_items, [](const CLayoutObject& item) { return item.GetPreferredWidth(); });
}

uint32_t CVerticalLayout::GetPreferredHeight() const
{
    return GetTotalPreferredLength(m_entries);
}

LayoutEntry* CVerticalLayout::CreateEntry(CLayoutObject& item) const
{
    return new LayoutEntry(item.GetPreferredHeight(), item.GetVerticalStretch(), item.shared_from_this(), -1);
}

void CVerticalLayout::SetItemSpan(CLayoutObject& item, int32_t start, int32_t end) const
{
    // The row's rule with the axes exchanged: the span moves top and bottom, while left and right
    // come from the layout.
    item.SetRect(m_left, LayoutMath::Add(m_top, start), m_right, LayoutMath::Add(m_top, end));
}

uint32_t CVerticalLayout::GetItemPreferredLength(const CLayoutObject& item) const
{
    return item.GetPreferredHeight();
}

uint32_t CVerticalLayout::GetAvailableLength() const
{
    return LayoutMath::Length(m_top, m_bottom);
}

} // namespace Framework
