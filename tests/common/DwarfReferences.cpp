/*
 * Reads stored output of llvm-dwarfdump and addr2line into plain structs. ReferencesOf splits a
 * list into files and reference names, and such a name, passed to a Read function, selects the
 * text file by its suffix. The readers go line by line and keep a little state, such as the
 * current table, unit or function, because one record spans several lines. Lines before the first
 * record are skipped, and so are lines that match no pattern, except where a function name is
 * expected.
 */
#include "tests/common/DwarfReferences.h"

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "tests/common/Fixtures.h"

namespace TestSupport {

namespace {

// Throws for a file that cannot be opened, so a missing reference is not taken for an empty one.
std::ifstream Open(const std::string& name)
{
    std::ifstream in(FixturePath(name));
    if (!in)
        throw std::runtime_error("cannot read the reference " + FixturePath(name));
    return in;
}

// The text between the first quote and the last one.
std::string Quoted(const std::string& line)
{
    // Quotes inside the text are kept, and a line with fewer than two quotes gives an empty
    // string.
    const size_t first = line.find('"');
    const size_t last = line.rfind('"');
    return first == std::string::npos || last == first ? std::string() : line.substr(first + 1, last - first - 1);
}

} // namespace

std::vector<DwarfReference> DwarfReferences()
{
    return ReferencesOf(ZENTREL_DWARF_REFERENCES);
}

std::vector<DwarfReference> DwarfObjectReferences()
{
    return ReferencesOf(ZENTREL_DWARF_OBJECTS);
}

std::vector<DwarfReference> ReferencesOf(const std::string& pairs)
{
    std::vector<DwarfReference> references;
    std::istringstream list(pairs);
    std::string entry;
    while (std::getline(list, entry, ','))
    {
        // Without a '=', find gives npos: the first substr takes the whole entry, and npos + 1
        // wraps to 0, so the name is the whole entry too.
        const size_t equals = entry.find('=');
        DwarfReference reference;
        reference.file = entry.substr(0, equals);
        reference.name = entry.substr(equals + 1);
        // A bare file name is looked up among the fixtures; one with a slash is used as it stands.
        if (reference.file.find('/') == std::string::npos)
            reference.file = FixturePath(reference.file);
        references.push_back(reference);
    }
    return references;
}

std::vector<DumpLineTable> ReadDumpLineTables(const std::string& name)
{
    std::ifstream in = Open(name + ".debug-line");
    static const std::regex version(R"(^\s+version: (\d+))");
    static const std::regex directory(R"(^include_directories\[\s*(\d+)\] = )");
    static const std::regex file(R"(^file_names\[\s*(\d+)\]:)");
    static const std::regex fileName(R"(^\s+name: )");
    static const std::regex fileDirectory(R"(^\s+dir_index: (\d+))");
    // Address, line, column and file are captured, the next two numbers are skipped, and the rest
    // of the line holds the flags.
    static const std::regex row(R"(^0x([0-9a-f]{16})\s+(\d+)\s+(\d+)\s+(\d+)\s+\d+\s+\d+\s*(.*)$)");
    std::vector<DumpLineTable> tables;
    // Directories and files are numbered anew in each table, so both maps are cleared when a table
    // starts; otherwise a row could pick up a name from the table before.
    std::map<unsigned, std::string> directories;
    std::map<unsigned, std::pair<std::string, unsigned>> files;
    // The file_names entry being read: its name and dir_index stand on later lines without the
    // number.
    unsigned current = 0;
    std::string line;
    std::smatch match;
    while (std::getline(in, line))
    {
        if (line.compare(0, 11, "debug_line[") == 0)
        {
            tables.emplace_back();
            directories.clear();
            files.clear();
        }
        else if (tables.empty())
            continue;
        else if (std::regex_search(line, match, version))
            tables.back().version = std::stoul(match[1]);
        else if (std::regex_search(line, match, directory))
            directories[std::stoul(match[1])] = Quoted(line);
        else if (std::regex_search(line, match, file))
            current = std::stoul(match[1]);
        else if (std::regex_search(line, match, fileName))
            files[current].first = Quoted(line);
        else if (std::regex_search(line, match, fileDirectory))
            files[current].second = std::stoul(match[1]);
        else if (std::regex_match(line, match, row))
        {
            DumpLineRow entry;
            entry.address = std::stoull(match[1], nullptr, 16);
            entry.line = std::stoul(match[2]);
            entry.column = std::stoul(match[3]);
            // An index the table did not list gives an empty name, and the row's file stays empty.
            const auto& named = files[std::stoul(match[4])];
            entry.file = named.first;
            // DWARF 2 to 4 leave the unit's own directory (0) out of the
            // table; DWARF 5 lists it as entry 0.
            const auto found = directories.find(named.second);
            // With directory 1 as "/src", file "a.c" of directory 1 becomes "/src/a.c"; an
            // absolute name stays as it is. A relative directory is not joined to directory 0 in
            // turn.
            if (!entry.file.empty() && entry.file[0] != '/' && found != directories.end() && !found->second.empty())
                entry.file = found->second + "/" + entry.file;
            std::string flags = match[5];
            while (!flags.empty() && flags.back() == ' ')
                flags.pop_back();
            // "is_stmt end_sequence" sets statement and leaves "end_sequence"; "is_stmt" alone
            // leaves an empty string.
            if (flags.compare(0, 7, "is_stmt") == 0)
            {
                entry.statement = true;
                flags.erase(0, flags.size() > 7 ? 8 : 7);
            }
            entry.flags = flags;
            tables.back().rows.push_back(entry);
        }
    }
    return tables;
}

// A compile unit's header line starts a unit, and the attribute lines after it fill that unit in.
// Ranges come from low_pc with high_pc or from a range list, and empty ones are dropped.
std::vector<DumpUnit> ReadDumpUnits(const std::string& name)
{
    std::ifstream in = Open(name + ".debug-info");
    static const std::regex header(R"(Compile Unit: .*version = 0x([0-9a-f]+))");
    static const std::regex attribute(R"(^\s+(DW_AT_\w+)\s+\((.*)$)");
    static const std::regex range(R"(\[0x([0-9a-f]+), 0x([0-9a-f]+)\))");
    std::vector<DumpUnit> units;
    // current is the attribute last seen. It outlives its line, so that the lines of a range list,
    // which name no attribute, are still known to belong to DW_AT_ranges.
    std::string line, current;
    std::smatch match;
    uint64_t low = 0;
    bool hasLow = false;
    while (std::getline(in, line))
    {
        if (std::regex_search(line, match, header))
        {
            units.emplace_back();
            units.back().version = std::stoul(match[1], nullptr, 16);
            // Forget the previous unit's attribute and low_pc, or its values could end up in this
            // unit's ranges.
            current.clear();
            hasLow = false;
            continue;
        }
        if (units.empty())
            continue;
        DumpUnit& unit = units.back();
        if (std::regex_search(line, match, attribute))
        {
            current = match[1];
            // The value begins after the opening parenthesis and still has the closing one: Quoted
            // drops it, and the language is cut there.
            const std::string value = match[2];
            if (current == "DW_AT_name")
                unit.name = Quoted(value);
            else if (current == "DW_AT_comp_dir")
                unit.directory = Quoted(value);
            else if (current == "DW_AT_producer")
                unit.producer = Quoted(value);
            else if (current == "DW_AT_language")
                unit.language = value.substr(0, value.find(')'));
            else if (current == "DW_AT_low_pc")
            {
                // stoull accepts the 0x prefix and stops at the closing parenthesis. A low_pc
                // alone adds no range; it waits for a high_pc, which is read as an end address,
                // not as a length.
                low = std::stoull(value, nullptr, 16);
                hasLow = true;
            }
            else if (current == "DW_AT_high_pc" && hasLow)
            {
                const uint64_t high = std::stoull(value, nullptr, 16);
                if (high > low)
                    unit.ranges.push_back({low, high});
            }
        }
        // A range list's entries follow DW_AT_ranges, one a line.
        if (current == "DW_AT_ranges")
            for (std::sregex_iterator it(line.begin(), line.end(), range), end; it != end; ++it)
            {
                const uint64_t start = std::stoull((*it)[1], nullptr, 16);
                const uint64_t stop = std::stoull((*it)[2], nullptr, 16);
                if (stop > start)
                    unit.ranges.push_back({start, stop});
            }
    }
    return units;
}

// An address line opens an answer, then lines come in pairs: a function, then its file and line.
// With inlined calls several pairs follow one address, and each becomes a frame in the printed
// order.
std::vector<Addr2lineAnswer> ReadAddr2line(const std::string& name, bool symbolizer)
{
    std::ifstream in = Open(name + (symbolizer ? ".symbolizer" : ".addr2line"));
    static const std::regex address(R"(^0x([0-9a-f]+)$)");
    static const std::regex position(R"(^(.*):([0-9?]+)(?: \(discriminator \d+\))?$)");
    std::vector<Addr2lineAnswer> answers;
    std::string line;
    std::smatch match;
    std::string function;
    bool haveFunction = false;
    while (std::getline(in, line))
    {
        if (std::regex_match(line, match, address))
        {
            answers.emplace_back();
            answers.back().address = static_cast<uint32_t>(std::stoul(match[1], nullptr, 16));
            // Drops a function still waiting for its position, such as a blank line taken for a
            // name after the previous answer.
            haveFunction = false;
        }
        else if (answers.empty())
            continue;
        else if (!haveFunction)
        {
            function = line;
            haveFunction = true;
        }
        else if (std::regex_match(line, match, position))
        {
            answers.back().frames.push_back({function, match[1], match[2]});
            // The next line is a function again, unless it is an address.
            haveFunction = false;
        }
    }
    return answers;
}

} // namespace TestSupport
