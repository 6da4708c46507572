// "Source Lines" and "Compilation Units" cell by cell against llvm-dwarfdump
// on programs built with -g; their sort orders, spans for Go to Address, and
// which files have them.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "elf/Dwarf.h"
#include "elf/Elf.h"
#include "tests/common/DwarfReferences.h"
#include "tests/common/Fixtures.h"
#include "tests/common/OpenedElf.h"
#include "views/AddressLookup.h"
#include "views/DwarfSourceNamer.h"
#include "views/Tables.h"

using namespace TestSupport;

namespace {

std::string Hex8(uint64_t value)
{
    char text[16];
    snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(value));
    return text;
}

std::vector<std::string> Headers(const CTableModel& table)
{
    std::vector<std::string> headers;
    for (unsigned column = 0; column < table.GetColumnCount(); ++column)
        headers.push_back(AsciiText(table.GetColumnHeader(column)));
    return headers;
}

class DwarfTablesTest : public ::testing::TestWithParam<std::string>
{
};

TEST_P(DwarfTablesTest, SourceLinesAreLlvmDwarfdumps)
{
    OpenedElf file(GetParam());
    CDwarf dwarf(*file.elf);
    const auto table = MakeTable(*file.elf, ElfTable::SourceLines, &dwarf);
    EXPECT_EQ(Headers(*table), (std::vector<std::string>{"Address", "File", "Line", "Column", "Statement", "Flags",
                                                         "Compilation Unit"}));
    const std::vector<DumpLineTable> tables = ReadDumpLineTables(GetParam());
    const std::vector<DumpUnit> units = ReadDumpUnits(GetParam());
    ASSERT_EQ(tables.size(), units.size());
    unsigned row = 0;
    for (size_t unit = 0; unit < tables.size(); ++unit)
        for (const DumpLineRow& expected : tables[unit].rows)
        {
            SCOPED_TRACE("row " + std::to_string(row));
            ASSERT_LT(row, table->GetRowCount());
            const std::vector<std::string> cells = {Hex8(expected.address),
                                                    expected.file,
                                                    std::to_string(expected.line),
                                                    std::to_string(expected.column),
                                                    expected.statement ? "yes" : "",
                                                    expected.flags,
                                                    units[unit].name};
            for (unsigned column = 0; column < cells.size(); ++column)
                EXPECT_EQ(AsciiText(table->GetCellText(row, column)), cells[column]) << "column " << column;
            ++row;
        }
    EXPECT_EQ(table->GetRowCount(), row);
}

