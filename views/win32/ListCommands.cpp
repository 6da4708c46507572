#include "views/win32/ListCommands.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "framework/Text.h"
#include "framework/win32/WaitCursor.h"
#include "views/RowOrder.h"
#include "views/TableText.h"
#include "views/WatchedTable.h"
#include "views/win32/FindDialog.h"
#include "views/win32/GoToAddressDialog.h"
#include "views/win32/ListResource.h"
#include "views/win32/NameDisplay.h"
#include "views/win32/RowWork.h"

using Framework::Win32::CHeaderControl;
using Framework::Win32::CListViewControl;
using Framework::Win32::CWaitCursor;

namespace {

// From this many selected rows on, a plain click or arrow key clears the
// selection in one message before the list handles it: Wine's list view
// deselects row by row, each one notified and redrawn on its own.
constexpr int kManySelected = 1000;

const wchar_t kTitle[] = L"Zentrel";
const wchar_t kNoMemory[] = L"There is not enough memory to do this. Nothing was changed.";

int g_modalDepth = 0;

// Counts the modal loops that list commands run.
class CModalScope
{
public:
    CModalScope() { ++g_modalDepth; }
    ~CModalScope() { --g_modalDepth; }
    CModalScope(const CModalScope&) = delete;
    CModalScope& operator=(const CModalScope&) = delete;
};

// Wine's list view sorts its rows by merging in place, moving row pointers
// with memmove: a sort costs in proportion to the pairs of rows it swaps
// (some 6.6e-11 s a pair: a million rows reversed, 5e11 pairs, took 33 s),
// while writing a row's texts anew costs some 1e-5 s. Past this many pairs
// a row, the rows are rewritten in the new order instead.
constexpr uint64_t kSwapsPerRewrittenRow = 150000;
// The list's own sort cannot be stopped: it is left at most this many pairs
// in all, about 2 s of work (200,000 rows reversed are 2e10 pairs, 1.3 s); a
// longer sort rewrites, which Esc stops.
constexpr uint64_t kMostSwapsInPlace = 30000000000ull;

// From this many rows on, Select All selects row by row itself, watched.
// Wine's list view selects every row in one message at some 2e-6 s a row
// in an ordinary list (notified row by row either way) and 1e-6 s in an
// owner-data one, whose rows are then not notified: row by row here costs
// about the same in the first, twice as much in the second, so that one
// is watched only past a second's work.
constexpr int kWatchedSelection = 100000;
constexpr int kWatchedOwnerDataSelection = 1000000;

// The steps of a model's sort of rows rows: one a row read, and some
// log2(rows) comparisons a row.
uint64_t SortSteps(uint64_t rows)
{
    uint64_t steps = rows;
    for (uint64_t left = rows; left > 1; left /= 2)
        steps += rows;
    return steps;
}

int CALLBACK CompareRanks(LPARAM first, LPARAM second, LPARAM ranks)
{
    const std::vector<unsigned>& rank = *reinterpret_cast<const std::vector<unsigned>*>(ranks);
    const size_t a = static_cast<size_t>(first);
    const size_t b = static_cast<size_t>(second);
    // Every row's lParam is its model row; a foreign one sorts last.
    const unsigned ra = a < rank.size() ? rank[a] : ~0u;
    const unsigned rb = b < rank.size() ? rank[b] : ~0u;
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

bool KeyDown(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

// Changes of many rows at once: the list does not draw meanwhile, so that
// each row changed is not invalidated on its own (a server round trip under
// Wine), and is repainted once at the end. Nested ones leave drawing off
// until the outermost ends: a clearing of the selection within a rewrite of
// a million rows that turned it back on made the rewrite take minutes.
class CBulkStateChange
{
public:
    CBulkStateChange(CListViewControl list, int& depth)
        : m_list(list)
        , m_depth(depth)
    {
        if (m_depth++ == 0)
            m_list.SetRedraw(false);
    }
    ~CBulkStateChange()
    {
        if (--m_depth > 0)
            return;
        m_list.SetRedraw(true);
        InvalidateRect(m_list.Handle(), nullptr, TRUE);
    }
    CBulkStateChange(const CBulkStateChange&) = delete;
    CBulkStateChange& operator=(const CBulkStateChange&) = delete;

private:
    CListViewControl m_list;
    int& m_depth;
};

std::wstring CopyFailedMessage(unsigned long long rows)
{
    const std::wstring what =
        rows == 1 ? L"The selected row" : L"The " + Framework::GroupedDecimalText(rows) + L" selected rows";
    return what + L" could not be copied: there is not enough memory. The clipboard is unchanged.";
}

} // namespace

bool IsListCommandModal()
{
    return g_modalDepth > 0;
}

CListCommands::CListCommands(HWND list, CTableModel& table, ListKind kind, CNameDisplay* names,
                             const wchar_t* findTitle, CSourceNamer* sources)
    : m_list(list)
    , m_table(table)
    , m_kind(kind)
    , m_names(table.HasDemangledNames() ? names : nullptr)
    , m_findTitle(findTitle)
    , m_sources(sources)
    , m_swapsPerRewrittenRow(kSwapsPerRewrittenRow)
{
    if (m_names != nullptr)
    {
        // A list that joins a document showing demangled names shows them too.
        if (m_names->IsDemangled())
            m_table.SetDemangled(true);
        m_names->Add(this);
    }
    // The list's procedure is replaced directly, the object found through
    // GWLP_USERDATA (which the list view leaves to its owner): the common
    // controls' subclassing looks a window property up twice per message,
    // each a server round trip under Wine.
    SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_previous =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListProcedure)));
    m_direct = CListViewControl(list, m_previous);
}

