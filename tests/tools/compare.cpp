// Host side of the cross-check: reads the inspection report (readback.exe's
// output: what the real program showed for each file) and compares every
// header field, section, segment and symbol with `readelf -h -S -l -s -W` of
// the same file, translating readelf's notation into the pages' texts.
//
// usage: proof-compare REPORT [READELF]
//        proof-compare --filter < PATHS   (keeps the 32-bit LSB ELF files)
// Prints the mismatches and the counts compared; exits 1 on any mismatch.
#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/ReadelfNames.h"

using namespace TestSupport;

namespace {

// ---- small text helpers ----------------------------------------------------

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.push_back("");
    return parts;
}

struct Token
{
    std::string text;
    std::size_t begin, end;
};

std::vector<Token> Tokens(const std::string& line)
{
    std::vector<Token> tokens;
    std::size_t at = 0;
    while (at < line.size())
    {
        while (at < line.size() && line[at] == ' ')
            ++at;
        if (at >= line.size())
            break;
        const std::size_t begin = at;
        while (at < line.size() && line[at] != ' ')
            ++at;
        tokens.push_back({line.substr(begin, at - begin), begin, at});
    }
    return tokens;
}

std::string Trim(const std::string& text)
{
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos)
        return "";
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

bool IsHex(const std::string& text, std::size_t minimum)
{
    if (text.size() < minimum)
        return false;
    for (char c : text)
        if (!isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

uint32_t Number(const std::string& text)
{
    const std::string t = Trim(text);
    if (t.compare(0, 2, "0x") == 0)
        return static_cast<uint32_t>(std::strtoull(t.c_str() + 2, nullptr, 16));
    return static_cast<uint32_t>(std::strtoull(t.c_str(), nullptr, 10));
}

uint32_t HexNumber(const std::string& text)
{
    std::string t = Trim(text);
    if (t.compare(0, 2, "0x") == 0)
        t = t.substr(2);
    return static_cast<uint32_t>(std::strtoull(t.c_str(), nullptr, 16));
}

std::string Format(const char* format, ...)
{
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    return buffer;
}

// The inspection's escaping of a narrow name shown through the byte-for-byte
// narrow-to-wide conversion.
std::string Escape(const std::string& text)
{
    std::string out;
    for (unsigned char c : text)
    {
        if (c >= 0x20 && c < 0x7F && c != '\\')
            out += static_cast<char>(c);
        else
            out += Format("\\x%02X", c);
    }
    return out;
}

// A name as readelf prints it, from the inspection's escaped form of what the
// program showed: readelf writes control bytes as ^@ to ^_ and 0x7F as ^?.
std::string AsReadelfPrints(const std::string& escaped)
{
    std::string out;
    for (std::size_t at = 0; at < escaped.size(); ++at)
    {
        unsigned value = static_cast<unsigned char>(escaped[at]);
        if (escaped.compare(at, 2, "\\x") == 0 && at + 3 < escaped.size() && IsHex(escaped.substr(at + 2, 2), 2))
        {
            value = HexNumber(escaped.substr(at + 2, 2));
            at += 3;
        }
        if (value < 0x20)
            out += '^', out += static_cast<char>(value + 0x40);
        else if (value == 0x7F)
            out += "^?";
        else
            out += static_cast<char>(value);
    }
    return out;
}

// ---- the pages' texts ------------------------------------------------------

std::string Hex8(uint32_t value)
{
    return Format("0x%08X", value);
}
std::string Signed(uint32_t value)
{
    return Format("%d", static_cast<int32_t>(value));
}

std::string Named(const std::map<uint32_t, std::string>& names, uint32_t value, const char* unknown)
{
    const auto found = names.find(value);
    return found != names.end() ? found->second : Format(unknown, value);
}

std::string SectionFlagsText(uint32_t flags)
{
    std::string text = Hex8(flags);
    std::string names;
    const char* const flagNames[] = {"SHF_WRITE", "SHF_ALLOC", "SHF_EXECINSTR"};
    for (unsigned bit = 0; bit < 3; ++bit)
        if (flags & (1u << bit))
            names += (names.empty() ? "" : " | ") + std::string(flagNames[bit]);
    return names.empty() ? text : text + " (" + names + ")";
}

// ---- readelf's notation ----------------------------------------------------

// A readelf name for an enumerated value, or its "<...>: N", "LOOS+0xN" forms.
bool Translate(const std::map<std::string, uint32_t>& names, const std::string& text, uint32_t& value)
{
    const auto found = names.find(text);
    if (found != names.end())
    {
        value = found->second;
        return true;
    }
    const std::size_t colon = text.find(": ");
    if (!text.empty() && text[0] == '<' && colon != std::string::npos)
    {
        value = Number(text.substr(colon + 2));
        return true;
    }
    const struct
    {
        const char* prefix;
        uint32_t base;
    } ranges[] = {{"LOOS+", 0x60000000}, {"LOPROC+", 0x70000000}, {"LOUSER+", 0x80000000}};
    for (const auto& range : ranges)
    {
        if (text.compare(0, std::strlen(range.prefix), range.prefix) == 0)
        {
            value = range.base + HexNumber(text.substr(std::strlen(range.prefix)));
            return true;
        }
    }
    return false;
}

struct Section
{
    std::string name, type, flags;
    uint32_t addr, offset, size, entsize, link, info, align;
};

struct Segment
{
    std::string type, flags;
    uint32_t offset, vaddr, paddr, filesz, memsz, align;
};

struct Symbol
{
    uint32_t value, size;
    std::string type, bind, ndx, name;
    // A dynamic symbol's version as readelf appends it ("@GLIBC_2.0"),
    // without its index (" (2)").
    std::string version;
};

struct Readelf
{
    std::map<std::string, std::string> header; // "Type" -> "EXEC (Executable file)"
    std::vector<Section> sections;
    std::vector<Segment> segments;
    bool hasSymtab = false;
    std::vector<Symbol> symbols; // of ".symtab" only
    bool hasDynsym = false;
    std::vector<Symbol> dynamicSymbols; // of ".dynsym"
};

bool ParseSection(const std::string& line, Section& section)
{
    const std::size_t close = line.find("] ");
    if (close == std::string::npos)
        return false;
    std::string rest = line.substr(close + 2);
    // The name is printed left-aligned in 17 columns: all blanks means none.
    std::vector<Token> tokens;
    if (rest.compare(0, 17, std::string(17, ' ')) == 0)
        section.name.clear(), tokens = Tokens(rest);
    else
    {
        tokens = Tokens(rest);
        if (tokens.empty())
            return false;
        section.name = tokens[0].text;
        tokens.erase(tokens.begin());
    }
    // Addr, Off, Size and ES are the first run of 8, 6, 6 and 2 hex digits.
    std::size_t at = 1;
    for (; at + 3 < tokens.size(); ++at)
        if (IsHex(tokens[at].text, 8) && IsHex(tokens[at + 1].text, 6) && IsHex(tokens[at + 2].text, 6) &&
            IsHex(tokens[at + 3].text, 2))
            break;
    if (at + 3 >= tokens.size())
        return false;
    section.type.clear();
    for (std::size_t t = 0; t < at; ++t)
        section.type += (t ? " " : "") + tokens[t].text;
    section.addr = HexNumber(tokens[at].text);
    section.offset = HexNumber(tokens[at + 1].text);
    section.size = HexNumber(tokens[at + 2].text);
    section.entsize = HexNumber(tokens[at + 3].text);
    const std::size_t left = tokens.size() - (at + 4);
    if (left != 3 && left != 4)
        return false;
    section.flags = left == 4 ? tokens[at + 4].text : "";
    section.link = Number(tokens[tokens.size() - 3].text);
    section.info = Number(tokens[tokens.size() - 2].text);
    section.align = Number(tokens[tokens.size() - 1].text);
    return true;
}

bool ParseSegment(const std::string& line, Segment& segment)
{
    const std::vector<Token> tokens = Tokens(line);
    std::size_t at = 0;
    while (at < tokens.size() && tokens[at].text.compare(0, 2, "0x") != 0)
        ++at;
    if (at == 0 || at + 6 > tokens.size())
        return false;
    segment.type.clear();
    for (std::size_t t = 0; t < at; ++t)
        segment.type += (t ? " " : "") + tokens[t].text;
    segment.offset = HexNumber(tokens[at].text);
    segment.vaddr = HexNumber(tokens[at + 1].text);
    segment.paddr = HexNumber(tokens[at + 2].text);
    segment.filesz = HexNumber(tokens[at + 3].text);
    segment.memsz = HexNumber(tokens[at + 4].text);
    segment.align = HexNumber(tokens.back().text);
    segment.flags.clear();
    for (std::size_t t = at + 5; t + 1 < tokens.size(); ++t)
        segment.flags += tokens[t].text;
    return true;
}

bool ParseSymbol(const std::string& line, Symbol& symbol)
{
    const std::vector<Token> tokens = Tokens(line);
    if (tokens.size() < 7 || tokens[0].text.back() != ':')
        return false;
    symbol.value = HexNumber(tokens[1].text);
    symbol.size = Number(tokens[2].text);
    std::size_t at = 3;
    // "<OS specific>: 10" and the like take more than one token.
    auto take = [&](std::string& out) {
        out = tokens[at].text;
        if (out[0] == '<')
            while (out.find(">:") == std::string::npos && at + 1 < tokens.size())
                out += " " + tokens[++at].text;
        if (out[0] == '<' && at + 1 < tokens.size())
            out += " " + tokens[++at].text;
        ++at;
    };
    take(symbol.type);
    if (at >= tokens.size())
        return false;
    take(symbol.bind);
    if (at >= tokens.size())
        return false;
    ++at; // visibility
    while (at < tokens.size() && tokens[at].text[0] == '[')
    {
        while (at < tokens.size() && tokens[at].text.back() != ']')
            ++at;
        ++at;
    }
    if (at >= tokens.size())
        return false;
    symbol.ndx = tokens[at].text;
    const std::size_t nameAt = tokens[at].end + 1;
    symbol.name = nameAt < line.size() ? line.substr(nameAt) : "";
    return true;
}

bool RunReadelf(const std::string& readelf, const std::string& path, Readelf& out, std::string& problem)
{
    const std::string command = readelf + " -h -S -l -s -W '" + path + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe)
    {
        problem = "cannot run readelf";
        return false;
    }
    enum
    {
        None,
        Header,
        Sections,
        Segments,
        Symtab,
        Dynsym,
        OtherSymbols
    } part = None;
    char buffer[65536];
    while (std::fgets(buffer, sizeof(buffer), pipe.get()))
    {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line == "ELF Header:")
            part = Header;
        else if (line == "Section Headers:")
            part = Sections;
        else if (line == "Program Headers:")
            part = Segments;
        else if (line.compare(0, 14, "Symbol table '") == 0)
        {
            part = line.compare(14, 9, ".symtab' ") == 0   ? Symtab
                   : line.compare(14, 9, ".dynsym' ") == 0 ? Dynsym
                                                           : OtherSymbols;
            out.hasSymtab = out.hasSymtab || part == Symtab;
            out.hasDynsym = out.hasDynsym || part == Dynsym;
        }
        else if (line.empty() || line.compare(0, 8, "Key to F") == 0 || line.compare(0, 9, " Section ") == 0)
            part = part == Symtab || part == Dynsym || part == OtherSymbols ? part : None;
        else if (part == Header)
        {
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos)
            {
                const std::string key = Trim(line.substr(0, colon));
                // Two "Version:" lines: the identification byte, then e_version.
                out.header[out.header.count(key) ? key + "#2" : key] = Trim(line.substr(colon + 1));
            }
        }
        else if (part == Sections && line.find("[Nr]") == std::string::npos && line.find('[') != std::string::npos)
        {
            Section section;
            if (!ParseSection(line, section))
            {
                problem = "unparsed section row: " + line;
                return false;
            }
            out.sections.push_back(section);
        }
        else if (part == Segments && line.find("Type ") == std::string::npos && Trim(line)[0] != '[')
        {
            Segment segment;
            if (!ParseSegment(line, segment))
            {
                problem = "unparsed segment row: " + line;
                return false;
            }
            out.segments.push_back(segment);
        }
        else if ((part == Symtab || part == Dynsym) && line.find("Num:") == std::string::npos)
        {
            Symbol symbol;
            if (!ParseSymbol(line, symbol))
            {
                problem = "unparsed symbol row: " + line;
                return false;
            }
            if (part == Dynsym)
            {
                // readelf adds the version ("puts@GLIBC_2.0 (2)"); the string
                // table holds the bare name, the Version column the rest.
                const std::size_t at = symbol.name.find('@');
                if (at != std::string::npos)
                {
                    symbol.version = symbol.name.substr(at);
                    symbol.version = symbol.version.substr(0, symbol.version.find(" ("));
                }
                symbol.name = symbol.name.substr(0, at);
                out.dynamicSymbols.push_back(symbol);
            }
            else
                out.symbols.push_back(symbol);
        }
    }
    if (out.header.empty())
    {
        problem = "readelf printed no header";
        return false;
    }
    return true;
}

