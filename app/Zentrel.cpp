/*
 * Turns one ELF image into a tree with pages and takes both down again. CZentrelEx::Load reads the
 * file and passes it to SetFile, which drops the old content, makes the fixed pages, builds the
 * tree and selects its first page. Table and memory map pages wait until OnItemSelected runs for
 * their item, before the base class reads which page to show. Pages, names and DWARF data all
 * refer to the image, so they must go before it does.
 */
#include "app/Zentrel.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "elf/Dwarf.h"
#include "elf/Elf.h"
#include "elf/ElfFile.h"
#include "elf/MemoryMap.h"
#include "framework/Text.h"
#include "framework/win32/WaitCursor.h"
#include "views/win32/ELFHeaderView.h"
#include "views/win32/ELFProgramView.h"
#include "views/win32/ELFSectionView.h"
#include "elf/SymbolTable.h"
#include "views/win32/ELFSymbolView.h"
#include "views/win32/MemoryMapPage.h"
#include "views/win32/TablePage.h"
#include "views/MemoryMapTables.h"
#include "views/DwarfSourceNamer.h"
#include "views/Tables.h"

namespace {

// The same test as for "Symbols": both the table and its usual string table.
bool HasDynamicSymbols(const CELF& image)
{
    return image.FindSection(CSymbolTable::DynamicSymbolTableName) != nullptr &&
           image.FindSection(".dynstr") != nullptr;
}

} // namespace

CZentrel::CZentrel(HWND parent)
    : COptionWnd<Framework::Win32::CMDIChild>(parent, L"Zentrel")
{
}

CZentrel::~CZentrel()
{
    // For a CZentrelEx the image is already null here, and only the item records are cleared. A
    // plain CZentrel deletes its pages now, so the image it was given must still exist.
    DeletePages();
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
    // Both calls return at once for an item that is not theirs. They only attach a page; the base
    // class shows it afterwards.
    MakeTablePage(item);
    MakeMemoryMapPage(item);
    // All sections share one page, as all segments do, so selecting an item means pointing that
    // page at the item's index.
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
    // The order matters: emptying the tree can still report a selection change, whose handler uses
    // the old page's window. DeletePages in turn tests the old m_image, so the new one is stored
    // only after it; storing null first would leave the pages undeleted.
    ClearTree();
    DeletePages();
    m_image = image;
    m_names.Reset();
    if (m_image == nullptr)
        return;

    HWND pageArea = GetPageArea()->hwnd;
    m_headerView = new CELFHeaderView(pageArea, m_image);
    m_symbolView = new CELFSymbolView(pageArea, m_image, CSymbolTable::SymbolTableName, &m_names);
    m_sectionView = new CELFSectionView(pageArea, m_image);
    m_programView = new CELFProgramView(pageArea, m_image);
    if (HasDynamicSymbols(*m_image))
        m_dynamicSymbolView = new CELFSymbolView(pageArea, m_image, CSymbolTable::DynamicSymbolTableName, &m_names);
    // Each table the file has; none of them costs a file without it anything.
    const std::vector<ElfTable> tables = GetTables(*m_image);
    m_tablePages.reserve(tables.size());
    // BuildTree fills in the item and MakeTablePage the page.
    for (ElfTable table : tables)
        m_tablePages.push_back({table, nullptr, nullptr});
    // Go to Address names source lines in every list; nothing is read until
    // it is first used.
    if (CDwarf::HasLines(*m_image))
    {
        m_sourceNamer = MakeDwarfSourceNamer(*GetDwarf());
        // The property holds a bare pointer and owns nothing, so DeletePages removes it before the
        // namer is destroyed.
        SetPropW(hwnd, SourceNamerProperty, m_sourceNamer.get());
    }

    BuildTree();
    // This takes the same path through SwitchPage as a click, so it comes after BuildTree has
    // recorded the items.
    GetTreeView()->SelectItem(GetTreeView()->GetRoot());
}

void CZentrel::DeletePages()
{
    // A null image means that no pages were made. With an image, a pointer may still be null, for
    // a table never selected or a file without dynamic symbols, and deleting null does nothing.
    if (m_image != nullptr)
    {
        delete m_memoryMapPage;
        m_memoryMapPage = nullptr;
        for (auto it = m_tablePages.rbegin(); it != m_tablePages.rend(); ++it)
            delete it->page;
        m_tablePages.clear();
        if (m_sourceNamer != nullptr)
            RemovePropW(hwnd, SourceNamerProperty);
        // The namer was made from the CDwarf, so it goes first.
        m_sourceNamer.reset();
        m_dwarf.reset();
        delete m_dynamicSymbolView;
        m_dynamicSymbolView = nullptr;
        delete m_programView;
        m_programView = nullptr;
        delete m_sectionView;
        m_sectionView = nullptr;
        delete m_symbolView;
        m_symbolView = nullptr;
        delete m_headerView;
        m_headerView = nullptr;
    }
    // Handles of the emptied tree mean nothing now, and a later tree may reuse their values; an
    // old entry could then send a new item to the wrong section.
    m_memoryMapItem = nullptr;
    m_sectionItems.clear();
    m_segmentItems.clear();
}

