// The document window: one ELF file as a tree of its parts beside the page of
// the selected part.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "app/OptionWnd.h"
#include "framework/win32/MDI.h"
#include "views/Tables.h"
#include "views/win32/NameDisplay.h"

class CDwarf;
class CELF;
class CSourceNamer;
class CElfFile;
class CELFHeaderView;
class CELFProgramView;
class CELFSectionView;
class CELFSymbolView;
class CMemoryMapPage;
class CTablePage;

namespace Framework {
class CStream;
}

// Shows an image that it does not own: the four pages (five with a dynamic
// symbol table), a table page for each table the file has (made when its
// item is first selected), the tree, and the routing of a selection to the
// section or segment page.
class CZentrel : public COptionWnd<Framework::Win32::CMDIChild>
{
public:
    // parent: the MDI client's window.
    explicit CZentrel(HWND parent);
    ~CZentrel() override;

    // The close box hides the document; the main frame closes it later.
    int OnSysCommand(WPARAM command, LPARAM param) override;
    void OnItemSelected(HTREEITEM item) override;

    // Replaces what the window shows; null leaves an empty tree and no page.
    // "Show Demangled Names" starts off for each file.
    void SetFile(CELF* image);

    // "Show Demangled Names" of this document, for every page with names.
    CNameDisplay* GetNameDisplay() { return &m_names; }

    // The page of "Dynamic Symbols", or null when the tree has no such item.
    CELFSymbolView* GetDynamicSymbolView() const { return m_dynamicSymbolView; }
    // The page of a table ("Section Table" ... "Notes"), or null when the
    // file has no such table or its item was never selected.
    CTablePage* GetTablePage(ElfTable table) const
    {
        for (const TablePage& page : m_tablePages)
            if (page.table == table)
                return page.page;
        return nullptr;
    }

    // The "Memory Map" page, or null when the file has no such item or it
    // was never selected.
    CMemoryMapPage* GetMemoryMapPage() const { return m_memoryMapPage; }

private:
    void DeletePages();
    void MakeMemoryMapPage(HTREEITEM item);
    // Selects a section's item in the tree, which shows its page.
    void ShowSection(unsigned index);
    void BuildTree();
    void MakeTablePage(HTREEITEM item);
    // The file's DWARF, read when a DWARF table is first made.
    CDwarf* GetDwarf();

    CELF* m_image = nullptr;
    std::unique_ptr<CDwarf> m_dwarf;
    // Offered to Go to Address through a window property; files with lines only.
    std::unique_ptr<CSourceNamer> m_sourceNamer;
    CELFHeaderView* m_headerView = nullptr;
    CELFSymbolView* m_symbolView = nullptr;
    CELFSectionView* m_sectionView = nullptr;
    CELFProgramView* m_programView = nullptr;
    // Only for a file with both ".dynsym" and ".dynstr"; null otherwise.
    CELFSymbolView* m_dynamicSymbolView = nullptr;
    // The tables, in tree order, after the symbol pages. A table's page is
    // made when its item is first selected: a document pays nothing for the
    // tables nobody opens, neither to load nor to close.
    struct TablePage
    {
        ElfTable table;
        HTREEITEM item;
        CTablePage* page;
    };
    std::vector<TablePage> m_tablePages;
    // After the tables, for a file with allocated bytes; made when first
    // selected, as the tables are.
    HTREEITEM m_memoryMapItem = nullptr;
    CMemoryMapPage* m_memoryMapPage = nullptr;
    std::unordered_map<HTREEITEM, unsigned> m_sectionItems;
    std::unordered_map<HTREEITEM, unsigned> m_segmentItems;
    // One state for every list of the document that has names.
    CNameDisplay m_names;
};

// Owns the file that it shows.
class CZentrelEx : public CZentrel
{
public:
    explicit CZentrelEx(HWND parent);
    ~CZentrelEx() override;

    // Reads the whole stream and shows it. A file that is refused, a stream
    // error or memory exhaustion throws, leaving the window empty.
    void Load(Framework::CStream& stream);

private:
    CElfFile* m_file = nullptr;
};