CListCommands::~CListCommands()
{
    const HWND list = m_list.Handle();
    if (IsWindow(list))
    {
        SetWindowLongPtrW(list, GWLP_USERDATA, 0);
        // Only when nobody replaced it since; else ListProcedure passes
        // every message on to the class's procedure from now on.
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(list, GWLP_WNDPROC)) == &ListProcedure)
            SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
    }
    if (m_names != nullptr)
        m_names->Remove(this);
}

LRESULT CALLBACK CListCommands::ListProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CListCommands* commands = reinterpret_cast<CListCommands*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (commands == nullptr)
        return CallWindowProcW(reinterpret_cast<WNDPROC>(GetClassLongPtrW(window, GCLP_WNDPROC)), window, message,
                               wParam, lParam);
    try
    {
        // A context menu asked for from the keyboard comes with no position.
        if (message == WM_CONTEXTMENU && lParam == -1)
        {
            commands->ShowContextMenuAtFocus();
            return 0;
        }
        commands->BeforeListInput(message, wParam);
    }
    catch (...)
    {
        commands->Tell(kNoMemory, MB_ICONERROR);
    }
    return CallWindowProcW(commands->m_previous, window, message, wParam, lParam);
}

void CListCommands::BeforeListInput(UINT message, WPARAM wParam)
{
    bool clears = false;
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)
        clears = (wParam & (MK_SHIFT | MK_CONTROL)) == 0;
    else if (message == WM_KEYDOWN && !KeyDown(VK_SHIFT) && !KeyDown(VK_CONTROL))
    {
        switch (wParam)
        {
        case VK_UP:
        case VK_DOWN:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
            clears = true;
            break;
        default:
            break;
        }
    }
    // The list then selects the clicked or reached row alone, as it would
    // have after deselecting the others itself.
    if (clears && m_list.GetSelectedCount() >= kManySelected)
    {
        const CWaitCursor wait;
        ClearSelection();
    }
}

unsigned CListCommands::ModelRow(int shown) const
{
    return shown < 0 ? static_cast<unsigned>(shown) : ModelRowAt(m_order, static_cast<size_t>(shown));
}

bool CListCommands::IsDemangled() const
{
    return m_names != nullptr ? m_names->IsDemangled() : m_ownDemangled;
}

void CListCommands::Tell(const std::wstring& message, UINT icon) const
{
    const CModalScope modal;
    MessageBoxW(GetAncestor(m_list.Handle(), GA_ROOT), message.c_str(), kTitle, icon);
    SetFocus(m_list.Handle());
}

