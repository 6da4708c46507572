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

#include "tests/common/Readelf.h"
#include "tests/common/ReadelfNames.h"
#include "elf/SymbolTable.h"

using namespace TestSupport;

namespace {

// ---- small text helpers ----------------------------------------------------

std::vector<std::string> Split(const std::string& text, char separator)
{
    // An empty text gives no parts at all, while "a::b" split at ':' gives three, the middle one
    // empty.
    std::vector<std::string> parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    // getline reports no field after a final separator, so it is added here. A table row whose
    // last cell is empty, such as a symbol without a version, ends in a tab; without this step it
    // would come out one cell short and CheckSymbols would report its cell count instead of
    // comparing it.
    if (!text.empty() && text.back() == separator)
        parts.push_back("");
    return parts;
}

// Works like printf but returns a string. The result is cut at 255 characters, so this suits
// numbers and short fixed texts, not names or paths.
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
        // The backslash is escaped along with the unprintable bytes, so a backslash in the result
        // can only begin an escape. The name a\b becomes a\x5Cb, and AsReadelfPrints can turn it
        // back without ambiguity.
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
        // The length test makes sure that both hex digits are there before they are read; a
        // backslash that starts no complete escape is copied as it stands.
        if (escaped.compare(at, 2, "\\x") == 0 && at + 3 < escaped.size() && ReadelfIsHex(escaped.substr(at + 2, 2), 2))
        {
            value = ReadelfHexNumber(escaped.substr(at + 2, 2));
            // Together with the loop's own step this passes over the four characters of one
            // escape.
            at += 3;
        }
        // The caret form adds 0x40 to the byte: \x07 gives value 7, then 0x47, and so "^G". Bytes
        // from 0x80 up go through unchanged.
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
    // The result has ten characters for every value. CheckSectionFlags cuts the number off the
    // front of a text by that width, and CheckSegments tests for it, so a change of format must be
    // carried through to both.
    return Format("0x%08X", value);
}
std::string Signed(uint32_t value)
{
    // Values from 0x80000000 up come out negative: 0xFFFFFFFF gives "-1".
    return Format("%d", static_cast<int32_t>(value));
}

// The last argument is a printf format that must take exactly one 32-bit number. The caller picks
// it to match the page, so the same unnamed value 10 can read "10", "Unknown (10)" or "Unknown
// (0x0000000A)".
std::string Named(const std::map<uint32_t, std::string>& names, uint32_t value, const char* unknown)
{
    const auto found = names.find(value);
    return found != names.end() ? found->second : Format(unknown, value);
}

std::string SectionFlagsText(uint32_t flags)
{
    // Flags 6 give "0x00000006 (SHF_ALLOC | SHF_EXECINSTR)". Only the three lowest bits have names
    // here; a higher bit shows in the number alone, and when none of the three is set the brackets
    // are left out.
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
    // The forms are tried from the most exact to the loosest: a known name, then a bracketed text
    // with its number after ": ", then an offset from the start of a reserved range. When none
    // fits, the result is false and value is left untouched, so callers must test the result
    // before they use it.
    const auto found = names.find(text);
    if (found != names.end())
    {
        value = found->second;
        return true;
    }
    const std::size_t colon = text.find(": ");
    if (!text.empty() && text[0] == '<' && colon != std::string::npos)
    {
        value = ReadelfNumber(text.substr(colon + 2));
        return true;
    }
    const struct
    {
        const char* prefix;
        uint32_t base;
    } ranges[] = {{"LOOS+", 0x60000000}, {"LOPROC+", 0x70000000}, {"LOUSER+", 0x80000000}};
    for (const auto& range : ranges)
    {
        // "LOPROC+0x3" becomes 0x70000000 + 3 = 0x70000003, which the caller then looks up or
        // prints like any other number.
        if (text.compare(0, std::strlen(range.prefix), range.prefix) == 0)
        {
            value = range.base + ReadelfHexNumber(text.substr(std::strlen(range.prefix)));
            return true;
        }
    }
    return false;
}

// readelf's answer for one file, as the checks below read it.
struct Readelf
{
    std::map<std::string, std::string> header; // "Type" -> "EXEC (Executable file)"
    std::vector<ReadelfSection> sections;
    std::vector<ReadelfSegment> segments;
    bool hasSymtab = false;
    std::vector<ReadelfSymbol> symbols; // of ".symtab" only
    bool hasDynsym = false;
    std::vector<ReadelfSymbol> dynamicSymbols; // of ".dynsym", names as the string table holds them
    std::vector<std::string> dynamicVersions;  // readelf's version of each, as the "Version" column shows it
};

