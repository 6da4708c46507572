// CDwarf against the reference tools on programs built with -g for four
// machines, a C++ program with inlined functions, a -gz build and a Debian
// library: every line row against llvm-dwarfdump, and the source position
// of addresses in every function against addr2line -f -i -C.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cxxabi.h>
#include <fstream>
#include <iostream>
#include <regex>

#include "elf/Dwarf.h"
#include "elf/Elf.h"
#include "tests/common/DwarfReferences.h"
#include "tests/common/Fixtures.h"
#include "tests/common/HostileFiles.h"

using namespace TestSupport;

namespace {

// "/usr/src/lines.c" gives "lines.c", and a path without a slash comes back whole. Frames are
// compared by file name alone, without directories.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// As addr2line -C writes a name.
std::string Demangled(const std::string& name)
{
    int status = 0;
    char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    // Null means that the text could not be demangled, as for a C function such as "main"; the
    // name is then used as it stands.
    if (text == nullptr)
        return name;
    std::string result = text;
    // __cxa_demangle allocates its result with malloc and leaves it to the caller, so it is freed
    // once it has been copied.
    free(text);
    return result;
}

} // namespace

namespace TestSupport {
// GoogleTest finds this by the namespace of its argument, which is why it stands in TestSupport
// and not in the unnamed namespace. Failure messages then show the reference's name in place of
// the default output for the type.
void PrintTo(const DwarfReference& reference, std::ostream* out)
{
    *out << reference.name;
}
} // namespace TestSupport

namespace {

// Each test reads its file and builds the parsers afresh. The CELF is built on the memory of
// m_bytes and the CDwarf on the CELF, so the members must stay in this order: they are destroyed
// from last to first, and neither object outlives what it was built on.
class DwarfReferenceTest : public ::testing::TestWithParam<DwarfReference>
{
protected:
    void SetUp() override
    {
        m_bytes = ReadFileBytes(GetParam().file);
        m_elf.reset(new CELF(m_bytes.data(), m_bytes.size()));
        m_dwarf.reset(new CDwarf(*m_elf));
    }

    std::vector<uint8_t> m_bytes;
    std::unique_ptr<CELF> m_elf;
    std::unique_ptr<CDwarf> m_dwarf;
};

// Joins the names with spaces in the table's order, which has to be the order in the reference
// text: basic block and prologue end together give "basic_block prologue_end". The statement and
// problem bits are left out here, and the test checks them separately.
std::string FlagNames(uint8_t flags)
{
    std::string names;
    const std::pair<uint8_t, const char*> all[] = {{DwarfRowBasicBlock, "basic_block"},
                                                   {DwarfRowPrologueEnd, "prologue_end"},
                                                   {DwarfRowEpilogueBegin, "epilogue_begin"},
                                                   {DwarfRowEndSequence, "end_sequence"}};
    for (const auto& flag : all)
        if ((flags & flag.first) != 0)
            names += (names.empty() ? "" : " ") + std::string(flag.second);
    return names;
}

// Every line row as llvm-dwarfdump --debug-line gives it.
void ExpectLineRowsAsDumped(const std::string& name, CDwarf& dwarf)
{
    const std::vector<DumpLineTable> tables = ReadDumpLineTables(name);
    ASSERT_FALSE(tables.empty());
    std::vector<DumpLineRow> expected;
    for (const DumpLineTable& table : tables)
        expected.insert(expected.end(), table.rows.begin(), table.rows.end());
    const std::vector<DwarfLineRow>& rows = dwarf.GetLineRows();
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE("row " + std::to_string(i));
        ASSERT_EQ(rows[i].flags & DwarfRowProblem, 0);
        EXPECT_EQ(rows[i].address, expected[i].address);
        EXPECT_EQ(rows[i].line, expected[i].line);
        EXPECT_EQ(rows[i].column, expected[i].column);
        EXPECT_EQ(dwarf.GetFileName(rows[i].file), expected[i].file);
        EXPECT_EQ((rows[i].flags & DwarfRowStatement) != 0, expected[i].statement);
        EXPECT_EQ(FlagNames(rows[i].flags), expected[i].flags);
    }
}

