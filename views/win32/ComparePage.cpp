/*
 * Compares the open document with a second ELF file and shows the outcome as file lines, totals,
 * bars and two lists. A chosen or dropped path goes to CompareWith, which opens the other
 * document; ShowComparison builds the comparison, ShowLists makes its tables and list commands,
 * and ArrangeToParent lays the page out. m_swapped alone decides which of the two documents counts
 * as old. The tables are made from the comparison and the comparison from both documents' images,
 * so replacements are built first and what they replace is let go afterwards.
 */
#include "views/win32/ComparePage.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <stdexcept>
#include <vector>

#include <shellapi.h>

#include "elf/BuildComparison.h"
#include "elf/Disassembly.h"
#include "elf/Elf.h"
#include "framework/Text.h"
#include "framework/win32/Controls.h"
#include "framework/win32/CustomDrawn.h"
#include "framework/win32/Drawing.h"
#include "framework/win32/FileDialog.h"
#include "framework/win32/WaitCursor.h"
#include "views/CompareTables.h"
#include "views/ElfDocument.h"
#include "views/MemoryMapTables.h"
#include "views/RegionTexts.h"
#include "views/win32/ListCommands.h"
#include "views/win32/ListPane.h"
#include "views/win32/PageHost.h"
#include "views/win32/NameDisplay.h"
#include "views/win32/PageSupport.h"
#include "views/win32/ShowDisassembly.h"

using namespace Framework::Win32;

const wchar_t* const CompareIntroText =
    L"Compare this file with another build of it: choose the other file, or drop it here.";

namespace {

const wchar_t kClassName[] = L"CComparePage";
const wchar_t kBarsClass[] = L"CCompareBars";
// Pixels. ArrangeToParent lays out the page with these, and the bars use kGap inside their own
// window too.
constexpr int kMargin = 10;
constexpr int kLineHeight = 16;
constexpr int kButtonHeight = 24;
constexpr int kGap = 6;

// "Old: C:\builds\app.elf, 12345 bytes, modified 2027-01-04 06:10:31".
std::wstring FileLine(const wchar_t* role, const std::wstring& path)
{
    std::wstring line = std::wstring(role) + L": " + path;
    // A file whose attributes cannot be read, such as one deleted since it was opened, gets its
    // role and path alone.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return line;
    // The size comes in two 32-bit halves: high 1 and low 0 make 4294967296 bytes. The high half
    // is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    const unsigned long long size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    line += L", " + std::to_wstring(size) + L" bytes";
    FILETIME local;
    SYSTEMTIME time;
    // The file time is in UTC and is shown in local time; if either conversion fails, the line
    // ends after the size.
    if (FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) && FileTimeToSystemTime(&local, &time))
    {
        wchar_t text[64];
        std::swprintf(text, 64, L", modified %04u-%02u-%02u %02u:%02u:%02u", time.wYear, time.wMonth, time.wDay,
                      time.wHour, time.wMinute, time.wSecond);
        line += text;
    }
    return line;
}

// "Region 1 (code and read-only data), 0x08000000 - 0x080012C7: loaded
// 4592 -> 4684 (+92), runs 4528 -> 4620 (+92)".
std::wstring RegionChangeLine(const CBuildComparison& comparison, const RegionChange& change, unsigned index)
{
    // The region is described from the new build, or from the old one when the new has it no more.
    // region is its position in that build's map, while index is its position in the comparison's
    // list and gives the name shown.
    const bool inNew = change.newRegion != NotInFile;
    const CMemoryMap& map = inNew ? comparison.GetNewMap() : comparison.GetOldMap();
    const CELF& elf = inNew ? comparison.GetNew() : comparison.GetOld();
    const unsigned region = inNew ? change.newRegion : change.oldRegion;
    const MemoryRegion& r = map.GetRegions()[region];
    wchar_t range[48];
    // end is one past the region, so the last address is shown: an end of 0x080012C8 is written as
    // 0x080012C7.
    std::swprintf(range, 48, L"0x%08X - 0x%08X", static_cast<unsigned>(r.start), static_cast<unsigned>(r.end - 1));
    std::wstring line = RegionName(index) + L" (" + RegionContents(elf, map, region) + L"), " + range + L": ";
    auto pair = [](const wchar_t* what, uint64_t before, uint64_t after) {
        // Both sizes are made signed before they are subtracted, so that 4684 -> 4592 gives -92
        // and not a huge unsigned number.
        return std::wstring(what) + L" " + std::to_wstring(before) + L" -> " + std::to_wstring(after) + L" (" +
               SignedText(int64_t(after) - int64_t(before)) + L")";
    };
    line += pair(L"loaded", change.oldLoaded, change.newLoaded) + L", " + pair(L"runs", change.oldRuns, change.newRuns);
    // A region in both builds gets no ending; one without an old region is new, one without a new
    // region is gone.
    if (change.oldRegion == NotInFile)
        line += L", new";
    else if (!inNew)
        line += L", gone";
    return line;
}

} // namespace

