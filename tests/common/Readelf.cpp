/*
 * Turns the text that readelf prints for an ELF file into numbers and strings, and turns symbols
 * into the cells a symbol list would show. ParseReadelf walks the lines once, remembers which
 * block it is in and hands each row to the parser for that block, which splits it into
 * blank-separated words. Rows that do not fit throw, so a change in the text's layout is not
 * silently dropped. Type, flag and binding names stay as text in the report; separate functions
 * translate them through the tables of ReadelfNames.h. The AsListed functions work on the parsed
 * symbols afterwards.
 */
#include "tests/common/Readelf.h"

#include <cctype>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "tests/common/ReadelfNames.h"
#include "elf/SymbolTable.h"

namespace TestSupport {

namespace {

// Base 0 lets strtoul choose by prefix, so "0x34" gives 52. Parsing stops at the first character
// that does not fit, so "52 (bytes)" also gives 52, and text without a leading number gives 0.
uint32_t Number(const std::string& text, int base)
{
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, base));
}

// Strips blanks only, not tabs. For "  ab " the first kept position is 2 and the last 3, so two
// characters remain; text made only of blanks gives an empty string.
std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Stores one "key: value" line in its typed field. The caller owns versionSeen because it must
// survive from one line to the next. Keys not listed here change nothing.
void ReadHeaderLine(const std::string& key, const std::string& value, bool& versionSeen, ReadelfHeader& header)
{
    if (key == "Magic")
    {
        std::istringstream bytes(value);
        // Reads one hex word for each byte of ident. When the value has fewer words, digits stays
        // empty and the remaining bytes become 0.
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

// A blank-separated word of a line and where it stands.
struct Token
{
    std::string text;
    // Positions in the line, end being one past the word. ParseSymbol needs end to cut out a name
    // that may itself contain blanks.
    std::size_t begin, end;
};

// Splits at blanks only. No token is ever empty, which the parsers rely on when they look at
// text[0] or text.back().
std::vector<Token> Tokens(const std::string& line)
{
    std::vector<Token> tokens;
    std::size_t at = 0;
    while (at < line.size())
    {
        while (at < line.size() && line[at] == ' ')
            ++at;
        // Trailing blanks bring the scan to the end of the line; without this check an empty token
        // would be added.
        if (at >= line.size())
            break;
        const std::size_t begin = at;
        while (at < line.size() && line[at] != ' ')
            ++at;
        tokens.push_back({line.substr(begin, at - begin), begin, at});
    }
    return tokens;
}

// The words tokens[first, end) with one blank between them.
std::string Words(const std::vector<Token>& tokens, std::size_t first, std::size_t end)
{
    std::string words;
    for (std::size_t t = first; t < end; ++t)
        words += (t > first ? " " : "") + tokens[t].text;
    return words;
}

// "[Nr] Name Type Addr Off Size ES Flg Lk Inf Al"
bool ParseSection(const std::string& line, ReadelfSection& section)
{
    const std::size_t open = line.find('[');
    const std::size_t close = line.find("] ");
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    // For "[ 1] .interp" the text between the brackets is " 1"; ReadelfNumber trims it.
    section.index = ReadelfNumber(line.substr(open + 1, close - open - 1));
    std::string rest = line.substr(close + 2);
    // The name is printed left-aligned in 17 columns: all blanks means none.
    std::vector<Token> tokens = Tokens(rest);
    if (rest.compare(0, 17, std::string(17, ' ')) == 0)
        section.name.clear();
    else
    {
        // A name shorter than the column still leaves a word here. That word is removed below so
        // that tokens[0] is the type in both cases.
        if (tokens.empty())
            return false;
        section.name = tokens[0].text;
        tokens.erase(tokens.begin());
    }
    // Addr, Off, Size and ES are the first run of 8, 6, 6 and 2 hex digits.
    std::size_t at = 1;
    // The search starts at 1 because at least one word must remain for the type. Everything before
    // the run belongs to the type, so types of several words work.
    for (; at + 3 < tokens.size(); ++at)
        if (ReadelfIsHex(tokens[at].text, 8) && ReadelfIsHex(tokens[at + 1].text, 6) &&
            ReadelfIsHex(tokens[at + 2].text, 6) && ReadelfIsHex(tokens[at + 3].text, 2))
            break;
    if (at + 3 >= tokens.size())
        return false;
    section.typeText = Words(tokens, 0, at);
    section.addr = ReadelfHexNumber(tokens[at].text);
    section.offset = ReadelfHexNumber(tokens[at + 1].text);
    section.size = ReadelfHexNumber(tokens[at + 2].text);
    section.entsize = ReadelfHexNumber(tokens[at + 3].text);
    // What follows ES is Lk, Inf and Al, with Flg before them only when it is not blank. In
    // "PROGBITS 08048134 000134 000013 00 A 0 0 1" there are 9 tokens and at is 1, so 4 are left
    // and the flags are "A"; without the "A" 3 are left and the flags are empty.
    const std::size_t left = tokens.size() - (at + 4);
    if (left != 3 && left != 4)
        return false;
    section.flagsText = left == 4 ? tokens[at + 4].text : "";
    section.link = ReadelfNumber(tokens[tokens.size() - 3].text);
    section.info = ReadelfNumber(tokens[tokens.size() - 2].text);
    section.align = ReadelfNumber(tokens[tokens.size() - 1].text);
    return true;
}

// "Type Offset VirtAddr PhysAddr FileSiz MemSiz Flg Align"
bool ParseSegment(const std::string& line, ReadelfSegment& segment)
{
    const std::vector<Token> tokens = Tokens(line);
    std::size_t at = 0;
    // The type may have several words, so it reaches up to the first word that starts with "0x".
    while (at < tokens.size() && tokens[at].text.compare(0, 2, "0x") != 0)
        ++at;
    // Needs a type, five numbers and the alignment; the flags between them may be missing.
    if (at == 0 || at + 6 > tokens.size())
        return false;
    segment.typeText = Words(tokens, 0, at);
    segment.offset = ReadelfHexNumber(tokens[at].text);
    segment.vaddr = ReadelfHexNumber(tokens[at + 1].text);
    segment.paddr = ReadelfHexNumber(tokens[at + 2].text);
    segment.filesz = ReadelfHexNumber(tokens[at + 3].text);
    segment.memsz = ReadelfHexNumber(tokens[at + 4].text);
    segment.align = ReadelfHexNumber(tokens.back().text);
    segment.flagsText.clear();
    // Flags are printed in fixed columns, so a missing one leaves a gap that splits them into
    // tokens. "LOAD", five numbers, "R", "E", "0x1000" makes 9 tokens with at 1: tokens 6 and 7
    // join to "RE", which becomes 4 | 1 = 5 below.
    for (std::size_t t = at + 5; t + 1 < tokens.size(); ++t)
        segment.flagsText += tokens[t].text;
    segment.flags = 0;
    for (char letter : segment.flagsText)
        segment.flags |= letter == 'R' ? 4u : letter == 'W' ? 2u : letter == 'E' ? 1u : 0u;
    return true;
}

// "Num: Value Size Type Bind Vis Ndx Name"
bool ParseSymbol(const std::string& line, ReadelfSymbol& symbol)
{
    const std::vector<Token> tokens = Tokens(line);
    // Seven words reach up to Ndx; the name may be missing.
    if (tokens.size() < 7 || tokens[0].text.back() != ':')
        return false;
    symbol.index = ReadelfNumber(tokens[0].text.substr(0, tokens[0].text.size() - 1));
    symbol.value = ReadelfHexNumber(tokens[1].text);
    symbol.size = ReadelfNumber(tokens[2].text);
    std::size_t at = 3;
    // "<OS specific>: 10" and the like take more than one token.
    auto take = [&](std::string& out) {
        // Leaves at on the word after the field. For "<OS specific>: 10" it starts with "<OS",
        // adds "specific>:" to reach the ">:", then adds the number "10".
        out = tokens[at].text;
        if (out[0] == '<')
            while (out.find(">:") == std::string::npos && at + 1 < tokens.size())
                out += " " + tokens[++at].text;
        if (out[0] == '<' && at + 1 < tokens.size())
            out += " " + tokens[++at].text;
        ++at;
    };
    take(symbol.typeText);
    if (at >= tokens.size())
        return false;
    take(symbol.bindText);
    if (at >= tokens.size())
        return false;
    symbol.visText = tokens[at++].text;
    // "[VARIANT_PCS]", "[<other>: 88]" and the like after the visibility.
    while (at < tokens.size() && tokens[at].text[0] == '[')
    {
        // A bracketed note can hold blanks: "[<other>: 88]" is two tokens, so skip on to the one
        // that ends with ']'.
        while (at < tokens.size() && tokens[at].text.back() != ']')
            ++at;
        ++at;
    }
    if (at >= tokens.size())
        return false;
    symbol.ndxText = tokens[at].text;
    const std::size_t nameAt = tokens[at].end + 1;
    symbol.name = nameAt < line.size() ? line.substr(nameAt) : "";
    return true;
}

// These two overloads let Lookup put either kind of key, a name or a flag letter, into its
// message.
std::string Describe(const std::string& text)
{
    return text;
}
std::string Describe(char letter)
{
    return std::string(1, letter);
}

// Throws invalid_argument for a key that is not in the table rather than returning a default that
// could pass for a real value.
template <class Key>
uint32_t Lookup(const std::map<Key, uint32_t>& names, const Key& key, const char* what)
{
    const auto found = names.find(key);
    if (found == names.end())
        throw std::invalid_argument(std::string("unknown ") + what + ": " + Describe(key));
    return found->second;
}

} // namespace

// The minimum is a lower bound, so wider numbers pass too. A "0x" prefix fails because 'x' is not
// a hex digit.
bool ReadelfIsHex(const std::string& text, std::size_t minimum)
{
    if (text.size() < minimum)
        return false;
    // The cast matters: isxdigit is undefined for negative values, which a plain char can hold.
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Decimal unless prefixed with "0x". Unlike Number with base 0, a leading zero does not mean
// octal, so "08" gives 8. Values beyond 32 bits keep their low 32 bits.
uint32_t ReadelfNumber(const std::string& text)
{
    const std::string t = Trim(text);
    if (t.compare(0, 2, "0x") == 0)
        return static_cast<uint32_t>(std::strtoull(t.c_str() + 2, nullptr, 16));
    return static_cast<uint32_t>(std::strtoull(t.c_str(), nullptr, 10));
}

// Hex with or without the prefix: "10" gives 16 here but 10 in ReadelfNumber, so the caller must
// know which base a column uses.
uint32_t ReadelfHexNumber(const std::string& text)
{
    std::string t = Trim(text);
    if (t.compare(0, 2, "0x") == 0)
        t = t.substr(2);
    return static_cast<uint32_t>(std::strtoull(t.c_str(), nullptr, 16));
}

// Only the first word is looked up: "EXEC (Executable file)" becomes "EXEC". Text without a blank
// is used whole.
uint32_t ReadelfFileType(const std::string& text)
{
    return Lookup(ReadelfFileTypes, text.substr(0, text.find(' ')), "file type");
}

uint32_t ReadelfSectionType(const std::string& text)
{
    return Lookup(ReadelfSectionTypes, text, "section type");
}

// Combines the bits of all letters; empty text gives 0, and a single unknown letter throws.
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
    // Plain digits are the index itself; other text, including empty text, must be in the table or
    // Lookup throws.
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos)
        return static_cast<uint16_t>(Number(text, 10));
    return static_cast<uint16_t>(Lookup(ReadelfSpecialIndices, text, "symbol section index"));
}