void CZentrel::BuildTree()
{
    // A tree that cannot hold an item must not pass for a smaller file: its
    // failure is memory exhaustion, which the frame reports.
    auto insert = [this](HTREEITEM parent, const wchar_t* text, HWND page) {
        // An exception from here leaves BuildTree half done, but the guard below still shows the
        // tree again.
        HTREEITEM item = InsertPage(parent, text, page);
        if (item == nullptr)
            throw std::bad_alloc();
        return item;
    };
    const ELFHEADER* header = m_image->GetHeader();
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
            // SW_SHOWNA shows the tree without activating it. A tree that was hidden beforehand
            // stays hidden.
            if (visible)
                ShowWindow(window, SW_SHOWNA);
        }
    } hidden(tree->hwnd);
    insert(nullptr, L"Header", m_headerView->hwnd);

    HTREEITEM sections = insert(nullptr, L"Sections", nullptr);
    for (unsigned i = 0; i < header->e_shnum; ++i)
    {
        // Bounded by the name table's bytes in the file; empty without a table.
        std::string name = m_image->GetSectionName(i);
        std::wstring text = name.empty() ? L"Section " + Framework::DecimalText(i) : Framework::ToWide(name);
        HTREEITEM item = insert(sections, text.c_str(), m_sectionView->hwnd);
        // The handle is the key because names can repeat or be empty: an unnamed section 0 reads
        // "Section 0".
        m_sectionItems[item] = i;
    }
    tree->Expand(sections, TVE_EXPAND);

    // A file without program headers, such as a typical object file, gets no "Segments" item at
    // all.
    if (header->e_phnum != 0)
    {
        HTREEITEM segments = insert(nullptr, L"Segments", nullptr);
        for (unsigned j = 0; j < header->e_phnum; ++j)
        {
            std::wstring text = L"Segment " + Framework::DecimalText(j);
            HTREEITEM item = insert(segments, text.c_str(), m_programView->hwnd);
            m_segmentItems[item] = j;
        }
        tree->Expand(segments, TVE_EXPAND);
    }

    if (m_image->FindSection(".strtab") != nullptr && m_image->FindSection(CSymbolTable::SymbolTableName) != nullptr)
        insert(nullptr, L"Symbols", m_symbolView->hwnd);
    // The view exists only if HasDynamicSymbols held in SetFile, so the pointer stands for that
    // test.
    if (m_dynamicSymbolView != nullptr)
        insert(nullptr, L"Dynamic Symbols", m_dynamicSymbolView->hwnd);
    // By reference, since the stored handle is what MakeTablePage later searches for.
    for (TablePage& table : m_tablePages)
        table.item = insert(nullptr, GetTableTitle(table.table), nullptr);
    if (CMemoryMap::HasAllocatedBytes(*m_image))
        m_memoryMapItem = insert(nullptr, MemoryMapTitle, nullptr);
}

void CZentrel::MakeMemoryMapPage(HTREEITEM item)
{
    // Null is tested first: without a memory map m_memoryMapItem is null too, and a null item
    // would match it.
    if (item == nullptr || item != m_memoryMapItem || m_memoryMapPage != nullptr)
        return;
    Framework::Win32::CWaitCursor wait;
    try
    {
        // The unique_ptr keeps the page until the tree item has accepted it. On failure the page
        // is deleted and m_memoryMapPage stays null, so selecting the item again retries.
        std::unique_ptr<CMemoryMapPage> page(new CMemoryMapPage(GetPageArea()->hwnd, *m_image, &m_names,
                                                                [this](unsigned index) { ShowSection(index); }));
        if (!SetItemPage(item, page->hwnd))
            throw std::bad_alloc();
        m_memoryMapPage = page.release();
    }
    catch (const std::bad_alloc&)
    {
        const std::wstring message = std::wstring(L"There is not enough memory to show \"") + MemoryMapTitle + L"\".";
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

CDwarf* CZentrel::GetDwarf()
{
    // Made once per image and shared by the DWARF tables and the source namer.
    if (m_dwarf == nullptr)
        m_dwarf.reset(new CDwarf(*m_image));
    return m_dwarf.get();
}

void CZentrel::MakeTablePage(HTREEITEM item)
{
    auto table = std::find_if(m_tablePages.begin(), m_tablePages.end(),
                              [item](const TablePage& page) { return page.item == item; });
    // A null item could match an entry whose item is not set yet, hence the separate test.
    if (item == nullptr || table == m_tablePages.end() || table->page != nullptr)
        return;
    Framework::Win32::CWaitCursor wait;
    try
    {
        // Only a DWARF table asks for GetDwarf, so opening another table does not create the
        // reader.
        std::unique_ptr<CTablePage> page(new CTablePage(
            GetPageArea()->hwnd, MakeTable(*m_image, table->table, IsDwarfTable(table->table) ? GetDwarf() : nullptr),
            &m_names));
        if (!SetItemPage(item, page->hwnd))
            throw std::bad_alloc();
        table->page = page.release();
    }
    catch (const std::bad_alloc&)
    {
        // The item stays without a page; selecting it again tries again.
        const std::wstring message =
            std::wstring(L"There is not enough memory to show \"") + GetTableTitle(table->table) + L"\".";
        MessageBoxW(GetAncestor(hwnd, GA_ROOT), message.c_str(), L"Zentrel", MB_ICONERROR);
    }
}

CZentrelEx::CZentrelEx(HWND parent)
    : CZentrel(parent)
{
}

CZentrelEx::~CZentrelEx()
{
    // Pages read the file: they go first.
    SetFile(nullptr);
    delete m_file;
    m_file = nullptr;
}

void CZentrelEx::Load(Framework::CStream& stream)
{
    if (m_file != nullptr)
    {
        // The pages go before the file they read, and m_file is null before the next construction,
        // so a refused file leaves no pointer to the deleted one.
        SetFile(nullptr);
        delete m_file;
        m_file = nullptr;
    }
    m_file = new CElfFile(stream);
    // m_file already owns the file here, so if SetFile throws, the next Load or the destructor
    // still frees it.
    SetFile(m_file);
}