bool CListCommands::OnNotify(const NMHDR* header)
{
    if (header == nullptr || header->hwndFrom != m_list.Handle())
        return false;
    try
    {
        switch (header->code)
        {
        case LVN_COLUMNCLICK:
            SortByColumn(reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem);
            return true;
        case LVN_KEYDOWN: {
            const WORD key = reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey;
            const bool control = KeyDown(VK_CONTROL);
            const bool shift = KeyDown(VK_SHIFT);
            if (control && !shift && key == 'A')
                SelectAll();
            else if (control && !shift && key == 'C')
                CopySelection();
            else if (control && !shift && key == 'F')
                Find();
            else if (control && !shift && key == 'G' && m_table.HasAddresses())
                GoToAddress();
            else if (!control && key == VK_F3)
                FindNext(shift);
            else
                return false;
            return true;
        }
        case NM_RCLICK: {
            POINT where = {};
            GetCursorPos(&where);
            ShowContextMenu(where);
            return true;
        }
        default:
            return false;
        }
    }
    catch (...)
    {
        // Each command keeps its state when it cannot get its memory; what
        // is left is saying so.
        Tell(kNoMemory, MB_ICONERROR);
        return true;
    }
}

void CListCommands::SortByColumn(int column)
{
    if (column < 0 || static_cast<unsigned>(column) >= m_table.GetColumnCount())
        return;
    const bool descending = column == m_sortColumn ? !m_descending : false;
    const CWaitCursor wait;
    try
    {
        // The model's sort, then (an ordinary list) its rows rewritten: two
        // steps a cell.
        const uint64_t rows = m_table.GetRowCount();
        const uint64_t rewrite = m_kind == ListKind::Ordinary ? rows * 2 * m_table.GetColumnCount() : 0;
        CRowWork work(m_list.Handle(), L"Sorting", SortSteps(rows) + rewrite);
        std::vector<unsigned> order = m_table.SortedRows(static_cast<unsigned>(column), descending, work);
        const std::vector<unsigned> positions = PositionsOf(order);
        if (m_kind == ListKind::OwnerData)
            MoveStates(positions);
        else if (ChooseReorderWay(m_order, positions, m_swapsPerRewrittenRow, kMostSwapsInPlace) == ReorderWay::Rewrite)
            RewriteRows(order, positions, work);
        else
            // The list compares ranks: whatever order the rows are in now,
            // the result is the one computed here. Selection and focus move
            // with their rows.
            m_list.SortItems(&CompareRanks, reinterpret_cast<LPARAM>(&positions));
        m_order.swap(order);
        m_sortColumn = column;
        m_descending = descending;
    }
    catch (const CWorkStopped&)
    {
        // Rows, arrows, selection and focus as they were.
        return;
    }
    catch (const std::bad_alloc&)
    {
        // Said with the size: a table's rows may be more than memory can sort.
        Tell(L"The " + Framework::GroupedDecimalText(m_table.GetRowCount()) +
                 L" rows could not be sorted: there is not enough memory for a table of this size. Their order is "
                 L"unchanged.",
             MB_ICONERROR);
        return;
    }
    ShowSortArrows();
    if (m_kind == ListKind::OwnerData)
        InvalidateRect(m_list.Handle(), nullptr, TRUE);
}

void CListCommands::MoveStates(const std::vector<unsigned>& positions)
{
    // Rows are positions: the selected and focused model rows are found
    // again at their new positions.
    const bool all = m_list.GetSelectedCount() == m_list.GetItemCount();
    const std::vector<unsigned> chosen = PositionsOfRows(all ? std::vector<unsigned>() : SelectedRows(), positions);
    const int focusedRow = m_list.GetFocusedItem();
    const std::vector<unsigned> focused = PositionsOfRows(
        focusedRow >= 0 ? std::vector<unsigned>{ModelRow(focusedRow)} : std::vector<unsigned>(), positions);
    const CBulkStateChange bulk(m_list, m_bulkDepth);
    if (!all)
        ClearSelection();
    for (unsigned row : chosen)
        m_list.SetItemState(static_cast<int>(row), LVIS_SELECTED, LVIS_SELECTED);
    for (unsigned row : focused)
        m_list.SetItemState(static_cast<int>(row), LVIS_FOCUSED, LVIS_FOCUSED);
}

void CListCommands::ShowSortArrows()
{
    CHeaderControl header(m_list.GetHeader());
    const int count = header.GetItemCount();
    for (int i = 0; i < count; ++i)
    {
        int format = 0;
        if (!header.GetItemFormat(i, format))
            continue;
        int shown = format & ~(HDF_SORTUP | HDF_SORTDOWN);
        if (i == m_sortColumn)
            shown |= m_descending ? HDF_SORTDOWN : HDF_SORTUP;
        if (shown != format)
            header.SetItemFormat(i, shown);
    }
}