// ---- the inspection report ---------------------------------------------------

struct Item
{
    int depth = 0;
    std::string text, page;
    std::vector<std::pair<std::string, std::string>> fields;
    bool hasHex = false;
    std::string hex; // "size first last"
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;

    std::string Field(const std::string& label) const
    {
        for (const auto& field : fields)
            if (field.first == label)
                return field.second;
        return "<no box \"" + label + "\">";
    }
};

struct Shown
{
    std::string path, error, caption;
    bool opened = false;
    std::vector<Item> items;
};

// ---- comparison --------------------------------------------------------------

class CChecker
{
public:
    unsigned files = 0, sections = 0, segments = 0, symbols = 0, mismatches = 0;
    unsigned printLimit = 200;

    void Check(const Shown& shown, const std::string& readelf)
    {
        m_path = HostPath(shown.path);
        Readelf reference;
        std::string problem;
        if (!RunReadelf(readelf, m_path, reference, problem))
            return Mismatch("readelf", problem, "", "");
        if (!shown.error.empty() || !shown.opened)
            return Mismatch("load", "error box", shown.error, "the document");
        ++files;
        Expect("caption", shown.caption, Escape(shown.path));
        std::vector<const Item*> top;
        std::map<std::string, std::vector<const Item*>> children;
        std::string group;
        for (const Item& item : shown.items)
        {
            if (item.depth == 0)
                top.push_back(&item), group = item.text;
            else
                children[group].push_back(&item);
        }
        bool strtab = false, symtab = false, dynstr = false, dynsym = false;
        for (const Section& section : reference.sections)
        {
            strtab = strtab || section.name == ".strtab", symtab = symtab || section.name == ".symtab";
            dynstr = dynstr || section.name == ".dynstr", dynsym = dynsym || section.name == ".dynsym";
        }
        std::string expectedTop = "Header|Sections|";
        if (!reference.segments.empty())
            expectedTop += "Segments|";
        if (strtab && symtab)
            expectedTop += "Symbols|";
        if (dynstr && dynsym)
            expectedTop += "Dynamic Symbols|";
        std::string shownTop;
        for (const Item* item : top)
            shownTop += item->text + "|";
        Expect("tree", shownTop, expectedTop);
        if (!top.empty() && top[0]->text == "Header")
            CheckHeader(*top[0], reference);
        CheckSections(children["Sections"], reference);
        CheckSegments(children["Segments"], reference);
        for (const Item* item : top)
        {
            if (item->text == "Symbols")
                CheckSymbols(*item, reference.hasSymtab, reference.symbols, ".symtab");
            else if (item->text == "Dynamic Symbols")
                CheckSymbols(*item, reference.hasDynsym, reference.dynamicSymbols, ".dynsym");
        }
    }

private:
    static std::string HostPath(const std::string& path)
    {
        return path.size() > 2 && (path[0] == 'Z' || path[0] == 'z') && path[1] == ':' ? path.substr(2) : path;
    }