// Every unit as llvm-dwarfdump --debug-info gives it.
void ExpectUnitsAsDumped(const std::string& name, CDwarf& dwarf)
{
    const std::vector<DumpUnit> expected = ReadDumpUnits(name);
    const std::vector<DwarfUnit>& units = dwarf.GetUnits();
    ASSERT_EQ(units.size(), expected.size());
    ASSERT_FALSE(units.empty());
    uint32_t lines = 0;
    for (size_t i = 0; i < units.size(); ++i)
    {
        SCOPED_TRACE("unit " + std::to_string(i) + " " + expected[i].name);
        EXPECT_EQ(units[i].problem, "");
        EXPECT_EQ(units[i].version, expected[i].version);
        EXPECT_EQ(units[i].name, expected[i].name);
        EXPECT_EQ(units[i].directory, expected[i].directory);
        EXPECT_EQ(units[i].producer, expected[i].producer);
        EXPECT_EQ(CDwarf::LanguageName(units[i].language), expected[i].language);
        std::vector<std::pair<uint64_t, uint64_t>> ranges;
        uint64_t size = 0;
        for (const DwarfRange& range : units[i].ranges)
        {
            ranges.push_back({range.start, range.end});
            size += range.end - range.start;
        }
        EXPECT_EQ(ranges, expected[i].ranges);
        EXPECT_EQ(units[i].codeSize, size);
        lines += units[i].lineCount;
    }
    EXPECT_EQ(lines, dwarf.GetLineRows().size());
}

TEST_P(DwarfReferenceTest, LineRowsAreLlvmDwarfdumps)
{
    ExpectLineRowsAsDumped(GetParam().name, *m_dwarf);
}

TEST_P(DwarfReferenceTest, UnitsAreLlvmDwarfdumps)
{
    ExpectUnitsAsDumped(GetParam().name, *m_dwarf);
}

std::vector<Addr2lineFrame> AsAddr2line(const std::vector<DwarfFrame>& frames)
{
    std::vector<Addr2lineFrame> result;
    for (const DwarfFrame& frame : frames)
        result.push_back({frame.function.empty() ? "??" : Demangled(frame.function), BaseName(frame.file),
                          std::to_string(frame.line)});
    return result;
}

// Two empty lists are the same, so an address passes when neither side gives a position for it.
bool Same(const std::vector<Addr2lineFrame>& a, const std::vector<Addr2lineFrame>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].function != b[i].function || a[i].file != b[i].file || a[i].line != b[i].line)
            return false;
    return true;
}

// Reads from the inside out, as in "inner at a.c:3, inlined into outer at a.c:9".
std::string Text(const std::vector<Addr2lineFrame>& frames)
{
    std::string text;
    for (const Addr2lineFrame& frame : frames)
        text += (text.empty() ? "" : ", inlined into ") + frame.function + " at " + frame.file + ":" + frame.line;
    return text.empty() ? "nothing" : text;
}

