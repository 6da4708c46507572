#include "tests/common/ReadelfTables.h"

#include "tests/common/Readelf.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace TestSupport {

// The leading control character keeps the marker apart from ordinary printed text. The header's
// extern declaration gives this const external linkage; without it the name would be local to this
// file.
const char* const UnknownCell = "\x01unknown";

namespace {

// Takes digits with or without "0x" and stops at the first character that is not one. Text without
// digits gives 0.
uint32_t Hex(const std::string& text)
{
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

std::string Hex8(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(value));
    return text;
}

std::string HexUpper(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%X", static_cast<unsigned>(value));
    return text;
}

// Text of blanks only gives an empty string; the early return keeps npos out of substr, which
// would throw.
std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> Lines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream input(output);
    std::string line;
    while (std::getline(input, line))
        lines.push_back(line);
    return lines;
}

// A text shorter than the prefix compares unequal, so no length check is needed.
bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

namespace {

std::string Run(const std::string& options, const std::string& path, const char* errors)
{
#ifdef _WIN32
    (void)options;
    (void)errors;
    throw std::runtime_error("readelf runs on the host only: " + path);
#else
    const std::string command = std::string(ZENTREL_READELF) + " " + options + " '" + path + "' " + errors;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), pipe.get())) > 0)
        output.append(chunk, got);
    return output;
#endif
}

} // namespace

std::string RunReadelf(const std::string& options, const std::string& path)
{
    return Run(options, path, "2>/dev/null");
}

std::string RunReadelfWithErrors(const std::string& options, const std::string& path)
{
    return Run(options, path, "2>&1");
}

std::vector<ReadelfCells> ReadelfSectionRows(const std::string& output)
{
    std::istringstream text(output);
    std::vector<ReadelfCells> rows;
    // The loop keeps the whole temporary report alive because sections is a plain data member; an
    // accessor returning a reference would leave it dangling.
    for (const ReadelfSection& section : ParseReadelf(text).sections)
    {
        std::string type = section.typeText;
        // readelf's range texts stand for a value the table writes in
        // hexadecimal; the value itself is not printed.
        if (type.find('+') != std::string::npos || type.find('<') != std::string::npos)
            type = UnknownCell;
        rows.push_back({std::to_string(section.index), section.name, type, Hex8(section.addr), Hex8(section.offset),
                        Hex8(section.size), Hex8(section.entsize), section.flagsText, std::to_string(section.link),
                        std::to_string(section.info), std::to_string(section.align)});
    }
    return rows;
}

std::vector<ReadelfCells> ReadelfSegmentRows(const std::string& output)
{
    std::istringstream text(output);
    const ReadelfReport report = ParseReadelf(text);
    std::vector<ReadelfCells> rows;
    for (const ReadelfSegment& segment : report.segments)
    {
        std::string type = segment.typeText;
        // The star goes on before the range test below, which still works because it looks only at
        // the start: "LOOS+0x474e553" has 14 characters and ends up as UnknownCell.
        if (type.size() == 14)
            type += "*";
        if (StartsWith(type, "LOOS+") || StartsWith(type, "LOPROC+") || StartsWith(type, "<unknown"))
            type = UnknownCell;
        // Each letter keeps its own place, so flags 5 give "R E" and not the "RE" of flagsText.
        const std::string flags = {(segment.flags & 4) ? 'R' : ' ', (segment.flags & 2) ? 'W' : ' ',
                                   (segment.flags & 1) ? 'E' : ' '};
        // Taken before the push, so it is both this row's number and its place in the section
        // mapping, which may be shorter than the segment list.
        const size_t index = rows.size();
        rows.push_back({std::to_string(index), type, Hex8(segment.offset), Hex8(segment.vaddr), Hex8(segment.paddr),
                        Hex8(segment.filesz), Hex8(segment.memsz), flags, HexUpper(segment.align),
                        index < report.segmentSections.size() ? report.segmentSections[index] : std::string()});
    }
    return rows;
}

std::vector<ReadelfCells> ReadelfDynamicRows(const std::string& output)
{
    static const std::regex row(R"(^ 0x([0-9a-f]{8}) \((.*?)\) +(.*)$)");
    static const std::regex emptyValue(R"(^ 0x([0-9a-f]{8}) \((.*?)\)\s*$)");
    std::vector<ReadelfCells> rows;
    std::smatch m;
    for (const std::string& line : Lines(output))
    {
        std::string value;
        // A failed first match leaves value empty, and the second pattern then fills m again for a
        // tag printed without a value. Either way m[1] is the tag and m[2] the type.
        if (std::regex_match(line, m, row))
            value = Trim(m[3]);
        else if (!std::regex_match(line, m, emptyValue))
            continue;
        std::string type = m[2];
        // A colon marks a type given as a number, as in "Processor Specific: 70000000"; the tag
        // itself is shown instead, here "0x70000000".
        if (type.find(':') != std::string::npos)
            type = Hex8(Hex(m[1]));
        rows.push_back({Hex8(Hex(m[1])), type, value});
    }
    return rows;
}