TEST_P(DwarfTablesTest, CompilationUnitsAreLlvmDwarfdumps)
{
    OpenedElf file(GetParam());
    const auto table = MakeTable(*file.elf, ElfTable::CompilationUnits);
    EXPECT_EQ(Headers(*table), (std::vector<std::string>{"Name", "Directory", "Producer", "Language", "DWARF Version",
                                                         "Address Ranges", "Code Size", "Lines"}));
    const std::vector<DumpUnit> units = ReadDumpUnits(GetParam());
    const std::vector<DumpLineTable> lines = ReadDumpLineTables(GetParam());
    ASSERT_EQ(table->GetRowCount(), units.size());
    for (unsigned row = 0; row < units.size(); ++row)
    {
        const DumpUnit& unit = units[row];
        std::string ranges;
        uint64_t size = 0;
        for (const auto& range : unit.ranges)
            size += range.second - range.first;
        if (!unit.ranges.empty())
            ranges = "[" + Hex8(unit.ranges[0].first) + ", " + Hex8(unit.ranges[0].second) + ")";
        if (unit.ranges.size() > 1)
            ranges += " and " + std::to_string(unit.ranges.size() - 1) + " more";
        const std::vector<std::string> cells = {unit.name,
                                                unit.directory,
                                                unit.producer,
                                                unit.language,
                                                std::to_string(unit.version),
                                                ranges,
                                                std::to_string(size),
                                                std::to_string(lines.at(row).rows.size())};
        for (unsigned column = 0; column < cells.size(); ++column)
            EXPECT_EQ(AsciiText(table->GetCellText(row, column)), cells[column])
                << "unit " << row << " column " << column;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DwarfTablesTest,
                         ::testing::Values("inline-i386.elf", "dwarf4-i386.elf", "dwarf-cortexm.elf", "dwarf-avr.elf"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return TestNameOf(info.param); });

// The text columns sort by ranks of their texts: the same order as sorting
// the texts themselves, in both directions, rows of equal text in table
// order.
TEST(DwarfTables, TextColumnsSortAsTheirTexts)
{
    OpenedElf file("inline-i386.elf");
    const auto table = MakeTable(*file.elf, ElfTable::SourceLines);
    for (unsigned column = 0; column < table->GetColumnCount(); ++column)
        for (bool descending : {false, true})
            EXPECT_EQ(table->SortedRows(column, descending), table->CTableModel::SortedRows(column, descending))
                << "column " << column << (descending ? " descending" : "");
}

TEST(DwarfTables, CodeSizeSortsTheLargestUnitFirst)
{
    OpenedElf file("inline-i386.elf");
    const auto table = MakeTable(*file.elf, ElfTable::CompilationUnits);
    const unsigned codeSize = 6;
    ASSERT_EQ(AsciiText(table->GetColumnHeader(codeSize)), "Code Size");
    const std::vector<unsigned> order = table->SortedRows(codeSize, true);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(AsciiText(table->GetCellText(order[0], 0)), "inline.cpp");
    EXPECT_GT(std::stoul(AsciiText(table->GetCellText(order[0], codeSize))),
              std::stoul(AsciiText(table->GetCellText(order[1], codeSize))));
}

// Go to Address on Source Lines: the row from whose address to the next
// row's the address lies; rows at one address cover nothing but the last.
TEST(DwarfTables, GoToAddressFindsTheCoveringRow)
{
    OpenedElf file("dwarf4-i386.elf");
    const auto table = MakeTable(*file.elf, ElfTable::SourceLines);
    const std::vector<DumpLineTable> tables = ReadDumpLineTables("dwarf4-i386.elf");
    const std::vector<DumpLineRow>& rows = tables.at(0).rows;
    unsigned checked = 0;
    for (size_t i = 0; i + 1 < rows.size(); ++i)
    {
        if (rows[i].flags.find("end_sequence") != std::string::npos || rows[i + 1].address == rows[i].address)
            continue;
        for (uint64_t address : {rows[i].address, rows[i + 1].address - 1})
        {
            EXPECT_EQ(FindAddressRow(*table, {}, static_cast<uint32_t>(address)), static_cast<int>(i)) << Hex8(address);
            ++checked;
        }
    }
    EXPECT_GT(checked, 20u);
    EXPECT_EQ(FindAddressRow(*table, {}, static_cast<uint32_t>(rows.back().address)), -1);
}

TEST(DwarfTables, OnlyFilesWithDwarfHaveThem)
{
    OpenedElf program("prog.elf");
    OpenedElf lines("dwarf5-i386.elf");
    for (ElfTable table : GetTables(*program.elf))
        EXPECT_TRUE(table != ElfTable::SourceLines && table != ElfTable::CompilationUnits);
    const std::vector<ElfTable> tables = GetTables(*lines.elf);
    // The DWARF tables last, but for the code after them.
    ASSERT_GE(tables.size(), 3u);
    EXPECT_EQ(tables[tables.size() - 3], ElfTable::SourceLines);
    EXPECT_EQ(tables[tables.size() - 2], ElfTable::CompilationUnits);
    EXPECT_EQ(tables.back(), ElfTable::Disassembly);
    EXPECT_EQ(AsciiText(GetTableTitle(ElfTable::SourceLines)), "Source Lines");
    EXPECT_EQ(AsciiText(GetTableTitle(ElfTable::CompilationUnits)), "Compilation Units");
}

} // namespace

namespace {

// The text addr2line's frames make in Go to Address's line.
std::wstring LineText(const std::vector<Addr2lineFrame>& frames)
{
    std::string text;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        if (i > 0)
            text += ", inlined into ";
        if (frames.size() > 1)
            text += frames[i].function + " at ";
        text += frames[i].file + ":" + frames[i].line;
    }
    return std::wstring(text.begin(), text.end());
}

// The source position as addr2line -f -i -C -s gives it (llvm-symbolizer's
// where the two differ), one frame as "file:line", a chain innermost first.
TEST(DwarfSourceNamer, NamesAsAddr2line)
{
    OpenedElf file("inline-i386.elf");
    CDwarf dwarf(*file.elf);
    const std::unique_ptr<CSourceNamer> namer = MakeDwarfSourceNamer(dwarf);
    namer->Prepare();
    const std::vector<Addr2lineAnswer> answers = ReadAddr2line("inline-i386.elf");
    const std::vector<Addr2lineAnswer> second = ReadAddr2line("inline-i386.elf", true);
    ASSERT_EQ(answers.size(), second.size());
    unsigned chains = 0;
    for (size_t i = 0; i < answers.size(); ++i)
    {
        const std::wstring text = namer->NameSource(answers[i].address);
        SCOPED_TRACE(Hex8(answers[i].address) + " " + AsciiText(text));
        if (text != LineText(answers[i].frames))
        {
            EXPECT_EQ(text, LineText(second[i].frames));
        }
        chains += text.find(L", inlined into ") != std::wstring::npos ? 1 : 0;
    }
    EXPECT_GT(chains, 10u);
    EXPECT_EQ(namer->NameSource(0x1000), L"");
}

} // namespace