// Each region as two bars on one scale, the old build's above the new's;
// what grew is red at the end of the new bar, what shrank green at the end
// of the old one; each pair labelled with its region and its change.
class CCompareBars : public CCustomDrawn
{
public:
    // The window starts at 1 by 1 pixel and gets its place from ArrangeToParent. A window that
    // cannot be made throws, which the page's constructor answers by destroying the page's window.
    explicit CCompareBars(HWND parent)
    {
        if (!IsClassRegistered(kBarsClass))
            RegisterWindowClass(kBarsClass, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const RECT initial = {0, 0, 1, 1};
        Create(WS_EX_CLIENTEDGE, kBarsClass, L"", WS_CHILD | WS_VISIBLE, initial, parent, nullptr);
        if (hwnd == nullptr)
            throw std::bad_alloc();
        AttachHandle();
        m_lineHeight = DefaultFontLineHeight(hwnd);
    }

    void SetComparison(const CBuildComparison* comparison)
    {
        // Only the pointer is kept, so the comparison must live until another is set here.
        m_comparison = comparison;
        InvalidateRect(hwnd, nullptr, FALSE);
    }

    // The height that shows every region.
    int GetNeededHeight() const
    {
        const size_t regions = m_comparison ? m_comparison->GetRegions().size() : 0;
        // A region takes three lines (label, old bar, new bar) and a gap. At a line height of 16,
        // two regions need 2 * (48 + 6) + 6 + 4 = 118 pixels.
        return static_cast<int>(regions) * (3 * m_lineHeight + kGap) + kGap + 4;
    }

    void Paint(HDC dc) override
    {
        const RECT client = GetClientRect();
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        if (m_comparison == nullptr)
            return;
        // The device context is the caller's, so the font it had is selected again at the end.
        HGDIOBJ oldFont = SelectObject(dc, DefaultFont.GetHandle());
        SetBkMode(dc, TRANSPARENT);
        const std::vector<RegionChange>& regions = m_comparison->GetRegions();
        // Starts at 1, so that regions without any bytes do not lead to a division by zero in
        // width.
        uint64_t scale = 1;
        for (const RegionChange& r : regions)
            scale = std::max({scale, std::max(r.oldLoaded, r.oldRuns), std::max(r.newLoaded, r.newRuns)});
        const int labelWidth = 90;
        const int barLeft = kGap + labelWidth;
        // At least 1: in a narrow window the room would be negative, and turned into uint64_t it
        // would be huge.
        const int barRoom = std::max<int>(client.right - barLeft - kGap, 1);
        // Multiplies before it divides: 4620 bytes at a scale of 9240 in 400 pixels give 200,
        // where dividing first would give 0.
        auto width = [&](uint64_t bytes) { return static_cast<int>(bytes * static_cast<uint64_t>(barRoom) / scale); };
        CGdiObj<HBRUSH> oldBrush(CreateSolidBrush(RGB(150, 150, 150)));
        CGdiObj<HBRUSH> newBrush(CreateSolidBrush(RGB(70, 110, 170)));
        CGdiObj<HBRUSH> grownBrush(CreateSolidBrush(RGB(200, 50, 50)));
        CGdiObj<HBRUSH> shrunkBrush(CreateSolidBrush(RGB(60, 160, 60)));
        int top = kGap;
        for (unsigned i = 0; i < regions.size(); ++i)
        {
            const RegionChange& r = regions[i];
            // A build's size of the region is the larger of its loaded and its running bytes, the
            // same measure that the scale is taken from.
            const uint64_t before = std::max(r.oldLoaded, r.oldRuns), after = std::max(r.newLoaded, r.newRuns);
            const std::wstring label = RegionName(i) + L": " + std::to_wstring(before) + L" -> " +
                                       std::to_wstring(after) + L" bytes (" +
                                       SignedText(int64_t(after) - int64_t(before)) + L")";
            TextOutW(dc, kGap, top, label.c_str(), static_cast<int>(label.size()));
            top += m_lineHeight;
            const wchar_t* rows[] = {L"old", L"new"};
            for (int row = 0; row < 2; ++row)
            {
                TextOutW(dc, kGap, top, rows[row], static_cast<int>(std::wcslen(rows[row])));
                const uint64_t bytes = row == 0 ? before : after;
                RECT bar = {barLeft, top + 2, barLeft + width(bytes), top + m_lineHeight - 2};
                FillRect(dc, &bar, row == 0 ? oldBrush.GetHandle() : newBrush.GetHandle());
                // The change at the end of the longer bar.
                if (row == 1 && after > before)
                {
                    // Painted over the end of the bar just drawn. With a scale of 400 in 200
                    // pixels, growth from 300 to 400 draws the new bar to 200 and reddens it from
                    // 150 on.
                    RECT grown = {barLeft + width(before), bar.top, bar.right, bar.bottom};
                    FillRect(dc, &grown, grownBrush.GetHandle());
                }
                // The same on the old bar, from the new size to the old one. A region of equal
                // size gets neither mark.
                if (row == 0 && before > after)
                {
                    RECT shrunk = {barLeft + width(after), bar.top, bar.right, bar.bottom};
                    FillRect(dc, &shrunk, shrunkBrush.GetHandle());
                }
                top += m_lineHeight;
            }
            top += kGap;
        }
        SelectObject(dc, oldFont);
    }

private:
    // Not owned. Null until the first comparison; Paint then leaves the window white.
    const CBuildComparison* m_comparison = nullptr;
    int m_lineHeight = 16;
};

// Makes all the controls at once, though there is nothing to compare yet; ArrangeToParent hides
// those that show a result until m_comparison is set.
CComparePage::CComparePage(HWND parent, CElfDocument& document, CNameDisplay* names, CCompareHost& host,
                           CPageHost* pages)
    : m_document(document)
    , m_names(names)
    , m_host(host)
    , m_pages(pages)
{
    RegisterPageClass(kClassName);
    CreatePageWindow(*this, kClassName, parent);
    try
    {
        m_intro.reset(new CStatic(hwnd, CompareIntroText, SS_LEFT | SS_NOPREFIX));
        m_choose.reset(new CButton(hwnd, L"Choose File...", BS_PUSHBUTTON));
        m_swap.reset(new CButton(hwnd, L"Swap Old and New", BS_PUSHBUTTON));
        m_unchanged.reset(new CButton(hwnd, L"Show unchanged", BS_AUTOCHECKBOX));
        const RECT initial = {0, 0, 1, 1};
        m_files.reset(new CEdit(hwnd, initial, L"", ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL, 0));
        m_totals.reset(new CEdit(hwnd, initial, L"",
                                 ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL,
                                 WS_EX_CLIENTEDGE));
        m_bars.reset(new CCompareBars(hwnd));
        m_sectionCaption.reset(new CStatic(hwnd, SectionChangesTitle, SS_LEFT | SS_NOPREFIX));
        m_symbolCaption.reset(new CStatic(hwnd, SymbolChangesTitle, SS_LEFT | SS_NOPREFIX));
        // Owner data lists hold no texts of their own: they ask for them by notifications, which
        // OnNotify answers from the current tables.
        m_sectionList.reset(new CListPane(hwnd, LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_TABSTOP));
        m_symbolList.reset(new CListPane(hwnd, LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_TABSTOP));
        // Files dropped here are the other build, not a file to open.
        DragAcceptFiles(hwnd, TRUE);
        ArrangeToParent();
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor throws, so the window is
        // destroyed here.
        Destroy();
        throw;
    }
}

CComparePage::~CComparePage()
{
    Destroy();
    ReleaseLists();
}

void CComparePage::ReleaseLists()
{
    // The panes are null when the window is destroyed before the constructor has made them.
    if (m_sectionList)
        m_sectionList->ReleaseCommands();
    if (m_symbolList)
        m_symbolList->ReleaseCommands();
}

CListCommands* CComparePage::GetSectionCommands() const
{
    return m_sectionList ? m_sectionList->GetCommands() : nullptr;
}

CListCommands* CComparePage::GetSymbolCommands() const
{
    return m_symbolList ? m_symbolList->GetCommands() : nullptr;
}

int CComparePage::OnDestroy()
{
    // A parent is told of its destruction before its children are destroyed, so the commands are
    // released while their list windows still exist.
    ReleaseLists();
    return CWindow::OnDestroy();
}

// This and the getters below give null while their control has not been made.
HWND CComparePage::GetChooseButton() const
{
    return m_choose ? m_choose->hwnd : nullptr;
}
HWND CComparePage::GetSwapButton() const
{
    return m_swap ? m_swap->hwnd : nullptr;
}
HWND CComparePage::GetUnchangedBox() const
{
    return m_unchanged ? m_unchanged->hwnd : nullptr;
}
HWND CComparePage::GetSectionList() const
{
    return m_sectionList ? m_sectionList->GetList() : nullptr;
}
HWND CComparePage::GetSymbolList() const
{
    return m_symbolList ? m_symbolList->GetList() : nullptr;
}

std::wstring CComparePage::GetFilesText() const
{
    // One more than the length, for the NUL that GetWindowTextW writes; the text is then cut to
    // the characters copied. A text of 5 is read into 6 and cut to 5, and an empty one still has a
    // character to point at.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(m_files->hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(m_files->hwnd, &text[0], static_cast<int>(text.size()))));
    return text;
}

std::wstring CComparePage::GetTotalsText() const
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(m_totals->hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(m_totals->hwnd, &text[0], static_cast<int>(text.size()))));
    return text;
}

