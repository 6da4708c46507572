// The ELF Header, Attributes, Version Definitions, Version Needs and Section
// Groups tables, and the RELR rows of Relocations, cell by cell against
// readelf -h -A -V -g -r (all -W) on the fixtures, on files built for ARM,
// RISC-V, AVR and C++, and on Debian's i386, x32, ARM and MIPS libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "tests/common/ElfBuilder.h"
#include "tests/common/Fixtures.h"
#include "tests/common/HostileFiles.h"
#include "tests/common/Readelf.h"
#include "tests/common/ReadelfTables.h"
#include "views/Tables.h"
#include "tests/common/TempFile.h"

using namespace TestSupport;

namespace {

// Characters at 0x80 and above become '?', so table text can be compared with readelf's byte
// strings but differences between two such characters do not show.
std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

// Strips spaces only; tabs stay. Text made of spaces alone returns early as an empty string,
// because substr throws std::out_of_range when it is given npos as its start.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> Lines(const std::string& text)
{
    // getline drops the newline, keeps a last line that has none, and yields no lines for empty
    // text, so a readelf run that prints nothing gives the parsers nothing to loop over.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// "  Key:   value" lines after "ELF Header:", then the interpreter that
// readelf -l names.
std::vector<ReadelfCells> HeaderRows(const std::string& path)
{
    std::vector<ReadelfCells> rows;
    // Set at the heading and not cleared again: from there on, each line indented by two spaces is
    // taken as a row.
    bool inside = false;
    for (const std::string& line : Lines(RunReadelf("-h -W", path)))
    {
        if (line == "ELF Header:")
            inside = true;
        else if (inside && line.size() > 2 && line.compare(0, 2, "  ") == 0)
        {
            // The first colon splits the line, so a value that holds colons itself stays whole. "
            // Class:     ELF64" becomes {"Class", "ELF64"}.
            const size_t colon = line.find(':');
            rows.push_back({Trim(line.substr(0, colon)), Trim(line.substr(colon + 1))});
        }
    }
    static const std::regex interpreter(R"(^\s*\[Requesting program interpreter: (.*)\]$)");
    // A second readelf run, placed after the header rows so that the interpreter is the last row.
    // A file that requests none gets no such row, and the table must then lack it too.
    for (const std::string& line : Lines(RunReadelf("-l -W", path)))
    {
        std::smatch match;
        if (std::regex_match(line, match, interpreter))
        {
            rows.push_back({"Interpreter", match[1]});
            break;
        }
    }
    return rows;
}

// The System V hash of a name, as vna_hash holds it.
uint32_t ElfHash(const std::string& name)
{
    // "ab" gives 0x61 after the first letter and 0x610 + 0x62 = 0x672 after the second. Looping
    // with unsigned char keeps bytes above 0x7F from being sign-extended into the sum.
    uint32_t hash = 0;
    for (unsigned char c : name)
    {
        hash = (hash << 4) + c;
        // The top four bits are folded into bits 4 to 7 and then cleared. The hash therefore stays
        // below 2^28 and the next shift by four pushes nothing out of the 32 bits.
        const uint32_t high = hash & 0xF0000000;
        if (high != 0)
            hash ^= high >> 24;
        hash &= ~high;
    }
    return hash;
}

// Index, Flags, Version, Parents from "Rev: ... Name: X" and "Parent N: Y".
std::vector<ReadelfCells> VersionDefinitionRows(const std::string& path)
{
    // The captures come in readelf's order, flags, index, name, and are put into the table's order
    // when the row is pushed.
    static const std::regex definition(R"(^  \S+: Rev: \d+  Flags: (.*)  Index: (\d+)  Cnt: \d+  Name: (.*)$)");
    static const std::regex parent(R"(^  \S+: Parent \d+: (.*)$)");
    std::vector<ReadelfCells> rows;
    // True only between the "Version definition" heading and the next line that starts with
    // "Version". The longer prefix has to be tested first, since the shorter one matches that
    // heading as well.
    bool inside = false;
    for (const std::string& line : Lines(RunReadelf("-V -W", path)))
    {
        std::smatch match;
        if (line.compare(0, 9, "Version d") == 0)
            inside = true;
        else if (line.compare(0, 7, "Version") == 0)
            inside = false;
        else if (inside && std::regex_match(line, match, definition))
            rows.push_back({match[2], match[1], match[3], ""});
        else if (inside && !rows.empty() && std::regex_match(line, match, parent))
            rows.back()[3] += (rows.back()[3].empty() ? "" : " ") + match[1].str();
    }
    return rows;
}

// Library, Version, Hash, Flags, Index from "File: X" and "Name: Y" lines;
// readelf leaves the hash out, so the expected one is the name's.
std::vector<ReadelfCells> VersionNeedRows(const std::string& path)
{
    static const std::regex file(R"(^  \S+: Version: \d+  File: (.*)  Cnt: \d+$)");
    static const std::regex need(R"(^  \S+:   Name: (.*)  Flags: (.*)  Version: (\d+)$)");
    std::vector<ReadelfCells> rows;
    std::string library;
    bool inside = false;
    for (const std::string& line : Lines(RunReadelf("-V -W", path)))
    {
        std::smatch match;
        if (line.compare(0, 9, "Version n") == 0)
            inside = true;
        else if (line.compare(0, 7, "Version") == 0)
            inside = false;
        else if (inside && std::regex_match(line, match, file))
            library = match[1];
        else if (inside && std::regex_match(line, match, need))
        {
            char hash[16];
            std::snprintf(hash, sizeof hash, "0x%08x", ElfHash(match[1]));
            rows.push_back({library, match[1], hash, match[2], match[3]});
        }
    }
    // First the floor of each library, in the order readelf names them: the
    // highest of its version names with a number, as sort -V orders them.
    std::vector<ReadelfCells> floors;
    for (const ReadelfCells& row : rows)
    {
        if (std::any_of(floors.begin(), floors.end(), [&](const ReadelfCells& f) { return f[0] == row[0]; }))
            continue;
        std::string names;
        for (const ReadelfCells& other : rows)
            if (other[0] == row[0] && other[1].find_first_of("0123456789") != std::string::npos)
                names += other[1] + "\n";
        if (names.empty())
            continue;
        std::unique_ptr<FILE, int (*)(FILE*)> pipe(
            popen(("printf '" + names + "' | LC_ALL=C sort -V | tail -n 1").c_str(), "r"), &pclose);
        char highest[256] = {};
        if (pipe && std::fgets(highest, sizeof highest, pipe.get()) != nullptr)
            floors.push_back(
                {row[0], "needs at least " + std::string(highest, std::strcspn(highest, "\n")), "", "", ""});
    }
    floors.insert(floors.end(), rows.begin(), rows.end());
    return floors;
}

// Group Section, Signature, Flags, Members from each group's heading and
// its "[Index] Name" lines.
std::vector<ReadelfCells> GroupRows(const std::string& path)
{
    // "COMDAT group section [    1] `.group' [f] contains 2 sections:" gives the row "[    1]
    // `.group'", "f", "COMDAT" and an empty member list. Without the optional prefix the first
    // capture is unmatched, reads as an empty string and leaves Flags empty.
    static const std::regex group(
        R"(^(COMDAT |\[.*\] )?group section (\[\s*\d+\] `.*') \[(.*)\] contains \d+ sections:$)");
    // The digits in the brackets keep the column heading "[Index]" from being taken for a member.
    // Names are appended to the last group's fourth cell, with a space between them.
    static const std::regex member(R"(^   \[\s*\d+\]   (.*)$)");
    std::vector<ReadelfCells> rows;
    for (const std::string& line : Lines(RunReadelf("-g -W", path)))
    {
        std::smatch match;
        if (std::regex_match(line, match, group))
            rows.push_back({match[2], match[3], Trim(match[1]), ""});
        else if (!rows.empty() && std::regex_match(line, match, member))
            rows.back()[3] += (rows.back()[3].empty() ? "" : " ") + match[1].str();
    }
    return rows;
}

// readelf's errors and warnings about attribute sections and the table's
// Tag for each; the table's Value says where and why in words of its own.
const struct
{
    const char* message; // a regular expression
    const char* tag;
} AttributeProblems[] = {
    {"Reading .* bytes extends past end of file for .*", "Section past the end of the file"},
    {"Corrupt MIPS ABI Flags section\\.", "Corrupt MIPS ABI Flags section"},
    {"Bad attribute length \\(.*\\)", "Bad attribute length"},
    {"Attribute length of .* is too small", "Attribute length too small"},
    {"Corrupt attribute section name", "Corrupt attribute section name"},
    {"Tag section ends prematurely", "Tag section ends prematurely"},
    {"Unused bytes at end of section", "Unused bytes at end of section"},
    {"Bad subsection length \\(.*\\)", "Bad subsection length"},
    {"end of data encountered whilst reading LEB", "End of data whilst reading LEB"},
    {"read LEB value is too large to store in destination variable", "LEB value too large"},
    {"<corrupt tag>", "Corrupt tag"},
};

// Section, Vendor, Tag, Value from readelf -A -W: a row per scope line
// ("File Attributes", "Section Attributes: 1 2"), per attribute line, per
// line of a dump of unknown attributes, and per line of the MIPS ABI flags
// (the ASEs joined by ", "), and a row per error or warning where readelf
// writes it (Value UnknownCell). readelf does not name the section of a
// subsection: it is known when the file has one attribute section.
std::vector<ReadelfCells> AttributeRows(const std::string& path)
{
    std::string only = UnknownCell;
    unsigned sections = 0;
    for (const ReadelfCells& section : ReadelfSectionRows(RunReadelf("-S -W", path)))
        if (section[2] == "ARM_ATTRIBUTES" || section[2].compare(0, 15, "RISCV_ATTRIBUTE") == 0 ||
            section[2] == "GNU_ATTRIBUTES")
        {
            only = ++sections == 1 ? section[1] : UnknownCell;
        }
    static const std::regex vendor(R"(^Attribute Section: (.*)$)");
    static const std::regex scope(R"(^(Section|Symbol) Attributes:(.*)$)");
    static const std::regex unknownScope(R"(^Unknown tag: (.*)$)");
    static const std::regex attribute(R"(^  (Tag_\w+): (.*)$)");
    static const std::regex dump(R"(^  (0x[0-9a-f]{8} .*)$)");
    // A value whose tag readelf leaves unnamed (tag 0, a gnu subsection's
    // Tag_compatibility), and a version not 'A'.
    static const std::regex unnamed(R"(^(-?\d+ \(0x[0-9a-f]+\)|flag = .*|".*")$)");
    static const std::regex version(R"(^Unknown attributes version ('.*)$)");
    static const std::regex mips(
        R"(^(MIPS ABI Flags Version|ISA|GPR size|CPR1 size|CPR2 size|FP ABI|ISA Extension|FLAGS 1|FLAGS 2): (.*)$)");
    std::vector<ReadelfCells> rows;
    std::string name;
    bool ases = false;
    // A message splits the line it interrupts: the text before it goes on
    // in the next line.
    std::vector<std::string> lines;
    std::string carried;
    for (const std::string& written : Lines(RunReadelfWithErrors("-A -W", path)))
    {
        std::string line = carried + written;
        carried.clear();
        const size_t at = std::min(line.find("readelf: Error: "), line.find("readelf: Warning: "));
        if (at == std::string::npos)
        {
            lines.push_back(line);
            continue;
        }
        carried = line.substr(0, at);
        lines.push_back(line.substr(at));
    }
    if (!carried.empty())
        lines.push_back(carried);
    for (const std::string& line : lines)
    {
        std::smatch match;
        static const std::regex problem(R"(^readelf: (Error|Warning): (.*)$)");
        if (std::regex_match(line, match, problem))
        {
            const std::string message = match[2];
            std::string tag = "unknown problem: " + message;
            std::string section = only;
            for (const auto& known : AttributeProblems)
                if (std::regex_match(message, std::regex(known.message)))
                    tag = known.tag;
            if (message.find("MIPS ABI Flags") != std::string::npos)
                section = ".MIPS.abiflags";
            rows.push_back({section, section == ".MIPS.abiflags" ? "" : name, tag, UnknownCell});
            ases = false;
            continue;
        }
        if (ases && !line.empty() && line[0] == '\t')
        {
            rows.back()[3] += (rows.back()[3].empty() ? "" : ", ") + line.substr(1);
            continue;
        }
        ases = false;
        if (std::regex_match(line, match, vendor))
            name = match[1];
        else if (line == "File Attributes")
            rows.push_back({only, name, "File Attributes", ""});
        else if (std::regex_match(line, match, scope))
            rows.push_back({only, name, match[1].str() + " Attributes", Trim(match[2])});
        else if (std::regex_match(line, match, unknownScope))
            rows.push_back({only, name, "Unknown tag", match[1]});
        else if (std::regex_match(line, match, attribute))
            rows.push_back({only, name, match[1], match[2]});
        else if (std::regex_match(line, match, dump))
        {
            std::string text = match[1];
            rows.push_back({only, name, "Unknown attribute", text.substr(0, text.find_last_not_of(' ') + 1)});
        }
        else if (std::regex_match(line, match, unnamed))
            rows.push_back({only, name, "", match[1]});
        else if (std::regex_match(line, match, version))
            rows.push_back({only, "", "Unknown attributes version", match[1]});
        else if (std::regex_match(line, match, mips))
            rows.push_back({".MIPS.abiflags", "", match[1], match[2]});
        else if (line == "ASEs:")
        {
            rows.push_back({".MIPS.abiflags", "", "ASEs", ""});
            ases = true;
        }
    }
    return rows;
}

// Ties a table to the parser that yields its expected rows. The parser must put its cells in the
// table's column order, since CompareBlocks pairs them by position.
struct Block
{
    ElfTable table;
    std::function<std::vector<ReadelfCells>(const std::string&)> rows;
};

const Block Blocks[] = {
    {ElfTable::Header, HeaderRows},
    {ElfTable::Groups, GroupRows},
    {ElfTable::VersionDefinitions, VersionDefinitionRows},
    {ElfTable::VersionNeeds, VersionNeedRows},
    {ElfTable::Attributes, AttributeRows},
};

// One input file, and the parameter of each parameterized test.
struct Corpus
{
    const char* path; // a fixture name, or a full path
    // Null marks a fixture, and PathOf then resolves the name. An entry with a full path therefore
    // needs a package here, which also tells the user what to install when the file is missing.
    const char* package;
};

const Corpus Files[] = {
    {"hello.o", nullptr},
    {"hello.elf", nullptr},
    {"prog.elf", nullptr},
    {"shared.so", nullptr},
    {"dynamic.elf", nullptr},
    {"needs-glibc.elf", nullptr},
    {"features.so", nullptr},
    {"libversioned.so", nullptr},
    {"versioned-user.elf", nullptr},
    {"arm-hard.elf", nullptr},
    {"arm-soft.elf", nullptr},
    {"blocks-riscv32.elf", nullptr},
    {"blocks-avr.elf", nullptr},
    {"cortex-m4.elf", nullptr},
    {"riscv32.elf", nullptr},
    {"avr.elf", nullptr},
    {"groups.o", nullptr},
    {"relr.so", nullptr},
    {"/usr/lib/i386-linux-gnu/libc.so.6", "libc6:i386"},
    {"/usr/lib/i386-linux-gnu/libstdc++.so.6", "libstdc++6:i386"},
    {"/usr/lib32/crt1.o", "libc6-dev-i386"},
    {"/usr/arm-linux-gnueabihf/lib/libc.so.6", "libc6-armhf-cross"},
    {"/usr/arm-linux-gnueabihf/lib/ld-linux-armhf.so.3", "libc6-armhf-cross"},
    {"/usr/arm-linux-gnueabihf/lib/crt1.o", "libc6-dev-armhf-cross"},
    {"/usr/mipsel-linux-gnu/lib/libc.so.6", "libc6-mipsel-cross"},
    {"/usr/mipsel-linux-gnu/lib/ld.so.1", "libc6-mipsel-cross"},
    {"/usr/mipsel-linux-gnu/lib/crt1.o", "libc6-dev-mipsel-cross"},
    {"/usr/libx32/libc.so.6", "libc6-x32"},
};

// GoogleTest finds this by argument-dependent lookup and shows the path for the parameter instead
// of its raw bytes. It has to stay in the namespace of Corpus for that.
void PrintTo(const Corpus& file, std::ostream* out)
{
    *out << file.path;
}

std::string PathOf(const Corpus& file)
{
    return file.package == nullptr ? FixturePath(file.path) : file.path;
}

// Each block's table of the file against readelf's rows; the rows compared.
template <size_t Count>
unsigned CompareBlocks(const std::string& path, const CELF& elf, const Block (&blocks)[Count])
{
    // Counts the rows of tables whose row counts agree. Count is deduced from the array, so the
    // same code takes the full list of blocks or a list of one.
    unsigned compared = 0;
    for (const Block& block : blocks)
    {
        // The cell checks below name only row and column; this adds the table and the file to each
        // failure.
        SCOPED_TRACE(Narrow(GetTableTitle(block.table)) + " of " + path);
        const std::vector<ReadelfCells> expected = block.rows(path);
        // A table the file lacks is right only if readelf prints no rows for it either.
        if (!HasTable(elf, block.table))
        {
            EXPECT_TRUE(expected.empty()) << "readelf shows rows of a table the file lacks";
            continue;
        }
        const std::unique_ptr<CTableModel> table = MakeTable(elf, block.table);
        EXPECT_EQ(table->GetRowCount(), expected.size());
        // EXPECT_EQ has reported the difference but does not stop the test. Skipping here keeps
        // the loop from asking the table for rows it lacks, and the other blocks still get
        // compared.
        if (table->GetRowCount() != expected.size())
            continue;
        for (unsigned row = 0; row < expected.size(); ++row)
        {
            EXPECT_EQ(expected[row].size(), table->GetColumnCount()) << "row " << row;
            // Bounded by both widths, so a parser and a table that disagree on the number of
            // columns fail above without an index past the end.
            for (unsigned column = 0; column < table->GetColumnCount() && column < expected[row].size(); ++column)
            {
                // A cell whose expected text readelf's output does not settle.
                if (expected[row][column] == UnknownCell)
                    continue;
                EXPECT_EQ(expected[row][column], Narrow(table->GetCellText(row, column)))
                    << "row " << row << " column " << Narrow(table->GetColumnHeader(column));
            }
        }
        compared += static_cast<unsigned>(expected.size());
    }
    return compared;
}

// Holds no state of its own; it only joins the two parameterized tests below to the one list of
// files.
class BlocksAgainstReadelf : public testing::TestWithParam<Corpus>
{
};

TEST_P(BlocksAgainstReadelf, EveryCellAsReadelfPrintsIt)
{
    const std::string path = PathOf(GetParam());
    std::vector<uint8_t> bytes;
    // A missing file fails the test instead of skipping it. FAIL returns from the test body, so
    // the comparison does not run on an empty buffer.
    try
    {
        bytes = ReadFileBytes(path);
    }
    catch (const std::runtime_error&)
    {
        FAIL() << path << " is missing: install the Debian package "
               << (GetParam().package != nullptr ? GetParam().package : "that builds the fixtures");
    }
    const CELF elf(bytes.data(), bytes.size());
    // Zero compared rows would mean that nothing was checked, for instance because each row count
    // differed or readelf printed nothing.
    EXPECT_GT(CompareBlocks(path, elf, Blocks), 0u);
}

// The name of an address from readelf -S and -s: the allocated section that
// holds it (the first listed; .tbss takes none), and in it the narrowest of
// the defined functions, objects and untyped symbols with a name whose
// extent holds it (size 0: its own address), the first listed of equals, of
// ".symtab" or of ".dynsym" without one; else the section and the offset.
// (readelf names the symbol at or below the address, also one that ended
// before it or lies in another section.)
std::string ExpectedSymbolicName(const ReadelfReport& report, uint32_t address)
{
    const ReadelfSection* section = nullptr;
    for (const ReadelfSection& candidate : report.sections)
        if (candidate.index != 0 && candidate.flagsText.find('A') != std::string::npos && candidate.size > 0 &&
            !(candidate.typeText == "NOBITS" && candidate.flagsText.find('T') != std::string::npos) &&
            address >= candidate.addr && address - candidate.addr < candidate.size)
        {
            section = &candidate;
            break;
        }
    if (section == nullptr)
        return std::string();
    const bool hasSymtab = !ReadelfTableRows(report, ".symtab").empty();
    const std::vector<ReadelfSymbol> symbols = ReadelfTableRows(report, hasSymtab ? ".symtab" : ".dynsym");
    const ReadelfSymbol* best = nullptr;
    for (const ReadelfSymbol& symbol : symbols)
    {
        const bool typed = symbol.typeText == "FUNC" || symbol.typeText == "OBJECT" || symbol.typeText == "NOTYPE";
        const bool mapping = symbol.name.size() >= 2 && symbol.name[0] == '$';
        if (!typed || mapping || symbol.name.empty() || symbol.ndxText != std::to_string(section->index) ||
            address < symbol.value || address - symbol.value >= std::max<uint32_t>(symbol.size, 1))
            continue;
        if (best == nullptr || symbol.size < best->size)
            best = &symbol;
    }
    char offset[16];
    const uint32_t start = best != nullptr ? best->value : section->addr;
    std::snprintf(offset, sizeof offset, " + 0x%x", address - start);
    return (best != nullptr ? ReadelfSymbolNameAsListed(*best) : section->name) + (address != start ? offset : "");
}

// The RELR rows, which readelf 2.40 lists by address alone: the machine's
// relative type, and the address named after the symbol whose extent holds
// it in its section, else after the section (ExpectedSymbolicName).
TEST_P(BlocksAgainstReadelf, RelrRowsNameTheRelativeTypeAndTheSymbol)
{
    const std::string path = PathOf(GetParam());
    const std::vector<ReadelfCells> expected = ReadelfRelocationRows(RunReadelf("-r -W", path));
    std::vector<unsigned> relr;
    // A RELR row is known by its empty third cell together with an unknown fourth one. Row numbers
    // are kept, not the rows, because the same number picks the row in the table below.
    for (unsigned row = 0; row < expected.size(); ++row)
        if (expected[row][2].empty() && expected[row][3] == UnknownCell)
            relr.push_back(row);
    // Files without RELR rows pass here without being opened.
    if (relr.empty())
        return;
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    const CELF elf(bytes.data(), bytes.size());
    const std::unique_ptr<CTableModel> table = MakeTable(elf, ElfTable::Relocations);
    // Has to be an ASSERT: the row numbers found in readelf's output are used as indexes into the
    // table.
    ASSERT_EQ(expected.size(), table->GetRowCount());
    std::istringstream listing(RunReadelf("-h -S -l -s -W", path));
    const ReadelfReport report = ParseReadelf(listing);
    // Keyed by e_machine. A file for another machine that has RELR rows needs its relative type
    // added here.
    const std::map<uint16_t, std::string> relative = {{3, "R_386_RELATIVE"},
                                                      {40, "R_ARM_RELATIVE"},
                                                      {8, "R_MIPS_REL32"},
                                                      {243, "R_RISCV_RELATIVE"},
                                                      {62, "R_X86_64_RELATIVE"}};
    // Stops the test for a machine not in the map, where at() below would throw.
    ASSERT_EQ(1u, relative.count(elf.GetHeader()->e_machine));
    for (unsigned row : relr)
    {
        const uint32_t address = static_cast<uint32_t>(std::stoul(expected[row][1], nullptr, 16));
        EXPECT_EQ(relative.at(elf.GetHeader()->e_machine), Narrow(table->GetCellText(row, 3))) << "row " << row;
        EXPECT_EQ(ExpectedSymbolicName(report, address), Narrow(table->GetCellText(row, 5))) << "row " << row;
    }
}

// Runs both parameterized tests once for each entry of the list.
INSTANTIATE_TEST_SUITE_P(Corpus, BlocksAgainstReadelf, testing::ValuesIn(Files),
                         [](const testing::TestParamInfo<Corpus>& info) {
                             const std::string path = info.param.path;
                             // A path without a slash makes find_last_of return npos, and npos + 1
                             // is 0, so the whole fixture name is used. The index keeps names
                             // unique, as libc.so.6 and crt1.o occur more than once.
                             return TestNameOf(path.substr(path.find_last_of('/') + 1)) + "_" +
                                    std::to_string(info.index);
                         });

// Byte-built attribute sections against readelf -A: every ARM and RISC-V tag
// with values in and past its names, strings, scopes, vendors readelf does
// not know, "gnu" subsections, MIPS ABI flags; and broken ones: lengths past
// the section or the subsection, a ULEB128 that never ends, a string without
// its NUL, a version that is not 'A'.
Bytes Uleb(uint64_t value)
{
    // Seven bits to a byte, lowest first, with the top bit set while more follow: 300 gives AC 02.
    // The loop tests its condition at the end so that 0 still yields one byte.
    Bytes bytes;
    do
    {
        const uint8_t low = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
        bytes.push_back(static_cast<uint8_t>(low | (value != 0 ? 0x80 : 0)));
    } while (value != 0);
    return bytes;
}

// Parts are joined in order with nothing between them, so lengths and terminators have to be among
// the parts.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes bytes;
    for (const Bytes& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// Lowest byte first whatever the host's byte order: 0x1234 gives 34 12 00 00.
Bytes Le32(uint32_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

// Appends the terminating NUL, so Text("") is a single zero byte. Cases that need a string without
// one build their Bytes by hand.
Bytes Text(const std::string& text)
{
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// A scope: its tag, a length that counts itself and the tag, the bytes.
Bytes Scope(uint8_t tag, const Bytes& body)
{
    // The 5 is one byte of tag and four of length. A body of two bytes gives a length of 7.
    return Cat({{tag}, Le32(static_cast<uint32_t>(body.size() + 5)), body});
}

// A subsection: length, vendor, scopes.
Bytes Subsection(const std::string& vendor, const Bytes& scopes)
{
    // The length counts its own four bytes and the vendor's NUL. "aeabi" with a scope of 12 bytes
    // gives 4 + 6 + 12 = 22.
    const Bytes name = Text(vendor);
    return Cat({Le32(static_cast<uint32_t>(4 + name.size() + scopes.size())), name, scopes});
}

// The defaults for type and section serve the ARM cases, which leave both out; the others name
// their own.
struct AttributeCase
{
    const char* name;
    uint16_t machine;
    Bytes contents;
    uint32_t type = 0x70000003;
    const char* section = ".ARM.attributes";
};

std::vector<AttributeCase> AttributeCases()
{
    std::vector<AttributeCase> cases;
    Bytes everyArm;
    for (unsigned tag = 4; tag < 80; ++tag)
    {
        if (tag == 4 || tag == 32 || tag == 64 || tag == 65 || (tag & 1) != 0)
            continue; // strings and the ones that read otherwise, below
        // 300 is the one value here that takes two ULEB128 bytes, so a reader that takes a single
        // byte loses its place in the tags that follow.
        for (unsigned value : {0u, 1u, 2u, 3u, 4u, 6u, 9u, 12u, 13u, 22u, 23u, 65u, 77u, 82u, 83u, 300u})
            everyArm = Cat({everyArm, Uleb(tag), Uleb(value)});
    }
    // Entries of different shapes follow one another: plain strings, tag 32 with a number and a
    // string, and tag 65 with a tag and value nested inside it. The plain pair 6, 1 at the end
    // reads correctly only if each entry before it was taken at its right length.
    const Bytes strings =
        Cat({Uleb(4),  Text("raw"), Uleb(5),     Text("7E-M"), Uleb(67), Text("2.09"), Uleb(91), Text("odd unknown"),
             Uleb(32), Uleb(1),     Text("gnu"), Uleb(65),     Uleb(6),  Uleb(13),     Text(""), Uleb(65),
             Uleb(6),  Uleb(99),    Text(""),    Uleb(65),     Uleb(7),  Text("x"),    Uleb(64), Uleb(0),
             Uleb(6),  Uleb(1)});
    cases.push_back({"every ARM tag and value", 40, Cat({{'A'}, Subsection("aeabi", Scope(1, everyArm))})});
    cases.push_back(
        {"ARM strings, compatibility, also_compatible_with", 40, Cat({{'A'}, Subsection("aeabi", Scope(1, strings))})});
    // Scopes 2 and 3 begin with a list of numbers that a 0 ends: 1 and 3 in the first, 7 in the
    // second, which has no attributes after it. Scope 9 is a tag with no name, and the scope after
    // it shows whether reading goes on.
    cases.push_back(
        {"scopes and vendors", 40,
         Cat({{'A'},
              Subsection("aeabi", Cat({Scope(2, Cat({Uleb(1), Uleb(3), Uleb(0), Uleb(6), Uleb(2)})),
                                       Scope(3, Cat({Uleb(7), Uleb(0)})), Scope(9, Cat({Uleb(6), Uleb(10)})),
                                       Scope(1, Cat({Uleb(6), Uleb(10)}))})),
              Subsection("other", Scope(1, Text("0123456789abcdefghijklmnop"))),
              Subsection("gnu", Scope(1, Cat({Uleb(32), Uleb(0), Text("v"), Uleb(4), Uleb(2), Uleb(5), Text("s"),
                                              Uleb(6), Uleb(1)})))})});
    Bytes everyRiscV;
    // Odd tags carry a string and even ones a number, so a tag without a name can still be stepped
    // over.
    for (unsigned tag = 4; tag < 16; ++tag)
        everyRiscV = Cat({everyRiscV, Uleb(tag), (tag & 1) != 0 ? Text("rv32i2p1") : Uleb(tag == 6 ? 1 : 16)});
    cases.push_back({"every RISC-V tag", 243, Cat({{'A'}, Subsection("riscv", Scope(1, everyRiscV))}), 0x70000003,
                     ".riscv.attributes"});
    // Tags 4 and 8 come twice with different values, then 9 with a string and 10 with a number,
    // following the same odd and even rule.
    cases.push_back(
        {"MIPS GNU attributes", 8,
         Cat({{'A'},
              Subsection("gnu", Scope(1, Cat({Uleb(4), Uleb(5), Uleb(8), Uleb(1), Uleb(4), Uleb(40), Uleb(8), Uleb(3),
                                              Uleb(9), Text("odd"), Uleb(10), Uleb(7)})))}),
         0x6FFFFFF5, ".gnu.attributes"});
    // Broken ones.
    const Bytes file = Scope(1, Cat({Uleb(6), Uleb(10), Uleb(5), Text("7-A")}));
    Bytes past = Cat({{'A'}, Subsection("aeabi", file)});
    // Byte 0 is the version 'A', so byte 1 is the low byte of the length. It turns 22 into 240,
    // while the section holds 23 bytes.
    past[1] = 0xF0; // the subsection's length past the section
    cases.push_back({"subsection length past the section", 40, past});
    Bytes scopePast = Cat({{'A'}, Subsection("aeabi", file)});
    // Skips the version, the subsection's length, "aeabi" with its NUL and the scope's tag, which
    // leads to the low byte of the scope's length. It turns 12 into 127.
    scopePast[1 + 4 + 6 + 1] = 0x7F; // the scope's length past the subsection
    cases.push_back({"scope length past the subsection", 40, scopePast});
    // Each 0xFF has its continuation bit set, so the value runs into the end of the scope. The
    // next case does the same in the place of a tag.
    cases.push_back(
        {"a ULEB128 that never ends", 40, Cat({{'A'}, Subsection("aeabi", Scope(1, Cat({Uleb(6), Bytes(9, 0xFF)})))})});
    cases.push_back({"a tag ULEB128 that never ends", 243, Cat({{'A'}, Subsection("riscv", Scope(1, Bytes(7, 0x81)))}),
                     0x70000003, ".riscv.attributes"});
    // The scope's length is right for the three letters, so only the scope's end can stop the
    // string.
    cases.push_back({"a string without its NUL", 40,
                     Cat({{'A'}, Subsection("aeabi", Scope(1, Cat({Uleb(5), Bytes{'7', '-', 'M'}})))})});
    // A length of 3 does not even cover the four bytes of the length field.
    cases.push_back({"a subsection shorter than its header", 40, Cat({{'A'}, Le32(3), Text("aeabi")})});
    // 9 is four bytes of length and five letters, so the subsection ends exactly where the NUL
    // would be.
    cases.push_back({"a vendor without its NUL", 40, Cat({{'A'}, Le32(9), Bytes{'a', 'e', 'a', 'b', 'i'}})});
    cases.push_back({"a version that is not 'A'", 40, Cat({{'B'}, Subsection("aeabi", file)})});
    return cases;
}

// The MIPS ABI flags: every field at values named and not.
std::vector<Bytes> AbiFlags()
{
    std::vector<Bytes> all;
    // Builds 24 bytes: eight single ones, the first two forming a 16-bit version of 0, then four
    // little-endian words. The last two words are the same in each case.
    const auto flags = [](uint8_t level, uint8_t revision, uint8_t gpr, uint8_t fp, uint32_t extension, uint32_t ases) {
        return Cat(
            {Bytes{0, 0, level, revision, gpr, 1, 4, fp}, Le32(extension), Le32(ases), Le32(0x1234), Le32(0xFFFFFFFF)});
    };
    all.push_back(flags(32, 2, 1, 5, 0, 0));
    // This mask leaves bit 16 clear, the next case sets all 32 bits, and the last sets bit 16
    // alone.
    all.push_back(flags(64, 6, 2, 9, 4, 0x3EFFFF));
    all.push_back(flags(1, 0, 3, 200, 21, 0xFFFFFFFF));
    all.push_back(flags(3, 1, 7, 1, 0x10000, 0x10000));
    return all;
}

TEST(AttributesAgainstReadelf, ByteBuiltSections)
{
    // Only the attributes are compared, as that is the one table these files are built for.
    static const Block attributes[] = {{ElfTable::Attributes, AttributeRows}};
    CTempFolder folder(L"zentrel-attributes");
    std::vector<AttributeCase> cases = AttributeCases();
    // These share one name, so a failure in one of them is told from the others by its cells, not
    // by the trace.
    for (const Bytes& flags : AbiFlags())
        cases.push_back({"MIPS ABI flags", 8, flags, 0x7000002A, ".MIPS.abiflags"});
    for (const AttributeCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        CElfBuilder builder;
        builder.Header().e_machine = test.machine;
        builder.AddSection(test.section, test.type, test.contents);
        const CElfImage image = builder.Build();
        // readelf needs a file on disk while CELF reads from memory; both get the same bytes of
        // the built image.
        const std::string path = std::filesystem::path(folder.Write("attributes.elf", image.bytes)).string();
        const CELF elf(image.bytes.data(), image.bytes.size());
        // The count is left unused, unlike in the test on the corpus: a broken section may give no
        // rows at all, and that is agreement when readelf prints none either.
        CompareBlocks(path, elf, attributes);
    }
}

// The hostile set's attribute sections: where readelf reports one corrupt the
// table has a row there saying so. Of a section that passes the end of the
// file the table reads what is in it: readelf's rows of the same file with
// the section cut there (its ".MIPS.abiflags" made 24 bytes long, of which
// the fields inside the bytes it had), after readelf's row for the whole.
TEST(AttributesAgainstReadelf, CorruptSectionsSaySoWithWhatCouldBeRead)
{
    // Elf_External_ABIFlags_v0's fields by the offset each ends at.
    const uint32_t mipsFieldEnds[] = {2, 4, 5, 6, 7, 8, 12, 16, 20, 24};
    CTempFolder folder(L"zentrel-attributes-corrupt");
    for (const Proof::HostileCase& hostile : Proof::MakeAttributeCases())
    {
        SCOPED_TRACE(hostile.name);
        const std::string path = std::filesystem::path(folder.Write(hostile.name + ".elf", hostile.bytes)).string();
        const CELF elf(hostile.bytes.data(), hostile.bytes.size());
        std::vector<ReadelfCells> expected = AttributeRows(path);
        ASSERT_FALSE(expected.empty());
        const unsigned section = elf.GetHeader()->e_shnum - 2; // the one Build put before ".shstrtab"
        const ELFSECTIONHEADER header = *elf.GetSectionHeader(section);
        const bool mips = elf.GetSectionName(section) == ".MIPS.abiflags";
        const uint32_t inFile = elf.GetSectionFileSize(section);
        const uint32_t read = mips ? std::min({header.sh_size, inFile, 24u}) : inFile;
        const uint32_t available = static_cast<uint32_t>(hostile.bytes.size()) - header.sh_offset;
        if ((inFile < header.sh_size || (mips && header.sh_size != 24)) && read > 0)
        {
            // readelf read none of it: its rows are those of the repair.
            ASSERT_EQ(1u, expected.size());
            CElfImage repaired;
            repaired.bytes = hostile.bytes;
            ELFSECTIONHEADER cut = header;
            cut.sh_size = mips ? 24 : inFile;
            if (mips && available < 24)
                repaired.bytes.resize(repaired.bytes.size() + 24 - available, 0); // the section ends the file
            repaired.SetSection(section, cut);
            std::vector<ReadelfCells> rows =
                AttributeRows(std::filesystem::path(folder.Write("repaired.elf", repaired.bytes)).string());
            if (mips)
                rows.resize(std::upper_bound(std::begin(mipsFieldEnds), std::end(mipsFieldEnds), read) -
                            std::begin(mipsFieldEnds));
            expected.insert(expected.end(), rows.begin(), rows.end());
        }
        const Block block = {ElfTable::Attributes, [&expected](const std::string&) { return expected; }};
        const Block blocks[] = {block};
        EXPECT_EQ(expected.size(), CompareBlocks(path, elf, blocks));
    }
}

} // namespace