void CListCommands::SelectAll()
{
    const int count = m_list.GetItemCount();
    if (count <= 0 || m_list.GetSelectedCount() == count)
        return;
    const CWaitCursor wait;
    const CBulkStateChange bulk(m_list, m_bulkDepth);
    if (count < (m_kind == ListKind::OwnerData ? kWatchedOwnerDataSelection : kWatchedSelection))
    {
        m_list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
        return;
    }
    // Each row a step, so that Esc stops it: the rows it selected are then
    // deselected again, the ones selected before stay so. Those are found
    // as the walk reaches them (the list looks for a selected row row by
    // row), and no more once all of them were passed.
    int unpassed = m_list.GetSelectedCount();
    int next = unpassed > 0 ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
    std::vector<int> passed;
    CRowWork work(m_list.Handle(), L"Selecting", static_cast<uint64_t>(count));
    int row = 0;
    bool stopped = false;
    try
    {
        for (; row < count; ++row)
        {
            work.Step();
            if (row != next)
            {
                m_direct.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
                continue;
            }
            passed.push_back(row);
            next = --unpassed > 0 ? m_list.GetNextItem(row, LVNI_SELECTED) : -1;
        }
    }
    catch (const CWorkStopped&)
    {
        stopped = true;
    }
    catch (const std::bad_alloc&)
    {
    }
    if (row == count)
        return;
    work.Close();
    CRowWork restoring(m_list.Handle(), L"Restoring the selection", static_cast<uint64_t>(row), false);
    size_t kept = 0;
    for (int back = 0; back < row; ++back)
    {
        restoring.Step();
        if (kept < passed.size() && passed[kept] == back)
            ++kept;
        else
            m_direct.SetItemState(back, 0, LVIS_SELECTED);
    }
    if (!stopped)
        throw std::bad_alloc();
}

void CListCommands::ClearSelection()
{
    const int selected = m_list.GetSelectedCount();
    if (selected <= 0)
        return;
    const CBulkStateChange bulk(m_list, m_bulkDepth);
    // A few rows: the list's search for selected rows reads every row before
    // them, so the rows this list selects itself (the focused row, the
    // selection mark) are tried first, and each is deselected alone; a find
    // among a million rows then touches none of the others.
    if (selected <= 2)
    {
        int found[2] = {-1, -1};
        int count = 0;
        for (int row : {m_list.GetFocusedItem(), m_list.GetSelectionMark()})
        {
            if (row >= 0 && row != found[0] && (m_list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED))
                found[count++] = row;
        }
        if (count == selected)
        {
            for (int i = 0; i < count; ++i)
                m_list.SetItemState(found[i], 0, LVIS_SELECTED);
            return;
        }
    }
    m_list.SetItemState(-1, 0, LVIS_SELECTED);
}

std::vector<int> CListCommands::SelectedPositions() const
{
    std::vector<int> rows;
    const int count = m_list.GetItemCount();
    const int selected = m_list.GetSelectedCount();
    if (selected <= 0)
        return rows;
    rows.reserve(static_cast<size_t>(selected));
    if (selected == count)
    {
        // All of them: no walk over the list.
        for (int row = 0; row < count; ++row)
            rows.push_back(row);
        return rows;
    }
    int row = -1;
    while ((row = m_list.GetNextItem(row, LVNI_SELECTED)) >= 0 && row < count)
    {
        rows.push_back(row);
        if (rows.size() > static_cast<size_t>(count))
            break; // a list that answers in circles
    }
    return rows;
}

std::vector<unsigned> CListCommands::SelectedRows() const
{
    const std::vector<int> shown = SelectedPositions();
    std::vector<unsigned> rows;
    rows.reserve(shown.size());
    for (int row : shown)
        rows.push_back(ModelRow(row));
    return rows;
}