// Unless swapped, the other file is the old build and the open one the new. m_other must be set,
// which CompareWith and Swap see to before they call ShowComparison.
const CElfDocument& CComparePage::OldDocument() const
{
    return m_swapped ? m_document : *m_other;
}

const CElfDocument& CComparePage::NewDocument() const
{
    return m_swapped ? *m_other : m_document;
}

// The open file's path is asked of the host each time; only the other file's is kept here.
std::wstring CComparePage::OldPath() const
{
    return m_swapped ? m_host.GetDocumentPath() : m_otherPath;
}

std::wstring CComparePage::NewPath() const
{
    return m_swapped ? m_otherPath : m_host.GetDocumentPath();
}

void CComparePage::Tell(const std::wstring& message) const
{
    // With a null title the box is headed by the system's word for an error.
    MessageBoxW(hwnd, message.c_str(), nullptr, MB_ICONERROR);
}

bool CComparePage::CompareWith(const std::wstring& path)
{
    const CWaitCursor wait;
    std::unique_ptr<CElfDocument> other;
    // The other file is opened before any member changes, so a file that cannot be read costs only
    // a message.
    try
    {
        other = m_host.OpenOtherBuild(path);
    }
    catch (const std::exception& error)
    {
        Tell(Framework::ToWide(error.what()));
        return false;
    }
    // The page keeps what it showed until the new comparison is whole.
    std::unique_ptr<CElfDocument> previous = std::move(m_other);
    // previous keeps the earlier document alive until this method ends: the comparison and tables
    // on show were made from its image and are replaced only inside ShowComparison.
    const std::wstring previousPath = m_otherPath;
    const bool previousSwapped = m_swapped;
    m_other = std::move(other);
    m_otherPath = path;
    // A newly chosen file starts as the old build, even if the last pair was shown swapped.
    m_swapped = false;
    try
    {
        ShowComparison();
    }
    catch (const std::bad_alloc&)
    {
        m_other = std::move(previous);
        m_otherPath = previousPath;
        m_swapped = previousSwapped;
        Tell(L"There is not enough memory to compare the two files.");
        return false;
    }
    return true;
}

