// "Source Lines" and "Compilation Units" cell by cell against llvm-dwarfdump
// on programs built with -g; their sort orders, spans for Go to Address, and
// which files have them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "elf/Dwarf.h"
#include "elf/Elf.h"
#include "tests/common/DwarfReferences.h"
#include "tests/common/Fixtures.h"
#include "tests/common/HostileFiles.h"
#include "tests/common/OpenedElf.h"
#include "views/AddressLookup.h"
#include "views/DwarfSourceNamer.h"
#include "views/Tables.h"

using namespace TestSupport;

namespace {

// Pads to eight digits but keeps longer values whole: 0x1000 gives "0x00001000", 0x100001000 gives
// "0x100001000". The pages write a wide address with sixteen digits, so the expectation for 8-byte
// addresses further down is spelled out instead of made here. The buffer has room for "0x" and
// thirteen digits, and snprintf cuts at that.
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

// The parameter is a fixture's file name. It both opens the ELF file and picks the llvm-dwarfdump
// reference, so a new file needs both.
class DwarfTablesTest : public ::testing::TestWithParam<std::string>
{
};

TEST_P(DwarfTablesTest, SourceLinesAreLlvmDwarfdumps)
{
    OpenedElf file(GetParam());
    // Declared before the table that gets a pointer to it, so it is destroyed after the table.
    CDwarf dwarf(*file.elf);
    const auto table = MakeTable(*file.elf, ElfTable::SourceLines, &dwarf);
    // Comparing the whole list fixes the number and the order of the columns, which the cell loop
    // below relies on when it uses one index for both the page and the expected cells.
    EXPECT_EQ(Headers(*table), (std::vector<std::string>{"Address", "File", "Line", "Column", "Statement", "Flags",
                                                         "Compilation Unit"}));
    const std::vector<DumpLineTable> tables = ReadDumpLineTables(GetParam());
    const std::vector<DumpUnit> units = ReadDumpUnits(GetParam());
    // Line tables and units are paired by index from here on. With fewer units than line tables,
    // units[unit] would read past the end.
    ASSERT_EQ(tables.size(), units.size());
    // Runs on across the units and is not reset: the page lists the rows of all units one after
    // another, so the second unit's first row follows the first unit's last.
    unsigned row = 0;
    for (size_t unit = 0; unit < tables.size(); ++unit)
        for (const DumpLineRow& expected : tables[unit].rows)
        {
            SCOPED_TRACE("row " + std::to_string(row));
            // Stops the test before a cell is asked of a row the page does not have.
            ASSERT_LT(row, table->GetRowCount());
            // In the order of the headers checked above. The statement flag is shown as "yes" or
            // as an empty cell, never as "no".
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
    // The loop only notices missing rows; this also catches rows the page has beyond the last
    // expected one.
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
    // Fatal, because the loop below takes its bound from the units and reads the page at the same
    // index.
    ASSERT_EQ(table->GetRowCount(), units.size());
    for (unsigned row = 0; row < units.size(); ++row)
    {
        const DumpUnit& unit = units[row];
        std::string ranges;
        // A plain sum of the half-open ranges, so [0x1000, 0x1020) adds 32. The page counts bytes
        // that several ranges share once (see dwarf-overlapping-ranges below), so this sum matches
        // only for files whose ranges do not overlap.
        uint64_t size = 0;
        for (const auto& range : unit.ranges)
            size += range.second - range.first;
        // The cell shows the first range and counts the others: three ranges give "[first, end)
        // and 2 more", one range has no suffix, and a unit without ranges has an empty cell.
        if (!unit.ranges.empty())
            ranges = "[" + Hex8(unit.ranges[0].first) + ", " + Hex8(unit.ranges[0].second) + ")";
        if (unit.ranges.size() > 1)
            ranges += " and " + std::to_string(unit.ranges.size() - 1) + " more";
        // Lines is the number of rows in the unit's line table. The number of line tables is not
        // compared with the units here, so at() is what fails the test if one is missing.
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

// GoogleTest takes only letters, digits and underscores in the name of a parameter, and these file
// names have hyphens and dots, so they pass through TestNameOf.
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
    // The qualified call runs the base class's sort without virtual dispatch, so one table gives
    // both orders. The numeric columns go through the same comparison as the text columns.
    // Comparing whole row lists also checks that ties stay in the same order.
    for (unsigned column = 0; column < table->GetColumnCount(); ++column)
        for (bool descending : {false, true})
            EXPECT_EQ(table->SortedRows(column, descending), table->CTableModel::SortedRows(column, descending))
                << "column " << column << (descending ? " descending" : "");
}

TEST(DwarfTables, CodeSizeSortsTheLargestUnitFirst)
{
    OpenedElf file("inline-i386.elf");
    const auto table = MakeTable(*file.elf, ElfTable::CompilationUnits);
    // The position in the header list, counted from 0. The assertion after it fails if a column is
    // inserted before Code Size, so that the test does not go on to sort another column.
    const unsigned codeSize = 6;
    ASSERT_EQ(AsciiText(table->GetColumnHeader(codeSize)), "Code Size");
    const std::vector<unsigned> order = table->SortedRows(codeSize, true);
    // Both order[0] and order[1] are read below, so the file must have exactly these two units.
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(AsciiText(table->GetCellText(order[0], 0)), "inline.cpp");
    // Compared as numbers, since text would mislead: "96" sorts after "1024" as a string.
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
    // Only the first unit's rows are used. They stand first on the page, so index i here is also
    // the page's row number, which the lookup below expects.
    const std::vector<DumpLineRow>& rows = tables.at(0).rows;
    unsigned checked = 0;
    // Written as i + 1 < size because size - 1 would wrap around for an empty list. The last row
    // has no successor to end its span and is checked after the loop.
    for (size_t i = 0; i + 1 < rows.size(); ++i)
    {
        // An end_sequence row marks the first address past its code, so it covers nothing. A row
        // with the same address as the next has an empty span; of several such rows, only the last
        // can be found.
        if (rows[i].flags.find("end_sequence") != std::string::npos || rows[i + 1].address == rows[i].address)
            continue;
        // The first and the last byte of the span: for rows at 0x1000 and 0x1004, the addresses
        // 0x1000 and 0x1003. A span of one byte asks for the same address twice.
        for (uint64_t address : {rows[i].address, rows[i + 1].address - 1})
        {
            EXPECT_EQ(FindAddressRow(*table, {}, static_cast<uint32_t>(address)), static_cast<int>(i)) << Hex8(address);
            ++checked;
        }
    }
    // Guards against a loop that skipped nearly everything and so checked nothing.
    EXPECT_GT(checked, 20u);
    // The last row closes its sequence, so its address is already outside the covered code, and
    // the lookup answers -1 for no row.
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
    // The size check above keeps these subtractions from wrapping. Counting from the end leaves
    // the test independent of how many other tables the file has.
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
    // No frames give an empty text. One frame gives "b.c:9"; two give "f at a.h:3, inlined into
    // main at b.c:9", so functions are named only when there is a chain.
    std::string text;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        if (i > 0)
            text += ", inlined into ";
        if (frames.size() > 1)
            text += frames[i].function + " at ";
        text += frames[i].file + ":" + frames[i].line;
    }
    // Widens byte by byte, which is right for ASCII names only.
    return std::wstring(text.begin(), text.end());
}

// The source position as addr2line -f -i -C -s gives it (llvm-symbolizer's
// where the two differ), one frame as "file:line", a chain innermost first.
TEST(DwarfSourceNamer, NamesAsAddr2line)
{
    OpenedElf file("inline-i386.elf");
    CDwarf dwarf(*file.elf);
    const std::unique_ptr<CSourceNamer> namer = MakeDwarfSourceNamer(dwarf);
    // Comes before the first NameSource call; keep this order.
    namer->Prepare();
    const std::vector<Addr2lineAnswer> answers = ReadAddr2line("inline-i386.elf");
    const std::vector<Addr2lineAnswer> second = ReadAddr2line("inline-i386.elf", true);
    // The two answer lists are read at the same index below, so they must have the same length.
    ASSERT_EQ(answers.size(), second.size());
    unsigned chains = 0;
    for (size_t i = 0; i < answers.size(); ++i)
    {
        const std::wstring text = namer->NameSource(answers[i].address);
        SCOPED_TRACE(Hex8(answers[i].address) + " " + AsciiText(text));
        // Agreement with addr2line is enough. Only where it differs must the text equal the second
        // tool's answer, so a text that matches neither fails.
        if (text != LineText(answers[i].frames))
        {
            EXPECT_EQ(text, LineText(second[i].frames));
        }
        // Counts the answers that name an inline chain, so that the test cannot pass on plain
        // "file:line" answers alone.
        chains += text.find(L", inlined into ") != std::wstring::npos ? 1 : 0;
    }
    EXPECT_GT(chains, 10u);
    EXPECT_EQ(namer->NameSource(0x1000), L"");
}

} // namespace

namespace {

// The hostile set's DWARF made byte by byte: each page shows what it could
// read and says where and why it stopped, in the rows below. The texts of
// every problem row of a page are joined by line breaks.
struct PageExpectation
{
    // Must equal the name of a case from MakeDwarfPageCases, which is how the test finds the bytes
    // to open.
    const char* name;
    // Counts the problem rows too: dwarf-line-program-then-zeros has 4 rows read and 1 that says
    // why reading stopped, so 5.
    unsigned lineRows;
    std::vector<std::string> firstLine; // the first row's cells
    const char* lineProblems;           // "" for none
    // Also includes problem rows: dwarf-units-past-bound has 262,144 units and 1 row for the stop,
    // so 262,145.
    unsigned unitRows;
    // Compared in every case, unlike firstLine. A unit that could not be read has its problem in
    // the Name cell of its own row, so that text belongs here and not in unitProblems.
    std::vector<std::string> firstUnit;
    const char* unitProblems; // of the rows after the units' own
};

// Code Size is 0x1020 - 0x1000 = 32. The last cell, Lines, is empty because the cases that use
// this could not read .debug_line at all; a line program that was found but not readable shows "0"
// instead.
const std::vector<std::string> SmallUnit = {
    "a.c", "/src", "hand-written", "DW_LANG_C99", "4", "[0x00001000, 0x00001020)", "32", ""};
// The same unit where its four line rows could be read.
const std::vector<std::string> SmallUnit4 = {
    "a.c", "/src", "hand-written", "DW_LANG_C99", "4", "[0x00001000, 0x00001020)", "32", "4"};
const std::vector<std::string> SmallLine = {"0x00001000", "a.c", "1", "0", "yes", "", "a.c"};
// The Compilation Unit cell is empty: the line program was read, but no unit that could be read
// refers to it.
const std::vector<std::string> LineOfNoUnit = {"0x00001000", "a.c", "1", "0", "yes", "", ""};

// The order is free, since entries are looked up by name, but each generated case needs exactly
// one entry here. The counts at the end of SayWhereAndWhyTheyStopped fail otherwise.
const PageExpectation PageExpectations[] = {
    {"dwarf-line-compressed-claims-0",
     1,
     {},
     ".debug_line: the compressed section claims 0 bytes",
     2,
     SmallUnit,
     ".debug_line: the compressed section claims 0 bytes"},
    {"dwarf-line-compressed-header-cut",
     1,
     {},
     ".debug_line: the compression header is cut off",
     2,
     SmallUnit,
     ".debug_line: the compression header is cut off"},
    {"dwarf-line-compressed-stream-cut",
     1,
     {},
     ".debug_line: the compressed stream is damaged after 0x2d inflated bytes",
     2,
     SmallUnit,
     ".debug_line: the compressed stream is damaged after 0x2d inflated bytes"},
    {"dwarf-line-compressed-zstd",
     1,
     {},
     ".debug_line: compressed with method 2, not zlib (1)",
     2,
     SmallUnit,
     ".debug_line: compressed with method 2, not zlib (1)"},
    {"dwarf-four-sections-inflating-512MiB",
     3,
     {},
     ".debug_abbrev: the compressed section claims 0x20000000 bytes, and the sections inflated before it hold "
     "0x20000000 of the 0x20000000 bytes they may take together\n"
     ".debug_line: the compressed section claims 0x20000000 bytes, and the sections inflated before it hold "
     "0x20000000 of the 0x20000000 bytes they may take together\n"
     ".debug_str: the compressed section claims 0x20000000 bytes, and the sections inflated before it hold "
     "0x20000000 of the 0x20000000 bytes they may take together",
     2,
     {"The unit header at 0x0 could not be read: DW_DLE_ZLIB_DATA_ERROR (317) Z_DATA_ERROR compressed data corrupted",
      "", "", "", "", "", "", ""},
     ".debug_abbrev: the compressed section claims 0x20000000 bytes, and the sections inflated before it hold "
     "0x20000000 of the 0x20000000 bytes they may take together"},
    // readelf --debug-dump=decodedline reads the line program of these too.
    {"dwarf-unit-version-1",
     4,
     LineOfNoUnit,
     "",
     1,
     {"The unit header at 0x0 could not be read: DW_DLE_VERSION_STAMP_ERROR (48) Corrupted DWARF or corrupted object",
      "", "", "", "", "", "", ""},
     ""},
    {"dwarf-unit-version-6",
     4,
     LineOfNoUnit,
     "",
     1,
     {"The unit header at 0x0 could not be read: DW_DLE_VERSION_STAMP_ERROR (48) Corrupted DWARF or corrupted object",
      "", "", "", "", "", "", ""},
     ""},
    {"dwarf-abbreviation-300000-attributes",
     4,
     LineOfNoUnit,
     "",
     1,
     {"The unit header at 0x0 could not be read: DW_DLE_ATTR_OUTSIDE_SECTION:  Reading Attriutes: We have run off "
      "the end of the section. Corrupt Dwarf",
      "", "", "", "", "", "", ""},
     ""},
    {"dwarf-line-str-missing",
     4,
     {"0x00001000", "(file 1, unreadable: the file has no .debug_line_str)", "1", "0", "yes", "", "a.c"},
     "",
     1,
     {"a.c", "", "", "", "5", "[0x00001000, 0x00001020)", "32", "4"},
     ""},
    {"dwarf-ranges-past-debug-ranges",
     4,
     SmallLine,
     "",
     1,
     {"a.c: Its address ranges at 0x100 could not be read: they are not in .debug_ranges", "", "", "", "4", "", "0",
      "4"},
     ""},
    {"dwarf-rnglistx-without-rnglists",
     4,
     SmallLine,
     "",
     1,
     {"a.c: Its address ranges (range list 0) could not be read: they are not in .debug_rnglists", "", "", "", "5", "",
      "0", "4"},
     ""},
    {"dwarf-strx1-without-str-offsets",
     4,
     {"0x00001000", "a.c", "1", "0", "yes", "", "(the unit at 0x0)"},
     "",
     1,
     {"(the unit at 0x0): Could not be read: its name: libdwarf finds no string for its DW_FORM_strx1, and the file "
      "has no .debug_str_offsets; its producer: libdwarf finds no string for its DW_FORM_strx1, and the file has no "
      ".debug_str_offsets",
      "", "", "", "5", "[0x00001000, 0x00001020)", "32", "4"},
     ""},
    // One program read once for all the units that share it.
    {"dwarf-20000-units-one-line-program", 10000, SmallLine, "", 20000, {"a.c", "", "", "", "4", "", "0", "10000"}, ""},
    // Shown whole, as readelf and llvm-dwarfdump show them.
    {"dwarf-8-byte-addresses",
     5,
     {"0x0000000100001000", "a.c", "1", "0", "yes", "", "a.c"},
     "",
     1,
     {"a.c", "/src", "hand-written", "DW_LANG_C99", "4", "[0x0000000100001000, 0x0000000100001020)", "32", "5"},
     ""},
    // [0x1000, 0x2000) 1,000 times and [0x1800, 0x2800): 0x1800 bytes.
    {"dwarf-overlapping-ranges",
     4,
     SmallLine,
     "",
     1,
     {"a.c", "", "", "", "4", "[0x00001000, 0x00002000) and 1000 more", "6144", "4"},
     ""},
    {"dwarf-long-span-over-short-ones",
     202,
     {"0x00001000", "a.c", "10", "0", "yes", "", "a.c"},
     "",
     1,
     {"a.c", "/src", "hand-written", "DW_LANG_C99", "4", "[0x00001000, 0x00002000)", "4096", "202"},
     ""},
    {"dwarf-line-rows-past-bound",
     5,
     SmallLine,
     "Reading stopped at the line program at 0x34: its 16,777,216 rows would pass the 16,777,216 rows this program "
     "reads",
     1,
     {"a.c", "/src", "hand-written", "DW_LANG_C99", "4", "[0x00001000, 0x00001020)", "32", "4"},
     ""},
    {"dwarf-line-header-length-0",
     1,
     {},
     "The line program at 0x0 could not be read: its header length 0x0 ends it before its fields",
     1,
     {"a.c: The line program at 0x0 could not be read: its header length 0x0 ends it before its fields", "/src",
      "hand-written", "DW_LANG_C99", "4", "[0x00001000, 0x00001020)", "32", "0"},
     ""},
    {"dwarf-line-program-then-zeros", 5, SmallLine,
     "The line program at 0x34 could not be read: its header passes its end", 1, SmallUnit4, ""},
    {"dwarf-units-past-bound",
     4,
     LineOfNoUnit,
     "",
     262145,
     {"", "", "", "", "4", "", "0", "0"},
     "Reading stopped at the unit at 0x300000: the units past the first 262,144 are not read"},
};

std::vector<std::string> RowCells(const CTableModel& table, unsigned row)
{
    std::vector<std::string> cells;
    for (unsigned column = 0; column < table.GetColumnCount(); ++column)
        cells.push_back(AsciiText(table.GetCellText(row, column)));
    return cells;
}

// The File cells of "Source Lines"' problem rows (no address), or the Name
// cells of "Compilation Units"' rows of no version after the first.
std::string ProblemTexts(const CTableModel& table, unsigned textColumn, unsigned blankColumn, unsigned from)
{
    // A row is a problem row when its blankColumn cell is empty, which works because ordinary rows
    // always fill that column here: Address in the line rows, DWARF Version in the units. Two
    // problem rows give "first\nsecond", and none gives "", as the expectations write it.
    std::string texts;
    for (unsigned row = from; row < table.GetRowCount(); ++row)
        if (table.GetCellText(row, blankColumn).empty())
            texts += (texts.empty() ? "" : "\n") + AsciiText(table.GetCellText(row, textColumn));
    return texts;
}

TEST(DwarfPages, SayWhereAndWhyTheyStopped)
{
    // The four sections of 512 MiB take seconds to make: the native build
    // alone, where they also run under the sanitizers.
#ifdef _WIN32
    const bool huge = false;
#else
    const bool huge = true;
#endif
    const std::vector<Proof::HostileCase> cases = Proof::MakeDwarfPageCases(huge);
    // Counts the expectations that met a case; the two checks after the loop compare it with both
    // lists.
    size_t checked = 0;
    for (const PageExpectation& expected : PageExpectations)
    {
        SCOPED_TRACE(expected.name);
        const auto found = std::find_if(cases.begin(), cases.end(), [&](const Proof::HostileCase& hostile) {
            return hostile.name == expected.name;
        });
        // Lets a case be absent only where the huge one is left out. It would skip any absent
        // case, so the count after the loop makes sure that exactly one was skipped.
        if (found == cases.end() && !huge)
            continue;
        ASSERT_NE(found, cases.end());
        ++checked;
        // The bytes belong to cases, which outlives elf, dwarf and both tables made in this round.
        const CELF elf(found->bytes.data(), found->bytes.size());
        CDwarf dwarf(elf);
        // Both pages are made from one CDwarf, so the units page is built after the line page has
        // already used it, and must still report its own problems.
        const auto lines = MakeTable(elf, ElfTable::SourceLines, &dwarf);
        const auto units = MakeTable(elf, ElfTable::CompilationUnits, &dwarf);
        // Fatal, because row 0 is read next.
        ASSERT_EQ(lines->GetRowCount(), expected.lineRows);
        // Left empty where the first row is itself a problem row; its text is then covered by
        // lineProblems.
        if (!expected.firstLine.empty())
        {
            EXPECT_EQ(RowCells(*lines, 0), expected.firstLine);
        }
        // Joins the File cells (column 1) of the rows without an Address (column 0), from the
        // first row on.
        EXPECT_EQ(ProblemTexts(*lines, 1, 0, 0), expected.lineProblems);
        ASSERT_EQ(units->GetRowCount(), expected.unitRows);
        EXPECT_EQ(RowCells(*units, 0), expected.firstUnit);
        // Joins the Name cells (column 0) of the rows without a DWARF Version (column 4). It
        // starts at row 1 because row 0 was compared whole above, and may be an unreadable unit
        // with no version.
        EXPECT_EQ(ProblemTexts(*units, 0, 4, 1), expected.unitProblems);
        // Asked again, the pages show the same.
        EXPECT_EQ(MakeTable(elf, ElfTable::SourceLines, &dwarf)->GetRowCount(), expected.lineRows);
    }
    // Every expectation was met, except the one huge case where it is not made.
    EXPECT_EQ(checked + (huge ? 0 : 1), sizeof PageExpectations / sizeof PageExpectations[0]);
    // The other direction: a case added to the generator without an expectation here makes cases
    // the longer list.
    EXPECT_EQ(cases.size(), checked);
}

// Go to Address's source line: the span that covers the address however
// many spans lie inside it (llvm-symbolizer 14 names line 10 at 0x1F00 and
// line 20 at 0x1102 too; at 0x1110, between two short sequences, it names
// none where addr2line names line 10), and no row of an address past 32
// bits for one that has only its low bits.
TEST(DwarfPages, SourceLinesOfLongSpansAndWideAddresses)
{
    const std::vector<Proof::HostileCase> cases = Proof::MakeDwarfPageCases();
    // Opens the file anew for each lookup, so no answer depends on an earlier one. The name must
    // be one of the generated cases, since the result of the search is used directly.
    auto line = [&](const char* name, uint32_t address) {
        const auto found = std::find_if(cases.begin(), cases.end(),
                                        [&](const Proof::HostileCase& hostile) { return hostile.name == name; });
        const CELF elf(found->bytes.data(), found->bytes.size());
        CDwarf dwarf(elf);
        const std::vector<DwarfFrame> frames = dwarf.FindSource(address);
        // Only the first frame is compared, and "none" stands for an address without any.
        return frames.empty() ? std::string("none") : frames.front().file + ":" + std::to_string(frames.front().line);
    };
    // The long span is [0x1000, 0x2000), so 0x1FFF is its last byte and 0x2000 is already outside.
    // In the 8-byte file, 0x1010 equals the low 32 bits of 0x100001010, which lies in the unit's
    // range; a lookup that cut addresses to 32 bits would name a line there instead of none.
    const struct
    {
        const char* name;
        uint32_t address;
        const char* line;
    } lookups[] = {
        {"dwarf-long-span-over-short-ones", 0x1F00, "a.c:10"}, {"dwarf-long-span-over-short-ones", 0x1102, "a.c:20"},
        {"dwarf-long-span-over-short-ones", 0x1110, "a.c:10"}, {"dwarf-long-span-over-short-ones", 0x1D63, "a.c:119"},
        {"dwarf-long-span-over-short-ones", 0x1FFF, "a.c:10"}, {"dwarf-long-span-over-short-ones", 0x2000, "none"},
        {"dwarf-8-byte-addresses", 0x1004, "a.c:10"},          {"dwarf-8-byte-addresses", 0x1010, "none"},
    };
    for (const auto& lookup : lookups)
        EXPECT_EQ(line(lookup.name, lookup.address), lookup.line) << lookup.name << " " << Hex8(lookup.address);
}

} // namespace
