// Rows and columns: items placed one after another along one axis, each
// filling the layout's whole extent across it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <boost/noncopyable.hpp>

#include "framework/LayoutEntry.h"
#include "framework/LayoutObject.h"

namespace Framework {

class CFlatLayout : public CLayoutObject, private boost::noncopyable
{
public:
    typedef std::vector<LayoutObjectPtr> ItemList;

    ~CFlatLayout() override;

    void RefreshGeometry() override;

    // The item's preferred length and stretch along the axis are read now,
    // once; an empty pointer is ignored.
    void AppendItem(const LayoutObjectPtr& item);

    const ItemList& GetItems() const { return m_items; }
    const LayoutEntryList& GetEntries() const { return m_entries; }
    uint32_t GetSpacing() const { return m_spacing; }

protected:
    CFlatLayout(uint32_t horizontalStretch, uint32_t verticalStretch, uint32_t spacing);

    // The entry shares the item through the item's own weak reference.
    virtual LayoutEntry* CreateEntry(CLayoutObject& item) const = 0;
    virtual void SetItemSpan(CLayoutObject& item, int32_t start, int32_t end) const = 0;
    virtual uint32_t GetItemPreferredLength(const CLayoutObject& item) const = 0;
    virtual uint32_t GetAvailableLength() const = 0;

    // Declared in this order so that destruction releases the entries first.
    ItemList m_items;
    LayoutEntryList m_entries;
    uint32_t m_spacing;
};

// Items left to right.
class CHorizontalLayout : public CFlatLayout
{
public:
    static std::shared_ptr<CHorizontalLayout> Create(uint32_t spacing);

    uint32_t GetPreferredWidth() const override;
    uint32_t GetPreferredHeight() const override;

protected:
    explicit CHorizontalLayout(uint32_t spacing);

    LayoutEntry* CreateEntry(CLayoutObject& item) const override;
    void SetItemSpan(CLayoutObject& item, int32_t start, int32_t end) const override;
    uint32_t GetItemPreferredLength(const CLayoutObject& item) const override;
    uint32_t GetAvailableLength() const override;
};

// Items top to bottom.
class CVerticalLayout : public CFlatLayout
{
public:
    static std::shared_ptr<CVerticalLayout> Create(uint32_t spacing);

    uint32_t GetPreferredWidth() const override;
    uint32_t GetPreferredHeight() const override;

protected:
    explicit CVerticalLayout(uint32_t spacing);

    LayoutEntry* CreateEntry(CLayoutObject& item) const override;
    void SetItemSpan(CLayoutObject& item, int32_t start, int32_t end) const override;
    uint32_t GetItemPreferredLength(const CLayoutObject& item) const override;
    uint32_t GetAvailableLength() const override;
};

} // namespace Framework