void CComparePage::ChooseFile()
{
    CFileDialog dialog(MAX_PATH);
    // Pairs of a text and a pattern, each ended by a NUL. The NUL that the literal itself ends
    // with is the second one, which closes the list.
    static const wchar_t filter[] = L"ELF Executable Files (*.elf)\0*.elf\0All files (*.*)\0*.*\0";
    dialog.openFileName.lpstrFilter = filter;
    if (!dialog.ShowOpenDialog(hwnd))
        return;
    CompareWith(dialog.GetPath());
}

void CComparePage::Swap()
{
    if (!m_other)
        return;
    // Turned before ShowComparison, because OldDocument, NewDocument and the paths read it.
    // Neither file is opened again.
    m_swapped = !m_swapped;
    try
    {
        ShowComparison();
    }
    catch (const std::bad_alloc&)
    {
        m_swapped = !m_swapped;
        Tell(L"There is not enough memory to compare the two files.");
    }
}

void CComparePage::SetShowUnchanged(bool show)
{
    // Set first, so that box and flag agree also when the call does not come from a click. Setting
    // a check by program sends no click, so this does not call itself.
    m_unchanged->SetChecked(show);
    if (show == m_showUnchanged)
        return;
    m_showUnchanged = show;
    // Before the first comparison only the flag is kept; ShowLists reads it when there is one.
    if (!m_comparison)
        return;
    try
    {
        ShowLists();
    }
    catch (const std::bad_alloc&)
    {
        m_showUnchanged = !show;
        m_unchanged->SetChecked(!show);
        Tell(L"There is not enough memory to show every row.");
    }
}

