/*
 * Turns the text reports of nm, size and the linker into values that compare directly. For a
 * comparison of two builds, a parser puts the entries of a report into a multimap from a pairing
 * key to name and size, and Pair matches the old multimap with the new one and sorts the outcome.
 * The last two functions read a single report and return plain numbers. No state is kept between
 * calls.
 */
#include "tests/common/BuildReports.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <tuple>

namespace TestSupport {

namespace {

// Presence is tested before size: an added entry has oldSize 0 and would otherwise count as Grown,
// and a removed one as Shrunk.
std::string StatusOf(const ReportedChange& change)
{
    if (!change.inOld)
        return "Added";
    if (!change.inNew)
        return "Removed";
    if (change.newSize > change.oldSize)
        return "Grown";
    if (change.newSize < change.oldSize)
        return "Shrunk";
    return "Same";
}

// Keys may repeat, so entries pair by position: the second new entry of a key takes the second old
// one, as a multimap keeps equal keys in insertion order. With old sizes 4 and 8 under one key and
// a single new 4, the 4s pair as Same and the 8 becomes Removed.
std::vector<ReportedChange> Pair(const std::multimap<std::string, std::pair<std::string, uint64_t>>& olds,
                                 const std::multimap<std::string, std::pair<std::string, uint64_t>>& news)
{
    std::vector<ReportedChange> changes;
    std::map<std::string, size_t> used;
    for (const auto& [key, entry] : news)
    {
        ReportedChange change;
        change.name = entry.first;
        change.inNew = true;
        change.newSize = entry.second;
        auto range = olds.equal_range(key);
        // How many old entries of this key are already paired, 0 for a key not met before. The
        // loop over olds needs the same counts to know what is left.
        size_t& taken = used[key];
        auto it = range.first;
        for (size_t i = 0; i < taken && it != range.second; ++i)
            ++it;
        if (it != range.second)
        {
            change.inOld = true;
            change.oldSize = it->second.second;
            ++taken;
        }
        change.status = StatusOf(change);
        changes.push_back(change);
    }
    // Old entries beyond the count in used have no partner. The loop steps over a whole key at a
    // time, because the count applies to the key's full range.
    for (auto it = olds.begin(); it != olds.end();)
    {
        auto range = olds.equal_range(it->first);
        size_t skip = used[it->first];
        for (auto at = range.first; at != range.second; ++at)
        {
            if (skip > 0)
            {
                --skip;
                continue;
            }
            ReportedChange change;
            change.name = at->second.first;
            change.inOld = true;
            change.oldSize = at->second.second;
            change.status = StatusOf(change);
            changes.push_back(change);
        }
        it = range.second;
    }
    std::sort(changes.begin(), changes.end());
    return changes;
}

// "08000030 00000004 t helper\t/path/b.c:1": the key is the name, whether
// it is code, and for a local the file.
std::multimap<std::string, std::pair<std::string, uint64_t>> NmSymbols(const std::string& report)
{
    std::multimap<std::string, std::pair<std::string, uint64_t>> symbols;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line))
    {
        std::string where;
        const size_t tab = line.find('\t');
        if (tab != std::string::npos)
        {
            where = line.substr(tab + 1);
            line.resize(tab);
            where = where.substr(0, where.rfind(':'));
        }
        std::istringstream words(line);
        std::string address, size, letter, name;
        // A symbol printed without a size has only three words and is passed over.
        if (!(words >> address >> size >> letter >> name) || letter.size() != 1)
            continue;
        const char type = letter[0];
        // Weak symbols (W, V) and other letters are left out of the comparison.
        if (std::string("tTdDbBrR").find(type) == std::string::npos)
            continue;
        const bool code = std::toupper(static_cast<unsigned char>(type)) == 'T';
        const bool local = std::islower(static_cast<unsigned char>(type));
        // Initialized data, bss and read-only data share "/data", so a variable that moves from
        // .data to .bss still pairs. The example above gets the key "helper/code//path/b.c".
        std::string key = name + (code ? "/code" : "/data");
        if (local)
            key += "/" + where;
        // nm prints sizes in hexadecimal: "00000010" is 16.
        symbols.emplace(key, std::make_pair(name, std::stoull(size, nullptr, 16)));
    }
    return symbols;
}

std::multimap<std::string, std::pair<std::string, uint64_t>> SizeSections(const std::string& report)
{
    std::multimap<std::string, std::pair<std::string, uint64_t>> sections;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string name, size, address;
        // The leading dot keeps out the column heading and the Total line.
        if (!(words >> name >> size >> address) || name.empty() || name[0] != '.')
            continue;
        sections.emplace(name, std::make_pair(name, std::stoull(size)));
    }
    return sections;
}

} // namespace

bool ReportedChange::operator<(const ReportedChange& other) const
{
    // Uses the same fields as ==, so two sorted lists with the same entries are equal element by
    // element.
    return std::tie(name, inOld, inNew, oldSize, newSize, status) <
           std::tie(other.name, other.inOld, other.inNew, other.oldSize, other.newSize, other.status);
}

bool ReportedChange::operator==(const ReportedChange& other) const
{
    return std::tie(name, inOld, inNew, oldSize, newSize, status) ==
           std::tie(other.name, other.inOld, other.inNew, other.oldSize, other.newSize, other.status);
}

std::vector<ReportedChange> SymbolChangesFromNm(const std::string& oldReport, const std::string& newReport)
{
    return Pair(NmSymbols(oldReport), NmSymbols(newReport));
}

std::vector<ReportedChange> SectionChangesFromSizeA(const std::string& oldReport, const std::string& newReport)
{
    return Pair(SizeSections(oldReport), SizeSections(newReport));
}

std::vector<uint64_t> BerkeleyFromSizeB(const std::string& report)
{
    // The line after the heading: text data bss dec hex filename.
    std::istringstream in(report);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    std::istringstream words(line);
    // Starts as zeros, and reading stops at the first word that is no number, so the result has
    // four elements even for a report without a second line.
    std::vector<uint64_t> numbers(4);
    words >> numbers[0] >> numbers[1] >> numbers[2] >> numbers[3];
    return numbers;
}

// The heading drops out because its first word does not end in a colon. The example line below
// gives 4592; the region size and percentage after the unit are not read.
std::vector<uint64_t> UsedFromMemoryUsage(const std::string& report)
{
    std::vector<uint64_t> used;
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string region, number, unit;
        // "FLASH:  4592 B  512 KB  0.88%"
        if ((words >> region >> number >> unit) && region.back() == ':' && unit == "B" && number != "0")
            used.push_back(std::stoull(number));
    }
    return used;
}

} // namespace TestSupport