// Runs readelf once for all the tables and fills out with its parsed answer. On false, problem
// holds the reason and out may be partly filled, so the caller must not compare against it.
bool RunReadelf(const std::string& readelf, const std::string& path, Readelf& out, std::string& problem)
{
    // With -W readelf keeps each section and segment on one line however wide it gets. Its
    // warnings go to the error stream and are dropped, so they can't mix with the text to be
    // parsed.
    const std::string command = readelf + " -h -S -l -s -W '" + path + "' 2>/dev/null";
    // The deleter closes the pipe on every way out of the function. popen succeeds even when the
    // shell can't find readelf; the text is then empty, and the call fails in the parser or at the
    // header test at the end.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe)
    {
        problem = "cannot run readelf";
        return false;
    }
    std::string text;
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof(buffer), pipe.get())) > 0;)
        text.append(buffer, got);
    ReadelfReport report;
    // A text the parser can't follow becomes a reported problem for this one file, so the run goes
    // on with the next.
    try
    {
        std::istringstream stream(text);
        report = ParseReadelf(stream);
    }
    catch (const std::runtime_error& error)
    {
        problem = std::string("unparsed ") + error.what();
        return false;
    }
    out.header = report.header.lines;
    out.sections = report.sections;
    out.segments = report.segments;
    // The presence of a table is recorded apart from its rows, because a table with no symbols is
    // not the same as no table: CheckSymbols compares counts for the first and reports the second.
    for (const std::string& table : report.symbolTables)
    {
        out.hasSymtab = out.hasSymtab || table == CSymbolTable::SymbolTableName;
        out.hasDynsym = out.hasDynsym || table == CSymbolTable::DynamicSymbolTableName;
    }
    out.symbols = ReadelfTableRows(report, CSymbolTable::SymbolTableName);
    out.dynamicSymbols = ReadelfTableRows(report, CSymbolTable::DynamicSymbolTableName);
    // The loop variable is a reference, since the names are rewritten in place. The version is
    // taken first, while the symbol still has its name as parsed. One version is added per symbol,
    // even an empty one, so both lists keep the same index.
    for (ReadelfSymbol& symbol : out.dynamicSymbols)
    {
        out.dynamicVersions.push_back(ReadelfSymbolVersion(symbol));
        symbol.name = ReadelfSymbolNameAsListed(symbol);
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
    // Depth 0 is a top entry of the tree; anything deeper belongs to the last top entry before it
    // in the report.
    int depth = 0;
    std::string text, page;
    std::vector<std::pair<std::string, std::string>> fields;
    bool hasHex = false;
    std::string hex; // "size first last"
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;

    // The first field with the label wins. A missing one gives a marker text instead of an empty
    // string, so a box that is absent can be told from a box that is shown empty, and the marker
    // appears in the mismatch line.
    std::string Field(const std::string& label) const
    {
        for (const auto& field : fields)
            if (field.first == label)
                return field.second;
        return "<no box \"" + label + "\">";
    }
};