void CComparePage::ShowComparison()
{
    // Built in a local, so that a failure here leaves m_comparison and the lists as they are.
    std::unique_ptr<CBuildComparison> comparison(
        new CBuildComparison(OldDocument().GetImage(), NewDocument().GetImage()));
    std::unique_ptr<CBuildComparison> previous = std::move(m_comparison);
    m_comparison = std::move(comparison);
    try
    {
        ShowLists();
    }
    catch (...)
    {
        // ShowLists may have failed after it put in tables of the new comparison, which ends here,
        // so the lists are made again from the earlier one.
        m_comparison = std::move(previous);
        if (m_comparison)
            ShowLists();
        throw;
    }
    // Only after ShowLists has succeeded: until then the bars point at the earlier comparison,
    // which previous keeps alive to the end of this method.
    m_bars->SetComparison(m_comparison.get());
    // A multiline edit control breaks lines at CR LF, not at LF alone.
    const std::wstring files = FileLine(L"Old", OldPath()) + L"\r\n" + FileLine(L"New", NewPath());
    m_files->SetText(files.c_str());
    std::wstring totals = TotalsText(m_comparison->GetOldTotals(), m_comparison->GetNewTotals());
    const std::vector<RegionChange>& regions = m_comparison->GetRegions();
    for (unsigned i = 0; i < regions.size(); ++i)
        totals += L"\r\n" + RegionChangeLine(*m_comparison, regions[i], i);
    m_totals->SetText(totals.c_str());
    // The first comparison makes the hidden controls visible, and the height of totals and bars
    // depends on the number of regions.
    ArrangeToParent();
}