ReadelfReport ParseReadelf(std::istream& text)
{
    // The block that the current line belongs to. It lasts from its heading until another heading,
    // an empty line or a line that does not start with a blank.
    enum class Block
    {
        None,
        Header,
        Sections,
        Segments,
        Mapping,
        Symbols
    } block = Block::None;
    ReadelfReport report = {};
    bool versionSeen = false;
    std::string table;
    std::string line;
    while (std::getline(text, line))
    {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        // Headings are compared before anything else, because most start without a blank and would
        // otherwise just end the block.
        if (line == "ELF Header:")
            block = Block::Header;
        else if (line == "Section Headers:")
            block = Block::Sections;
        else if (line == "Program Headers:")
            block = Block::Segments;
        else if (line == " Section to Segment mapping:")
            block = Block::Mapping;
        else if (line.compare(0, 14, "Symbol table '") == 0 && line.find("' contains ") != std::string::npos)
        {
            block = Block::Symbols;
            // 14 is the length of "Symbol table '". In "Symbol table '.dynsym' contains" the
            // second quote is at 21, so 7 characters are taken.
            table = line.substr(14, line.find("' contains ") - 14);
            report.symbolTables.push_back(table);
        }
        else if (line.empty() || line[0] != ' ')
            block = Block::None;
        else if (block == Block::Header)
        {
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            const std::string key = Trim(line.substr(0, colon));
            const std::string value = Trim(line.substr(colon + 1));
            // A repeated key such as "Version" is kept under "Version#2" instead of overwriting
            // the first.
            report.header.lines[report.header.lines.count(key) ? key + "#2" : key] = value;
            ReadHeaderLine(key, value, versionSeen, report.header);
        }
        else if (block == Block::Sections && line.find("[Nr]") == std::string::npos &&
                 line.find('[') != std::string::npos)
        {
            ReadelfSection section = {};
            if (!ParseSection(line, section))
                throw std::runtime_error("section row does not parse: " + line);
            report.sections.push_back(section);
        }
        else if (block == Block::Segments && line.find("Offset") == std::string::npos && Trim(line)[0] != '[')
        {
            // Lines in brackets, such as the interpreter note below INTERP, are not rows and were
            // filtered out above.
            ReadelfSegment segment = {};
            if (!ParseSegment(line, segment))
                throw std::runtime_error("program header row does not parse: " + line);
            report.segments.push_back(segment);
        }
        else if (block == Block::Mapping && line.find("Segment Sections") == std::string::npos)
        {
            // "   00     .interp .note " : the segment's number, then names.
            const std::vector<Token> tokens = Tokens(line);
            // The numbers must run 0, 1, 2 and so on, so that a position in segmentSections is the
            // segment's number.
            if (tokens.empty() || ReadelfNumber(tokens[0].text) != report.segmentSections.size())
                throw std::runtime_error("segment mapping row does not parse: " + line);
            // A segment without sections still adds an empty string, which keeps later positions
            // right.
            report.segmentSections.push_back(Words(tokens, 1, tokens.size()));
        }
        else if (block == Block::Symbols && line.find("Num:") == std::string::npos)
        {
            ReadelfSymbol symbol = {};
            // Rows of all symbol tables share one vector; this name is what ReadelfTableRows later
            // selects by.
            symbol.table = table;
            if (!ParseSymbol(line, symbol))
                throw std::runtime_error("symbol row does not parse: " + line);
            report.symbols.push_back(symbol);
        }
    }
    return report;
}

