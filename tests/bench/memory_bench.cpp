// proof_memory_bench: figures, not a test. The hostile files whose records
// share their bytes, each opened in a process of its own as the document
// opens it and its table made and shown (the cells of its first 64 rows and
// its last 8), with the time that takes and the process's peak memory.
//   proof_memory_bench          lists the cases
//   proof_memory_bench CASE     prints one RESULT line for the case
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include "elf/ElfFile.h"
#include "framework/PtrStream.h"
#include "tests/common/HostileFiles.h"
#include "views/Tables.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Case
{
    const char* name;
    ElfTable table;
    std::function<Proof::HostileCase()> make;
};

const Case Cases[] = {
    {"relr-300-over-4MiB", ElfTable::Relocations, [] { return Proof::MakeSharedRelr(300, 4 << 20, false); }},
    {"relr-300-shifted-over-4MiB", ElfTable::Relocations, [] { return Proof::MakeSharedRelr(300, 4 << 20, true); }},
    {"verdef-1-sharing-65535-parents", ElfTable::VersionDefinitions,
     [] { return Proof::MakeSharedVersionParents(1, 65535, 4095); }},
    {"verdef-3-sharing-65535-parents", ElfTable::VersionDefinitions,
     [] { return Proof::MakeSharedVersionParents(3, 65535, 4095); }},
    {"attributes-vendor-4MiB-raw-5MiB", ElfTable::Attributes,
     [] { return Proof::MakeLongAttributeVendor(4 << 20, 5 << 20); }},
};

// Peak private bytes (or resident set natively) and peak working set.
void PeakMemory(double& privateBytes, double& workingSet)
{
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    privateBytes = static_cast<double>(counters.PeakPagefileUsage);
    workingSet = static_cast<double>(counters.PeakWorkingSetSize);
#else
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    privateBytes = workingSet = static_cast<double>(usage.ru_maxrss) * 1024;
#endif
}

int Measure(const Case& test)
{
    const Proof::HostileCase hostile = test.make();
    double filePrivate = 0, fileSet = 0;
    PeakMemory(filePrivate, fileSet);
    const Clock::time_point start = Clock::now();
    std::string outcome = "shown";
    unsigned rows = 0;
    size_t longest = 0;
    try
    {
        Framework::CPtrStream stream(hostile.bytes.data(), hostile.bytes.size());
        const CElfFile file(stream);
        const std::unique_ptr<CTableModel> table = MakeTable(file, test.table);
        rows = table->GetRowCount();
        for (unsigned row = 0; row < rows; ++row)
        {
            if (row == 64 && rows > 72)
                row = rows - 8;
            for (unsigned column = 0; column < table->GetColumnCount(); ++column)
                longest = std::max(longest, table->GetCellText(row, column).size());
        }
    }
    catch (const std::bad_alloc&)
    {
        outcome = "out-of-memory";
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double peakPrivate = 0, peakSet = 0;
    PeakMemory(peakPrivate, peakSet);
    std::printf(
        "RESULT case=%s file_bytes=%zu outcome=%s rows=%u longest_cell=%zu seconds=%.3f "
        "peak_private=%.0f peak_ws=%.0f before_private=%.0f\n",
        test.name, hostile.bytes.size(), outcome.c_str(), rows, longest, seconds, peakPrivate, peakSet, filePrivate);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    for (const Case& test : Cases)
    {
        if (argc == 1)
            std::printf("%s\n", test.name);
        else if (std::strcmp(argv[1], test.name) == 0)
            return Measure(test);
    }
    if (argc == 1)
        return 0;
    std::fprintf(stderr, "usage: proof_memory_bench [CASE]\n");
    return 2;
}