// addr2line falls back on the symbol table where no line row covers an
// address ("main" at "??:?" or "lines.c:?"); CDwarf names nothing there.
// Where addr2line and llvm-symbolizer disagree on a name, CDwarf gives one
// of theirs.
TEST_P(DwarfReferenceTest, SourcePositionsAreAddr2lines)
{
    const std::vector<Addr2lineAnswer> answers = ReadAddr2line(GetParam().name);
    // The answers of llvm-symbolizer, which must cover the same addresses in the same order, as
    // both lists are read with one index.
    const std::vector<Addr2lineAnswer> second = ReadAddr2line(GetParam().name, true);
    ASSERT_FALSE(answers.empty());
    ASSERT_EQ(second.size(), answers.size());
    size_t named = 0, inlined = 0, disagreements = 0, fromSymbols = 0;
    for (size_t i = 0; i < answers.size(); ++i)
    {
        const Addr2lineAnswer& answer = answers[i];
        // A 32-bit address takes at most 10 characters with its "0x", and the terminator makes 11.
        char address[16];
        snprintf(address, sizeof address, "0x%x", answer.address);
        SCOPED_TRACE(address);
        std::vector<Addr2lineFrame> frames = AsAddr2line(m_dwarf->FindSource(answer.address));
        std::vector<Addr2lineFrame> expected = answer.frames;
        // The innermost frame decides. Clearing the list means that no position is expected, and
        // Same then matches it with an empty answer from CDwarf.
        if (!expected.empty() && (expected[0].line == "?" || expected[0].file == "??"))
            expected.clear();
        // The outermost function the tools name by its symbol (which the
        // live line shows before the position anyway): where no DIE holds
        // the address, for a clone ("[clone .constprop.0]"), and where DWARF
        // gives a plain name only (a static function: "UbsanDie" for
        // "UbsanDie()").
        if (!frames.empty() && frames.size() == expected.size() &&
            (frames.back().function == "??" ||
             expected.back().function.find(frames.back().function + "(") != std::string::npos ||
             expected.back().function.find(frames.back().function + " [clone ") != std::string::npos))
        {
            // Only the outermost name is taken over; its file and line and any inlined frames
            // still have to match below. For "UbsanDie" against "UbsanDie()" the text searched for
            // is "UbsanDie(", which is found, so the tool's name replaces the plain one.
            frames.back().function = expected.back().function;
            ++fromSymbols;
        }
        named += expected.empty() ? 0 : 1;
        // More than one frame means that the address lies in inlined code.
        inlined += expected.size() > 1 ? 1 : 0;
        if (Same(frames, expected))
            continue;
        // The tools disagree: the positions must be addr2line's and each
        // name one of the two tools' (addr2line names inlined code at its
        // first address by the caller, or by a local label's symbol).
        ASSERT_EQ(second[i].address, answer.address);
        const std::vector<Addr2lineFrame>& other = second[i].frames;
        // The sizes are settled before the loop, which uses one index for three lists. The choice
        // between the tools is made for each frame, so one answer may take its inner name from one
        // tool and its outer name from the other.
        bool agrees = frames.size() == expected.size() && other.size() == expected.size();
        for (size_t f = 0; agrees && f < frames.size(); ++f)
            agrees = frames[f].file == expected[f].file && frames[f].line == expected[f].line &&
                     (frames[f].function == expected[f].function || frames[f].function == other[f].function);
        // The second alternative accepts an answer that is llvm-symbolizer's as a whole, even
        // where its positions or its number of frames differ from addr2line's.
        EXPECT_TRUE(agrees || Same(frames, other))
            << "addr2line: " << Text(expected) << "\nllvm-symbolizer: " << Text(other) << "\nCDwarf: " << Text(frames);
        ++disagreements;
    }
    // These bounds keep the allowances above from hiding a general failure. Of 1000 addresses more
    // than 500 must have a line; if 600 have one, at most 60 may be disagreements and at most 120
    // may take their name from the symbol table.
    EXPECT_GT(named, answers.size() / 2);
    EXPECT_LE(disagreements, named / 10);
    EXPECT_LE(fromSymbols, named / 5);
    std::cout << GetParam().name << ": " << answers.size() << " addresses, " << named << " with a line, " << inlined
              << " in inlined code, " << disagreements << " where addr2line differs from llvm-symbolizer, "
              << fromSymbols << " named by the symbol table\n";
    if (GetParam().name == "inline-i386.elf")
    {
        // Makes sure that this program really puts inlined frames to the test; without enough of
        // them the comparison would pass while checking little.
        EXPECT_GT(inlined, 10u);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DwarfReferenceTest, ::testing::ValuesIn(DwarfReferences()),
                         [](const ::testing::TestParamInfo<DwarfReference>& info) {
                             // GoogleTest does not accept a "." or "-" in a test name, and file
                             // names such as "inline-i386.elf" have both, so the name goes through
                             // TestNameOf.
                             return TestNameOf(info.param.name);
                         });

// Objects of five machines, their DWARF completed by their relocations
// (llvm-dwarfdump applies them): addresses in RELA entries, in place for REL
// ones, of symbols in sections moved off 0, RISC-V's ADD and SUB pairs.
class DwarfObjectTest : public DwarfReferenceTest
{
};

TEST_P(DwarfObjectTest, LineRowsAreLlvmDwarfdumps)
{
    ExpectLineRowsAsDumped(GetParam().name, *m_dwarf);
}

TEST_P(DwarfObjectTest, UnitsAreLlvmDwarfdumps)
{
    ExpectUnitsAsDumped(GetParam().name, *m_dwarf);
}

INSTANTIATE_TEST_SUITE_P(Objects, DwarfObjectTest, ::testing::ValuesIn(DwarfObjectReferences()),
                         [](const ::testing::TestParamInfo<DwarfReference>& info) {
                             return TestNameOf(info.param.name);
                         });

// An x32 object (x86-64 in a 32-bit file), whose relocations llvm-dwarfdump
// 14 does not compute, against readelf: every decoded line row (file, line,
// address; "-" for the end of a sequence) and the unit's name and producer.
TEST(DwarfObjectX32, AsReadelfDecodesIt)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("dwarf-x32.o"));
    const CELF elf(bytes.data(), bytes.size());
    CDwarf dwarf(elf);

    std::ifstream lines(FixturePath("dwarf-x32.o.decodedline"));
    ASSERT_TRUE(lines.good());
    static const std::regex row(R"(^(\S+)\s+(\d+|-)\s+(0x[0-9a-f]+|0)\b)");
    std::vector<std::string> expected;
    for (std::string line; std::getline(lines, line);)
    {
        std::smatch match;
        if (std::regex_search(line, match, row))
            expected.push_back(BaseName(match[1]) + " " + match[2].str() + " " +
                               std::to_string(std::stoull(match[3], nullptr, 16)));
    }
    std::vector<std::string> shown;
    for (const DwarfLineRow& row : dwarf.GetLineRows())
    {
        ASSERT_EQ(row.flags & DwarfRowProblem, 0);
        const bool end = (row.flags & DwarfRowEndSequence) != 0;
        shown.push_back(BaseName(dwarf.GetFileName(row.file)) + " " + (end ? "-" : std::to_string(row.line)) + " " +
                        std::to_string(row.address));
    }
    ASSERT_GT(expected.size(), 10u);
    EXPECT_EQ(shown, expected);

    std::ifstream info(FixturePath("dwarf-x32.o.info"));
    std::string name, producer;
    for (std::string line; std::getline(info, line) && (name.empty() || producer.empty());)
    {
        const size_t colon = line.rfind(": ");
        if (colon == std::string::npos)
            continue;
        if (producer.empty() && line.find("DW_AT_producer") != std::string::npos)
            producer = line.substr(colon + 2);
        else if (name.empty() && line.find("DW_AT_name") != std::string::npos)
            name = line.substr(colon + 2);
    }
    ASSERT_EQ(dwarf.GetUnits().size(), 1u);
    EXPECT_EQ(dwarf.GetUnits()[0].problem, "");
    EXPECT_EQ(dwarf.GetUnits()[0].name, name);
    EXPECT_EQ(dwarf.GetUnits()[0].producer, producer);
    EXPECT_EQ(name, "lines.c");
}

} // namespace

