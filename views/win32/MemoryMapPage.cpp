/*
 * Lays out a page with a picture of the memory regions on top, a draggable bar below it, then a
 * box of totals and two lists side by side: the sections, and the symbols of the chosen section. A
 * choice made in the picture or in the section list is carried over to the other and decides what
 * the symbol list shows. m_selected remembers that section, and m_selecting keeps a selection set
 * by code from being taken for one made by the user. The regions' capacities live here, the
 * picture draws from the same vector, and a changed capacity refreshes both the totals and the
 * picture. Controls are made first, then the layout that holds their handles, and the lists'
 * commands go before the tables they refer to.
 */
#include "views/win32/MemoryMapPage.h"

#include <algorithm>
#include <new>
#include <string>

#include <commctrl.h>

#include "elf/Disassembly.h"
#include "elf/Elf.h"
#include "framework/win32/Controls.h"
#include "framework/FlatLayout.h"
#include "framework/win32/Drawing.h"
#include "framework/win32/LayoutWindow.h"
#include "views/MemoryMapTables.h"
#include "views/ElfTableModel.h"
#include "views/win32/CapacityDialog.h"
#include "views/win32/ListCommands.h"
#include "views/win32/ListPane.h"
#include "views/win32/MemoryMapCanvas.h"
#include "views/win32/ShowDisassembly.h"
#include "views/win32/NameDisplay.h"
#include "views/win32/PageHost.h"
#include "views/win32/PageSupport.h"

using namespace Framework;
using namespace Framework::Win32;

namespace {

const wchar_t kPageClass[] = L"CMemoryMapPage";
const int kMargin = 10;
const int kSplitterHeight = 6;
// The narrowest a list is made; a narrower page cuts the right one off.
const int kLeastListWidth = 60;
// Lines of the totals box: the Berkeley line and four regions.
const size_t kTotalsLines = 5;

} // namespace

// The page starts with the declared capacities and keeps them apart in m_declared, so that a typed
// one can be taken back later.
CMemoryMapPage::CMemoryMapPage(HWND parent, const CELF& elf, CNameDisplay* names, CPageHost* host,
                               CSourceNamer* sources, CElfDocument* document)
    : m_elf(elf)
    , m_map(elf)
    , m_declared(DeclaredCapacities(elf, m_map))
    , m_capacities(m_declared)
    , m_names(names)
    , m_sources(sources)
    , m_document(document)
    , m_host(host)
    , m_splitter(kSplitterHeight, 9, 20)
{
    RegisterPageClass(kPageClass);
    CreatePageWindow(*this, kPageClass, parent);
    try
    {
        // The picture first: Tab from the tree lands on it.
        m_lineHeight = DefaultFontLineHeight(hwnd);
        // The picture keeps references to m_map and m_capacities, so both must stay members of the
        // page and be changed in place.
        m_canvas.reset(new CMemoryMapCanvas(hwnd, *this, elf, m_map, m_capacities));
        const std::wstring totals = TotalsText();
        const RECT initial = {0, 0, 1, 1};
        // A scroll bar only for more lines than the box shows (ArrangeToParent).
        const DWORD scroll = m_map.GetRegions().size() + 1 > kTotalsLines ? WS_VSCROLL : 0;
        m_totals.reset(new CEdit(hwnd, initial, totals.c_str(),
                                 ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | scroll | WS_TABSTOP, 0));
        m_sectionCaption.reset(new CStatic(hwnd, L"Sections by Size", SS_LEFT));
        m_symbolCaption.reset(new CStatic(hwnd, L"Select a section to list its symbols.", SS_LEFT));
        m_unaccounted.reset(new CStatic(hwnd, L"", SS_LEFT));

        m_sectionTable = MakeSectionSizeTable(elf, m_map);
        // With LVS_OWNERDATA a list stores no rows and asks for their text when it draws, so its
        // table must live as long as it has rows. LVS_SHOWSELALWAYS keeps the chosen row visible
        // while the focus is in the picture.
        const DWORD style = LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_TABSTOP;
        m_sectionList.reset(new CListPane(hwnd, style));
        m_symbolList.reset(new CListPane(hwnd, style));
        m_sectionList->SetColumns(*m_sectionTable, 140, 90);
        // No section is chosen yet, so a passing table for section 0 serves just to set up the
        // columns; ShowSymbols makes the table that fills the list.
        m_symbolList->SetColumns(CSectionSymbolTable(elf, 0), 140, 90);
        m_sectionList->SetRowCount(m_sectionTable->GetRowCount(), LVSICF_NOINVALIDATEALL);
        m_sectionList->FitColumns(*m_sectionTable);
        // Needs all the controls above, since the layout takes their window handles, and must come
        // before ArrangeToParent, which places m_lower.
        BuildLayout();
        m_sectionList->SetCommands(std::unique_ptr<CListCommands>(new CListCommands(
            m_sectionList->GetList(), *m_sectionTable, ListKind::OwnerData, nullptr, L"Find", m_sources)));
        if (m_document != nullptr)
            m_sectionList->GetCommands()->OfferResolveAddresses(*m_document);
        AddShowDisassembly(*m_sectionList->GetCommands(), *m_sectionTable);
        ArrangeToParent();
    }
    catch (...)
    {
        // The destructor does not run for a constructor that throws.
        Destroy();
        throw;
    }
}

