#include "app/Zentrel.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "elf/Elf.h"
#include "elf/SymbolTable.h"
#include "app/PathRules.h"
#include "framework/StdStream.h"
#include "framework/Text.h"
#include "framework/win32/WaitCursor.h"
#include "views/ElfDocument.h"
#include "views/SymbolTableModel.h"
#include "views/Tables.h"
#include "views/win32/DisassemblyPage.h"
#include "views/win32/ELFHeaderView.h"
#include "views/win32/ELFProgramView.h"
#include "views/win32/ELFSectionView.h"
#include "views/win32/ELFSymbolView.h"
#include "views/win32/NameDisplay.h"
#include "views/win32/RowWork.h"

namespace {

// The same test as for "Symbols": both the table and its usual string table.
bool HasDynamicSymbols(const CELF& image)
{
    return image.FindSection(CSymbolTable::DynamicSymbolTableName) != nullptr &&
           image.FindSection(".dynstr") != nullptr;
}

const wchar_t kSymbolsTitle[] = L"Symbols";
const wchar_t kDynamicSymbolsTitle[] = L"Dynamic Symbols";

} // namespace

CZentrel::CZentrel(HWND parent)
    : Framework::Win32::COptionWnd<Framework::Win32::CMDIChild>(parent, L"Zentrel")
{
}

CZentrel::~CZentrel()
{
    // For a CZentrelEx the image is already null here, and only the item records are cleared. A
    // plain CZentrel deletes its pages now, so the image it was given must still exist.
    DeletePages();
}

std::wstring CZentrel::GetDocumentPath() const
{
    // The caption is the path the frame opened.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd, &text[0], static_cast<int>(text.size()))));
    return text;
}

std::unique_ptr<CElfDocument> CZentrel::OpenOtherBuild(const std::wstring& path)
{
    // As the frame opens a file: the same path rules, the same reading.
    Framework::CStdStream stream(NarrowPath(path), "rb");
    return std::unique_ptr<CElfDocument>(new CElfDocument(stream));
}

int CZentrel::OnSysCommand(WPARAM command, LPARAM)
{
    // The low four bits of a system command are the system's own.
    if ((command & 0xFFF0) == SC_CLOSE)
    {
        // A command of 0xF063 masks to 0xF060, which is SC_CLOSE, and ends here. Hiding keeps the
        // tree, the pages and the image as they are.
        Show(SW_HIDE);
        return 0;
    }
    return 1;
}

void CZentrel::OnItemSelected(HTREEITEM item)
{
    MakePage(item);
    auto section = m_sectionItems.find(item);
    if (section != m_sectionItems.end())
    {
        m_sectionView->SelectSection(static_cast<uint16_t>(section->second));
        return;
    }
    auto segment = m_segmentItems.find(item);
    if (segment != m_segmentItems.end())
        m_programView->SelectProgramHeader(static_cast<uint16_t>(segment->second));
}

void CZentrel::SetFile(CELF* image)
{
    SetDocument(image != nullptr ? std::unique_ptr<CElfDocument>(new CElfDocument(*image)) : nullptr);
}

void CZentrel::SetDocument(std::unique_ptr<CElfDocument> document)
{
    ClearTree();
    DeletePages();
    m_names.reset();
    m_document = std::move(document);
    if (m_document == nullptr)
        return;
    m_names.reset(new CNameDisplay(m_document->GetNames()));

    CELF* image = &m_document->GetImage();
    HWND pageArea = GetPageArea()->hwnd;
    AddPage(L"Header", new CELFHeaderView(pageArea, image));
    m_sectionView = new CELFSectionView(pageArea, image);
    AddPage(L"Sections", m_sectionView);
    m_programView = new CELFProgramView(pageArea, image);
    AddPage(L"Segments", m_programView);
    CELFSymbolView* symbols =
        new CELFSymbolView(pageArea, image, CSymbolTable::SymbolTableName, m_names.get(), m_document.get());
    AddPage(kSymbolsTitle, symbols);
    AddShowDisassembly(*m_document, symbols->GetCommands(), symbols->GetTable(), *this);
    if (HasDynamicSymbols(*image))
    {
        CELFSymbolView* dynamic =
            new CELFSymbolView(pageArea, image, CSymbolTable::DynamicSymbolTableName, m_names.get(), m_document.get());
        AddPage(kDynamicSymbolsTitle, dynamic);
        AddShowDisassembly(*m_document, dynamic->GetCommands(), dynamic->GetTable(), *this);
    }
    // Each further page the document has; none of them costs a document
    // without it anything, nor one that never shows it.
    for (PageRow& row : GetPageRows(*m_document))
        AddPage(row.title, nullptr).row = std::move(row);

    BuildTree();
    GetTreeView()->SelectItem(GetTreeView()->GetRoot());
}

CZentrel::Page& CZentrel::AddPage(const std::wstring& title, Framework::Win32::CWindow* window)
{
    // Owned at once, so that a failure below deletes it with the others.
    std::unique_ptr<Framework::Win32::CWindow> owned(window);
    m_pages.emplace_back();
    Page& page = m_pages.back();
    page.title = title;
    page.window = std::move(owned);
    return page;
}

Framework::Win32::CWindow* CZentrel::GetPage(const std::wstring& title) const
{
    for (const Page& page : m_pages)
        if (page.title == title)
            return page.window.get();
    return nullptr;
}

CELFSymbolView* CZentrel::GetDynamicSymbolView() const
{
    return dynamic_cast<CELFSymbolView*>(GetPage(kDynamicSymbolsTitle));
}