// What the report says of one file. A CAPTION line is what sets opened, so a file with neither a
// caption nor an error still counts as not loaded.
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
    // The counters run on over all calls of Check, and main prints them as the totals. The files
    // counter leaves out those that readelf could not answer for or the program did not open.
    unsigned files = 0, sections = 0, segments = 0, symbols = 0, mismatches = 0;
    // Limits the printed lines only; mismatches beyond it are still counted and still decide the
    // exit code.
    unsigned printLimit = 200;

    // Compares one file's report with a fresh run of readelf. It stops early only when one of the
    // two sides has nothing to compare; after that each difference is reported and the checks go
    // on.
    void Check(const Shown& shown, const std::string& readelf)
    {
        // Set before anything else, since Mismatch prints it and CheckSections opens the file by
        // it.
        m_path = HostPath(shown.path);
        Readelf reference;
        std::string problem;
        if (!RunReadelf(readelf, m_path, reference, problem))
            return Mismatch("readelf", problem, "", "");
        if (!shown.error.empty() || !shown.opened)
            return Mismatch("load", "error box", shown.error, "the document");
        ++files;
        // The caption is compared with the path as the report gives it, drive letter included, not
        // with the shortened host path.
        Expect("caption", shown.caption, Escape(shown.path));
        std::vector<const Item*> top;
        std::map<std::string, std::vector<const Item*>> children;
        std::string group;
        // Rebuilds the tree from the flat list: a depth 0 item opens a group, and deeper items
        // join the group opened last. The pointers refer into shown.items, which stays unchanged
        // during the call.
        for (const Item& item : shown.items)
        {
            if (item.depth == 0)
                top.push_back(&item), group = item.text;
            else
                children[group].push_back(&item);
        }
        // A symbol list is expected only when the file has both the symbol table and its string
        // table by name; one without the other adds no entry.
        bool strtab = false, symtab = false, dynstr = false, dynsym = false;
        for (const ReadelfSection& section : reference.sections)
        {
            strtab = strtab || section.name == ".strtab",
            symtab = symtab || section.name == CSymbolTable::SymbolTableName;
            dynstr = dynstr || section.name == ".dynstr",
            dynsym = dynsym || section.name == CSymbolTable::DynamicSymbolTableName;
        }
        // The expected top entries are joined into one text, each closed by '|', so a single
        // comparison catches a missing entry, an extra one and a wrong order. The additions below
        // must therefore stay in the order in which the program lists its entries.
        std::string expectedTop = "Header|Sections|";
        if (!reference.segments.empty())
            expectedTop += "Segments|";
        if (strtab && symtab)
            expectedTop += "Symbols|";
        if (dynstr && dynsym)
            expectedTop += "Dynamic Symbols|";
        // The tables after them, each when the file has what it shows.
        const auto sectionOfType = [&](const char* type) {
            // This matches readelf's own word for the type, such as "REL", not the SHT_ name the
            // pages show.
            return std::any_of(reference.sections.begin(), reference.sections.end(),
                               [type](const ReadelfSection& section) { return section.typeText == type; });
        };
        const bool noteSegment = std::any_of(reference.segments.begin(), reference.segments.end(),
                                             [](const ReadelfSegment& segment) { return segment.typeText == "NOTE"; });
        expectedTop += "ELF Header|";
        if (!reference.sections.empty())
            expectedTop += "Section Table|";
        if (sectionOfType("GROUP"))
            expectedTop += "Section Groups|";
        if (!reference.segments.empty())
            expectedTop += "Segment Table|";
        if (sectionOfType("DYNAMIC"))
            expectedTop += "Dynamic Section|";
        // The three kinds of relocation section share one entry, so a file with several of them
        // still adds it once.
        if (sectionOfType("REL") || sectionOfType("RELA") || sectionOfType("RELR"))
            expectedTop += "Relocations|";
        if (sectionOfType("VERDEF"))
            expectedTop += "Version Definitions|";
        if (sectionOfType("VERNEED"))
            expectedTop += "Version Needs|";
        // A note segment is enough by itself, which covers files that have no section headers.
        if (sectionOfType("NOTE") || noteSegment)
            expectedTop += "Notes|";
        // The build attributes readelf -A decodes for ARM, RISC-V and MIPS.
        const auto machineLine = reference.header.find("Machine");
        const std::string machine = machineLine == reference.header.end() ? std::string() : machineLine->second;
        const bool mips = machine == "MIPS R3000" || machine == "MIPS R4000 big-endian";
        if (((machine == "ARM" || machine == "RISC-V") &&
             (sectionOfType("ARM_ATTRIBUTES") || sectionOfType("RISCV_ATTRIBUTES") ||
              sectionOfType("GNU_ATTRIBUTES"))) ||
            (mips && (sectionOfType("GNU_ATTRIBUTES") ||
                      std::any_of(reference.sections.begin(), reference.sections.end(),
                                  [](const ReadelfSection& section) { return section.name == ".MIPS.abiflags"; }))))
            expectedTop += "Attributes|";
        // The code, after the tables: a section of code ('X') with bytes.
        if (std::any_of(reference.sections.begin(), reference.sections.end(), [](const ReadelfSection& section) {
                // NOBITS is ruled out because such a section has a size but no bytes in the file
                // to decode.
                return section.typeText != "NULL" && section.typeText != "NOBITS" &&
                       section.flagsText.find('X') != std::string::npos && section.size != 0;
            }))
            expectedTop += "Disassembly|";
        // Here NOBITS counts, unlike in the test for code: a .bss of 64 bytes has nothing in the
        // file but does take up memory. What matters is the 'A' flag and a size other than 0.
        if (std::any_of(reference.sections.begin(), reference.sections.end(), [](const ReadelfSection& section) {
                return section.typeText != "NULL" && section.flagsText.find('A') != std::string::npos &&
                       section.size != 0;
            }))
            expectedTop += "Memory Map|";
        // Every document ends with the comparison of builds.
        expectedTop += "Compare|";
        std::string shownTop;
        for (const Item* item : top)
            shownTop += item->text + "|";
        Expect("tree", shownTop, expectedTop);
        // If the first entry is something else, the tree comparison has already reported it, and
        // the header fields are skipped.
        if (!top.empty() && top[0]->text == "Header")
            CheckHeader(*top[0], reference);
        // When the tree has no such group, the lookup gives an empty list, and the count check
        // reports it if readelf found entries.
        CheckSections(children["Sections"], reference);
        CheckSegments(children["Segments"], reference);
        // The symbol pages are checked only where the program shows them; one that is missing has
        // already turned up in the tree comparison.
        for (const Item* item : top)
        {
            if (item->text == "Symbols")
                CheckSymbols(*item, reference.hasSymtab, reference.symbols, {}, CSymbolTable::SymbolTableName);
            else if (item->text == "Dynamic Symbols")
                CheckSymbols(*item, reference.hasDynsym, reference.dynamicSymbols, reference.dynamicVersions,
                             CSymbolTable::DynamicSymbolTableName);
        }
    }