bool CListCommands::CopySelection(bool withHeaders)
{
    const int selected = m_list.GetSelectedCount();
    if (selected <= 0)
        return false;
    std::vector<unsigned> rows;
    uint64_t length = 0;
    HGLOBAL memory = nullptr;
    const CWaitCursor wait;
    // Each row counted and written a step; Esc leaves the clipboard as it
    // was.
    CRowWork work(m_list.Handle(), L"Copying", 2 * static_cast<uint64_t>(selected));
    const CWatchedTable watched(m_table, work);
    try
    {
        rows = SelectedRows();
        // Counted first, so that the clipboard's memory is had once and
        // filled in place: the text is never held twice.
        length = CopiedTextLength(watched, rows, withHeaders) + 1;
        const uint64_t bytes = length * sizeof(wchar_t);
        if (bytes / sizeof(wchar_t) == length && bytes <= static_cast<uint64_t>(SIZE_MAX))
            memory = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(bytes));
    }
    catch (const CWorkStopped&)
    {
        return false;
    }
    catch (const std::bad_alloc&)
    {
        memory = nullptr;
    }
    if (memory == nullptr)
    {
        Tell(CopyFailedMessage(static_cast<unsigned long long>(selected)), MB_ICONERROR);
        return false;
    }
    wchar_t* target = static_cast<wchar_t*>(GlobalLock(memory));
    if (target == nullptr)
    {
        GlobalFree(memory);
        return false;
    }
    try
    {
        wchar_t* end = WriteCopiedText(watched, rows, withHeaders, target);
        *end = L'\0';
    }
    catch (const CWorkStopped&)
    {
        GlobalUnlock(memory);
        GlobalFree(memory);
        return false;
    }
    catch (const std::bad_alloc&)
    {
        // A cell's text that did not fit while the text was written.
        GlobalUnlock(memory);
        GlobalFree(memory);
        Tell(CopyFailedMessage(static_cast<unsigned long long>(selected)), MB_ICONERROR);
        return false;
    }
    GlobalUnlock(memory);

    if (!OpenClipboard(m_list.Handle()))
    {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    // The clipboard owns the memory once it took it.
    if (!placed)
        GlobalFree(memory);
    return placed;
}

void CListCommands::Find()
{
    std::wstring text = m_findText;
    bool matchCase = m_matchCase;
    bool confirmed = false;
    {
        const CModalScope modal;
        confirmed = ShowFindDialog(m_list.Handle(), m_findTitle, text, matchCase);
    }
    SetFocus(m_list.Handle());
    if (!confirmed || text.empty())
        return;
    m_findText.swap(text);
    m_matchCase = matchCase;
    Search(false);
}

void CListCommands::FindNext(bool backwards)
{
    if (m_findText.empty())
    {
        Find();
        return;
    }
    Search(backwards);
}

void CListCommands::Search(bool backwards)
{
    const int focused = m_list.GetFocusedItem();
    int row = -1;
    try
    {
        const CWaitCursor wait;
        // Each row a step; Esc leaves the selection as it was.
        CRowWork work(m_list.Handle(), L"Searching", m_table.GetRowCount());
        const CWatchedTable watched(m_table, work);
        // From the focused row straight over the table: nothing is built per
        // search, so F3 to a nearby match costs only the rows in between.
        row = FindRow(watched, m_order, focused, backwards, m_findText, m_matchCase);
    }
    catch (const CWorkStopped&)
    {
        return;
    }
    catch (const std::bad_alloc&)
    {
        Tell(L"The rows could not be searched: there is not enough memory.", MB_ICONERROR);
        return;
    }
    if (row < 0)
    {
        Tell(m_table.NotFoundMessage(Framework::ShortenedForMessage(m_findText)), MB_ICONINFORMATION);
        return;
    }
    SelectOnly(row);
}

void CListCommands::SelectOnly(int row)
{
    ClearSelection();
    m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.SetSelectionMark(row);
    m_list.EnsureVisible(row, false);
}

void CListCommands::GoToAddress()
{
    if (!m_table.HasAddresses())
        return;
    int row = -1;
    bool found = false;
    {
        const CModalScope modal;
        found = ShowGoToAddressDialog(m_list.Handle(), m_table, m_order, m_sources, row);
    }
    SetFocus(m_list.Handle());
    if (found && row >= 0 && row < m_list.GetItemCount())
        SelectOnly(row);
}

void CListCommands::Rewrite(unsigned column, const CTableModel& table, int rows, int& written)
{
    written = 0;
    if (m_kind == ListKind::OwnerData)
    {
        InvalidateRect(m_list.Handle(), nullptr, TRUE);
        return;
    }
    const CBulkStateChange bulk(m_list, m_bulkDepth);
    const int count = std::min(rows, m_list.GetItemCount());
    std::wstring text;
    for (; written < count; ++written)
    {
        text.clear();
        table.AppendCellText(ModelRow(written), column, text);
        // Straight to the list view's own procedure, as the fill does.
        if (!m_direct.SetItemText(written, static_cast<int>(column), text.c_str()))
            throw std::bad_alloc();
    }
}