std::wstring CMemoryMapPage::TotalsText() const
{
    // One line for the whole map, then one for each region. The breaks are "\r\n" because a
    // multiline edit control does not break at a bare "\n".
    std::wstring totals = L"size -B:  " + BerkeleyLine(m_map);
    for (unsigned r = 0; r < m_map.GetRegions().size(); ++r)
        totals += L"\r\n" + RegionTotalsLine(m_elf, m_map, r, m_capacities[r]);
    return totals;
}

// Zero bytes brings back the declared capacity. Any other value makes a typed one that begins at
// the region's start. An unknown region changes nothing.
void CMemoryMapPage::SetCapacity(unsigned region, uint64_t bytes)
{
    if (region >= m_capacities.size())
        return;
    if (bytes == 0)
        m_capacities[region] = m_declared[region];
    else
    {
        m_capacities[region].origin = m_map.GetRegions()[region].start;
        m_capacities[region].length = bytes;
        m_capacities[region].typed = true;
    }
    // Both views of the capacities are brought up to date together, or the totals and the bands
    // would disagree.
    SetWindowTextW(m_totals->hwnd, TotalsText().c_str());
    m_canvas->CapacitiesChanged();
}

void CMemoryMapPage::OnSetCapacity(unsigned region)
{
    if (region >= m_capacities.size())
        return;
    // Filled in by the dialog and used just when it returns true, so a dialog that returns false
    // leaves the capacity as it was.
    uint64_t bytes = 0;
    if (ShowCapacityDialog(hwnd, RegionTitle(m_elf, m_map, region), RegionUsedBytes(m_map.GetRegions()[region]),
                           m_capacities[region].length, bytes))
        SetCapacity(region, bytes);
}

// Adds nothing without a host to show the code or when the ELF file has no code.
void CMemoryMapPage::AddShowDisassembly(CListCommands& commands, const CTableModel& table)
{
    if (m_host == nullptr || !CDisassembly::HasCode(m_elf))
        return;
    // The command keeps a copy of the host pointer rather than of this, so running it does not
    // reach back into the page.
    CPageHost* host = m_host;
    commands.AddCommand(
        ShowDisassemblyCommand(commands, table, [host](uint32_t address) { host->ShowDisassembly(address); }));
}

// Destroy is called here because from a base class destructor a virtual call would no longer reach
// this class's OnDestroy.
CMemoryMapPage::~CMemoryMapPage()
{
    Destroy();
    ReleaseCommands();
}

// Windows sends WM_DESTROY to a window before its children are destroyed, so the lists still exist
// when their commands are released.
int CMemoryMapPage::OnDestroy()
{
    ReleaseCommands();
    return CWindow::OnDestroy();
}

// Can run more than once, from OnDestroy and again from the destructor, and after a constructor
// that failed halfway, hence the null checks.
void CMemoryMapPage::ReleaseCommands()
{
    // The lists' commands go while the lists and the tables are there.
    for (CListPane* pane : {m_symbolList.get(), m_sectionList.get()})
        if (pane != nullptr)
            pane->ReleaseCommands();
}