    void Mismatch(const std::string& where, const std::string& what, const std::string& shown,
                  const std::string& expected)
    {
        ++mismatches;
        if (mismatches <= printLimit)
            std::printf("MISMATCH %s: %s: %s: shown \"%s\", readelf gives \"%s\"\n", m_path.c_str(), where.c_str(),
                        what.c_str(), shown.c_str(), expected.c_str());
    }

    void Expect(const std::string& where, const std::string& shown, const std::string& expected)
    {
        if (shown != expected)
            Mismatch(where, "text", shown, expected);
    }

    void ExpectField(const std::string& where, const Item& item, const std::string& label, const std::string& expected)
    {
        const std::string shown = item.Field(label);
        if (shown != expected)
            Mismatch(where, label, shown, expected);
    }

    void CheckHeader(const Item& item, const Readelf& reference)
    {
        auto value = [&](const std::string& key) {
            const auto found = reference.header.find(key);
            return found == reference.header.end() ? std::string() : found->second;
        };
        ExpectField("header", item, "Type:",
                    Enumerated(ReadelfFileTypes, Split(value("Type"), ' ')[0],
                               {{0, "ET_NONE"}, {1, "ET_REL"}, {2, "ET_EXEC"}, {3, "ET_DYN"}, {4, "ET_CORE"}},
                               "Unknown (%d)"));
        ExpectField("header", item, "Machine:",
                    Enumerated(ReadelfMachines, value("Machine"),
                               {{0, "EM_NONE"},
                                {1, "EM_M32"},
                                {2, "EM_SPARC"},
                                {3, "EM_386"},
                                {4, "EM_68K"},
                                {5, "EM_88K"},
                                {7, "EM_860"},
                                {8, "EM_MIPS"}},
                               "Unknown (%d)"));
        const uint32_t version = HexNumber(value("Version#2"));
        ExpectField("header", item, "Version:",
                    version == 0   ? "EV_NONE"
                    : version == 1 ? "EV_CURRENT"
                                   : "Unknown (" + Signed(version) + ")");
        ExpectField("header", item, "Entry Point:", Hex8(HexNumber(value("Entry point address"))));
        ExpectField("header", item, "Flags:", Hex8(HexNumber(Split(value("Flags"), ',')[0])));
        ExpectField("header", item, "Header Size:", Hex8(Number(value("Size of this header"))));
        ExpectField("header", item, "Program Header Table Offset:", Hex8(Number(value("Start of program headers"))));
        ExpectField("header", item, "Program Header Size:", Hex8(Number(value("Size of program headers"))));
        ExpectField("header", item,
                    "Program Header Count:", std::to_string(Number(value("Number of program headers"))));
        ExpectField("header", item, "Section Header Table Offset:", Hex8(Number(value("Start of section headers"))));
        ExpectField("header", item, "Section Header Size:", Hex8(Number(value("Size of section headers"))));
        ExpectField("header", item,
                    "Section Header Count:", std::to_string(Number(value("Number of section headers"))));
        ExpectField("header", item, "Section Header String Table Index:",
                    std::to_string(Number(value("Section header string table index"))));
    }