void CListCommands::RewriteRows(const std::vector<unsigned>& order, const std::vector<unsigned>& positions,
                                CRowWork& work)
{
    // Selection and focus go with their model rows.
    const int count = m_list.GetItemCount();
    if (count < 0 || static_cast<size_t>(count) != order.size())
        throw std::bad_alloc(); // a list that lost rows: leave it as it is
    const bool all = m_list.GetSelectedCount() == count;
    // Where they are now, should the rows have to go back.
    const std::vector<int> shownRows = all ? std::vector<int>() : SelectedPositions();
    std::vector<unsigned> chosen;
    chosen.reserve(shownRows.size());
    for (int row : shownRows)
        chosen.push_back(ModelRow(row));
    const int focusedRow = m_list.GetFocusedItem();
    const std::vector<unsigned> focused =
        focusedRow >= 0 ? std::vector<unsigned>{ModelRow(focusedRow)} : std::vector<unsigned>();

    const CBulkStateChange bulk(m_list, m_bulkDepth);
    if (!all)
        ClearSelection();
    const unsigned columns = m_table.GetColumnCount();
    std::wstring text;
    std::wstring shown;
    // Row row becomes model row to (from model row from), its texts from
    // table; false when the list could not keep a text.
    auto write = [&](const CTableModel& table, int row, unsigned to, unsigned from) {
        for (unsigned column = 0; column < columns; ++column)
        {
            text.clear();
            table.AppendCellText(to, column, text);
            if (column > 0)
            {
                shown.clear();
                table.AppendCellText(from, column, shown);
                if (shown == text)
                    continue;
            }
            LVITEMW item = {};
            item.mask = LVIF_TEXT | (column == 0 ? LVIF_PARAM : 0);
            item.iItem = row;
            item.iSubItem = static_cast<int>(column);
            item.pszText = const_cast<wchar_t*>(text.c_str());
            item.lParam = static_cast<LPARAM>(to);
            if (!m_direct.SetItem(item))
                return false;
        }
        return true;
    };
    // Each cell read a step (two a column past the first).
    const uint64_t stepsPerRow = 2 * static_cast<uint64_t>(columns);
    size_t row = 0;
    bool stopped = false;
    try
    {
        const CWatchedTable watched(m_table, work);
        for (; row < order.size(); ++row)
        {
            const unsigned was = ModelRow(static_cast<int>(row));
            if (order[row] != was && !write(watched, static_cast<int>(row), order[row], was))
                throw std::bad_alloc();
        }
    }
    catch (const CWorkStopped&)
    {
        stopped = true;
    }
    catch (const std::bad_alloc&)
    {
    }
    if (row == order.size())
    {
        for (unsigned at : PositionsOfRows(chosen, positions))
            m_direct.SetItemState(static_cast<int>(at), LVIS_SELECTED, LVIS_SELECTED);
        for (unsigned at : PositionsOfRows(focused, positions))
            m_direct.SetItemState(static_cast<int>(at), LVIS_FOCUSED, LVIS_FOCUSED);
        return;
    }
    // Back to the rows as they were (the one stopped in too), as far as they
    // fit again, with their selection and focus.
    work.Close();
    try
    {
        CRowWork restoring(m_list.Handle(), L"Restoring the order", (row + 1) * stepsPerRow, false);
        const CWatchedTable watched(m_table, restoring);
        for (size_t back = 0; back <= row; ++back)
            write(watched, static_cast<int>(back), ModelRow(static_cast<int>(back)), order[back]);
    }
    catch (const std::bad_alloc&)
    {
    }
    for (int at : shownRows)
        m_list.SetItemState(at, LVIS_SELECTED, LVIS_SELECTED);
    if (focusedRow >= 0)
        m_list.SetItemState(focusedRow, LVIS_FOCUSED, LVIS_FOCUSED);
    if (stopped)
        throw CWorkStopped();
    throw std::bad_alloc();
}