namespace {

// Malformed DWARF (the hostile set's DWARF cases): what was read before the
// fault stays, a problem row or unit says where it stopped, and the rest of
// the file's DWARF still shows: the line programs are read whatever became
// of the units, as readelf reads them.
struct HostileExpectation
{
    const char* fixture;
    const char* suffix;
    bool lineProblem; // a problem row in "Source Lines"
    bool unitProblem; // a unit with a problem in "Compilation Units"
    const char* text; // in every problem said
};

const HostileExpectation HostileExpectations[] = {
    {"dwarf5-i386.elf", "line-header-length-past-section", true, true,
     "The line program at 0x0 could not be read: its header length 0xffffff00 passes its end"},
    {"dwarf4-i386.elf", "line-header-length-past-section", true, true,
     "The line program at 0x0 could not be read: its header length 0xffffff00 passes its end"},
    {"dwarf5-i386.elf", "line-length-past-section", true, true,
     "The line program at 0x0 could not be read: its length 0x216 passes the end of .debug_line (0x116 bytes)"},
    {"dwarf4-i386.elf", "line-length-past-section", true, true,
     "The line program at 0x0 could not be read: its length 0x20e passes the end of .debug_line (0x10e bytes)"},
    {"dwarf4-i386.elf", "abbreviations-all-with-children", false, false, ""},
    {"dwarf5-i386.elf", "unit-length-past-section", false, true, "The unit header at 0x0 could not be read"},
    {"dwarf4-i386.elf", "unit-length-past-section", false, true, "The unit header at 0x0 could not be read"},
    {"dwarf5-i386.elf", "abbreviations-all-with-children", false, false, ""},
    {"compressed-i386.elf", "compressed-size-larger", true, true, "bytes, not the"},
    {"compressed-i386.elf", "compressed-size-smaller", true, true, "inflates to more than the"},
    {"compressed-i386.elf", "compressed-size-huge", true, true, "more than its"},
    {"dwarf-riscv32.o", "line-header-length-past-section", true, true,
     "The line program at 0x0 could not be read: its header length 0xffffff00 passes its end"},
    {"dwarf-riscv32.o", "line-length-past-section", true, true,
     "The line program at 0x0 could not be read: its length 0x"},
    {"dwarf-riscv32.o", "unit-length-past-section", false, true, "The unit header at 0x0 could not be read"},
    {"dwarf-riscv32.o", "abbreviations-all-with-children", false, false, ""},
    // Each entry of .rela.debug_info, counted in the row.
    {"dwarf-riscv32.o", "relocation-offsets-past-section", true, true, " relocations past its 0x"},
    {"dwarf-riscv32.o", "relocation-symbols-past-table", true, true,
     " relocations name a symbol its section's symbol table does not hold, not applied"},
    {"dwarf-riscv32.o", "relocation-types-unknown", true, true, " relocations of type 254 not applied"},
};

TEST(DwarfHostile, FaultsShowWhereReadingStopped)
{
    size_t checked = 0;
    for (const char* fixture : {"dwarf5-i386.elf", "dwarf4-i386.elf", "compressed-i386.elf", "dwarf-riscv32.o"})
    {
        const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath(fixture));
        const CELF original(bytes.data(), bytes.size());
        CDwarf intact(original);
        const size_t intactRows = intact.GetLineRows().size();
        for (const Proof::HostileCase& hostile : Proof::MakeDwarfCases(fixture, bytes))
        {
            SCOPED_TRACE(hostile.name);
            const HostileExpectation* expected = nullptr;
            for (const HostileExpectation& entry : HostileExpectations)
                if (hostile.name == std::string(entry.fixture) + "-" + entry.suffix)
                    expected = &entry;
            ASSERT_NE(expected, nullptr) << "a case without an expectation";
            ++checked;
            const CELF elf(hostile.bytes.data(), hostile.bytes.size());
            CDwarf dwarf(elf);
            const std::vector<DwarfUnit>& units = dwarf.GetUnits();
            const std::vector<DwarfLineRow>& rows = dwarf.GetLineRows();
            std::string lineProblems, unitProblems;
            for (const DwarfLineRow& row : rows)
                if ((row.flags & DwarfRowProblem) != 0)
                    lineProblems += dwarf.GetProblem(row.file) + "\n";
            for (const DwarfUnit& unit : units)
                if (!unit.problem.empty())
                    unitProblems += unit.problem + "\n";
            EXPECT_EQ(!lineProblems.empty(), expected->lineProblem) << lineProblems;
            EXPECT_EQ(!unitProblems.empty(), expected->unitProblem) << unitProblems;
            for (const std::string* problems : {&lineProblems, &unitProblems})
                if (!problems->empty())
                {
                    EXPECT_NE(problems->find(expected->text), std::string::npos) << *problems;
                }
            if (!expected->lineProblem)
            {
                EXPECT_EQ(rows.size(), intactRows);
            }
            // A unit read before its line program failed keeps its name.
            if (std::string(expected->text).find("The line program") == 0)
            {
                EXPECT_EQ(units.at(0).name, "lines.c");
            }
            for (const DwarfLineRow& row : rows)
                dwarf.FindSource(row.address);
        }
    }
    EXPECT_EQ(checked, sizeof HostileExpectations / sizeof HostileExpectations[0]);
}

} // namespace

