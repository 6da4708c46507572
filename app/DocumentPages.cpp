/*
 * Builds the list of pages that a document window can offer beyond its header, section, segment
 * and symbol pages. GetPageRows only pairs titles with maker functions; no table or window is
 * created until CZentrel::MakePage calls a row's maker with a PageContext. The makers hand back an
 * owned window, and an exception from one passes to MakePage, which leaves the item without a page
 * so that selecting it again retries.
 */
#include "app/DocumentPages.h"

#include "elf/Disassembly.h"
#include "elf/Dwarf.h"
#include "elf/MemoryMap.h"
#include "views/DisassemblyTable.h"
#include "views/ElfDocument.h"
#include "views/MemoryMapTables.h"
#include "views/Tables.h"
#include "views/CompareTables.h"
#include "views/win32/ComparePage.h"
#include "views/win32/DisassemblyPage.h"
#include "views/win32/ListCommands.h"
#include "views/win32/ShowDisassembly.h"
#include "views/win32/MemoryMapPage.h"
#include "views/win32/NameDisplay.h"
#include "views/win32/RowWork.h"
#include "views/win32/TablePage.h"

namespace {

std::unique_ptr<Framework::Win32::CWindow> MakeMemoryMapPage(HWND parent, const PageContext& context)
{
    return std::unique_ptr<Framework::Win32::CWindow>(
        new CMemoryMapPage(parent, context.document.GetImage(), &context.names, &context.host,
                           context.document.GetSourceNamer(), &context.document));
}

std::unique_ptr<Framework::Win32::CWindow> MakeDisassemblyPage(HWND parent, const PageContext& context)
{
    const CELF& image = context.document.GetImage();
    // Finding the rows of much code takes seconds: past 2 s the work shows
    // how far it is, and Esc stops it (CWorkStopped: no page is made).
    CRowWork work(parent, L"Disassembling", CDisassembly::CodeBytes(image));
    uint64_t stepped = 0;
    // The callback gets a running total while the work counts single steps, so only the difference
    // is stepped: a total of 5 after 3 adds two steps, and a repeated total adds none.
    const CDisassembly::Progress progress = [&work, &stepped](uint64_t done, uint64_t) {
        for (; stepped < done; ++stepped)
            work.Step();
    };
    // Built before the page, so stopping here leaves no half-made window. GetDwarf is called only
    // for a file with line data; otherwise the table gets null.
    std::unique_ptr<CDisassemblyTable> table(
        new CDisassemblyTable(image, CDwarf::HasLines(image) ? &context.document.GetDwarf() : nullptr, progress));
    work.Close();
    return std::unique_ptr<Framework::Win32::CWindow>(
        new CDisassemblyPage(parent, std::move(table), &context.names, context.document.GetSourceNamer()));
}

// The tables whose rows Show Disassembly takes to their address.
bool LeadsToCode(ElfTable table)
{
    return table == ElfTable::Sections || table == ElfTable::Relocations || table == ElfTable::SourceLines;
}

} // namespace

std::vector<PageRow> GetPageRows(CElfDocument& document)
{
    std::vector<PageRow> rows;
    for (const TableRow* table : GetTableRows(document.GetImage()))
    {
        if (table->id == ElfTable::Disassembly)
        {
            // The title must stay the registry's: CZentrel::ShowDisassembly finds this page by it.
            rows.push_back({table->title, &MakeDisassemblyPage});
            continue;
        }
        // Captures the pointer by value, since the maker runs long after this loop has ended.
        rows.push_back({table->title, [table](HWND parent, const PageContext& context) {
                            std::unique_ptr<CTablePage> page(
                                new CTablePage(parent, MakeTable(*table, context.document), &context.names,
                                               context.document.GetSourceNamer(), &context.document));
                            if (LeadsToCode(table->id))
                                AddShowDisassembly(context.document, page->GetCommands(), page->GetTable(),
                                                   context.host);
                            return std::unique_ptr<Framework::Win32::CWindow>(page.release());
                        }});
    }
    if (CMemoryMap::HasAllocatedBytes(document.GetImage()))
        rows.push_back({MemoryMapTitle, &MakeMemoryMapPage});
    // Added without a condition, so the result is never empty.
    rows.push_back({CompareTitle, [](HWND parent, const PageContext& context) {
                        return std::unique_ptr<Framework::Win32::CWindow>(
                            new CComparePage(parent, context.document, &context.names, context.host, &context.host));
                    }});
    return rows;
}

void AddShowDisassembly(CElfDocument& document, CListCommands* commands, const CTableModel& table, CDocumentHost& host)
{
    // A list without commands, or a file without code, is left unchanged.
    if (commands == nullptr || !CDisassembly::HasCode(document.GetImage()))
        return;
    commands->AddCommand(
        ShowDisassemblyCommand(*commands, table, [&host](uint32_t address) { host.ShowDisassembly(address); }));
}