void CZentrel::DeletePages()
{
    for (Page& page : m_pages)
        page.window.reset();
    m_pages.clear();
    m_sectionView = nullptr;
    m_programView = nullptr;
    m_sectionItems.clear();
    m_segmentItems.clear();
}

void CZentrel::BuildTree()
{
    // A tree that cannot hold an item must not pass for a smaller file: its
    // failure is memory exhaustion, which the frame reports.
    auto insert = [this](HTREEITEM parent, const wchar_t* text, HWND page) {
        HTREEITEM item = InsertPage(parent, text, page);
        if (item == nullptr)
            throw std::bad_alloc();
        return item;
    };
    const CELF& image = m_document->GetImage();
    Framework::Win32::CTreeView* tree = GetTreeView();

    // Shown again when whole: a visible tree taller than its window redraws
    // its scroll bar for every item added at the top level.
    struct CHiddenWhileBuilt
    {
        HWND window;
        bool visible;
        explicit CHiddenWhileBuilt(HWND w)
            : window(w)
            , visible(IsWindowVisible(w) != FALSE)
        {
            if (visible)
                ShowWindow(window, SW_HIDE);
        }
        ~CHiddenWhileBuilt()
        {
            if (visible)
                ShowWindow(window, SW_SHOWNA);
        }
    } hidden(tree->hwnd);
    insert(nullptr, L"Header", m_pages.front().window->hwnd);

    HTREEITEM sections = insert(nullptr, L"Sections", nullptr);
    for (unsigned i = 0; i < image.GetSectionCount(); ++i)
    {
        // Bounded by the name table's bytes in the file; empty without a table.
        std::string name = image.GetSectionName(i);
        std::wstring text = name.empty() ? L"Section " + Framework::DecimalText(i) : Framework::ToWide(name);
        HTREEITEM item = insert(sections, text.c_str(), m_sectionView->hwnd);
        m_sectionItems[item] = i;
    }
    tree->Expand(sections, TVE_EXPAND);

    if (image.GetProgramCount() != 0)
    {
        HTREEITEM segments = insert(nullptr, L"Segments", nullptr);
        for (unsigned j = 0; j < image.GetProgramCount(); ++j)
        {
            std::wstring text = L"Segment " + Framework::DecimalText(j);
            HTREEITEM item = insert(segments, text.c_str(), m_programView->hwnd);
            m_segmentItems[item] = j;
        }
        tree->Expand(segments, TVE_EXPAND);
    }

    for (Page& page : m_pages)
    {
        if (page.title == kSymbolsTitle)
        {
            if (image.FindSection(".strtab") != nullptr && image.FindSection(CSymbolTable::SymbolTableName) != nullptr)
                insert(nullptr, kSymbolsTitle, page.window->hwnd);
        }
        else if (page.title == kDynamicSymbolsTitle)
            insert(nullptr, kDynamicSymbolsTitle, page.window->hwnd);
        else if (page.row.make)
            page.item = insert(nullptr, page.title.c_str(), nullptr);
    }
}

void CZentrel::MakePage(HTREEITEM item)
{
    auto page = std::find_if(m_pages.begin(), m_pages.end(), [item](const Page& entry) { return entry.item == item; });
    if (item == nullptr || page == m_pages.end() || page->window != nullptr)
        return;
    Framework::Win32::CWaitCursor wait;
    try
    {
        std::unique_ptr<Framework::Win32::CWindow> window =
            page->row.make(GetPageArea()->hwnd, PageContext{*m_document, *m_names, *this});
        if (!SetItemPage(item, window->hwnd))
            throw std::bad_alloc();
        page->window = std::move(window);
    }
    catch (const CWorkStopped&)
    {
        // Esc stopped the page's work: the item stays without a page, and
        // selecting it again starts again.
    }
    catch (const std::bad_alloc&)
    {
        // The item stays without a page; selecting it again tries again.
        const std::wstring message = L"There is not enough memory to show \"" + page->title + L"\".";
        MessageBoxW(GetAncestor(hwnd, GA_ROOT), message.c_str(), L"Zentrel", MB_ICONERROR);
    }
}

void CZentrel::ShowSection(unsigned index)
{
    // The map leads from item to index, so the reverse lookup walks it. An index without an item
    // changes nothing.
    for (const auto& entry : m_sectionItems)
    {
        if (entry.second != index)
            continue;
        // Selecting hides and disables the page shown before, which may have held the focus, so
        // the focus then moves to the tree.
        GetTreeView()->SelectItem(entry.first);
        GetTreeView()->SetFocus();
        return;
    }
}

void CZentrel::ShowDisassembly(uint32_t address)
{
    const std::wstring title = GetTableTitle(ElfTable::Disassembly);
    auto page =
        std::find_if(m_pages.begin(), m_pages.end(), [&title](const Page& entry) { return entry.title == title; });
    if (page == m_pages.end() || page->item == nullptr)
        return;
    // Selecting the item makes its page the first time.
    GetTreeView()->SelectItem(page->item);
    CDisassemblyPage* disassembly = dynamic_cast<CDisassemblyPage*>(page->window.get());
    if (disassembly == nullptr)
        return;
    if (!disassembly->ShowAddress(address))
        MessageBeep(MB_OK);
    ::SetFocus(disassembly->GetList());
}

CZentrelEx::CZentrelEx(HWND parent)
    : CZentrel(parent)
{
}

void CZentrelEx::Load(Framework::CStream& stream)
{
    SetDocument(nullptr);
    SetDocument(std::unique_ptr<CElfDocument>(new CElfDocument(stream)));
}
