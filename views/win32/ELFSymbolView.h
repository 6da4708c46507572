// The page of the tree items "Symbols" and "Dynamic Symbols": the entries of
// ".symtab" (or ".dynsym") in a six-column report list, filled once in table
// order; the list's commands may reorder and copy its rows afterwards.
#pragma once

#include "framework/win32/Window.h"
#include "views/SymbolTable.h"

class CELF;
class CSymbolListCommands;

namespace Framework {
namespace Win32 {
class CListView;
}
} // namespace Framework

class CELFSymbolView : public Framework::Win32::CWindow
{
public:
    // Hidden and disabled, the list filled from the first section named
    // tableName (".symtab" or ".dynsym"; kept, not copied).
    CELFSymbolView(HWND parent, CELF* elf, const char* tableName = CSymbolTable::SymbolTableName);
    virtual ~CELFSymbolView();

    // Handled here: no default processing.
    int OnSize(unsigned int sizeType, unsigned int width, unsigned int height) override;
    // The list's header clicks, keys and right-clicks go to its commands.
    int OnNotify(WPARAM controlId, NMHDR* header) override;
    // Shift+F10 and the menu key on the list open its right-click menu;
    // every other message gets the default processing.
    int OnWndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CSymbolListCommands* GetCommands() const { return m_commands; }

    void ArrangeToParent();
    void ListSymbols();
    // The page is about to go: the list leaves the window tree and is
    // emptied and destroyed a slice at a time while the program is idle,
    // since the list view frees its rows in time quadratic in their count.
    // Should the process end first, the system frees the list. The destructor
    // does it when nobody did before.
    void RetireList();

private:
    Framework::Win32::CListView* m_listView;
    CELF* m_elf;
    const char* m_tableName;
    CSymbolListCommands* m_commands = nullptr;
};
