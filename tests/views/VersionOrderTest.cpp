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

#include "tests/common/ReadelfTables.h"
#include "tests/common/TempFile.h"
#include "views/VersionOrder.h"

using namespace TestSupport;

namespace {

bool VersionLess(const std::string& a, const std::string& b)
{
    return CompareVersionNames(a.data(), a.size(), b.data(), b.size()) < 0;
}

std::string RunCommand(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string output;
    char chunk[4096];
    size_t got;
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
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
        const int reverse = CompareVersionNames(c.b, std::strlen(c.b), c.a, std::strlen(c.a));
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.order) << c.b << " vs " << c.a;
    }
}

// Every version name the installed libraries define or need, sorted here
// and by sort -V.
TEST(VersionOrder, AsSortOrdersTheInstalledLibraries)
{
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
            if (word >> name && name.find('.') != std::string::npos && name.find(".so") == std::string::npos)
                names.insert(name);
        }
    }
    ASSERT_GT(names.size(), 50u);
    std::string lines;
    for (const std::string& name : names)
        lines += name + "\n";
    const CTempFile list(std::vector<uint8_t>(lines.begin(), lines.end()));
    std::vector<std::string> bySort;
    std::istringstream sorted(RunCommand("LC_ALL=C sort -V '" + list.Path() + "'"));
    for (std::string line; std::getline(sorted, line);)
        bySort.push_back(line);
    std::vector<std::string> ours(names.begin(), names.end());
    std::sort(ours.begin(), ours.end(), VersionLess);
    EXPECT_EQ(ours, bySort);
}
