// Figures, not a test: a file with 1,000,000 line rows (tests/bench's
// lines-1m.elf, assembled with line information for every instruction).
// What opening it costs the DWARF tables (the tree's item test), "Source
// Lines" made and its first rows' texts (what its page shows first), each
// text column and the address sorted, every row copied, and Go to Address
// on the table as its address is typed: the source namer's first use on a
// document that has read no DWARF yet (the dialog's opening), then the
// slowest keystroke. Prints one RESULT line of seconds.
//
// proof_dwarf_bench FILE --page lines|units: one page alone on a document
// that has read no DWARF yet ("Source Lines" or "Compilation Units" made
// with its first 100 rows' texts), and the process's peak memory: a RESULT
// line of the seconds, the rows and the peak in bytes.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "elf/Dwarf.h"
#include "elf/Elf.h"
#include "tests/common/Fixtures.h"
#include "views/AddressLookup.h"
#include "views/DwarfSourceNamer.h"
#include "views/TableText.h"
#include "views/Tables.h"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

volatile size_t g_sink;

// Bytes the process held at most: its private bytes on Windows, its
// resident set elsewhere.
unsigned long long PeakBytes()
{
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    return memory.PeakPagefileUsage;
#else
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<unsigned long long>(usage.ru_maxrss) * 1024;
#endif
}

int OnePage(const CELF& elf, ElfTable which)
{
    const unsigned long long before = PeakBytes();
    CDwarf dwarf(elf);
    const Clock::time_point start = Clock::now();
    const std::unique_ptr<CTableModel> table = MakeTable(elf, which, &dwarf);
    std::wstring text;
    for (unsigned row = 0; row < 100 && row < table->GetRowCount(); ++row)
        for (unsigned column = 0; column < table->GetColumnCount(); ++column)
            table->AppendCellText(row, column, text);
    const double made = Seconds(start);
    std::printf("RESULT page=%s rows=%u made=%.4f peak=%llu peak_before=%llu\n",
                which == ElfTable::SourceLines ? "lines" : "units", table->GetRowCount(), made, PeakBytes(), before);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string path = argc > 1 ? argv[1] : TestSupport::FixturePath("lines-1m.elf");
    const std::vector<uint8_t> bytes = TestSupport::ReadFileBytes(path);
    const CELF elf(bytes.data(), bytes.size());
    if (argc > 3 && std::string(argv[2]) == "--page")
        return OnePage(elf, std::string(argv[3]) == "units" ? ElfTable::CompilationUnits : ElfTable::SourceLines);

    Clock::time_point start = Clock::now();
    const std::vector<ElfTable> tables = GetTables(elf);
    const double itemTest = Seconds(start);

    CDwarf dwarf(elf);
    start = Clock::now();
    const std::unique_ptr<CTableModel> table = MakeTable(elf, ElfTable::SourceLines, &dwarf);
    std::wstring text;
    for (unsigned row = 0; row < 100 && row < table->GetRowCount(); ++row)
        for (unsigned column = 0; column < table->GetColumnCount(); ++column)
            table->AppendCellText(row, column, text);
    const double shown = Seconds(start);

    double slowestSort = 0;
    for (unsigned column = 0; column < table->GetColumnCount(); ++column)
    {
        start = Clock::now();
        g_sink = g_sink + table->SortedRows(column, column % 2 == 1).size();
        slowestSort = std::max(slowestSort, Seconds(start));
    }

    std::vector<unsigned> all(table->GetRowCount());
    for (unsigned row = 0; row < all.size(); ++row)
        all[row] = row;
    start = Clock::now();
    const uint64_t length = CopiedTextLength(*table, all, true);
    std::vector<wchar_t> copy(static_cast<size_t>(length));
    WriteCopiedText(*table, all, true, copy.data());
    const double copied = Seconds(start);

    // The namer's first use on a document whose DWARF nothing has read yet
    // (Go to Address opened before any DWARF page).
    CDwarf cold(elf);
    const std::unique_ptr<CSourceNamer> coldNamer = MakeDwarfSourceNamer(cold);
    start = Clock::now();
    coldNamer->Prepare();
    const double prepared = Seconds(start);
    const std::unique_ptr<CSourceNamer> namer = MakeDwarfSourceNamer(dwarf);
    namer->Prepare();
    // The address of a row in the middle, typed a key at a time.
    wchar_t typed[16];
    swprintf(typed, 16, L"%x", dwarf.GetLineRows()[all.size() / 2].address + 1);
    double slowestKey = 0;
    std::wstring line;
    for (size_t keys = 1; typed[keys - 1] != 0; ++keys)
    {
        start = Clock::now();
        int row = -1;
        const std::wstring prefix(typed, keys);
        line = DescribeAddress(*table, {}, prefix, row);
        uint32_t address = 0;
        if (row >= 0 && ParseHexAddress(prefix, address))
            line += L" (" + namer->NameSource(address) + L")";
        slowestKey = std::max(slowestKey, Seconds(start));
    }
    std::printf(
        "RESULT rows=%u tables=%u item_test=%.6f shown=%.3f sort=%.3f copy=%.3f copy_mb=%.1f "
        "namer_first=%.3f key=%.6f\n",
        table->GetRowCount(), static_cast<unsigned>(tables.size()), itemTest, shown, slowestSort, copied,
        length * sizeof(wchar_t) / 1e6, prepared, slowestKey);
    std::printf("line: %ls\n", line.c_str());
    return 0;
}
