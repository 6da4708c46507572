// Version names ordered as `sort -V` orders them: the names of the
// libraries installed here, and the cases that decide a library's floor.
#include <algorithm>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "elf/Elf.h"
#include "tests/common/Fixtures.h"
#include "tests/common/ReadelfTables.h"
#include "tests/common/TempFile.h"
#include "elf/SymbolTable.h"
#include "views/SymbolTableModel.h"
#include "views/Tables.h"
#include "views/VersionOrder.h"

using namespace TestSupport;

namespace {

// Turns the three-way result into the strict "comes before" that std::sort needs: names that
// compare equal give false both ways round.
bool VersionLess(const std::string& a, const std::string& b)
{
    return CompareVersionNames(a.data(), a.size(), b.data(), b.size()) < 0;
}

// Returns what the command writes to standard output, read to its end. The exit status is dropped,
// and a pipe that can't be opened gives an empty string, so callers see a failure only through the
// text.
std::string RunCommand(const std::string& command)
{
    // unique_ptr doesn't call its deleter on null, so pclose runs only for a pipe that did open.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string output;
    char chunk[4096];
    size_t got;
    // The pipe is tested before fread uses it. A short read is kept by its count, since chunk has
    // no terminator; zero, at the end or on an error, stops the loop.
    while (pipe && (got = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0)
        output.append(chunk, got);
    return output;
}

} // namespace

TEST(VersionOrder, CasesThatDecideAFloor)
{
    const struct
    {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"GLIBC_2.6", "GLIBC_2.36", -1},
        {"GLIBC_2.36", "GLIBC_2.36", 0},
        {"GLIBC_2.3.4", "GLIBC_2.3", 1},
        {"GLIBC_2.9", "GLIBC_2.10", -1},
        {"GLIBC_2.36", "GLIBC_PRIVATE", -1},
        {"GLIBC_2.1.3", "GLIBC_2.2", -1},
        {"GCC_3.0", "GCC_4.2.0", -1},
        {"GLIBCXX_3.4.9", "GLIBCXX_3.4.10", -1},
        {"v01", "v1", 0},
        {"", "A", -1},
        {"A~1", "A", -1},
        {"2", "10", -1},
    };
    for (const auto& c : cases)
    {
        const int order = CompareVersionNames(c.a, std::strlen(c.a), c.b, std::strlen(c.b));
        // Only the sign of the result counts: 7 becomes 1 - 0 = 1, and -7 becomes 0 - 1 = -1.
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
        // Swapping the names must flip the sign, and equal names must stay at 0; a sort relies on
        // that.
        const int reverse = CompareVersionNames(c.b, std::strlen(c.b), c.a, std::strlen(c.a));
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.order) << c.b << " vs " << c.a;
    }
}

// Every version name the installed libraries define or need, sorted here
// and by sort -V.
TEST(VersionOrder, AsSortOrdersTheInstalledLibraries)
{
    // The set drops names that several libraries share. It also holds them in plain character
    // order, GLIBC_2.10 before GLIBC_2.9, so the sort below has work to do.
    std::set<std::string> names;
    for (const char* library : {"/usr/lib/i386-linux-gnu/libc.so.6", "/usr/lib/i386-linux-gnu/libstdc++.so.6",
                                "/usr/lib/i386-linux-gnu/libm.so.6", "/usr/arm-linux-gnueabihf/lib/libc.so.6",
                                "/usr/lib/i386-linux-gnu/libcrypto.so.3"})
    {
        std::istringstream report(RunReadelf("-V -W", library));
        std::string line;
        while (std::getline(report, line))
        {
            const size_t at = line.find("Name: ");
            if (at == std::string::npos)
                continue;
            std::istringstream word(line.substr(at + 6));
            std::string name;
            // Keeps names with a dot, which leaves out GLIBC_PRIVATE, and skips file names such as
            // libc.so.6.
            if (word >> name && name.find('.') != std::string::npos && name.find(".so") == std::string::npos)
                names.insert(name);
        }
    }
    // Without this, empty reports would leave two empty lists that compare equal.
    ASSERT_GT(names.size(), 50u);
    std::string lines;
    for (const std::string& name : names)
        lines += name + "\n";
    const CTempFile list(std::vector<uint8_t>(lines.begin(), lines.end()));
    std::vector<std::string> bySort;
    // LC_ALL=C keeps the user's locale out of the order.
    std::istringstream sorted(RunCommand("LC_ALL=C sort -V '" + list.Path() + "'"));
    for (std::string line; std::getline(sorted, line);)
        bySort.push_back(line);
    std::vector<std::string> ours(names.begin(), names.end());
    // std::sort isn't stable and the lists are compared place by place, so this relies on no two
    // different names comparing equal, as v01 and v1 do.
    std::sort(ours.begin(), ours.end(), VersionLess);
    EXPECT_EQ(ours, bySort);
}

