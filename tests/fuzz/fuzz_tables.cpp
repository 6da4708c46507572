// Arbitrary bytes as an ELF file, then every list page's table: the headers
// of its columns and, for a bounded set of rows (the first ones and the last
// ones), every cell, sort key, address span and address name, with names as
// found and demangled; then the memory map: its regions, totals, picture
// geometry and hit tests, "Sections by Size" and the symbols of its first
// and last sections. The header-table counts are kept in proportion to the
// input (BoundedTables.h), so that the cost follows the input's length.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "elf/MemoryMap.h"
#include "tests/fuzz/BoundedTables.h"
#include "views/MemoryMapGeometry.h"
#include "views/MemoryMapTables.h"
#include "views/AddressLookup.h"
#include "views/Tables.h"

namespace {

volatile size_t g_sink;

const unsigned FirstRows = 12;
const unsigned LastRows = 3;

void ReadRow(const CTableModel& table, unsigned row, std::wstring& text)
{
    for (unsigned column = 0; column < table.GetColumnCount(); ++column)
    {
        text.clear();
        table.AppendCellText(row, column, text);
        g_sink = g_sink + text.size() + static_cast<size_t>(table.GetSortNumber(row, column));
    }
    AddressSpan span;
    if (table.GetAddressSpan(row, span))
        g_sink = g_sink + span.start + span.size + table.GetAddressName(row).size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes = FuzzInput::BoundTables(data, size);
    std::unique_ptr<CELF> elf;
    try
    {
        elf.reset(new CELF(bytes.data(), bytes.size()));
    }
    catch (const std::exception&)
    {
        return 0;
    }
    std::wstring text;
    for (ElfTable kind :
         {ElfTable::Sections, ElfTable::Segments, ElfTable::Dynamic, ElfTable::Relocations, ElfTable::Notes})
    {
        g_sink = g_sink + HasTable(*elf, kind);
        const std::unique_ptr<CTableModel> table = MakeTable(*elf, kind);
        for (unsigned column = 0; column <= table->GetColumnCount(); ++column)
            g_sink = g_sink + static_cast<size_t>(table->GetSortKind(column)) + table->GetColumnHeader(column)[0];
        const unsigned rows = table->GetRowCount();
        const int passes = table->HasDemangledNames() ? 2 : 1;
        for (int pass = 0; pass < passes; ++pass)
        {
            g_sink = g_sink + table->SetDemangled(pass == 1);
            for (unsigned row = 0; row < rows; ++row)
            {
                if (row == FirstRows && rows > FirstRows + LastRows)
                    row = rows - LastRows;
                ReadRow(*table, row, text);
            }
        }
        ReadRow(*table, rows, text);
        // Go to Address through the table's index, at the ends of a span.
        AddressSpan span;
        const uint32_t at = table->GetAddressSpan(0, span) ? span.start : 0;
        for (const uint32_t address : {at, at + span.size - 1, 0u, 0xFFFFFFFFu})
            g_sink = g_sink + FindAddressRow(*table, {}, address) + FindAddressRow(*table, {0}, address);
    }

    g_sink = g_sink + CMemoryMap::HasAllocatedBytes(*elf);
    const CMemoryMap map(*elf);
    g_sink = g_sink + map.GetTotals().Total() + BerkeleyLine(map).size();
    MemoryMapMetrics metrics;
    metrics.width = 600;
    metrics.lineHeight = 13;
    const CMemoryMapGeometry geometry(map, metrics);
    for (unsigned r = 0; r < map.GetRegions().size(); ++r)
    {
        g_sink = g_sink + RegionLine(map, r).size() + geometry.DrawnBlocks(r).size();
        const MemoryBand& band = geometry.GetBands()[r];
        for (int x = 0; x < metrics.width; x += 97)
        {
            BlockRef hit;
            if (geometry.HitTest(x, band.top + 1, hit))
                g_sink = g_sink + geometry.GetBlock(geometry.Neighbour(hit, x % 2 == 0)).section;
        }
    }
    const std::unique_ptr<CTableModel> sizes = MakeSectionSizeTable(*elf, map);
    const unsigned sizeRows = sizes->GetRowCount();
    for (unsigned row = 0; row < sizeRows; ++row)
    {
        if (row == FirstRows && sizeRows > FirstRows + LastRows)
            row = sizeRows - LastRows;
        ReadRow(*sizes, row, text);
        g_sink = g_sink + map.ShareOfRegion(SectionOfSizeRow(*sizes, row));
    }
    if (!map.GetSections().empty())
    {
        for (unsigned section : {0u, static_cast<unsigned>(map.GetSections().size() - 1)})
        {
            CSectionSymbolTable symbols(*elf, map.GetSections()[section].index);
            g_sink = g_sink + symbols.GetUnaccountedBytes();
            for (int pass = 0; pass < 2; ++pass)
            {
                g_sink = g_sink + symbols.SetDemangled(pass == 1);
                const unsigned rows = symbols.GetRowCount();
                for (unsigned row = 0; row < rows && row < FirstRows; ++row)
                    ReadRow(symbols, row, text);
            }
        }
    }
    return 0;
}