// Null as long as the list has not been made; the getters below answer in the same way for their
// controls.
CListCommands* CMemoryMapPage::GetSectionCommands() const
{
    return m_sectionList ? m_sectionList->GetCommands() : nullptr;
}

CListCommands* CMemoryMapPage::GetSymbolCommands() const
{
    return m_symbolList ? m_symbolList->GetCommands() : nullptr;
}

HWND CMemoryMapPage::GetCanvas() const
{
    return m_canvas ? m_canvas->hwnd : nullptr;
}

HWND CMemoryMapPage::GetSectionList() const
{
    return m_sectionList ? m_sectionList->GetList() : nullptr;
}

HWND CMemoryMapPage::GetSymbolList() const
{
    return m_symbolList ? m_symbolList->GetList() : nullptr;
}

HWND CMemoryMapPage::GetTotals() const
{
    return m_totals ? m_totals->hwnd : nullptr;
}

int CMemoryMapPage::OnSize(unsigned int, unsigned int, unsigned int)
{
    ArrangeToParent();
    return 0;
}

// Runs once. Later size changes just give the finished tree a new rectangle in ArrangeToParent.
void CMemoryMapPage::BuildLayout()
{
    const uint32_t line = static_cast<uint32_t>(m_lineHeight);
    // A caption over each list.
    std::shared_ptr<CHorizontalLayout> captions = CHorizontalLayout::Create(kMargin);
    // Both captions stretch alike and are kMargin apart, as the lists below are, so each caption
    // stays over its own list.
    captions->AppendItem(CLayoutHandle::Create(m_sectionCaption->hwnd, 0, line, 1, 0));
    captions->AppendItem(CLayoutHandle::Create(m_symbolCaption->hwnd, 0, line, 1, 0));
    // The symbols over the line that says what no symbol covers.
    std::shared_ptr<CVerticalLayout> symbols = CVerticalLayout::Create(2);
    symbols->AppendItem(CLayoutHandle::Create(GetSymbolList(), 0, 0, 1, 1));
    symbols->AppendItem(CLayoutHandle::Create(m_unaccounted->hwnd, 0, line, 1, 0));
    symbols->SetHorizontalStretch(1);
    // The lists share the width, the sections on the left.
    std::shared_ptr<CHorizontalLayout> lists = CHorizontalLayout::Create(kMargin);
    lists->AppendItem(CLayoutHandle::Create(GetSectionList(), 0, 0, 1, 1));
    lists->AppendItem(symbols);
    lists->SetVerticalStretch(1);
    // Below the bar: the totals, then (twice the spacing on) the captions,
    // then the lists with the rest.
    std::shared_ptr<CVerticalLayout> lower = CVerticalLayout::Create(2);
    lower->AppendItem(CLayoutHandle::Create(m_totals->hwnd, 0, static_cast<uint32_t>(TotalsHeight()), 1, 0));
    // An empty item with a spacing of 2 on either side makes the gap of 4 that ArrangeToParent
    // counts between totals and captions.
    lower->AppendItem(CLayoutStretch::Create(0, 0));
    lower->AppendItem(captions);
    lower->AppendItem(lists);
    m_lower = lower;
}

// One line more than there are regions, up to kTotalsLines. With lines of 16 pixels, three regions
// give 4 * 16 + 8 = 72; seven regions stop at 5 * 16 + 8 = 88 and the rest is scrolled to.
int CMemoryMapPage::TotalsHeight() const
{
    const int lines = static_cast<int>(std::min<size_t>(m_map.GetRegions().size() + 1, kTotalsLines));
    return lines * m_lineHeight + 8;
}