std::vector<ReadelfCells> ReadelfRelocationRows(const std::string& output)
{
    static const std::regex section(R"(^Relocation section '(.*)' at offset)");
    static const std::regex row(R"(^([0-9a-f]{8})  ([0-9a-f]{8}) (\S+)(.*)$)");
    static const std::regex symbol(R"(^ +([0-9a-f]{8})   (.*)$)");
    static const std::regex relrCount(R"(^  \d+ offsets?$)");
    static const std::regex relrAddress(R"(^([0-9a-f]{8})$)");
    std::vector<ReadelfCells> rows;
    std::string name;
    bool rela = false;
    bool entries = false;
    bool relr = false;
    std::smatch m;
    for (const std::string& line : Lines(output))
    {
        if (std::regex_search(line, m, section))
        {
            name = m[1];
            // Rows count only after a new column heading, so nothing carries over from the section
            // before. rela needs no reset, as that heading sets it.
            entries = relr = false;
            continue;
        }
        // An SHT_RELR section: the addresses alone, one a line.
        if (std::regex_match(line, relrCount))
        {
            relr = true;
            continue;
        }
        if (relr && std::regex_match(line, m, relrAddress))
        {
            rows.push_back({name, Hex8(Hex(m[1])), "", UnknownCell, "", UnknownCell, ""});
            continue;
        }
        if (StartsWith(line, " Offset     Info"))
        {
            entries = true;
            // The heading alone tells whether rows carry addends, which decides how the rest of
            // each row is split.
            rela = line.find("Addend") != std::string::npos;
            continue;
        }
        if (!entries || !std::regex_match(line, m, row))
            continue;
        const uint32_t info = Hex(m[2]);
        std::string type = m[3];
        std::string rest = m[4];
        if (type == "unrecognized:")
        {
            // "unrecognized: ff": the number is the type's, the rest as usual.
            type = std::to_string(info & 0xFF);
            // For info 0000012c the type becomes "44" (0x2c), and the digits after the colon are
            // dropped. The blank behind them stays, because the symbol pattern needs a leading
            // one.
            const std::size_t digits = rest.find_first_not_of(' ');
            const std::size_t end = digits == std::string::npos ? digits : rest.find(' ', digits);
            rest = end == std::string::npos ? std::string() : rest.substr(end);
        }
        std::string value, symbolName, addend;
        std::smatch s;
        if (std::regex_match(rest, s, symbol))
        {
            value = Hex8(Hex(s[1]));
            symbolName = s[2];
            if (rela)
            {
                // Searching from the end leaves an earlier " + " inside a name alone. "data + 10"
                // gives the name "data" and addend "0x10"; "data - 4" gives "-0x4".
                const std::size_t plus = symbolName.rfind(" + ");
                const std::size_t minus = symbolName.rfind(" - ");
                const std::size_t at = plus != std::string::npos ? plus : minus;
                if (at != std::string::npos)
                {
                    addend = (at == minus ? "-" : "") + HexUpper(Hex(symbolName.substr(at + 3)));
                    symbolName = symbolName.substr(0, at);
                }
            }
            symbolName = Trim(symbolName);
        }
        else if (rela)
        {
            // Symbol index 0: the addend alone.
            std::string digits = Trim(rest);
            // The sign is set aside because HexUpper takes an unsigned value: "-4" becomes "-0x4",
            // where a direct conversion would print 0xFFFFFFFC.
            const bool negative = !digits.empty() && digits[0] == '-';
            addend = (negative ? "-" : "") + HexUpper(Hex(negative ? digits.substr(1) : digits));
        }
        // A symbol readelf cannot read shows its error text instead.
        if (StartsWith(symbolName, "<"))
            symbolName = UnknownCell;
        rows.push_back({name, Hex8(Hex(m[1])), Hex8(info), type, value, symbolName, addend});
    }
    return rows;
}

std::vector<ReadelfCells> ReadelfNoteRows(const std::string& output)
{
    static const std::regex section(R"(^Displaying notes found in: (.*)$)");
    static const std::regex segment(R"(^Displaying notes found at file offset)");
    static const std::regex row(R"(^  (.*?) +0x([0-9a-f]{8})\t(.*?)(\t(.*))?$)");
    std::vector<ReadelfCells> rows;
    std::string name;
    std::smatch m;
    for (const std::string& line : Lines(output))
    {
        if (std::regex_match(line, m, section))
        {
            name = m[1];
            continue;
        }
        if (std::regex_search(line, m, segment))
        {
            // Notes listed by file offset have no section name to compare.
            name = UnknownCell;
            continue;
        }
        if (!std::regex_match(line, m, row) || m[1] == "Owner")
            continue;
        std::string owner = m[1];
        if (owner == "(NONE)")
            owner.clear();
        const std::string type = m[3];
        // Trailing blanks are part of some texts ("x86 ISA used: ").
        std::string description = m[5];
        // With blanks only, find_first_not_of gives npos and erase clears the whole text, which
        // then ends as UnknownCell.
        description.erase(0, description.find_first_not_of(' '));
        static const char* const labels[] = {"Build ID: ", "Version: ", "Properties: "};
        bool known = false;
        for (const char* label : labels)
        {
            if (StartsWith(description, label))
            {
                description = description.substr(std::string(label).size());
                known = true;
            }
        }
        if (StartsWith(description, "description data: ") || StartsWith(description, "Description data: "))
        {
            // Both spellings of the label are 18 characters long, so one offset serves for either.
            description = Trim(description.substr(18)); // hex pairs end in a blank
            known = true;
        }
        if (StartsWith(description, "OS: "))
            known = true;
        if (!known)
            description = UnknownCell;
        rows.push_back({name, owner, Hex8(Hex(m[2])), type, description});
    }
    return rows;
}

} // namespace TestSupport
