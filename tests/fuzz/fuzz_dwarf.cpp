// Arbitrary bytes as an ELF file, then its DWARF through libdwarf and our
// object access (CDwarf, CDwarfSections): every unit and line row, the
// source position of the first rows' addresses and of a few others, and the
// first rows of "Source Lines" and "Compilation Units". The header-table
// counts are kept in proportion to the input (BoundedTables.h), the input
// to 20,000 bytes.
#include <algorithm>
#include <cwchar>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "elf/Dwarf.h"
#include "elf/Elf.h"
#include "tests/fuzz/BoundedTables.h"
#include "views/ElfDocument.h"
#include "views/ResolvedAddresses.h"
#include "views/Tables.h"

namespace {

volatile size_t g_sink;

const unsigned LookedUpRows = 4;
// Inputs are cut here: decoding costs in proportion to the DWARF's size, and
// the DWARF seeds are smaller (the largest fixture, a firmware on newlib,
// would set libFuzzer's input length to 74 KB and a third of the speed).
const size_t MaxInput = 20000;
const unsigned ShownRows = 8;

void Show(const CTableModel& table)
{
    std::wstring text;
    const unsigned rows = table.GetRowCount();
    for (unsigned row = 0; row < rows && row < ShownRows; ++row)
        for (unsigned column = 0; column < table.GetColumnCount(); ++column)
        {
            text.clear();
            table.AppendCellText(row, column, text);
            g_sink = g_sink + text.size() + static_cast<size_t>(table.GetSortNumber(row, column));
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes = FuzzInput::BoundTables(data, std::min(size, MaxInput));
    std::unique_ptr<CELF> elf;
    try
    {
        elf.reset(new CELF(bytes.data(), bytes.size()));
    }
    catch (const std::exception&)
    {
        return 0;
    }
    if (!CDwarf::HasLines(*elf) && !CDwarf::HasUnits(*elf))
        return 0;
    CDwarf dwarf(*elf);
    for (const DwarfUnit& unit : dwarf.GetUnits())
        g_sink = g_sink + unit.name.size() + unit.ranges.size() + unit.lineCount +
                 CDwarf::LanguageName(unit.language).size();
    const std::vector<DwarfLineRow>& rows = dwarf.GetLineRows();
    std::vector<uint32_t> addresses = {0, 0xFFFFFFFF};
    for (size_t i = 0; i < rows.size() && i < LookedUpRows; ++i)
        addresses.push_back(rows[i].address + (i & 1));
    for (uint32_t address : addresses)
        for (const DwarfFrame& frame : dwarf.FindSource(address))
            g_sink = g_sink + frame.function.size() + frame.file.size() + frame.line;
    Show(*MakeTable(*elf, ElfTable::SourceLines, &dwarf));
    Show(*MakeTable(*elf, ElfTable::CompilationUnits, &dwarf));
    // Resolve Addresses over the same addresses, and a name+0xN of each of
    // the file's first symbols.
    CElfDocument document(*elf);
    std::wstring text = L"main+0x4 _start+0x10 ";
    for (uint32_t address : addresses)
    {
        wchar_t word[16];
        swprintf(word, 16, L"0x%08x ", address);
        text += word;
    }
    CUnwatchedSteps steps;
    Show(CResolvedAddressTable(document.GetAddressResolver(), text, steps));
    return 0;
}
