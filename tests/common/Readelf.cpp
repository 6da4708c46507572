#include "tests/common/Readelf.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "tests/common/Fixtures.h"
#include "tests/common/ReadelfNames.h"

namespace TestSupport {

namespace {

uint32_t Number(const std::string& text, int base)
{
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, base));
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void ReadHeaderLine(const std::string& key, const std::string& value, bool& versionSeen, ReadelfHeader& header)
{
    if (key == "Magic")
    {
        std::istringstream bytes(value);
        for (uint8_t& byte : header.ident)
        {
            std::string digits;
            bytes >> digits;
            byte = static_cast<uint8_t>(Number(digits, 16));
        }
    }
    else if (key == "Class")
        header.classText = value;
    else if (key == "Data")
        header.dataText = value;
    else if (key == "Type")
        header.typeText = value;
    else if (key == "Machine")
        header.machineText = value;
    else if (key == "Version")
    {
        // The first "Version" line is e_ident's, the second e_version.
        if (versionSeen)
            header.version = Number(value, 0);
        versionSeen = true;
    }
    else if (key == "Entry point address")
        header.entry = Number(value, 0);
    else if (key == "Start of program headers")
        header.phoff = Number(value, 0);
    else if (key == "Start of section headers")
        header.shoff = Number(value, 0);
    else if (key == "Flags")
        header.flags = Number(value, 0);
    else if (key == "Size of this header")
        header.ehsize = Number(value, 0);
    else if (key == "Size of program headers")
        header.phentsize = Number(value, 0);
    else if (key == "Number of program headers")
        header.phnum = Number(value, 0);
    else if (key == "Size of section headers")
        header.shentsize = Number(value, 0);
    else if (key == "Number of section headers")
        header.shnum = Number(value, 0);
    else if (key == "Section header string table index")
        header.shstrndx = Number(value, 0);
}

std::string Describe(const std::string& text)
{
    return text;
}
std::string Describe(char letter)
{
    return std::string(1, letter);
}

template <class Key>
uint32_t Lookup(const std::map<Key, uint32_t>& names, const Key& key, const char* what)
{
    const auto found = names.find(key);
    if (found == names.end())
        throw std::invalid_argument(std::string("unknown ") + what + ": " + Describe(key));
    return found->second;
}

} // namespace

uint32_t ReadelfFileType(const std::string& text)
{
    return Lookup(ReadelfFileTypes, text.substr(0, text.find(' ')), "file type");
}

uint32_t ReadelfSectionType(const std::string& text)
{
    return Lookup(ReadelfSectionTypes, text, "section type");
}

uint32_t ReadelfSectionFlags(const std::string& text)
{
    uint32_t flags = 0;
    for (char letter : text)
        flags |= Lookup(ReadelfSectionFlagLetters, letter, "section flag");
    return flags;
}

uint32_t ReadelfSegmentType(const std::string& text)
{
    return Lookup(ReadelfSegmentTypes, text, "segment type");
}

uint8_t ReadelfSymbolType(const std::string& text)
{
    return static_cast<uint8_t>(Lookup(ReadelfSymbolTypes, text, "symbol type"));
}

uint8_t ReadelfSymbolBind(const std::string& text)
{
    return static_cast<uint8_t>(Lookup(ReadelfBindings, text, "symbol binding"));
}

uint16_t ReadelfSymbolIndex(const std::string& text)
{
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos)
        return static_cast<uint16_t>(Number(text, 10));
    return static_cast<uint16_t>(Lookup(ReadelfSpecialIndices, text, "symbol section index"));
}

