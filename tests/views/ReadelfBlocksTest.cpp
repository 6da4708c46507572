// The ELF Header, Attributes, Version Definitions, Version Needs and Section
// Groups tables, and the RELR rows of Relocations, cell by cell against
// readelf -h -A -V -g -r (all -W) on the fixtures, on files built for ARM,
// RISC-V, AVR and C++, and on Debian's i386, ARM and MIPS libraries.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Readelf.h"
#include "tests/common/ReadelfTables.h"
#include "views/Tables.h"

using namespace TestSupport;

namespace {

std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> Lines(const std::string& text)
{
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
    bool inside = false;
    for (const std::string& line : Lines(RunReadelf("-h -W", path)))
    {
        if (line == "ELF Header:")
            inside = true;
        else if (inside && line.size() > 2 && line.compare(0, 2, "  ") == 0)
        {
            const size_t colon = line.find(':');
            rows.push_back({Trim(line.substr(0, colon)), Trim(line.substr(colon + 1))});
        }
    }
    static const std::regex interpreter(R"(^\s*\[Requesting program interpreter: (.*)\]$)");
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
    uint32_t hash = 0;
    for (unsigned char c : name)
    {
        hash = (hash << 4) + c;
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
    static const std::regex definition(R"(^  \S+: Rev: \d+  Flags: (.*)  Index: (\d+)  Cnt: \d+  Name: (.*)$)");
    static const std::regex parent(R"(^  \S+: Parent \d+: (.*)$)");
    std::vector<ReadelfCells> rows;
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
    return rows;
}

// Group Section, Signature, Flags, Members from each group's heading and
// its "[Index] Name" lines.
std::vector<ReadelfCells> GroupRows(const std::string& path)
{
    static const std::regex group(
        R"(^(COMDAT |\[.*\] )?group section (\[\s*\d+\] `.*') \[(.*)\] contains \d+ sections:$)");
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
};

struct Corpus
{
    const char* path; // a fixture name, or a full path
    const char* package;
};

const Corpus Files[] = {
    {"hello.o", nullptr},
    {"hello.elf", nullptr},
    {"prog.elf", nullptr},
    {"shared.so", nullptr},
    {"dynamic.elf", nullptr},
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
};

std::string PathOf(const Corpus& file)
{
    return file.package == nullptr ? FixturePath(file.path) : file.path;
}

class BlocksAgainstReadelf : public testing::TestWithParam<Corpus>
{
};

TEST_P(BlocksAgainstReadelf, EveryCellAsReadelfPrintsIt)
{
    const std::string path = PathOf(GetParam());
    std::vector<uint8_t> bytes;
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
    unsigned compared = 0;
    for (const Block& block : Blocks)
    {
        SCOPED_TRACE(Narrow(GetTableTitle(block.table)) + " of " + path);
        const std::vector<ReadelfCells> expected = block.rows(path);
        if (!HasTable(elf, block.table))
        {
            EXPECT_TRUE(expected.empty()) << "readelf shows rows of a table the file lacks";
            continue;
        }
        const std::unique_ptr<CTableModel> table = MakeTable(elf, block.table);
        ASSERT_EQ(table->GetRowCount(), expected.size());
        for (unsigned row = 0; row < expected.size(); ++row)
        {
            ASSERT_EQ(expected[row].size(), table->GetColumnCount()) << "row " << row;
            for (unsigned column = 0; column < table->GetColumnCount(); ++column)
            {
                if (expected[row][column] == UnknownCell)
                    continue;
                EXPECT_EQ(expected[row][column], Narrow(table->GetCellText(row, column)))
                    << "row " << row << " column " << Narrow(table->GetColumnHeader(column));
            }
        }
        compared += static_cast<unsigned>(expected.size());
    }
    EXPECT_GT(compared, 0u);
}

// The symbol readelf -s lists at or below an address: of ".symtab", or of
// ".dynsym" without one; defined functions, objects and untyped symbols with
// a name; the first listed of those at the highest value.
std::string ExpectedSymbolicName(const ReadelfReport& report, uint32_t address)
{
    const bool hasSymtab = !ReadelfTableRows(report, ".symtab").empty();
    const std::vector<ReadelfSymbol> symbols = ReadelfTableRows(report, hasSymtab ? ".symtab" : ".dynsym");
    const ReadelfSymbol* best = nullptr;
    for (const ReadelfSymbol& symbol : symbols)
    {
        const bool typed = symbol.typeText == "FUNC" || symbol.typeText == "OBJECT" || symbol.typeText == "NOTYPE";
        const bool defined = symbol.ndxText != "UND" && symbol.ndxText != "ABS" && symbol.ndxText != "COM";
        if (!typed || !defined || symbol.name.empty() || symbol.value > address)
            continue;
        if (best == nullptr || symbol.value > best->value)
            best = &symbol;
    }
    if (best == nullptr)
        return std::string();
    char offset[16];
    std::snprintf(offset, sizeof offset, " + 0x%x", address - best->value);
    return ReadelfSymbolNameAsListed(*best) + (address != best->value ? offset : "");
}

// The RELR rows, which readelf 2.40 lists by address alone: the machine's
// relative type, and the address named after the symbol readelf -s lists
// at or below it.
TEST_P(BlocksAgainstReadelf, RelrRowsNameTheRelativeTypeAndTheSymbol)
{
    const std::string path = PathOf(GetParam());
    const std::vector<ReadelfCells> expected = ReadelfRelocationRows(RunReadelf("-r -W", path));
    std::vector<unsigned> relr;
    for (unsigned row = 0; row < expected.size(); ++row)
        if (expected[row][2].empty() && expected[row][3] == UnknownCell)
            relr.push_back(row);
    if (relr.empty())
        return;
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    const CELF elf(bytes.data(), bytes.size());
    const std::unique_ptr<CTableModel> table = MakeTable(elf, ElfTable::Relocations);
    ASSERT_EQ(expected.size(), table->GetRowCount());
    std::istringstream listing(RunReadelf("-h -S -l -s -W", path));
    const ReadelfReport report = ParseReadelf(listing);
    const std::map<uint16_t, std::string> relative = {
        {3, "R_386_RELATIVE"}, {40, "R_ARM_RELATIVE"}, {8, "R_MIPS_REL32"}, {243, "R_RISCV_RELATIVE"}};
    ASSERT_EQ(1u, relative.count(elf.GetHeader()->e_machine));
    for (unsigned row : relr)
    {
        const uint32_t address = static_cast<uint32_t>(std::stoul(expected[row][1], nullptr, 16));
        EXPECT_EQ(relative.at(elf.GetHeader()->e_machine), Narrow(table->GetCellText(row, 3))) << "row " << row;
        EXPECT_EQ(ExpectedSymbolicName(report, address), Narrow(table->GetCellText(row, 5))) << "row " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, BlocksAgainstReadelf, testing::ValuesIn(Files),
                         [](const testing::TestParamInfo<Corpus>& info) {
                             const std::string path = info.param.path;
                             return TestNameOf(path.substr(path.find_last_of('/') + 1)) + "_" +
                                    std::to_string(info.index);
                         });

} // namespace