void CListCommands::ApplyDemangled(bool demangled, CRowWork& work)
{
    if (!m_table.SetDemangled(demangled, work))
        return;
    int written = 0;
    try
    {
        // The names are the first column of every table that has them.
        const CWatchedTable watched(m_table, work);
        Rewrite(0, watched, m_list.GetItemCount(), written);
    }
    catch (...)
    {
        // Out of memory or stopped: back to the names the list showed (the
        // row it stopped in too), as far as they fit again.
        work.Close();
        m_table.SetDemangled(!demangled);
        try
        {
            CRowWork restoring(m_list.Handle(), L"Restoring the names", static_cast<uint64_t>(written) + 1, false);
            const CWatchedTable watched(m_table, restoring);
            int restored = 0;
            Rewrite(0, watched, written + 1, restored);
        }
        catch (const std::bad_alloc&)
        {
        }
        throw;
    }
}

bool CListCommands::SetDemangled(bool demangled)
{
    if (!m_table.HasDemangledNames() || demangled == IsDemangled())
        return true;
    const std::vector<CListCommands*> lists =
        m_names != nullptr ? m_names->GetLists() : std::vector<CListCommands*>{this};
    const CWaitCursor wait;
    size_t done = 0;
    bool stopped = false;
    try
    {
        // One watched work over every list's rows: each name looked at,
        // and rewritten where the list holds its texts.
        uint64_t steps = 0;
        for (const CListCommands* list : lists)
        {
            const uint64_t rows = list->m_table.GetRowCount();
            steps += list->m_kind == ListKind::Ordinary ? 2 * rows : rows;
        }
        CRowWork work(m_list.Handle(), L"Switching names", steps);
        for (; done < lists.size(); ++done)
            lists[done]->ApplyDemangled(demangled, work);
    }
    catch (const CWorkStopped&)
    {
        stopped = true;
    }
    catch (const std::bad_alloc&)
    {
    }
    if (done < lists.size())
    {
        // The lists switched before the one that failed or stopped go back.
        for (size_t i = 0; i < done; ++i)
        {
            try
            {
                CRowWork restoring(m_list.Handle(), L"Restoring the names",
                                   static_cast<uint64_t>(std::max(lists[i]->m_list.GetItemCount(), 0)), false);
                lists[i]->ApplyDemangled(!demangled, restoring);
            }
            catch (const std::bad_alloc&)
            {
            }
        }
        if (!stopped)
            Tell(L"The names could not be switched: there is not enough memory. They are shown as they were.",
                 MB_ICONERROR);
        return false;
    }
    if (m_names != nullptr)
        m_names->Set(demangled);
    else
        m_ownDemangled = demangled;
    return true;
}

void CListCommands::ShowContextMenuAtFocus()
{
    // Below the focused row's name, or at the list's corner without one.
    POINT where = {0, 0};
    const int focused = m_list.GetFocusedItem();
    RECT row = {};
    if (focused >= 0 && m_list.GetItemRect(focused, row, LVIR_LABEL))
        where = {row.left, row.bottom};
    ClientToScreen(m_list.Handle(), &where);
    ShowContextMenu(where);
}

void CListCommands::ShowContextMenu(POINT screen)
{
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr)
        return;
    const bool anySelected = m_list.GetSelectedCount() > 0;
    const UINT grayed = anySelected ? 0 : MF_GRAYED;
    AppendMenuW(menu, MF_STRING | grayed, ID_LIST_COPY, L"Copy");
    AppendMenuW(menu, MF_STRING, ID_LIST_SELECT_ALL, L"Select All");
    AppendMenuW(menu, MF_STRING | grayed, ID_LIST_COPY_WITH_NAMES, L"Copy with Column Names");
    if (m_table.HasDemangledNames())
        AppendMenuW(menu, MF_STRING | (IsDemangled() ? MF_CHECKED : 0), ID_LIST_DEMANGLE, L"Show Demangled Names");
    if (m_table.HasAddresses())
        AppendMenuW(menu, MF_STRING, ID_LIST_GO_TO_ADDRESS, L"Go to Address...");
    UINT command = 0;
    {
        const CModalScope modal;
        command = static_cast<UINT>(
            TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_list.Handle(), nullptr));
    }
    DestroyMenu(menu);
    switch (command)
    {
    case ID_LIST_COPY:
        CopySelection();
        break;
    case ID_LIST_SELECT_ALL:
        SelectAll();
        break;
    case ID_LIST_COPY_WITH_NAMES:
        CopySelection(true);
        break;
    case ID_LIST_DEMANGLE:
        SetDemangled(!IsDemangled());
        break;
    case ID_LIST_GO_TO_ADDRESS:
        GoToAddress();
        break;
    default:
        break;
    }
}