    // The page's text for a readelf name: its own name for the value, or the
    // unknown form; "untranslated" when the readelf name is new to us.
    std::string Enumerated(const std::map<std::string, uint32_t>& readelfNames, const std::string& text,
                           const std::map<uint32_t, std::string>& pageNames, const char* unknown)
    {
        uint32_t value = 0;
        if (!Translate(readelfNames, text, value))
            return "<untranslated readelf name \"" + text + "\">";
        return Named(pageNames, value, unknown);
    }

    void CheckSections(const std::vector<const Item*>& items, const Readelf& reference)
    {
        if (items.size() != reference.sections.size())
            Mismatch("sections", "count", std::to_string(items.size()), std::to_string(reference.sections.size()));
        FILE* file = std::fopen(m_path.c_str(), "rb");
        std::fseek(file, 0, SEEK_END);
        const uint64_t length = static_cast<uint64_t>(std::ftell(file));
        for (std::size_t i = 0; i < items.size() && i < reference.sections.size(); ++i)
        {
            const Item& item = *items[i];
            const Section& section = reference.sections[i];
            const std::string where = "section " + std::to_string(i);
            ++sections;
            if (section.name.empty())
                Expect(where + " item", item.text, "Section " + std::to_string(i));
            else
                Expect(where + " item", AsReadelfPrints(item.text), section.name);
            Expect(where + " page", item.page, "CELFSectionView");
            ExpectField(where, item, "Type:",
                        Enumerated(ReadelfSectionTypes, section.type,
                                   {{0, "SHT_NULL"},
                                    {1, "SHT_PROGBITS"},
                                    {2, "SHT_SYMTAB"},
                                    {3, "SHT_STRTAB"},
                                    {8, "SHT_NOBITS"},
                                    {9, "SHT_REL"}},
                                   "Unknown (0x%08X)"));
            CheckSectionFlags(where, item, section.flags);
            ExpectField(where, item, "Address:", Hex8(section.addr));
            ExpectField(where, item, "File Offset:", Hex8(section.offset));
            ExpectField(where, item, "Size:", Hex8(section.size));
            ExpectField(where, item, "Section Link:", Signed(section.link));
            ExpectField(where, item, "Info:", Signed(section.info));
            ExpectField(where, item, "Alignment:", Hex8(section.align));
            ExpectField(where, item, "Entry Size:", Hex8(section.entsize));
            if (section.type == "NOBITS")
                continue; // what the dump keeps then is the program's choice
            // The dump: the section's bytes that lie inside the file.
            const uint64_t inFile = section.offset < length ? length - section.offset : 0;
            const uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(section.size, inFile));
            std::string expected = "0 - -";
            if (size != 0)
            {
                unsigned char first = 0, last = 0;
                std::fseek(file, static_cast<long>(section.offset), SEEK_SET);
                first = static_cast<unsigned char>(std::fgetc(file));
                std::fseek(file, static_cast<long>(section.offset + size - 1), SEEK_SET);
                last = static_cast<unsigned char>(std::fgetc(file));
                expected = Format("%u %02X %02X", size, first, last);
            }
            Expect(where + " hex view", item.hasHex ? item.hex : "<none>", expected);
        }
        std::fclose(file);
    }

    void CheckSectionFlags(const std::string& where, const Item& item, const std::string& letters)
    {
        uint32_t flags = 0;
        bool exact = true; // readelf folds OS, processor and unknown bits into o, p and x
        for (char letter : letters)
        {
            const auto found = ReadelfSectionFlagLetters.find(letter);
            if (found != ReadelfSectionFlagLetters.end())
                flags |= found->second;
            else
                exact = false;
        }
        const std::string shown = item.Field("Flags:");
        if (exact)
            return ExpectField(where, item, "Flags:", SectionFlagsText(flags));
        const uint32_t value = HexNumber(shown.substr(0, 10));
        if ((value & flags) != flags || shown != SectionFlagsText(value))
            Mismatch(where, "Flags:", shown, letters);
    }

    void CheckSegments(const std::vector<const Item*>& items, const Readelf& reference)
    {
        if (items.size() != reference.segments.size())
            Mismatch("segments", "count", std::to_string(items.size()), std::to_string(reference.segments.size()));
        for (std::size_t j = 0; j < items.size() && j < reference.segments.size(); ++j)
        {
            const Item& item = *items[j];
            const Segment& segment = reference.segments[j];
            const std::string where = "segment " + std::to_string(j);
            ++segments;
            Expect(where + " item", item.text, "Segment " + std::to_string(j));
            Expect(where + " page", item.page, "CELFProgramView");
            ExpectField(where, item, "Type:",
                        Enumerated(ReadelfSegmentTypes, segment.type,
                                   {{0, "PT_NULL"},
                                    {1, "PT_LOAD"},
                                    {2, "PT_DYNAMIC"},
                                    {3, "PT_INTERP"},
                                    {4, "PT_NOTE"},
                                    {5, "PT_SHLIB"},
                                    {6, "PT_PHDR"}},
                                   "Unknown (0x%08X)"));
            ExpectField(where, item, "Offset:", Hex8(segment.offset));
            ExpectField(where, item, "Virtual Address:", Hex8(segment.vaddr));
            ExpectField(where, item, "Physical Address:", Hex8(segment.paddr));
            ExpectField(where, item, "File Size:", Hex8(segment.filesz));
            ExpectField(where, item, "Memory Size:", Hex8(segment.memsz));
            ExpectField(where, item, "Alignment:", Hex8(segment.align));
            // readelf shows the R, W and E bits only.
            uint32_t flags = 0;
            for (char letter : segment.flags)
                flags |= letter == 'R' ? 4 : letter == 'W' ? 2 : letter == 'E' ? 1 : 0;
            const std::string shown = item.Field("Flags:");
            if (shown.size() != 10 || (HexNumber(shown) & 7) != flags)
                Mismatch(where, "Flags:", shown, segment.flags);
        }
    }

    void CheckSymbols(const Item& item, bool hasTable, const std::vector<Symbol>& reference, const std::string& table)
    {
        std::vector<std::string> columns = {"Name", "Address", "Size", "Type", "Binding", "Section"};
        // ".dynsym" of a file with a version section has a seventh column;
        // readelf shows versions only with one.
        const bool versioned = item.columns.size() == 7 && table == ".dynsym";
        const bool readelfVersions =
            std::any_of(reference.begin(), reference.end(), [](const Symbol& s) { return !s.version.empty(); });
        if (versioned)
            columns.push_back("Version");
        if (item.columns != columns || (readelfVersions && !versioned))
            Mismatch(table, "columns", std::to_string(item.columns.size()), readelfVersions ? "7" : "6");
        if (!hasTable)
            return Mismatch(table, "table", "a " + item.text + " item", "no " + table);
        if (item.rows.size() != reference.size())
            Mismatch(table, "count", std::to_string(item.rows.size()), std::to_string(reference.size()));
        for (std::size_t s = 0; s < item.rows.size() && s < reference.size(); ++s)
        {
            const std::vector<std::string>& row = item.rows[s];
            const Symbol& symbol = reference[s];
            const std::string where = table + " symbol " + std::to_string(s);
            ++symbols;
            if (row.size() != columns.size())
            {
                Mismatch(where, "cells", std::to_string(row.size()), std::to_string(columns.size()));
                continue;
            }
            if (versioned)
                Expect(where + " version", row[6], symbol.version);
            // readelf names an unnamed section symbol after its section.
            if (!(row[0].empty() && symbol.type == "SECTION"))
                Expect(where + " name", AsReadelfPrints(row[0]), symbol.name);
            Expect(where + " address", row[1], Hex8(symbol.value));
            Expect(where + " size", row[2], Hex8(symbol.size));
            Expect(
                where + " type", row[3],
                Enumerated(ReadelfSymbolTypes, symbol.type,
                           {{0, "STT_NOTYPE"}, {1, "STT_OBJECT"}, {2, "STT_FUNC"}, {3, "STT_SECTION"}, {4, "STT_FILE"}},
                           "%d"));
            Expect(
                where + " binding", row[4],
                Enumerated(ReadelfBindings, symbol.bind, {{0, "STB_LOCAL"}, {1, "STB_GLOBAL"}, {2, "STB_WEAK"}}, "%d"));
            uint32_t index = 0;
            std::string section;
            if (Translate(ReadelfSpecialIndices, symbol.ndx, index))
                section = Named({{0, "SHN_UNDEF"}, {0xfff1, "SHN_ABS"}}, index, "%u");
            else if (symbol.ndx.find("[0x") != std::string::npos)
                section = std::to_string(HexNumber(symbol.ndx.substr(symbol.ndx.find("[0x") + 1)));
            else if (IsHex(symbol.ndx, 1) && std::isdigit(static_cast<unsigned char>(symbol.ndx[0])))
                section = std::to_string(Number(symbol.ndx));
            else
                section = "<untranslated readelf index \"" + symbol.ndx + "\">";
            Expect(where + " section", row[5], section);
        }
    }

    std::string m_path;
};