void CComparePage::ShowLists()
{
    // Both tables are made before anything on show is released, so running out of memory here
    // leaves the lists working.
    std::unique_ptr<CTableModel> sections = MakeSectionChangeTable(*m_comparison, m_showUnchanged);
    std::unique_ptr<CTableModel> symbols = MakeSymbolChangeTable(*m_comparison, m_showUnchanged);
    // The names of both files are this table's own, not the document's: the
    // other build's bytes go when it is replaced.
    if (m_names != nullptr && m_names->IsDemangled())
        symbols->SetDemangled(true);
    // The commands were made over the tables now on show, so they must go before those tables are
    // replaced.
    ReleaseLists();
    m_sectionTable = std::move(sections);
    m_symbolTable = std::move(symbols);
    // The headers are set once; later comparisons change only the rows and the widths.
    if (!m_columnsSet)
    {
        m_sectionList->SetColumns(*m_sectionTable);
        m_symbolList->SetColumns(*m_symbolTable);
        m_columnsSet = true;
    }
    // Only the symbol list follows the choice of how names are shown; section names have no
    // demangled form, so that list gets null.
    const struct
    {
        CListPane* pane;
        CTableModel* table;
        CNameDisplay* names;
    } lists[] = {{m_sectionList.get(), m_sectionTable.get(), nullptr},
                 {m_symbolList.get(), m_symbolTable.get(), m_names}};
    for (const auto& l : lists)
    {
        // Going through 0 drops the rows of the table before. The new count is set without
        // repainting, and InvalidateRect repaints the list once its widths and commands are in
        // place.
        l.pane->SetRowCount(0, 0);
        l.pane->SetRowCount(l.table->GetRowCount(), LVSICF_NOINVALIDATEALL);
        l.pane->FitColumns(*l.table);
        l.pane->SetCommands(std::unique_ptr<CListCommands>(
            new CListCommands(l.pane->GetList(), *l.table, ListKind::OwnerData, l.names, L"Find")));
        // Addresses are resolved in the open document, also when it is shown as the old build.
        l.pane->GetCommands()->OfferResolveAddresses(m_document);
        InvalidateRect(l.pane->GetList(), nullptr, TRUE);
    }
    // The symbols' new addresses are the open file's while it is the new
    // build: Show Disassembly takes one to its code there.
    if (m_pages != nullptr && !m_swapped && CDisassembly::HasCode(m_document.GetImage()))
    {
        // The command outlives this method, so it holds a copy of the pointer, and the host must
        // live as long as the command. Each ShowLists makes new commands, so this one has to be
        // added again every time.
        CPageHost* pages = m_pages;
        CListCommands& commands = *m_symbolList->GetCommands();
        commands.AddCommand(ShowDisassemblyCommand(commands, *m_symbolTable,
                                                   [pages](uint32_t address) { pages->ShowDisassembly(address); }));
    }
}

int CComparePage::OnSize(unsigned int, unsigned int, unsigned int)
{
    ArrangeToParent();
    return 0;
}

void CComparePage::ArrangeToParent()
{
    const RECT r = FitToParent(*this);
    // Not below 0 when the page is narrower than its two margins.
    const int width = std::max<int>(r.right - 2 * kMargin, 0);
    int top = kMargin;
    m_intro->SetPosition(kMargin, top);
    m_intro->SetSize(width, kLineHeight);
    top += kLineHeight + kGap;
    m_choose->SetPosition(kMargin, top);
    m_choose->SetSize(110, kButtonHeight);
    m_swap->SetPosition(kMargin + 110 + kGap, top);
    m_swap->SetSize(130, kButtonHeight);
    // 240 is the width of the two buttons before, 110 and 130, so the box starts at 10 + 240 + 12
    // = 262, one gap after the second button ends at 256.
    m_unchanged->SetPosition(kMargin + 240 + 2 * kGap, top);
    m_unchanged->SetSize(130, kButtonHeight);
    top += kButtonHeight + kGap;

    // Without a comparison only the intro, the buttons and the box show, and Swap is disabled as
    // there is nothing to swap.
    const bool compared = m_comparison != nullptr;
    const int show = compared ? SW_SHOW : SW_HIDE;
    m_swap->Enable(compared);
    for (CWindow* window :
         std::initializer_list<CWindow*>{m_files.get(), m_totals.get(), m_bars.get(), m_sectionCaption.get(),
                                         m_symbolCaption.get(), &m_sectionList->GetView(), &m_symbolList->GetView()})
        window->Show(show);
    if (!compared)
        return;

    const int lineHeight = DefaultFontLineHeight(m_files->hwnd);
    m_files->SetPosition(kMargin, top);
    // Two lines, one for each file.
    m_files->SetSize(width, 2 * lineHeight + 4);
    top += 2 * lineHeight + 4 + kGap;

    // The totals beside the bars, as tall as the bars need (and the lists
    // keep at least half the page).
    const int totalsLines = 4 + static_cast<int>(m_comparison->GetRegions().size());
    const int wanted = std::max(totalsLines * lineHeight + 8, m_bars->GetNeededHeight());
    const int room = std::max<int>(r.bottom - top - kMargin, 0);
    // With 600 pixels left and 200 wanted the summary gets 200; with 300 left it gets 150, and
    // both edit and bars are cut to that.
    const int summary = std::min(wanted, room / 2);
    const int totalsWidth = width / 2;
    m_totals->SetPosition(kMargin, top);
    m_totals->SetSize(totalsWidth, summary);
    m_bars->SetPosition(kMargin + totalsWidth + kGap, top);
    m_bars->SetSize(std::max(width - totalsWidth - kGap, 0), summary);
    top += summary + kGap;

    // The section list a third of what is left, the symbol list the rest.
    const int lists = std::max<int>(r.bottom - top - kMargin - 2 * (kLineHeight + 2), 0);
    // 300 pixels left for the lists give the section list 100.
    const int sectionHeight = lists / 3;
    m_sectionCaption->SetPosition(kMargin, top);
    m_sectionCaption->SetSize(width, kLineHeight);
    top += kLineHeight + 2;
    m_sectionList->Arrange({kMargin, top, kMargin + width, top + sectionHeight});
    top += sectionHeight + kGap;
    m_symbolCaption->SetPosition(kMargin, top);
    m_symbolCaption->SetSize(width, kLineHeight);
    top += kLineHeight + 2;
    // Ends at the page's margin, not after a computed height, so it takes up the rest of the
    // division by 3. On a page too short for it the bottom is kept at top, never above it.
    m_symbolList->Arrange({kMargin, top, kMargin + width, std::max<int>(r.bottom - kMargin, top)});
}