private:
    // Turns "Z:/data/a.o" into "/data/a.o", the path under which readelf and fopen find the file
    // on this side. Other drive letters are left as they are.
    static std::string HostPath(const std::string& path)
    {
        return path.size() > 2 && (path[0] == 'Z' || path[0] == 'z') && path[1] == ':' ? path.substr(2) : path;
    }

    void Mismatch(const std::string& where, const std::string& what, const std::string& shown,
                  const std::string& expected)
    {
        // Counted before the limit is looked at, so the total stays right when the line is no
        // longer printed.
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
        // A line readelf did not print gives an empty text here, not an error.
        auto value = [&](const std::string& key) {
            const auto found = reference.header.find(key);
            return found == reference.header.end() ? std::string() : found->second;
        };
        // "EXEC (Executable file)" is cut at the first blank to "EXEC", translated to 2 and named
        // "ET_EXEC", the text on the page.
        ExpectField("header", item, "Type:",
                    Enumerated(ReadelfFileTypes, Split(value("Type"), ' ')[0],
                               {{0, "ET_NONE"}, {1, "ET_REL"}, {2, "ET_EXEC"}, {3, "ET_DYN"}, {4, "ET_CORE"}},
                               "Unknown (%d)"));
        // The page names only the machines listed here; any other has to appear as its decimal
        // number, so a file for machine 40 is expected to read "Unknown (40)".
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
        // readelf prints two Version lines, one from the identification bytes and one from the
        // header field. The page shows the field, so the second is used, which readelf writes in
        // hex.
        const uint32_t version = ReadelfHexNumber(value("Version#2"));
        ExpectField("header", item, "Version:",
                    version == 0   ? "EV_NONE"
                    : version == 1 ? "EV_CURRENT"
                                   : "Unknown (" + Signed(version) + ")");
        ExpectField("header", item, "Entry Point:", Hex8(ReadelfHexNumber(value("Entry point address"))));
        // After the number readelf may add its decoding of the flags, as in "0x5000400, Version5
        // EABI"; only the part before the comma is compared.
        ExpectField("header", item, "Flags:", Hex8(ReadelfHexNumber(Split(value("Flags"), ',')[0])));
        // readelf writes sizes and offsets in decimal with a unit, while the page shows them in
        // hex: "52 (bytes)" has to match 0x00000034. The counts further down are decimal on both
        // sides.
        ExpectField("header", item, "Header Size:", Hex8(ReadelfNumber(value("Size of this header"))));
        ExpectField("header", item,
                    "Program Header Table Offset:", Hex8(ReadelfNumber(value("Start of program headers"))));
        ExpectField("header", item, "Program Header Size:", Hex8(ReadelfNumber(value("Size of program headers"))));
        ExpectField("header", item,
                    "Program Header Count:", std::to_string(ReadelfNumber(value("Number of program headers"))));
        ExpectField("header", item,
                    "Section Header Table Offset:", Hex8(ReadelfNumber(value("Start of section headers"))));
        ExpectField("header", item, "Section Header Size:", Hex8(ReadelfNumber(value("Size of section headers"))));
        ExpectField("header", item,
                    "Section Header Count:", std::to_string(ReadelfNumber(value("Number of section headers"))));
        ExpectField("header", item, "Section Header String Table Index:",
                    std::to_string(ReadelfNumber(value("Section header string table index"))));
    }

    // The page's text for a readelf name: its own name for the value, or the
    // unknown form; "untranslated" when the readelf name is new to us.
    std::string Enumerated(const std::map<std::string, uint32_t>& readelfNames, const std::string& text,
                           const std::map<uint32_t, std::string>& pageNames, const char* unknown)
    {
        // The detour through the number lets two different sets of names be compared. A name that
        // can't be translated gives a text that no page shows, so it surfaces as a mismatch and is
        // not passed over.
        uint32_t value = 0;
        if (!Translate(readelfNames, text, value))
            return "<untranslated readelf name \"" + text + "\">";
        return Named(pageNames, value, unknown);
    }

    void CheckSections(const std::vector<const Item*>& items, const Readelf& reference)
    {
        // A difference in number is reported once; the loop then compares the entries both sides
        // have, paired by position.
        if (items.size() != reference.sections.size())
            Mismatch("sections", "count", std::to_string(items.size()), std::to_string(reference.sections.size()));
        FILE* file = std::fopen(m_path.c_str(), "rb");
        // The length is needed to work out how much of each section really lies in the file.
        std::fseek(file, 0, SEEK_END);
        const uint64_t length = static_cast<uint64_t>(std::ftell(file));
        for (std::size_t i = 0; i < items.size() && i < reference.sections.size(); ++i)
        {
            const Item& item = *items[i];
            const ReadelfSection& section = reference.sections[i];
            const std::string where = "section " + std::to_string(i);
            ++sections;
            // A section without a name is listed by its index, so an unnamed section 0 must read
            // "Section 0".
            if (section.name.empty())
                Expect(where + " item", item.text, "Section " + std::to_string(i));
            else
                Expect(where + " item", AsReadelfPrints(item.text), section.name);
            Expect(where + " page", item.page, "CELFSectionView");
            ExpectField(where, item, "Type:",
                        Enumerated(ReadelfSectionTypes, section.typeText,
                                   {{0, "SHT_NULL"},
                                    {1, "SHT_PROGBITS"},
                                    {2, "SHT_SYMTAB"},
                                    {3, "SHT_STRTAB"},
                                    {8, "SHT_NOBITS"},
                                    {9, "SHT_REL"}},
                                   "Unknown (0x%08X)"));
            CheckSectionFlags(where, item, section.flagsText);
            ExpectField(where, item, "Address:", Hex8(section.addr));
            ExpectField(where, item, "File Offset:", Hex8(section.offset));
            ExpectField(where, item, "Size:", Hex8(section.size));
            // Link and info are shown as signed numbers, so a link of 0xFFFFFFFF must read "-1".
            ExpectField(where, item, "Section Link:", Signed(section.link));
            ExpectField(where, item, "Info:", Signed(section.info));
            ExpectField(where, item, "Alignment:", Hex8(section.align));
            ExpectField(where, item, "Entry Size:", Hex8(section.entsize));
            if (section.typeText == "NOBITS")
                continue; // what the dump keeps then is the program's choice
            // The dump: the section's bytes that lie inside the file.
            const uint64_t inFile = section.offset < length ? length - section.offset : 0;
            // In a file of 1000 bytes, a section at offset 900 with size 200 is expected to show
            // 100 bytes. One that starts at or past the end shows none. The sum is done in 64
            // bits, so a huge size can't wrap.
            const uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(section.size, inFile));
            std::string expected = "0 - -";
            if (size != 0)
            {
                // The hex view is judged by its length and its first and last byte, not by every
                // byte: 16 bytes from 7F to 00 give "16 7F 00". This catches a wrong start or end
                // at the cost of two reads.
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
            // A letter outside the table stands for no single bit, so the exact value can no
            // longer be worked out from the letters.
            const auto found = ReadelfSectionFlagLetters.find(letter);
            if (found != ReadelfSectionFlagLetters.end())
                flags |= found->second;
            else
                exact = false;
        }
        const std::string shown = item.Field("Flags:");
        if (exact)
            return ExpectField(where, item, "Flags:", SectionFlagsText(flags));
        // With folded bits two things can still be checked: every bit that a known letter stands
        // for is set, and the names shown fit the number shown. For "AXo", the text "0x00100006
        // (SHF_ALLOC | SHF_EXECINSTR)" passes, since it contains 6 and agrees with itself.
        const uint32_t value = ReadelfHexNumber(shown.substr(0, 10));
        if ((value & flags) != flags || shown != SectionFlagsText(value))
            Mismatch(where, "Flags:", shown, letters);
    }

    void CheckSegments(const std::vector<const Item*>& items, const Readelf& reference)
    {
        // As with the sections, the count is compared once and the loop covers the entries both
        // sides have.
        if (items.size() != reference.segments.size())
            Mismatch("segments", "count", std::to_string(items.size()), std::to_string(reference.segments.size()));
        for (std::size_t j = 0; j < items.size() && j < reference.segments.size(); ++j)
        {
            const Item& item = *items[j];
            const ReadelfSegment& segment = reference.segments[j];
            const std::string where = "segment " + std::to_string(j);
            ++segments;
            Expect(where + " item", item.text, "Segment " + std::to_string(j));
            Expect(where + " page", item.page, "CELFProgramView");
            ExpectField(where, item, "Type:",
                        Enumerated(ReadelfSegmentTypes, segment.typeText,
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
            // Blanks in the flags add nothing, so "R E" gives 4 + 1 = 5.
            for (char letter : segment.flagsText)
                flags |= letter == 'R' ? 4 : letter == 'W' ? 2 : letter == 'E' ? 1 : 0;
            const std::string shown = item.Field("Flags:");
            // The text must be the bare ten-character number. Only its lowest three bits are
            // compared, because readelf says nothing of the others: 0x00000005 and 0x00100005 both
            // agree with "R E".
            if (shown.size() != 10 || (ReadelfHexNumber(shown) & 7) != flags)
                Mismatch(where, "Flags:", shown, segment.flagsText);
        }
    }

    // versions: the "Version" cells readelf gives, one per reference row, or
    // none for a table without them.
    void CheckSymbols(const Item& item, bool hasTable, const std::vector<ReadelfSymbol>& reference,
                      const std::vector<std::string>& versions, const std::string& table)
    {
        std::vector<std::string> columns = {"Name", "Address", "Size", "Type", "Binding", "Section"};
        // ".dynsym" of a file with a version section has a seventh column;
        // readelf shows versions only with one.
        const bool versioned = item.columns.size() == 7 && table == ".dynsym";
        // The versions may all be empty; only one that has text proves that readelf found versions
        // and that the column has to be there.
        const bool readelfVersions =
            std::any_of(versions.begin(), versions.end(), [](const std::string& v) { return !v.empty(); });
        if (versioned)
            columns.push_back("Version");
        // The titles and their order are compared too, though the message gives only the number of
        // columns. Six columns are a mismatch when readelf has versions; seven without any are
        // accepted, and each version cell must then be empty.
        if (item.columns != columns || (readelfVersions && !versioned))
            Mismatch(table, "columns", std::to_string(item.columns.size()), readelfVersions ? "7" : "6");
        // The program shows a list for a table that readelf doesn't have, so there are no rows to
        // compare it with.
        if (!hasTable)
            return Mismatch(table, "table", "a " + item.text + " item", "no " + table);
        if (item.rows.size() != reference.size())
            Mismatch(table, "count", std::to_string(item.rows.size()), std::to_string(reference.size()));
        for (std::size_t s = 0; s < item.rows.size() && s < reference.size(); ++s)
        {
            const std::vector<std::string>& row = item.rows[s];
            const ReadelfSymbol& symbol = reference[s];
            const std::string where = table + " symbol " + std::to_string(s);
            ++symbols;
            // A row with the wrong number of cells is reported and left out, because the lines
            // below index the cells directly, up to row[6] when there is a version column.
            if (row.size() != columns.size())
            {
                Mismatch(where, "cells", std::to_string(row.size()), std::to_string(columns.size()));
                continue;
            }
            if (versioned)
                Expect(where + " version", row[6], s < versions.size() ? versions[s] : std::string());
            // readelf names an unnamed section symbol after its section.
            if (!(row[0].empty() && symbol.typeText == "SECTION"))
                Expect(where + " name", AsReadelfPrints(row[0]), symbol.name);
            Expect(where + " address", row[1], Hex8(symbol.value));
            Expect(where + " size", row[2], Hex8(symbol.size));
            // A type without a name on the page is expected as a bare number: a thread-local
            // symbol, type 6, must read "6". The binding below follows the same rule.
            Expect(
                where + " type", row[3],
                Enumerated(ReadelfSymbolTypes, symbol.typeText,
                           {{0, "STT_NOTYPE"}, {1, "STT_OBJECT"}, {2, "STT_FUNC"}, {3, "STT_SECTION"}, {4, "STT_FILE"}},
                           "%d"));
            Expect(where + " binding", row[4],
                   Enumerated(ReadelfBindings, symbol.bindText, {{0, "STB_LOCAL"}, {1, "STB_GLOBAL"}, {2, "STB_WEAK"}},
                              "%d"));
            // readelf writes the section index in three ways, tried in turn: a word for a special
            // index, a reserved index in brackets, or a plain number. "ABS" gives "SHN_ABS",
            // "PRC[0xff00]" gives "65280", and "12" stays "12".
            uint32_t index = 0;
            std::string section;
            if (Translate(ReadelfSpecialIndices, symbol.ndxText, index))
                section = Named({{0, "SHN_UNDEF"}, {0xfff1, "SHN_ABS"}}, index, "%u");
            else if (symbol.ndxText.find("[0x") != std::string::npos)
                section = std::to_string(ReadelfHexNumber(symbol.ndxText.substr(symbol.ndxText.find("[0x") + 1)));
            else if (ReadelfIsHex(symbol.ndxText, 1) && std::isdigit(static_cast<unsigned char>(symbol.ndxText[0])))
                section = std::to_string(ReadelfNumber(symbol.ndxText));
            else
                section = "<untranslated readelf index \"" + symbol.ndxText + "\">";
            Expect(where + " section", row[5], section);
        }
    }

    std::string m_path;
};

// Reads the report line by line: a key, one blank, then the rest. FILE opens a new file and ITEM a
// new item, and each other line belongs to the one opened last, so the order of the lines carries
// the structure. Unknown keys and lines that come before their FILE or ITEM are ignored. A report
// that can't be read ends the whole program with 2.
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
        // Only the first blank separates, so paths and names may hold blanks. A line without one
        // is all key.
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
            // "ITEM 1 my section" gives depth 1 and the text "my section": atoi stops at the
            // blank, and everything after it is kept.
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
            // A tab parts label and value, since labels such as "File Offset:" have blanks of
            // their own. Without a tab the whole rest is the label and the value is empty.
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
        // Six bytes are enough: the four of the ELF mark, the class (1 for 32-bit) and the byte
        // order (1 for little-endian).
        unsigned char ident[6] = {};
        FILE* file = std::fopen(path.c_str(), "rb");
        // A path that can't be opened is passed over in silence, like a file of another kind; both
        // simply don't appear in the output.
        if (!file)
            continue;
        const std::size_t got = std::fread(ident, 1, sizeof(ident), file);
        std::fclose(file);
        // A file shorter than six bytes fails the first test, so it is never judged by the zeros
        // the array started with.
        if (got == sizeof(ident) && ident[0] == 0x7F && ident[1] == 'E' && ident[2] == 'L' && ident[3] == 'F' &&
            ident[4] == 1 && ident[5] == 1)
            std::printf("%s\n", path.c_str());
    }
    return 0;
}

int main(int argc, char** argv)
{
    // The filter is chosen only when it is the sole argument; otherwise the first argument is
    // taken as the report's path.
    if (argc == 2 && std::string(argv[1]) == "--filter")
        return FilterElf32Lsb();
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: proof-compare REPORT [READELF] | proof-compare --filter\n");
        return 2;
    }
    const std::string readelf = argc > 2 ? argv[2] : "readelf";
    CChecker checker;
    // The whole report is read before the first comparison, so an unreadable one ends the run
    // before readelf is started.
    const std::vector<Shown> files = ReadReport(argv[1]);
    for (const Shown& shown : files)
        checker.Check(shown, readelf);
    std::printf("crosscheck: %u files, %u sections, %u segments, %u symbols compared; %u mismatches\n", checker.files,
                checker.sections, checker.segments, checker.symbols, checker.mismatches);
    // A run that compared no file counts as failed even without a mismatch, so that an empty
    // report can't pass for agreement. Wrong usage and an unreadable report give 2, apart from the
    // 1 for a failed comparison.
    return checker.mismatches == 0 && checker.files != 0 ? 0 : 1;
}