std::vector<Shown> ReadReport(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
    {
        std::fprintf(stderr, "proof-compare: cannot read %s\n", path.c_str());
        std::exit(2);
    }
    std::vector<Shown> files;
    for (std::string line; std::getline(in, line);)
    {
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "FILE")
            files.push_back(Shown()), files.back().path = rest;
        else if (files.empty())
            continue;
        else if (key == "ERROR")
            files.back().error = rest;
        else if (key == "CAPTION")
            files.back().caption = rest, files.back().opened = true;
        else if (key == "ITEM")
        {
            Item item;
            const std::size_t blank = rest.find(' ');
            item.depth = std::atoi(rest.c_str());
            item.text = blank == std::string::npos ? "" : rest.substr(blank + 1);
            files.back().items.push_back(item);
        }
        else if (files.back().items.empty())
            continue;
        else if (key == "PAGE")
            files.back().items.back().page = rest;
        else if (key == "FIELD")
        {
            const std::size_t tab = rest.find('\t');
            files.back().items.back().fields.push_back(
                {rest.substr(0, tab), tab == std::string::npos ? "" : rest.substr(tab + 1)});
        }
        else if (key == "HEX")
            files.back().items.back().hasHex = true, files.back().items.back().hex = rest;
        else if (key == "COLUMNS")
            files.back().items.back().columns = Split(rest, '\t');
        else if (key == "ROW")
            files.back().items.back().rows.push_back(Split(rest, '\t'));
    }
    return files;
}

} // namespace

// Prints the paths read from the standard input whose identification says
// 32-bit little-endian ELF.
int FilterElf32Lsb()
{
    for (std::string path; std::getline(std::cin, path);)
    {
        unsigned char ident[6] = {};
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            continue;
        const std::size_t got = std::fread(ident, 1, sizeof(ident), file);
        std::fclose(file);
        if (got == sizeof(ident) && ident[0] == 0x7F && ident[1] == 'E' && ident[2] == 'L' && ident[3] == 'F' &&
            ident[4] == 1 && ident[5] == 1)
            std::printf("%s\n", path.c_str());
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--filter")
        return FilterElf32Lsb();
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: proof-compare REPORT [READELF] | proof-compare --filter\n");
        return 2;
    }
    const std::string readelf = argc > 2 ? argv[2] : "readelf";
    CChecker checker;
    const std::vector<Shown> files = ReadReport(argv[1]);
    for (const Shown& shown : files)
        checker.Check(shown, readelf);
    std::printf("crosscheck: %u files, %u sections, %u segments, %u symbols compared; %u mismatches\n", checker.files,
                checker.sections, checker.segments, checker.symbols, checker.mismatches);
    return checker.mismatches == 0 && checker.files != 0 ? 0 : 1;
}