ReadelfReport ReadReadelf(const std::string& path)
{
    std::ifstream input(path);
    if (!input)
        throw std::runtime_error("cannot open " + path);

    static const std::regex sectionRow(
        R"(^\s*\[\s*(\d+)\] (.*?)\s+(\S+)\s+([0-9a-f]{8,})\s+([0-9a-f]{6,})\s+([0-9a-f]{6,})\s+([0-9a-f]{2,})\s+([A-Za-z]*)\s+(\d+)\s+(\d+)\s+(\d+)\s*$)");
    static const std::regex segmentRow(
        R"(^\s+(\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s([RWE ]{3})\s0x([0-9a-f]+)\s*$)");
    static const std::regex symbolTable(R"(^Symbol table '(.*)' contains \d+ entr)");
    static const std::regex symbolRow(
        R"(^\s*(\d+):\s+([0-9a-f]+)\s+(0x[0-9a-f]+|\d+)\s+(\S+)\s+(\S+)\s+(\S+)\s+(\S+) ?(.*)$)");

    enum class Block
    {
        None,
        Header,
        Sections,
        Segments,
        Symbols
    } block = Block::None;
    ReadelfReport report = {};
    bool versionSeen = false;
    std::string table;
    std::string line;
    std::smatch m;
    while (std::getline(input, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "ELF Header:")
            block = Block::Header;
        else if (line == "Section Headers:")
            block = Block::Sections;
        else if (line == "Program Headers:")
            block = Block::Segments;
        else if (std::regex_search(line, m, symbolTable))
        {
            block = Block::Symbols;
            table = m[1];
        }
        else if (line.empty() || line[0] != ' ')
            block = Block::None;
        else if (block == Block::Header)
        {
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos)
                ReadHeaderLine(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)), versionSeen, report.header);
        }
        else if (block == Block::Sections && line.find("[Nr]") == std::string::npos &&
                 line.find('[') != std::string::npos)
        {
            if (!std::regex_match(line, m, sectionRow))
                throw std::runtime_error("section row does not parse: " + line);
            report.sections.push_back(ReadelfSection{Number(m[1], 10), m[2], m[3], Number(m[4], 16), Number(m[5], 16),
                                                     Number(m[6], 16), Number(m[7], 16), m[8], Number(m[9], 10),
                                                     Number(m[10], 10), Number(m[11], 10)});
        }
        else if (block == Block::Segments && line.find("Offset") == std::string::npos &&
                 line.find('[') == std::string::npos)
        {
            if (!std::regex_match(line, m, segmentRow))
                throw std::runtime_error("program header row does not parse: " + line);
            const std::string flags = m[7];
            ReadelfSegment segment{m[1],
                                   Number(m[2], 16),
                                   Number(m[3], 16),
                                   Number(m[4], 16),
                                   Number(m[5], 16),
                                   Number(m[6], 16),
                                   Trim(flags),
                                   0,
                                   Number(m[8], 16)};
            segment.flags = (flags[0] == 'R' ? 4u : 0u) | (flags[1] == 'W' ? 2u : 0u) | (flags[2] == 'E' ? 1u : 0u);
            report.segments.push_back(segment);
        }
        else if (block == Block::Symbols && line.find("Num:") == std::string::npos)
        {
            if (!std::regex_match(line, m, symbolRow))
                throw std::runtime_error("symbol row does not parse: " + line);
            report.symbols.push_back(ReadelfSymbol{table, Number(m[1], 10), Number(m[2], 16), Number(m[3], 0), m[4],
                                                   m[5], m[6], m[7], m[8]});
        }
    }
    return report;
}

std::wstring ReadelfSymbolTypeAsListed(const std::string& text)
{
    static const std::map<std::string, std::wstring> names = {
        {"NOTYPE", L"STT_NOTYPE"},   {"OBJECT", L"STT_OBJECT"}, {"FUNC", L"STT_FUNC"},
        {"SECTION", L"STT_SECTION"}, {"FILE", L"STT_FILE"},
    };
    return names.at(text);
}

std::wstring ReadelfSymbolBindAsListed(const std::string& text)
{
    static const std::map<std::string, std::wstring> names = {
        {"LOCAL", L"STB_LOCAL"},
        {"GLOBAL", L"STB_GLOBAL"},
        {"WEAK", L"STB_WEAK"},
    };
    return names.at(text);
}

std::wstring ReadelfSymbolIndexAsListed(const std::string& text)
{
    if (text == "UND")
        return L"SHN_UNDEF";
    if (text == "ABS")
        return L"SHN_ABS";
    if (text == "COM")
        return L"65522";
    return std::wstring(text.begin(), text.end()); // readelf prints other indices in decimal
}

ReadelfReport ReadFixtureReadelf(const std::string& fixtureName)
{
    return ReadReadelf(FixturePath(fixtureName + ".readelf"));
}

} // namespace TestSupport
