// The pages of a document window that are made when their tree item is first
// selected, in tree order after the symbol pages: one row per page. A new
// page is a row here (its title, whether the document has it, how to make
// it); a new table is a row of the table registry (views/Tables.h), which
// gives its page here by itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "framework/win32/Window.h"
#include "views/win32/ComparePage.h"
#include "views/win32/PageHost.h"

class CElfDocument;
class CListCommands;
class CNameDisplay;
class CTableModel;

// What the document window offers the pages it makes: to show a section's
// page, and what "Compare" asks.
class CDocumentHost : public CPageHost, public CCompareHost
{
protected:
    ~CDocumentHost() = default;
};

// What a page is made from: the document it shows, the document's "Show
// Demangled Names" state and the window that shows it; all outlive the page.
struct PageContext
{
    CElfDocument& document;
    CNameDisplay& names;
    CDocumentHost& host;
};

struct PageRow
{
    std::wstring title;
    // A hidden, disabled child of parent. Throws std::bad_alloc when it
    // does not fit in memory.
    std::function<std::unique_ptr<Framework::Win32::CWindow>(HWND parent, const PageContext& context)> make;
};

// The rows the document has, in tree order: each table it has, the memory
// map for a file with allocated bytes, and last "Compare".
std::vector<PageRow> GetPageRows(CElfDocument& document);

// Adds "Show Disassembly" (views/win32/ShowDisassembly.h) to a list of a
// file with code; commands and table outlive it, and host the command.
void AddShowDisassembly(CElfDocument& document, CListCommands* commands, const CTableModel& table, CDocumentHost& host);