ReadelfReport ReadReadelf(const std::string& path)
{
    std::ifstream input(path);
    if (!input)
        throw std::runtime_error("cannot open " + path);
    return ParseReadelf(input);
}

std::vector<ReadelfSymbol> ReadelfTableRows(const ReadelfReport& report, const std::string& table)
{
    std::vector<ReadelfSymbol> rows;
    for (const ReadelfSymbol& symbol : report.symbols)
    {
        if (symbol.table == table)
            rows.push_back(symbol);
    }
    return rows;
}

// Names outside this map make at() throw out_of_range, which ReadelfSymbolAsListed catches to show
// a number instead.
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
    // 65522 is 0xFFF2, the ELF index for common symbols, listed as a number while the two above
    // have names.
    if (text == "COM")
        return L"65522";
    return std::wstring(text.begin(), text.end()); // readelf prints other indices in decimal
}

std::string ReadelfSymbolNameAsListed(const ReadelfSymbol& symbol)
{
    if (symbol.table != CSymbolTable::DynamicSymbolTableName)
        return symbol.name;
    return symbol.name.substr(0, symbol.name.find('@'));
}

std::string ReadelfSymbolVersion(const ReadelfSymbol& symbol)
{
    const std::size_t at = symbol.name.find('@');
    if (symbol.table != CSymbolTable::DynamicSymbolTableName || at == std::string::npos)
        return std::string();
    const std::string version = symbol.name.substr(at);
    return version.substr(0, version.find(" ("));
}

