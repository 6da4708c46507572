// The "Memory Map" page: the picture of the regions and their sections
// above, a splitter that can be dragged, and below it the totals as size
// counts them, "Sections by Size" and the symbols of the selected section.
// Both lists are owner-data lists over table models with the list commands
// of every list page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "elf/MemoryMap.h"
#include "framework/LayoutObject.h"
#include "framework/win32/Splitter.h"
#include "framework/win32/Window.h"
#include "views/RegionTexts.h"
#include "views/win32/MemoryMapCanvas.h"

class CELF;
class CListCommands;
class CListPane;
class CNameDisplay;
class CPageHost;
class CElfDocument;
class CSourceNamer;
class CTableModel;
class CSectionSymbolTable;

namespace Framework {
namespace Win32 {
class CEdit;
class CStatic;
} // namespace Win32
} // namespace Framework

class CMemoryMapPage : public Framework::Win32::CWindow, private CMemoryMapCanvasOwner
{
public:
    // Hidden and disabled like every page. host: shows the page of a
    // section header index (Enter or a double click on a block or a row),
    // or null; it must outlive the page.
    // sources: the document's source positions for Go to Address, or null;
    // document: whose addresses Resolve Addresses reads in both lists, or
    // null (no such command). Both must outlive the page.
    CMemoryMapPage(HWND parent, const CELF& elf, CNameDisplay* names, CPageHost* host, CSourceNamer* sources = nullptr,
                   CElfDocument* document = nullptr);
    ~CMemoryMapPage() override;

    int OnSize(unsigned int sizeType, unsigned int width, unsigned int height) override;
    int OnNotify(WPARAM controlId, NMHDR* header) override;
    int OnDestroy() override;
    // The splitter.
    int OnLeftButtonDown(int x, int y) override;
    int OnLeftButtonUp(int x, int y) override;
    int OnMouseMove(WPARAM keyState, int x, int y) override;
    int OnSetCursor(HWND window, unsigned int hitTest, unsigned int mouseMessage) override;

    const CMemoryMap& GetMap() const { return m_map; }
    HWND GetCanvas() const;
    HWND GetSectionList() const;
    HWND GetSymbolList() const;
    HWND GetTotals() const;
    CListCommands* GetSectionCommands() const;
    CListCommands* GetSymbolCommands() const;
    const CTableModel& GetSectionTable() const { return *m_sectionTable; }
    // Null before a section is selected.
    const CSectionSymbolTable* GetSymbolTable() const { return m_symbolTable.get(); }
    // The top edge of the bar below the picture, in the page.
    int GetSplit() const { return m_splitter.GetPlace(); }

    // A section of the map (its place in GetSections) selected in the
    // picture and the list, and its symbols listed.
    void SelectSection(unsigned section);
    // The page of the selected section.
    void ShowSelectedSection();
    void ArrangeToParent();
    // The capacity of a region as the user typed it, for as long as the
    // page lives (0: the file's again); the totals and the picture follow.
    void SetCapacity(unsigned region, uint64_t bytes);
    const std::vector<RegionCapacity>& GetCapacities() const { return m_capacities; }

    CMemoryMapCanvas* GetCanvasObject() const { return m_canvas.get(); }

private:
    // "Show Disassembly" in a list of a file with code, through the host.
    void AddShowDisassembly(CListCommands& commands, const CTableModel& table);
    void ShowSymbols(unsigned section);
    void ReleaseCommands();
    // What lies below the bar, laid out by the layout engine.
    void BuildLayout();
    int TotalsHeight() const;
    // The picture's.
    void OnBlockChosen(unsigned section) override { SelectSection(section); }
    void OnBlockOpened() override { ShowSelectedSection(); }
    HWND GetNextTabStop() const override { return GetSectionList(); }
    void OnSetCapacity(unsigned region) override;
    // The Berkeley line, then a line per region.
    std::wstring TotalsText() const;

    const CELF& m_elf;
    CMemoryMap m_map;
    // One per region: the file's, and the ones in use (typed or the file's).
    std::vector<RegionCapacity> m_declared;
    std::vector<RegionCapacity> m_capacities;
    CNameDisplay* m_names;
    CSourceNamer* m_sources;
    CElfDocument* m_document;
    CPageHost* m_host;
    std::unique_ptr<CMemoryMapCanvas> m_canvas;
    std::unique_ptr<Framework::Win32::CEdit> m_totals;
    std::unique_ptr<Framework::Win32::CStatic> m_sectionCaption;
    std::unique_ptr<Framework::Win32::CStatic> m_symbolCaption;
    std::unique_ptr<Framework::Win32::CStatic> m_unaccounted;
    std::unique_ptr<CTableModel> m_sectionTable;
    std::unique_ptr<CListPane> m_sectionList;
    std::unique_ptr<CSectionSymbolTable> m_symbolTable;
    std::unique_ptr<CListPane> m_symbolList;
    unsigned m_selected = ~0u; // the map's section shown in the symbol list
    bool m_selecting = false;  // a selection made here, not by the user in the list
    // Between the picture and the totals.
    Framework::Win32::CSplitter m_splitter;
    int m_lineHeight = 1;
    Framework::LayoutObjectPtr m_lower;
};

// The picture of a page, for the tests.
CMemoryMapCanvas* GetMemoryMapCanvas(const CMemoryMapPage& page);