// "Version Needs" of a program needing GLIBC_2.36 and GLIBC_2.6: its floor
// first, and the Version column sorted as versions, either way.
TEST(VersionOrder, TheFloorAndAVersionAwareSort)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("needs-glibc.elf"));
    const CELF elf(bytes.data(), bytes.size());
    const std::unique_ptr<CTableModel> table = MakeTable(elf, ElfTable::VersionNeeds);
    ASSERT_GT(table->GetRowCount(), 3u);
    EXPECT_EQ(table->GetCellText(0, 0), L"libc.so.6");
    // The first row's cell is a sentence, not a bare version, so the exact match in the loop below
    // passes over it.
    EXPECT_EQ(table->GetCellText(0, 1), L"needs at least GLIBC_2.36");
    for (bool descending : {false, true})
    {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        std::vector<std::wstring> versions;
        for (unsigned row : table->SortedRows(1, descending))
        {
            const std::wstring text = table->GetCellText(row, 1);
            if (text == L"GLIBC_2.6" || text == L"GLIBC_2.36")
                versions.push_back(text);
        }
        const std::vector<std::wstring> ascending = {L"GLIBC_2.6", L"GLIBC_2.36"};
        // Sorted as text, GLIBC_2.36 would come first, since '3' is below '6'. The comparison also
        // requires each name to appear exactly once.
        EXPECT_EQ(versions, descending ? std::vector<std::wstring>(ascending.rbegin(), ascending.rend()) : ascending);
    }
}

// The Version column of "Dynamic Symbols" in libc: by version, the numbers
// as numbers, the default versions ("@@") among the others.
TEST(VersionOrder, TheDynamicSymbolsVersionColumn)
{
    const std::vector<uint8_t> bytes = ReadFileBytes("/usr/lib/i386-linux-gnu/libc.so.6");
    const CELF elf(bytes.data(), bytes.size());
    const CSymbolTableModel table(elf, CSymbolTable::DynamicSymbolTableName);
    for (bool descending : {false, true})
    {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        std::string previous;
        // An empty previous can't stand for "no row yet": in the descending pass it would order
        // before the first named version and fail the check.
        bool first = true;
        unsigned seen = 0;
        for (unsigned row : table.SortedRows(SymbolColumnVersion, descending))
        {
            const std::wstring cell = table.GetCellText(row, SymbolColumnVersion);
            const std::string key = VersionSortKey(std::string(cell.begin(), cell.end()));
            if (!first)
            {
                const int order = CompareVersionNames(previous.data(), previous.size(), key.data(), key.size());
                // Equal neighbours pass, as many symbols share one version.
                EXPECT_TRUE(descending ? order >= 0 : order <= 0) << previous << " then " << key;
            }
            seen += key == "GLIBC_2.36" || key == "GLIBC_2.6";
            previous = key;
            first = false;
        }
        // At least three rows must carry these two versions, so a blank or missing column can't
        // pass unnoticed.
        EXPECT_GT(seen, 2u);
    }
}