// The sum for the lower part must follow BuildLayout: an item or spacing changed there has to be
// changed here too. With lines of 16 pixels and three regions it is 6 + 72 + 4 + 16 + 2 + 64 + 16
// + 20 = 200.
void CMemoryMapPage::ArrangeToParent()
{
    const RECT page = FitToParent(*this);
    const int line = m_lineHeight;
    // Below the splitter: the totals, a caption line, the lists (four lines
    // at least, below their column headers) and the line under the symbols.
    const int lower = kSplitterHeight + TotalsHeight() + 4 + line + 2 + 4 * line + line + 2 * kMargin;
    // The least split position: the top margin and three lines of picture. With 16 pixel lines
    // this is 58, so with a lower part of 200 the page is laid out at least 258 high.
    const int fewest = kMargin + 3 * line;
    // A page smaller than the least room of its parts cuts them off at its
    // edges rather than squeezing them: a squeezed list can lose its header,
    // and nothing of a smaller size is kept for a larger one.
    const int height = std::max<int>(page.bottom, fewest + lower);
    // The least width is 150 with its margins, which leaves 130: two lists of 60 and the gap of 10
    // between them. A page 600 wide leaves 580.
    const int width = std::max<int>(page.right, 2 * kMargin + kMargin + 2 * kLeastListWidth) - 2 * kMargin;
    // Until the bar is dragged the picture takes its share of the height, or
    // what it needs when that is less; then it keeps where it was put, as
    // far as there is room.
    // No more than the picture needs to show every region whole.
    const int enough = kMargin + m_canvas->Geometry().GetContentHeight() + 2 * GetSystemMetrics(SM_CYEDGE);
    const int split = m_splitter.Place(height, fewest, std::max(height - lower, fewest), enough);

    // split is measured from the page's top and marks where the bar begins, so the picture gets
    // split less the margin above it, and the lower part starts one bar height further down.
    m_canvas->SetPosition(kMargin, kMargin);
    m_canvas->SetSize(width, split - kMargin);
    m_lower->SetRect(kMargin, split + kSplitterHeight, kMargin + width, height - kMargin);
    m_lower->RefreshGeometry();
}

// The bar is a bare strip of the page and not a window, so the page hands its mouse messages on to
// m_splitter, which keeps the state of the drag.
int CMemoryMapPage::OnLeftButtonDown(int, int y)
{
    m_splitter.OnLeftButtonDown(hwnd, y);
    return 0;
}

int CMemoryMapPage::OnLeftButtonUp(int, int)
{
    m_splitter.OnLeftButtonUp();
    return 0;
}

int CMemoryMapPage::OnMouseMove(WPARAM, int, int y)
{
    // The parts are placed anew just when the splitter reports a change, not at each mouse move.
    if (m_splitter.OnMouseMove(y))
        ArrangeToParent();
    return 0;
}

int CMemoryMapPage::OnSetCursor(HWND window, unsigned int hitTest, unsigned int)
{
    return m_splitter.OnSetCursor(hwnd, window, hitTest) ? 0 : 1;
}

