// Arbitrary bytes as an ELF file, then every list page's table: the headers
// of its columns and, for a bounded set of rows (the first ones and the last
// ones), every cell, sort key, address span and address name, with names as
// found and demangled. The header-table counts are kept in proportion to the
// input (BoundedTables.h), so that the cost follows the input's length.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "tests/fuzz/BoundedTables.h"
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
    }
    return 0;
}
