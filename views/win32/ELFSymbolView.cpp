#include "views/win32/ELFSymbolView.h"

#include <new>

#include "elf/Elf.h"
#include "framework/win32/Controls.h"
#include "framework/win32/MemoryRoom.h"
#include "views/ElfTexts.h"
#include "views/ElfDocument.h"
#include "views/ShownRows.h"
#include "views/SymbolTableModel.h"
#include "views/win32/ListCommands.h"
#include "views/win32/NameDisplay.h"

using namespace Framework::Win32;

namespace {

const wchar_t kClassName[] = L"CELFSymbolView";

// Whether row holds texts whole: Wine's list view keeps a text it has no
// memory for as it was, for a new row none, and reports success. The first
// character of each is enough to tell.
bool HoldsTexts(const CListViewControl& list, int row, const SymbolTexts& texts, const std::wstring* version)
{
    wchar_t first[2] = L"";
    for (int column = 0; column < SymbolColumnCount; ++column)
    {
        list.GetItemText(row, column, first, 2);
        if (first[0] != texts[column].c_str()[0])
            return false;
    }
    if (version == nullptr)
        return true;
    list.GetItemText(row, SymbolColumnVersion, first, 2);
    return first[0] == version->c_str()[0];
}

} // namespace

CELFSymbolView::CELFSymbolView(HWND parent, CELF* elf, const char* tableName, CNameDisplay* names,
                               CElfDocument* document)
    // Made under the window that passes its notifications on, then moved
    // here: freed fast once retired (views/win32/RetiredLists.h).
    : CListPage(kClassName, parent, 0, true)
    , m_elf(elf)
    , m_tableName(tableName)
{
    try
    {
        m_table.reset(new CSymbolTableModel(*m_elf, m_tableName, document));
        Pane().SetColumns(*m_table);
        ArrangeToParent();

        // Set once from the first size; later resizes keep them.
        CListView& view = Pane().GetView();
        const RECT client = view.GetClientRect();
        const int width = client.right - client.left;
        const int columns = static_cast<int>(m_table->GetColumnCount());
        view.SetColumnWidth(0, width / 3);
        for (int i = 1; i < columns; ++i)
            view.SetColumnWidth(i, width / 4);

        if (names != nullptr)
            m_table->ShareDemangledNames(names->GetDemangledNames());
        if (names != nullptr && names->IsDemangled())
            m_table->SetDemangled(true);
        const unsigned shown = ListSymbols();
        CTableModel* listed = m_table.get();
        if (shown < m_table->GetRowCount())
        {
            m_shownRows.reset(new CFirstRowsTable(*m_table, shown));
            listed = m_shownRows.get();
            Pane().SetRowsLine(ShownRowsLineForMemory(m_table->GetRowCount(), shown));
            ArrangeToParent();
        }
        Pane().SetCommands(std::unique_ptr<CListCommands>(
            new CListCommands(GetList(), *listed, ListKind::Ordinary, names, L"Find Symbol",
                              document != nullptr ? document->GetSourceNamer() : nullptr)));
        if (document != nullptr)
            Pane().GetCommands()->OfferResolveAddresses(*document);
    }
    catch (...)
    {
        // The destructor does not run for a constructor that throws; the
        // list is retired as the page goes.
        Destroy();
        throw;
    }
    Pane().GetView().Redraw();
}

CELFSymbolView::~CELFSymbolView()
{
    // Destroying the page retires the list (OnDestroy) while the table is
    // there; a page whose window went before did that then.
    Destroy();
}

unsigned CELFSymbolView::ListSymbols()
{
    const CSymbolTableModel& table = *m_table;
    // The list updates its scroll state on every insertion while drawing is
    // on, hidden or not, which makes filling it quadratic: 200,000 symbols
    // took minutes. Drawing is switched back on before the caller redraws.
    CListView& view = Pane().GetView();
    view.Control().SetRedraw(false);
    view.DeleteAllItems();
    const unsigned count = table.GetRowCount();
    // Straight to the list's own procedure: the fill sends 1.4 million
    // messages for 200,000 rows, and SendMessageW adds its dispatch to each.
    CListViewControl list(view.hwnd, reinterpret_cast<WNDPROC>(GetWindowLongPtrW(view.hwnd, GWLP_WNDPROC)));
    const MemoryRoom before = MeasureMemoryRoom();
    // A list refuses a row or a text when memory runs out; it keeps the rows
    // before the first it could not hold whole.
    unsigned rows = 0;
    for (; rows < count; ++rows)
    {
        // Empty rows, so appending gives the same list as inserting each at
        // the top, without moving all earlier rows every time. The model row
        // goes with the row: sorting compares by it.
        LVITEMW item = LVITEMW();
        item.mask = LVIF_PARAM;
        item.iItem = static_cast<int>(rows);
        item.lParam = static_cast<LPARAM>(rows);
        if (list.InsertItem(item) != static_cast<int>(rows))
            break;
    }
    const bool versions = table.GetColumnCount() > SymbolColumnCount;
    std::wstring version;
    unsigned written = 0;
    try
    {
        for (; written < rows; ++written)
        {
            const int row = static_cast<int>(written);
            const SymbolTexts texts = table.GetTexts(written);
            bool whole = true;
            for (int column = 0; column < SymbolColumnCount && whole; ++column)
                whole = list.SetItemText(row, column, texts[column].c_str());
            if (whole && versions)
            {
                version.clear();
                table.AppendCellText(written, SymbolColumnVersion, version);
                whole = list.SetItemText(row, SymbolColumnVersion, version.c_str());
            }
            if (!whole)
                break;
        }
    }
    catch (const std::bad_alloc&)
    {
        // The texts of row written did not fit.
    }
    // A text the list had no memory for may have been dropped without a
    // word; only then is every row read back, which costs a quarter of the
    // fill.
    if (CouldHaveRunShort(before, MeasureMemoryRoom()))
    {
        unsigned whole = 0;
        try
        {
            for (; whole < written; ++whole)
            {
                version.clear();
                if (versions)
                    table.AppendCellText(whole, SymbolColumnVersion, version);
                if (!HoldsTexts(list, static_cast<int>(whole), table.GetTexts(whole), versions ? &version : nullptr))
                    break;
            }
        }
        catch (const std::bad_alloc&)
        {
            // The row's texts could not be made again to be compared.
        }
        written = whole;
    }
    // No row shows empty or partial texts. The last rows go first, so that
    // no row moves.
    for (int last = list.GetItemCount() - 1; last >= static_cast<int>(written); --last)
        if (!list.DeleteItem(last))
            throw std::bad_alloc();
    if (written == 0 && count > 0)
        throw std::bad_alloc();
    list.SetRedraw(true);
    return written;
}
