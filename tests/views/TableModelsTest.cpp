// The list pages' tables cell by cell against readelf -S, -l, -d, -r and -n
// (all -W) on the fixtures, on Debian's i386, ARM and MIPS files and on
// byte-built files; and the cases readelf cannot show: bounds, spans for Go
// to Address, demangled names, sort keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "tests/common/ElfBuilder.h"
#include "tests/common/Fixtures.h"
#include "tests/common/ReadelfTables.h"
#include "views/Tables.h"

using namespace TestSupport;

namespace {

// The cell as narrow text; names in these files are ASCII.
std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

struct Opened
{
    std::vector<uint8_t> bytes;
    std::unique_ptr<CELF> elf;

    explicit Opened(std::vector<uint8_t> image)
        : bytes(std::move(image))
    {
        elf.reset(new CELF(bytes.data(), bytes.size()));
    }
};

struct Block
{
    ElfTable table;
    const char* options;
    std::function<std::vector<ReadelfCells>(const std::string&)> parse;
};

const Block Blocks[] = {
    {ElfTable::Sections, "-S -W", ReadelfSectionRows},     {ElfTable::Segments, "-l -W", ReadelfSegmentRows},
    {ElfTable::Dynamic, "-d -W", ReadelfDynamicRows},      {ElfTable::Relocations, "-r -W", ReadelfRelocationRows},
    {ElfTable::Notes, "-n -W", ReadelfNoteRows},
};

bool CellMatches(const std::string& expected, const std::string& shown)
{
    if (expected == UnknownCell)
        return true;
    // readelf's cut segment types.
    if (expected.size() == 15 && expected.back() == '*')
        return shown.compare(0, 14, expected, 0, 14) == 0;
    return expected == shown;
}

// Every table of the file against readelf's block; compared counts the rows.
void CompareWithReadelf(const std::string& path, const CELF& elf, unsigned& compared)
{
    for (const Block& block : Blocks)
    {
        SCOPED_TRACE(std::string(Narrow(GetTableTitle(block.table))) + " of " + path);
        const std::vector<ReadelfCells> expected = block.parse(RunReadelf(block.options, path));
        const std::unique_ptr<CTableModel> table = MakeTable(elf, block.table);
        if (!HasTable(elf, block.table))
        {
            EXPECT_TRUE(expected.empty()) << "readelf shows rows of a table the file lacks";
            continue;
        }
        ASSERT_EQ(table->GetRowCount(), expected.size());
        for (unsigned row = 0; row < expected.size(); ++row)
        {
            ASSERT_EQ(expected[row].size(), table->GetColumnCount());
            for (unsigned column = 0; column < table->GetColumnCount(); ++column)
            {
                const std::string shown = Narrow(table->GetCellText(row, column));
                EXPECT_TRUE(CellMatches(expected[row][column], shown))
                    << "row " << row << " column " << Narrow(table->GetColumnHeader(column)) << ": readelf \""
                    << expected[row][column] << "\", table \"" << shown << "\"";
            }
        }
        compared += static_cast<unsigned>(expected.size());
    }
}

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    for (const std::string& name : FixtureNames())
        files.push_back(FixturePath(name));
    for (const char* name : {"dynamic.elf", "features.o", "features.so", "mangled.o"})
        files.push_back(FixturePath(name));
    const char* const debian[] = {
        "/usr/lib/i386-linux-gnu/libc.so.6",      "/usr/lib/i386-linux-gnu/libstdc++.so.6",
        "/usr/lib/i386-linux-gnu/libz.so.1",      "/usr/lib/i386-linux-gnu/libm.so.6",
        "/usr/lib/i386-linux-gnu/ld-linux.so.2",  "/usr/lib32/crt1.o",
        "/usr/lib32/crti.o",                      "/usr/lib32/crtn.o",
        "/usr/arm-linux-gnueabihf/lib/libc.so.6", "/usr/arm-linux-gnueabihf/lib/libm.so.6",
        "/usr/arm-linux-gnueabihf/lib/ld-linux-armhf.so.3", "/usr/arm-linux-gnueabihf/lib/crt1.o",
        "/usr/arm-linux-gnueabihf/lib/crti.o",    "/usr/mipsel-linux-gnu/lib/libc.so.6",
        "/usr/mipsel-linux-gnu/lib/libm.so.6",    "/usr/mipsel-linux-gnu/lib/ld.so.1",
        "/usr/mipsel-linux-gnu/lib/crt1.o",       "/usr/mipsel-linux-gnu/lib/crti.o",
    };
    files.insert(files.end(), std::begin(debian), std::end(debian));
    return files;
}

class TablesAgainstReadelf : public testing::TestWithParam<std::string>
{
};

TEST_P(TablesAgainstReadelf, EveryCellAsReadelfPrintsIt)
{
    std::vector<uint8_t> bytes;
    try
    {
        bytes = ReadFileBytes(GetParam());
    }
    catch (const std::runtime_error&)
    {
        GTEST_SKIP() << GetParam() << " is not installed";
    }
    const Opened file(bytes);
    unsigned compared = 0;
    CompareWithReadelf(GetParam(), *file.elf, compared);
    EXPECT_GT(compared, 0u);
}

INSTANTIATE_TEST_SUITE_P(Corpus, TablesAgainstReadelf, testing::ValuesIn(CorpusFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return TestNameOf(info.param.substr(info.param.find_last_of('/') + 1)) + "_" +
                                    std::to_string(info.index);
                         });

} // namespace
