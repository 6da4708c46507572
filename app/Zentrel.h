// The document window: one ELF document as a tree of its parts beside the
// page of the selected part.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/DocumentPages.h"
#include "framework/win32/MDI.h"
#include "framework/win32/OptionWnd.h"

class CELF;
class CELFProgramView;
class CELFSectionView;
class CELFSymbolView;
class CElfDocument;
class CNameDisplay;

namespace Framework {
class CStream;
}

// Shows a document: its pages, the tree, and the routing of a selection to
// the section or segment page. The header, section, segment and symbol pages
// are made with the document; every other page (GetPageRows) when its item
// is first selected, so that a load and a close pay nothing for pages nobody
// opens.
class CZentrel : public Framework::Win32::COptionWnd<Framework::Win32::CMDIChild>, private CDocumentHost
{
public:
    // parent: the MDI client's window.
    explicit CZentrel(HWND parent);
    ~CZentrel() override;

    // The close box hides the document; the main frame closes it later.
    int OnSysCommand(WPARAM command, LPARAM param) override;
    void OnItemSelected(HTREEITEM item) override;

    // Replaces what the window shows; null leaves an empty tree and no page.
    // "Show Demangled Names" starts off for each document.
    void SetDocument(std::unique_ptr<CElfDocument> document);
    // An image the caller owns, which must outlive what the window shows.
    void SetFile(CELF* image);
    // Null when the window shows nothing.
    CElfDocument* GetDocument() const { return m_document.get(); }

    // The page of the top-level item of that text, or null when the tree has
    // no such item or its page was never made.
    Framework::Win32::CWindow* GetPage(const std::wstring& title) const;
    // The page of "Dynamic Symbols", or null.
    CELFSymbolView* GetDynamicSymbolView() const;

private:
    // A page and its tree item. One page may serve many items (the section
    // page every section's): then item is null.
    struct Page
    {
        std::wstring title;
        HTREEITEM item = nullptr;
        // How it is made when its item is first selected; empty for a page
        // made with the document.
        PageRow row;
        std::unique_ptr<Framework::Win32::CWindow> window;
    };

    void ShowSection(unsigned index) override;
    void ShowDisassembly(uint32_t address) override;
    std::wstring GetDocumentPath() const override;
    std::unique_ptr<CElfDocument> OpenOtherBuild(const std::wstring& path) override;
    void DeletePages();
    Page& AddPage(const std::wstring& title, Framework::Win32::CWindow* window);
    void BuildTree();
    void MakePage(HTREEITEM item);

    std::unique_ptr<CElfDocument> m_document;
    std::unique_ptr<CNameDisplay> m_names;
    // In tree order, which is the order they are destroyed in; all go
    // before the document they read.
    std::vector<Page> m_pages;
    // Not owned: in m_pages.
    CELFSectionView* m_sectionView = nullptr;
    CELFProgramView* m_programView = nullptr;
    std::unordered_map<HTREEITEM, unsigned> m_sectionItems;
    std::unordered_map<HTREEITEM, unsigned> m_segmentItems;
};

// Reads the file that it shows.
class CZentrelEx : public CZentrel
{
public:
    explicit CZentrelEx(HWND parent);

    // Reads the whole stream and shows it. A file that is refused, a stream
    // error or memory exhaustion throws, leaving the window empty.
    void Load(Framework::CStream& stream);
};
