#include "app/DocumentPages.h"

#include "elf/MemoryMap.h"
#include "views/ElfDocument.h"
#include "views/MemoryMapTables.h"
#include "views/Tables.h"
#include "views/CompareTables.h"
#include "views/win32/ComparePage.h"
#include "views/win32/MemoryMapPage.h"
#include "views/win32/NameDisplay.h"
#include "views/win32/TablePage.h"

namespace {

std::unique_ptr<Framework::Win32::CWindow> MakeMemoryMapPage(HWND parent, const PageContext& context)
{
    return std::unique_ptr<Framework::Win32::CWindow>(new CMemoryMapPage(
        parent, context.document.GetImage(), &context.names, &context.host, context.document.GetSourceNamer()));
}

} // namespace

std::vector<PageRow> GetPageRows(CElfDocument& document)
{
    std::vector<PageRow> rows;
    for (const TableRow* table : GetTableRows(document.GetImage()))
        rows.push_back({table->title, [table](HWND parent, const PageContext& context) {
                            return std::unique_ptr<Framework::Win32::CWindow>(
                                new CTablePage(parent, MakeTable(*table, context.document), &context.names,
                                               context.document.GetSourceNamer()));
                        }});
    if (CMemoryMap::HasAllocatedBytes(document.GetImage()))
        rows.push_back({MemoryMapTitle, &MakeMemoryMapPage});
    rows.push_back({CompareTitle, [](HWND parent, const PageContext& context) {
                        return std::unique_ptr<Framework::Win32::CWindow>(
                            new CComparePage(parent, context.document, &context.names, context.host));
                    }});
    return rows;
}
