// The symbol lists' commands: sorting by a header click, Ctrl+A, Ctrl+C and
// the context menu, Ctrl+F with F3 and Shift+F3. The page hands its list's
// notifications here; the keys and texts come from the table, not from the
// cells, and are read on the first command, so a page that is only looked at
// costs nothing more.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "views/SymbolRows.h"
#include "views/SymbolTable.h"

class CELF;

class CSymbolListCommands
{
public:
    // list: a report list whose row i, as filled, is entry i of the table
    // (lParam i), and which nothing but these commands reorders.
    CSymbolListCommands(HWND list, const CELF& elf, const char* tableName);
    ~CSymbolListCommands();

    // A notification from the list; true when it was one of the commands.
    bool OnNotify(const NMHDR* header);

    // Sorts by column: ascending, descending on a repeat of the same column.
    void SortByColumn(int column);
    void SelectAll();
    // The selected rows to the clipboard; false when none is selected or
    // the clipboard cannot be had.
    bool CopySelection();
    // Asks for the text; Enter searches from the row after the focused one.
    void Find();
    // The last text again, forwards or backwards; asks when there is none.
    void FindNext(bool backwards);
    void ShowContextMenu(POINT screen);
    // The same menu from the keyboard (Shift+F10, the menu key).
    void ShowContextMenuAtFocus();

    // The column sorted by and its direction; -1 before the first sort.
    int GetSortColumn() const { return m_sortColumn; }
    bool IsDescending() const { return m_descending; }

private:
    CSymbolRows& Rows();
    void ShowSortArrows();
    std::vector<unsigned> SelectedIndices() const;
    void SelectOnly(int row);
    void Search(bool backwards);

    HWND m_list;
    CSymbolTable m_table;
    std::unique_ptr<CSymbolRows> m_rows;
    // Row shown -> entry index; empty while rows are in table order.
    std::vector<unsigned> m_order;
    int m_sortColumn = -1;
    bool m_descending = false;
    std::wstring m_findText;
    bool m_matchCase = false;
};
