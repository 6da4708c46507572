// The commands of every list page, over the CTableModel it shows: sorting by
// a header click, Ctrl+A, Ctrl+C, the context menu (Copy, Select All, Copy
// with Column Names, Show Demangled Names, Go to Address...), Ctrl+F with F3
// and Shift+F3, Ctrl+G. The menu and the keys come from one table of
// commands (views/win32/ListCommandTable.h), to which a page adds its own;
// the work is its parts': the selection, the order, the clipboard and Find,
// each over the list's typed wrapper. Texts, keys and names come from the
// table, never from the list's cells. No exception leaves a command: one
// that cannot get its memory says so and leaves the list, its selection and
// the clipboard as they were.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

#include "framework/win32/Controls.h"
#include "views/TableModel.h"
#include "views/win32/ListClipboard.h"
#include "views/win32/ListCommandTable.h"
#include "views/win32/ListFind.h"
#include "views/win32/ListModal.h"
#include "views/win32/ListOrder.h"
#include "views/win32/ListSelection.h"

class CElfDocument;
class CNameDisplay;
class CRowWork;
class CSourceNamer;

class CListCommands
{
public:
    // list: a report list showing table in the model's order, which nothing
    // but these commands reorders; table must outlive the object. names:
    // the document's shared "Show Demangled Names" state, or null for a list
    // of its own; used only when the table has names. findTitle: the Find
    // dialog's, which names what the list holds (kept, not copied). sources:
    // the document's source positions for Go to Address, or null (it must
    // outlive the object). The list's procedure and GWLP_USERDATA are the
    // object's while it exists.
    CListCommands(HWND list, CTableModel& table, ListKind kind, CNameDisplay* names, const wchar_t* findTitle = L"Find",
                  CSourceNamer* sources = nullptr);
    ~CListCommands();
    CListCommands(const CListCommands&) = delete;
    CListCommands& operator=(const CListCommands&) = delete;

    // A command of the page's own, after the list's: its menu item (when it
    // has a text) and its key. Its id must differ from the others'.
    void AddCommand(ListCommand command) { m_commands.Add(std::move(command)); }
    // "Resolve Addresses..." (Ctrl+Shift+G) over the document's addresses,
    // the row it goes to one of this list's: a list of a document's page
    // offers it (document must outlive the object).
    void OfferResolveAddresses(CElfDocument& document);
    const CListCommandTable& GetCommandTable() const { return m_commands; }

    // A notification from the list; true when it was one of the commands.
    bool OnNotify(const NMHDR* header);

    // Sorts by column: ascending, descending on a repeat of the same column.
    void SortByColumn(int column) { m_order.SortByColumn(column); }
    void SelectAll() { m_selection.SelectAll(); }
    // The selected rows (after a line of the column names when withHeaders)
    // to the clipboard; false when none is selected, the clipboard cannot be
    // had or the text does not fit (which the user is told).
    bool CopySelection(bool withHeaders = false) { return m_clipboard.CopySelection(withHeaders); }
    // Asks for the text; Enter searches from the row after the focused one.
    void Find() { m_find.Find(); }
    // The last text again, forwards or backwards; asks when there is none.
    void FindNext(bool backwards) { m_find.FindNext(backwards); }
    // What the find dialog's Enter sets, without the dialog and the search.
    void SetFindText(const std::wstring& text, bool matchCase) { m_find.SetFindText(text, matchCase); }
    // The Go to Address dialog; the row it finds is selected alone.
    void GoToAddress();
    // Selects alone the row shown that holds address (Go to Address's rule)
    // and scrolls to it; false, changing nothing, when no row holds it.
    bool GoToAddress(uint32_t address);
    // The row shown that has the focus; -1 when none has.
    int GetFocusedRow() const { return m_list.GetFocusedItem(); }
    // Selects alone the row shown and scrolls to it.
    void SelectOnly(int row) { m_selection.SelectOnly(row); }
    // The Resolve Addresses dialog; the row it goes to is selected alone.
    void ResolveAddresses();
    // Show Demangled Names for every list sharing the state; false when the
    // names could not be switched (the user is told) or Esc stopped it:
    // nothing changed.
    bool SetDemangled(bool demangled);
    // The context menu of the commands offered, at a point of the screen.
    void ShowContextMenu(POINT screen);
    // The same menu from the keyboard (Shift+F10, the menu key).
    void ShowContextMenuAtFocus();

    // The column sorted by and its direction; -1 before the first sort.
    int GetSortColumn() const { return m_order.GetSortColumn(); }
    bool IsDescending() const { return m_order.IsDescending(); }
    // Row shown -> model row; empty while rows are in the model's order.
    const std::vector<unsigned>& GetOrder() const { return m_order.GetOrder(); }
    unsigned ModelRow(int shown) const { return m_order.ModelRow(shown); }
    bool IsDemangled() const;

    // This list's side of SetDemangled: the table's names switched and the
    // list's texts rewritten, each row a step of work. Throws std::bad_alloc
    // or CWorkStopped with the table and the list as they were.
    void ApplyDemangled(bool demangled, CRowWork& work);

    // How many pairs of rows an ordinary list's own sort may swap, per row,
    // before a sort writes the rows anew instead (views/RowOrder.h); the
    // costs measured under Wine set it, and tests reach either way with it.
    void SetSwapsPerRewrittenRow(uint64_t swaps) { m_order.SetSwapsPerRewrittenRow(swaps); }

private:
    static LRESULT CALLBACK ListProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The list's own rows of the command table.
    void AddListCommands();
    void Tell(const std::wstring& message, UINT icon) const { TellFromList(m_list.Handle(), message, icon); }

    Framework::Win32::CListViewControl m_list;
    WNDPROC m_previous = nullptr; // the list's procedure before ours
    CTableModel& m_table;
    ListKind m_kind;
    CNameDisplay* m_names;
    CSourceNamer* m_sources;
    CElfDocument* m_document = nullptr; // with Resolve Addresses
    bool m_ownDemangled = false;        // without a shared state
    CListSelection m_selection;
    CListOrder m_order;
    CListClipboard m_clipboard;
    CListFind m_find;
    CListCommandTable m_commands;
};
