// The page of the tree items "Symbols" and "Dynamic Symbols": the entries of
// ".symtab" (or ".dynsym") in a six-column report list, filled once in table
// order; the list's commands may reorder and copy its rows afterwards. A
// list that runs out of memory keeps the first rows it could hold, under a
// line that says how many there are.
#pragma once

#include <memory>

#include "framework/win32/Window.h"
#include "elf/SymbolTable.h"

class CELF;
class CListCommands;
class CNameDisplay;
class CElfDocument;
class CSymbolTableModel;
class CTableModel;

namespace Framework {
namespace Win32 {
class CListView;
class CStatic;
} // namespace Win32
} // namespace Framework

class CELFSymbolView : public Framework::Win32::CWindow
{
public:
    // Hidden and disabled, the list filled from the first section named
    // tableName (".symtab" or ".dynsym"; kept, not copied). names: the
    // document's "Show Demangled Names" state, or null for one of the page's
    // own. document: the document of elf, whose source positions and
    // index of the symbols' addresses Go to Address reads, or null for a
    // page shown alone; it must outlive the page.
    CELFSymbolView(HWND parent, CELF* elf, const char* tableName = CSymbolTable::SymbolTableName,
                   CNameDisplay* names = nullptr, CElfDocument* document = nullptr);
    virtual ~CELFSymbolView();

    // Handled here: no default processing.
    int OnSize(unsigned int sizeType, unsigned int width, unsigned int height) override;
    // The list's header clicks, keys and right-clicks go to its commands.
    int OnNotify(WPARAM controlId, NMHDR* header) override;
    // The page goes: its list is retired (views/win32/RetiredLists.h), since
    // destroyed with the page it would free its rows one by one (seconds
    // for 200,000 under Wine).
    int OnDestroy() override;

    CListCommands* GetCommands() const { return m_commands.get(); }
    const CSymbolTableModel& GetTable() const { return *m_table; }

    void ArrangeToParent();
    // The rows the list holds whole, each with all its texts: fewer than
    // the table's when the list ran out of memory. Throws std::bad_alloc
    // when it could hold none of them.
    unsigned ListSymbols();

private:
    std::unique_ptr<Framework::Win32::CListView> m_listView;
    CELF* m_elf;
    const char* m_tableName;
    std::unique_ptr<CSymbolTableModel> m_table;
    // Only when the list holds fewer rows than the table: the rows it holds,
    // which the commands see, and the line above the list.
    std::unique_ptr<CTableModel> m_shownRows;
    std::unique_ptr<Framework::Win32::CStatic> m_rowsLine;
    std::unique_ptr<CListCommands> m_commands;
};