namespace {

// A firmware linked at 0 with --gc-sections: the line programs of the
// functions the linker discarded start at 0, over the vector table (addr2line
// names its address 4 "cleanup_glue at reent.c:37"). No address outside an
// executable section gets a source position; the code's addresses do.
TEST(DwarfCode, NoSourcePositionOutsideTheExecutableSections)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("cortex-m4-at0.elf"));
    const CELF elf(bytes.data(), bytes.size());
    CDwarf dwarf(elf);
    struct Seen
    {
        unsigned rowsOver = 0; // line rows inside the section
        unsigned named = 0;    // addresses given a source position
        unsigned looked = 0;
    };
    unsigned dataSections = 0;
    unsigned codeSections = 0;
    for (unsigned i = 1; i < elf.GetSectionCount(); ++i)
    {
        const ELFSECTIONHEADER* section = elf.GetSectionHeader(i);
        if ((section->sh_flags & 2) == 0 || section->sh_type == 8 || section->sh_size == 0 ||
            section->sh_addr >= 0x10000)
            continue;                                   // SHF_ALLOC, SHT_NOBITS; flash only
        const bool code = (section->sh_flags & 4) != 0; // SHF_EXECINSTR
        SCOPED_TRACE(elf.GetSectionName(i));
        Seen seen;
        for (const DwarfLineRow& row : dwarf.GetLineRows())
            if ((row.flags & (DwarfRowEndSequence | DwarfRowProblem)) == 0 && row.address >= section->sh_addr &&
                row.address - section->sh_addr < section->sh_size)
                ++seen.rowsOver;
        for (uint32_t offset = 0; offset < section->sh_size; offset += 2, ++seen.looked)
        {
            const uint32_t address = section->sh_addr + offset;
            const std::vector<DwarfFrame> frames = dwarf.FindSource(address);
            const int row = dwarf.FindLineRow(address);
            EXPECT_EQ(frames.empty(), row < 0) << std::hex << address;
            seen.named += frames.empty() ? 0 : 1;
            if (!code && !frames.empty())
                ADD_FAILURE() << "0x" << std::hex << address << " in data named " << frames[0].function << " at "
                              << frames[0].file << ":" << std::dec << frames[0].line;
        }
        if (code)
        {
            ++codeSections;
            EXPECT_GT(seen.named, seen.looked / 2);
        }
        else if (section->sh_addr == 0)
        {
            // The vector table: discarded functions' rows lie over it.
            ++dataSections;
            EXPECT_GT(seen.rowsOver, 0u);
            EXPECT_TRUE(dwarf.FindSource(4).empty());
        }
    }
    EXPECT_EQ(dataSections, 1u);
    EXPECT_GE(codeSections, 1u);
}

} // namespace
