// The commands of every list page, over the CTableModel it shows: sorting by
// a header click, Ctrl+A, Ctrl+C, the context menu (Copy, Select All, Copy
// with Column Names, Show Demangled Names, Go to Address...), Ctrl+F with F3
// and Shift+F3, Ctrl+G. Texts, keys and names come from the table, never
// from the list's cells. No exception leaves a command: one that cannot get
// its memory says so and leaves the list, its selection and the clipboard as
// they were.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

#include "framework/win32/Controls.h"
#include "views/TableModel.h"

class CNameDisplay;
class CRowWork;
class CSourceNamer;

enum class ListKind
{
    // The list holds its texts; each row's lParam is its model row.
    Ordinary,
    // LVS_OWNERDATA: the page answers LVN_GETDISPINFO through ModelRow.
    OwnerData
};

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

    // A notification from the list; true when it was one of the commands.
    bool OnNotify(const NMHDR* header);

    // Sorts by column: ascending, descending on a repeat of the same column.
    void SortByColumn(int column);
    void SelectAll();
    // The selected rows (after a line of the column names when withHeaders)
    // to the clipboard; false when none is selected, the clipboard cannot be
    // had or the text does not fit (which the user is told).
    bool CopySelection(bool withHeaders = false);
    // Asks for the text; Enter searches from the row after the focused one.
    void Find();
    // The last text again, forwards or backwards; asks when there is none.
    void FindNext(bool backwards);
    // What the find dialog's Enter sets, without the dialog and the search.
    void SetFindText(const std::wstring& text, bool matchCase)
    {
        m_findText = text;
        m_matchCase = matchCase;
    }
    // The Go to Address dialog; the row it finds is selected alone.
    void GoToAddress();
    // Show Demangled Names for every list sharing the state; false when the
    // names could not be switched (the user is told) or Esc stopped it:
    // nothing changed.
    bool SetDemangled(bool demangled);
    void ShowContextMenu(POINT screen);
    // The same menu from the keyboard (Shift+F10, the menu key).
    void ShowContextMenuAtFocus();

    // The column sorted by and its direction; -1 before the first sort.
    int GetSortColumn() const { return m_sortColumn; }
    bool IsDescending() const { return m_descending; }
    // Row shown -> model row; empty while rows are in the model's order.
    const std::vector<unsigned>& GetOrder() const { return m_order; }
    unsigned ModelRow(int shown) const;
    bool IsDemangled() const;

    // This list's side of SetDemangled: the table's names switched and the
    // list's texts rewritten, each row a step of work. Throws std::bad_alloc
    // or CWorkStopped with the table and the list as they were.
    void ApplyDemangled(bool demangled, CRowWork& work);

    // How many pairs of rows an ordinary list's own sort may swap, per row,
    // before a sort writes the rows anew instead (views/RowOrder.h); the
    // costs measured under Wine set it, and tests reach either way with it.
    void SetSwapsPerRewrittenRow(uint64_t swaps) { m_swapsPerRewrittenRow = swaps; }

private:
    static LRESULT CALLBACK ListProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void BeforeListInput(UINT message, WPARAM wParam);
    void ShowSortArrows();
    // The selected rows shown, in order, and their model rows.
    std::vector<int> SelectedPositions() const;
    std::vector<unsigned> SelectedRows() const;
    void SelectOnly(int row);
    void ClearSelection();
    void Search(bool backwards);
    // The first rows rows' texts of column written anew from table;
    // written: the rows done, should it throw.
    void Rewrite(unsigned column, const CTableModel& table, int rows, int& written);
    // An ordinary list's rows written anew in order (row -> model row;
    // position is its inverse), when that is cheaper than LVM_SORTITEMS.
    // Each cell read a step of work. Throws std::bad_alloc or CWorkStopped
    // with the rows as they were.
    void RewriteRows(const std::vector<unsigned>& order, const std::vector<unsigned>& positions, CRowWork& work);
    // An owner-data list's selection and focus moved to the rows' positions.
    void MoveStates(const std::vector<unsigned>& positions);
    void Tell(const std::wstring& message, UINT icon) const;

    Framework::Win32::CListViewControl m_list;
    WNDPROC m_previous = nullptr; // the list's procedure before ours
    // The same list, its messages straight to m_previous.
    Framework::Win32::CListViewControl m_direct;
    CTableModel& m_table;
    ListKind m_kind;
    CNameDisplay* m_names;
    const wchar_t* m_findTitle;
    CSourceNamer* m_sources;
    bool m_ownDemangled = false; // without a shared state
    std::vector<unsigned> m_order;
    int m_sortColumn = -1;
    bool m_descending = false;
    std::wstring m_findText;
    bool m_matchCase = false;
    uint64_t m_swapsPerRewrittenRow;
    int m_bulkDepth = 0; // changes of many rows under way, nested
};

// True while a list command runs a modal loop (a dialog, a menu, a message
// box): its list's page must not go meanwhile, so a file dropped then waits.
bool IsListCommandModal();