// Selects the section in the picture, the list and the symbols at once. The argument is a place in
// the map's sections, not the index in the ELF file; one out of range is ignored.
void CMemoryMapPage::SelectSection(unsigned section)
{
    if (section >= m_map.GetSections().size())
        return;
    m_canvas->SelectSection(section);
    // The list row of the section, in the order the list shows.
    const unsigned rows = m_sectionTable->GetRowCount();
    // The shown order can differ from the table's, so each shown row is turned into its model row
    // before its section is compared.
    for (unsigned shown = 0; shown < rows; ++shown)
    {
        if (SectionOfSizeRow(*m_sectionTable, GetSectionCommands()->ModelRow(static_cast<int>(shown))) != section)
            continue;
        // The list sends LVN_ITEMCHANGED from within SetItemState; the flag makes OnNotify pass
        // over these, as the picture has been told already.
        m_selecting = true;
        CListViewControl list = m_sectionList->GetView().Control();
        // Item -1 stands for all the rows, so the old selection is cleared before the new row is
        // set.
        list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        list.SetItemState(static_cast<int>(shown), LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        list.EnsureVisible(static_cast<int>(shown), false);
        m_selecting = false;
        break;
    }
    // Outside the loop, so the symbols change even when no row of the list shows the section.
    ShowSymbols(section);
}

CMemoryMapCanvas* GetMemoryMapCanvas(const CMemoryMapPage& page)
{
    return page.GetCanvasObject();
}

void CMemoryMapPage::ShowSelectedSection()
{
    // Goes first, as the host may bring up another page and the tip would stay over it.
    m_canvas->HideTipNow();
    // The range check also covers a page with no section chosen yet. The host is given the
    // section's index in the ELF file, not its place in the map.
    if (m_selected < m_map.GetSections().size() && m_host != nullptr)
        m_host->ShowSection(m_map.GetSections()[m_selected].index);
}

// Expects a valid place in the map's sections, as it is not checked here. The section already
// shown returns at once, which keeps its rows, sorting and scroll position.
void CMemoryMapPage::ShowSymbols(unsigned section)
{
    if (section == m_selected)
        return;
    const MemorySection& entry = m_map.GetSections()[section];
    std::unique_ptr<CSectionSymbolTable> table(new CSectionSymbolTable(m_elf, entry.index));
    if (m_names != nullptr && m_names->IsDemangled())
        table->SetDemangled(true);
    // The old commands refer to the old table and the list asks it for rows, so the commands are
    // released and the rows set to none before the table is replaced and freed.
    m_symbolList->ReleaseCommands();
    m_symbolList->GetView().Control().SetItemCount(0, 0);
    m_symbolTable = std::move(table);
    m_selected = section;
    m_symbolList->SetRowCount(m_symbolTable->GetRowCount(), 0);
    m_symbolList->FitColumns(*m_symbolTable);
    m_symbolList->SetCommands(std::unique_ptr<CListCommands>(
        new CListCommands(GetSymbolList(), *m_symbolTable, ListKind::OwnerData, m_names, L"Find", m_sources)));
    if (m_document != nullptr)
        m_symbolList->GetCommands()->OfferResolveAddresses(*m_document);
    AddShowDisassembly(*m_symbolList->GetCommands(), *m_symbolTable);
    InvalidateRect(GetSymbolList(), nullptr, TRUE);

    std::wstring name;
    AppendWide(name, m_elf.GetSectionName(entry.index));
    std::wstring caption = L"Symbols in " + name;
    const char* source = m_symbolTable->GetSourceName();
    // A table without a source name gets the plain caption, such as "Symbols in .text", with
    // nothing in brackets.
    if (*source != '\0')
    {
        caption += L" (from ";
        AppendWide(caption, std::string(source));
        caption += L")";
    }
    m_symbolCaption->SetText(caption.c_str());
    std::wstring rest;
    // For a section of 400 bytes with 12 outside its symbols the line reads "12 of 400 bytes of
    // .text are in no symbol."
    AppendDecimal(rest, m_symbolTable->GetUnaccountedBytes());
    rest += L" of ";
    AppendDecimal(rest, entry.size);
    rest += L" bytes of " + name + L" are in no symbol.";
    m_unaccounted->SetText(rest.c_str());
}

int CMemoryMapPage::OnNotify(WPARAM, NMHDR* header)
{
    if (header == nullptr)
        return 0;
    // During construction a getter still gives null, which matches no sender, so early
    // notifications from a list end at the check below.
    const bool sections = header->hwndFrom == GetSectionList();
    const bool symbols = header->hwndFrom == GetSymbolList();
    if (!sections && !symbols)
        return 0;
    switch (header->code)
    {
    case LVN_ITEMCHANGED: {
        const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(header);
        // Counts just a row going from unselected to selected by the user's doing. Deselected
        // rows, focus changes and item -1, a change to all rows at once, are passed over.
        if (sections && !m_selecting && change->iItem >= 0 && (change->uNewState & LVIS_SELECTED) != 0 &&
            (change->uOldState & LVIS_SELECTED) == 0)
        {
            const unsigned section = SectionOfSizeRow(*m_sectionTable, GetSectionCommands()->ModelRow(change->iItem));
            // The list has its row selected already, so the picture and the symbols are updated
            // directly rather than through SelectSection.
            m_canvas->SelectSection(section);
            ShowSymbols(section);
        }
        return 0;
    }
    case NM_DBLCLK:
        // iItem is -1 for a double click on the empty part of the list, which opens nothing.
        if (sections && reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem >= 0)
            ShowSelectedSection();
        return 0;
    case LVN_KEYDOWN:
        if (sections && reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey == VK_RETURN)
        {
            ShowSelectedSection();
            return 0;
        }
        break;
    default:
        break;
    }
    // What was not answered above, such as requests for row text and keys other than Enter in the
    // section list, goes to the pane with the table its rows come from.
    return sections ? m_sectionList->OnNotify(header, m_sectionTable.get())
                    : m_symbolList->OnNotify(header, m_symbolTable.get());
}