std::wstring Hex8Text(uint32_t value)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08X", static_cast<unsigned>(value));
    return text;
}

// Builds the six cells in order: name, value, size, type, binding, section index.
ReadelfListedRow ReadelfSymbolAsListed(const ReadelfSymbol& symbol)
{
    const std::string name = ReadelfSymbolNameAsListed(symbol);
    ReadelfListedRow row;
    row[0] = std::wstring(name.begin(), name.end());
    row[1] = Hex8Text(symbol.value);
    row[2] = Hex8Text(symbol.size);
    try
    {
        row[3] = ReadelfSymbolTypeAsListed(symbol.typeText);
    }
    catch (const std::out_of_range&)
    {
        // A type without a listed name is shown as its decimal number. If that lookup fails too,
        // its invalid_argument leaves this function, since the handler covers only the try block.
        row[3] = std::to_wstring(ReadelfSymbolType(symbol.typeText));
    }
    try
    {
        row[4] = ReadelfSymbolBindAsListed(symbol.bindText);
    }
    catch (const std::out_of_range&)
    {
        row[4] = std::to_wstring(ReadelfSymbolBind(symbol.bindText));
    }
    row[5] = ReadelfSymbolIndexAsListed(symbol.ndxText);
    return row;
}

} // namespace TestSupport