int CComparePage::OnCommand(WPARAM, unsigned int notificationCode, HWND control)
{
    // Commands from a menu or an accelerator come without a control, and the edit controls send
    // codes of their own; neither is meant here.
    if (notificationCode != BN_CLICKED || control == nullptr)
        return 1;
    // The check box is automatic and has changed its state before the click arrives, so IsChecked
    // already gives the state wanted.
    if (m_choose && control == m_choose->hwnd)
        ChooseFile();
    else if (m_swap && control == m_swap->hwnd)
        Swap();
    else if (m_unchanged && control == m_unchanged->hwnd)
        SetShowUnchanged(m_unchanged->IsChecked());
    return 0;
}

int CComparePage::OnNotify(WPARAM, NMHDR* header)
{
    if (header == nullptr)
        return 0;
    // A list can notify while the page is still being made, hence the test of the pane. Until the
    // first comparison the table passed on is null.
    if (m_sectionList && header->hwndFrom == m_sectionList->GetList())
        return m_sectionList->OnNotify(header, m_sectionTable.get());
    if (m_symbolList && header->hwndFrom == m_symbolList->GetList())
        return m_symbolList->OnNotify(header, m_symbolTable.get());
    return 0;
}

int CComparePage::OnWndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_DROPFILES)
        return CWindow::OnWndProc(message, wParam, lParam);
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    std::wstring path;
    // A drop that a modal loop dispatches (the Open dialog, a message box,
    // a list's Find) is ignored: comparing would replace what it uses.
    const bool modal = !IsWindowEnabled(GetAncestor(hwnd, GA_ROOT)) || IsListCommandModal();
    // Asked without a buffer, the call gives the length of the first path without its NUL; further
    // files of the drop are not looked at. A length of 0 skips the reading but not DragFinish.
    const UINT length = modal ? 0 : DragQueryFileW(drop, 0, nullptr, 0);
    // ~0u is ruled out too, as length + 1 would wrap to 0.
    if (length != 0 && length != ~0u)
    {
        std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
        const UINT copied = DragQueryFileW(drop, 0, buffer.data(), length + 1);
        path.assign(buffer.data(), std::min<size_t>(copied, length));
    }
    // Frees the drop's memory, also for a drop that is ignored. The path has been copied by now,
    // so the comparison, which may open a message box, runs without the handle.
    DragFinish(drop);
    if (!path.empty())
        CompareWith(path);
    return 0;
}
