// The page of the tree items "Symbols" and "Dynamic Symbols": the entries of
// ".symtab" (or ".dynsym") in a six-column report list, filled once in table
// order; the list's commands may reorder and copy its rows afterwards. A
// list that runs out of memory keeps the first rows it could hold, under a
// line that says how many there are.
#pragma once

#include <memory>

#include "elf/SymbolTable.h"
#include "views/win32/ListPage.h"

class CELF;
class CListCommands;
class CNameDisplay;
class CElfDocument;
class CSymbolTableModel;
class CTableModel;

class CELFSymbolView : public CListPage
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
    // The list's own row notifications never reach the page (the window
    // it is made under answers them); its header clicks, keys and right
    // clicks go to its commands. Its list is retired as the page goes.
    ~CELFSymbolView() override;

    const CSymbolTableModel& GetTable() const { return *m_table; }
    // The rows the list holds whole, each with all its texts: fewer than
    // the table's when the list ran out of memory. Throws std::bad_alloc
    // when it could hold none of them.
    unsigned ListSymbols();

private:
    CELF* m_elf;
    const char* m_tableName;
    std::unique_ptr<CSymbolTableModel> m_table;
    // Only when the list holds fewer rows than the table: the rows it holds,
    // which the commands see.
    std::unique_ptr<CTableModel> m_shownRows;
};
