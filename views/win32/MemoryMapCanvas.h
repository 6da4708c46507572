// The picture of the "Memory Map" page: the regions as bands, each section a
// block at its address, a scrollable, focusable custom-drawn window with a
// tracking tooltip. It tells its owner what the user picked; the owner tells
// it which section to show selected.
#pragma once

#include <memory>
#include <string>

#include "elf/MemoryMap.h"
#include "framework/win32/CustomDrawn.h"
#include "views/MemoryMapGeometry.h"

class CELF;

// What the picture asks of the page it lies in.
class CMemoryMapCanvasOwner
{
public:
    // The user chose the block of a section (its place in the map's
    // sections), by a click or a key: the owner selects the section
    // everywhere, the picture's selection included (SelectSection).
    virtual void OnBlockChosen(unsigned section) = 0;
    // Enter or a double click on the selected block.
    virtual void OnBlockOpened() = 0;
    // Where Tab moves the focus on to.
    virtual HWND GetNextTabStop() const = 0;
    // "Set Capacity..." of the picture's menu, for a region.
    virtual void OnSetCapacity(unsigned region) = 0;

protected:
    ~CMemoryMapCanvasOwner() = default;
};

class CMemoryMapCanvas : public Framework::Win32::CCustomDrawn
{
public:
    // A visible child of parent; owner, map and capacities (one per region)
    // must outlive it.
    CMemoryMapCanvas(HWND parent, CMemoryMapCanvasOwner& owner, const CELF& elf, const CMemoryMap& map,
                     const std::vector<RegionCapacity>& capacities);
    ~CMemoryMapCanvas() override;

    const CMemoryMap& Map() const { return m_map; }
    const std::vector<RegionCapacity>& Capacities() const { return m_capacities; }
    // After the owner changed a capacity: the bands drawn to it.
    void CapacitiesChanged();
    const CELF& Elf() const { return m_elf; }
    const CMemoryMapGeometry& Geometry() const { return *m_geometry; }
    int Scroll() const { return m_scroll; }
    bool HasSelection() const { return m_hasSelection; }
    const BlockRef& Selection() const { return m_selection; }
    bool Focused() const { return GetFocus() == hwnd; }
    HWND Tip() const { return m_tip; }
    int LineHeightOf() const { return m_lineHeight; }
    // Before the page goes out of sight: the tip would stay up over the next.
    void HideTipNow() { HideTip(); }

    // The section's block at its address shown selected (none when it has
    // no block), scrolled into view; the owner is not told.
    void SelectSection(unsigned section);

    int OnSize(unsigned int sizeType, unsigned int width, unsigned int height) override;
    void Paint(HDC dc) override;
    int OnLeftButtonDown(int x, int y) override;
    int OnLeftButtonDblClk(int x, int y) override;
    int OnMouseMove(WPARAM keyState, int x, int y) override;
    int OnMouseLeave() override;
    int OnMouseWheel(unsigned int delta) override;
    int OnVScroll(unsigned int request, unsigned int position) override;
    // Left and Right from block to block in address order, Enter opens,
    // Tab goes on.
    int OnKeyDown(WPARAM key) override;
    int OnSetFocus() override;
    int OnKillFocus() override;
    // Shift+F10: the picture's menu, as the menu key and a right click.
    int OnSysKeyDown(WPARAM key) override;
    int OnWndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The geometry for the client width, the scroll range for its height.
    void Layout();
    // A block chosen here: a copy chosen stays selected, though the owner
    // selects the section's block at its address.
    void Choose(const BlockRef& block);
    void Select(const BlockRef& block);
    bool FirstBlock(BlockRef& block) const;
    void ScrollTo(int position);
    void ScrollIntoView(const BlockRef& block);
    void ShowTip(int x, int y);
    void HideTip();
    // The picture's menu at a point of the screen, or (-1, -1) from the
    // keyboard: for the region under it, else the selected block's, else
    // the first.
    void ShowMenu(int x, int y);

    CMemoryMapCanvasOwner& m_owner;
    const CELF& m_elf;
    const CMemoryMap& m_map;
    const std::vector<RegionCapacity>& m_capacities;
    std::unique_ptr<CMemoryMapGeometry> m_geometry;
    int m_lineHeight = 1;
    int m_scroll = 0;
    bool m_hasSelection = false;
    BlockRef m_selection;
    HWND m_tip = nullptr;
    bool m_tipShown = false;
    bool m_tracking = false;
    BlockRef m_tipBlock;
    std::wstring m_tipText;
};

// For the tests: the paint into any device context (the drawing test's
// memory canvas), the hit test and the blocks' places.
void PaintMemoryMap(const CMemoryMapCanvas& canvas, HDC dc, const RECT& client);
// The block under a point of the picture's client area; false for none.
bool MemoryMapHitTest(const CMemoryMapCanvas& canvas, int x, int y, BlockRef& hit);
// The rectangle of a block in the picture's client area (scrolled).
RECT MemoryMapBlockRect(const CMemoryMapCanvas& canvas, const BlockRef& block);
// The region whose band (caption or bar) lies at a point of the client
// area; false for none.
bool MemoryMapRegionAt(const CMemoryMapCanvas& canvas, int x, int y, unsigned& region);
// The selected block, false for none.
bool MemoryMapSelectedBlock(const CMemoryMapCanvas& canvas, BlockRef& block);
// The tooltip's text of a block.
std::wstring MemoryMapTipText(const CMemoryMap& map, const CELF& elf, const MemoryBlock& block);
