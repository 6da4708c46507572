// What changed between two builds, read from nm's and size's reports of
// both alone: the reference the comparison of builds is checked against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// A symbol or section of either build: its sizes, and "Added", "Removed",
// "Grown", "Shrunk" or "Same" by the sizes alone.
struct ReportedChange
{
    std::string name;
    bool inOld = false;
    bool inNew = false;
    uint64_t oldSize = 0;
    uint64_t newSize = 0;
    std::string status;

    bool operator<(const ReportedChange& other) const;
    bool operator==(const ReportedChange& other) const;
};

// From `nm -S --size-sort -l` of both builds: symbols pair by name and by
// whether they are code; a local (lower-case letter) also by the source
// file nm names.
std::vector<ReportedChange> SymbolChangesFromNm(const std::string& oldReport, const std::string& newReport);
// From `size -A -d` of both builds: sections pair by name.
std::vector<ReportedChange> SectionChangesFromSizeA(const std::string& oldReport, const std::string& newReport);

// text, data, bss and dec of `size -B` of one file.
std::vector<uint64_t> BerkeleyFromSizeB(const std::string& report);
// The linker's used bytes of each memory region with any, in its order,
// from --print-memory-usage.
std::vector<uint64_t> UsedFromMemoryUsage(const std::string& report);

} // namespace TestSupport
