// Resolve Addresses over pasted logs as users bring them, against
// addr2line -a -f -i -C -s (llvm-symbolizer's answer where the two differ)
// over the same addresses, on the fixtures built with DWARF.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>

#include <functional>

#include "tests/common/DwarfReferences.h"
#include "tests/common/Fixtures.h"
#include "tests/common/OpenedElf.h"
#include "elf/SymbolTable.h"
#include "views/ElfDocument.h"
#include "views/ResolvedAddresses.h"

using namespace TestSupport;

namespace {

// One level of an inline chain as a tool prints it. The frames of an address run from the
// innermost inlined function to the outermost one.
struct Frame
{
    std::string function, source;
};
using Frames = std::vector<Frame>;

// Fits ASCII text only, since each wide character is converted to one char by itself.
std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// A tool's frames for each address, in order: "0x...", then function and
// "file:line" lines (a discriminator left out).
std::vector<Frames> RunTool(const std::string& command)
{
    std::vector<Frames> answers;
    // The deleter is pclose, so the pipe is closed and the child process waited for on each way
    // out of the function.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    // A pipe that cannot be opened gives no answers, which the callers notice by comparing the
    // number of answers with the number of addresses.
    if (!pipe)
        return answers;
    char buffer[4096];
    std::vector<std::string> lines;
    while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
    {
        // fgets leaves the line end in the buffer. It has to go, because the text is later
        // compared whole with the table's cells.
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        lines.push_back(line);
    }
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // An address line opens a new answer, and the lines after it are taken in pairs. "0x100",
        // "inner", "a.c:5", "outer", "a.c:9" becomes one answer with two frames.
        if (lines[i].compare(0, 2, "0x") == 0)
        {
            answers.emplace_back();
            continue;
        }
        // Text before the first address, or a function line with no source line after it, ends the
        // parsing. What was read up to then is still returned.
        if (answers.empty() || i + 1 >= lines.size())
            break;
        std::string source = lines[i + 1];
        // "main.c:12 (discriminator 3)" is cut to "main.c:12", since the table's source is
        // compared with file and line alone.
        const size_t discriminator = source.find(" (discriminator");
        if (discriminator != std::string::npos)
            source.resize(discriminator);
        answers.back().push_back({lines[i], source});
        // Steps over the source line just used, so that the loop's own increment lands on the next
        // function or address line.
        ++i;
    }
    return answers;
}

std::vector<Frames> Addr2line(const std::string& file, const std::vector<uint32_t>& addresses, bool symbolizer)
{
    std::ostringstream command;
    // The GNU output style makes llvm-symbolizer print the same layout as addr2line, so RunTool
    // can read both. It relies on -a in either command, because the address lines are what
    // separate the answers.
    if (symbolizer)
        command << "llvm-symbolizer --output-style=GNU -a -f -i -C -s --obj='" << file << "'";
    else
        command << "addr2line -a -f -i -C -s -e '" << file << "'";
    // All addresses go into one run, and the answers come back in the same order. That lets the
    // caller match them by index.
    for (uint32_t address : addresses)
        command << " 0x" << std::hex << address;
    return RunTool(command.str());
}

// The start of the function symbol whose extent holds address, read straight
// from the table; false when none does.
bool FunctionStart(const CELF& elf, uint32_t address, uint32_t& start)
{
    CSymbolTable table(elf, CSymbolTable::SymbolTableName);
    // Entry 0 of a symbol table is the reserved null symbol, so a count of 1 or less means there
    // is nothing to search. A stripped library still has its dynamic symbols.
    if (table.GetCount() <= 1)
        table = CSymbolTable(elf, CSymbolTable::DynamicSymbolTableName);
    const bool arm = elf.GetHeader()->e_machine == 40;
    for (unsigned i = 1; i < table.GetCount(); ++i)
    {
        const ELFSYMBOL symbol = table.GetSymbol(i);
        if ((symbol.st_info & 0xF) != 2 || symbol.st_shndx == 0) // STT_FUNC, defined
            continue;
        // On ARM, bit 0 of a function symbol's value marks Thumb code and is not part of the
        // address: 0x8001 means code at 0x8000. Left in, it would make each offset one too small.
        const uint32_t value = arm ? symbol.st_value & ~1u : symbol.st_value;
        // Testing address >= value first keeps the subtraction from wrapping, and comparing the
        // difference avoids the overflow that value + st_size could have. A symbol of size 0 never
        // matches, and the first match in table order wins.
        if (address >= value && address - value < symbol.st_size)
        {
            start = value;
            return true;
        }
    }
    return false;
}

// Our rows of one address against one tool's frames; empty when they agree.
std::string Compare(const CResolvedAddressTable& table, unsigned first, unsigned count, const Frames& expected,
                    uint32_t address, const CELF& elf)
{
    std::ostringstream problem;
    // addr2line's one unknown frame is one row, without a source.
    const bool unknown = expected.size() == 1 && expected[0].source.compare(0, 2, "??") == 0;
    // With different frame counts the rows cannot be paired, so this returns at once. Later
    // differences are gathered instead, so one message shows them all.
    if (count != expected.size())
        return "frames: " + std::to_string(count) + " for " + std::to_string(expected.size());
    for (unsigned i = 0; i < count; ++i)
    {
        const unsigned row = first + i;
        const std::string function = Narrow(table.GetCellText(row, CResolvedAddressTable::FunctionColumn));
        const std::string source = Narrow(table.GetCellText(row, CResolvedAddressTable::SourceColumn));
        const std::string into = Narrow(table.GetCellText(row, CResolvedAddressTable::InlinedIntoColumn));
        const std::string wantedSource = unknown ? std::string() : expected[i].source;
        if (source != wantedSource)
            problem << "source " << source << " for " << wantedSource << "; ";
        // Each frame was inlined into the next one in the list. The last frame is the real
        // function, so its cell must be empty.
        const std::string wantedInto = i + 1 < count ? expected[i + 1].function : std::string();
        if (into != wantedInto)
            problem << "inlined into " << into << " for " << wantedInto << "; ";
        std::string wantedFunction = expected[i].function;
        if (i + 1 == count)
        {
            // The outermost frame: the function's symbol and the offset.
            uint32_t start = 0;
            // The tools print the bare function name, while the table adds the distance from the
            // symbol's start. For a function at 0x1000, address 0x1012 expects " + 0x12", and
            // address 0x1000 expects no suffix.
            if (FunctionStart(elf, address, start) && address != start)
            {
                // The longest suffix, " + 0x" with eight digits and the terminator, takes 14
                // characters.
                char offset[16];
                std::snprintf(offset, sizeof offset, " + 0x%X", address - start);
                wantedFunction += offset;
            }
        }
        if (function != wantedFunction)
            problem << "function " << function << " for " << wantedFunction << "; ";
    }
    return problem.str();
}

// Three addresses of a fixture's reference answers inside its functions,
// one of them in an inline chain where it has one.
std::vector<uint32_t> SomeAddresses(const std::string& reference)
{
    const std::vector<Addr2lineAnswer> answers = ReadAddr2line(reference);
    std::vector<uint32_t> chosen;
    for (const Addr2lineAnswer& answer : answers)
        if (answer.frames.size() > 2 && answer.frames[0].file != "??")
        {
            chosen.push_back(answer.address);
            break;
        }
    // Fills up to three from answers spread over the list. With 100 answers it tries indexes 33,
    // 59 and 85. Those without a known source are skipped, so fewer than three can come back, and
    // the caller asserts the number.
    for (size_t i = answers.size() / 3; i < answers.size() && chosen.size() < 3; i += answers.size() / 4 + 1)
        if (answers[i].frames[0].file != "??")
            chosen.push_back(answers[i].address);
    return chosen;
}

// The format must take exactly one unsigned int. The default pads to eight digits, so 0x1234
// becomes "0x00001234".
std::string Hex(uint32_t value, const char* format = "0x%08x")
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

TEST(ResolvedAddresses, PastedLogsAsAddr2lineGivesThem)
{
    struct Case
    {
        const char* what;
        // Also serves to find the reference answers, whose name is taken from the last part of
        // this path.
        std::string fixture;
        // The log, from three addresses of the fixture's functions.
        std::function<std::vector<std::string>(const std::vector<uint32_t>&)> lines;
    };
    // This is a library installed on the system and not one of the fixtures, so the case needs the
    // 32-bit package to be there.
    const std::string ubsan = "/usr/lib32/libubsan.so.1";
    const Case cases[] = {
        {"an ESP32 backtrace, each PC with its SP", FixturePath("dwarf-riscv32.elf"),
         [](const std::vector<uint32_t>& a) {
             return std::vector<std::string>{
                 "Guru Meditation Error: Core  0 panic'ed (IllegalInstruction). Exception was unhandled.", "",
                 "Backtrace: " + Hex(a[0]) + ":0x3ffb1230 " + Hex(a[1]) + ":0x3ffb1250 " + Hex(a[2]) +
                     ":0x3ffb1270 |<-CORRUPTED"};
         }},
        {"a Cortex-M fault dump, bare eight digits and a Thumb LR", FixturePath("dwarf-cortexm.elf"),
         [](const std::vector<uint32_t>& a) {
             // Setting bit 0 imitates a return address into Thumb code, so the LR arrives odd and
             // has to lead to the same function as the even address.
             return std::vector<std::string>{"HardFault_Handler:", "  R0  = 00000000", "  PC  = " + Hex(a[0], "%08x"),
                                             "  LR  = " + Hex(a[1] | 1, "%08X"),
                                             "  xPSR = 61000000 (" + Hex(a[2]) + ")"};
         }},
        {"a Linux stack trace of a C++ program, with name+0xN", FixturePath("inline-i386.elf"),
         [](const std::vector<uint32_t>& a) {
             return std::vector<std::string>{"#0  " + Hex(a[0], "0x%016x") + " in ?? ()", "#1  main+0x3b",
                                             "#2  _ZNK6Widget4areaEv+0x9 (" + Hex(a[1]) + ")",
                                             "#3  " + Hex(a[2]) + " in libfoo.so+0x1234"};
         }},
        {"a C program's three-deep inline chain", FixturePath("chain-i386.elf"),
         [](const std::vector<uint32_t>& a) {
             return std::vector<std::string>{"pc " + Hex(a[0]) + " lr " + Hex(a[1]), "at " + Hex(a[2])};
         }},
        {"a glibc backtrace of a Debian library", ubsan,
         [](const std::vector<uint32_t>& a) {
             // Here the library's own addresses stand after the plus sign, as offsets, while the
             // bracketed numbers are fixed text that does not come from the library.
             return std::vector<std::string>{"./demo(+0x1234) [0x565561234]",
                                             "libubsan.so.1(__ubsan_handle_add_overflow+0x1c) [0xf7a1b2c3]",
                                             "/usr/lib32/libubsan.so.1(+" + Hex(a[0], "0x%x") + ") [0xf7f01234]",
                                             "libubsan.so.1+" + Hex(a[1], "0x%x") + " " + Hex(a[2])};
         }},
    };
    unsigned chains = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // ".../chain-i386.elf" gives the reference "chain-i386.elf". Only the system library has
        // its answers stored under a different name.
        const std::string reference =
            c.fixture == ubsan ? "debian-libubsan" : c.fixture.substr(c.fixture.rfind('/') + 1);
        const std::vector<uint32_t> addresses = SomeAddresses(reference);
        // The lambdas read a[0] to a[2] without a check, so this must hold before c.lines is
        // called.
        ASSERT_EQ(addresses.size(), 3u);
        const std::vector<std::string> lines = c.lines(addresses);
        std::wstring text;
        for (const std::string& line : lines)
            text += std::wstring(line.begin(), line.end()) + L"\r\n";

        // Declared before the document built on it, so it is destroyed after it.
        const OpenedElf file(ReadFileBytes(c.fixture));
        CElfDocument document(*file.elf);
        CUnwatchedSteps steps;
        const CResolvedAddressTable table(document.GetAddressResolver(), text, steps);
        // The finder is run a second time, outside the table, to learn which addresses the text
        // yields and from which line each one comes. Names such as main+0x3b are looked up through
        // the document's own resolver. The test therefore checks how addresses are resolved, but
        // of their choice only that there are three or more.
        const PastedAddresses found = FindPastedAddresses(text, [&](std::string_view name, uint32_t& address) {
            return document.GetAddressResolver().FindSymbol(name, address);
        });
        ASSERT_GE(found.addresses.size(), 3u);
        std::vector<uint32_t> resolved;
        for (const PastedAddress& a : found.addresses)
            resolved.push_back(a.address);
        const std::vector<Frames> gnu = Addr2line(c.fixture, resolved, false);
        const std::vector<Frames> llvm = Addr2line(c.fixture, resolved, true);
        // If a tool did not start or stopped early, the counts differ and the case ends here,
        // before gnu[i] and llvm[i] are indexed.
        ASSERT_EQ(gnu.size(), resolved.size());
        ASSERT_EQ(llvm.size(), resolved.size());
        EXPECT_EQ(table.GetAddressCount(), resolved.size());
        // First row of the current address. It moves on by that address's number of frames, so the
        // rows are walked once from top to bottom.
        unsigned row = 0;
        for (size_t i = 0; i < resolved.size(); ++i)
        {
            SCOPED_TRACE(Hex(resolved[i]));
            ASSERT_LT(row, table.GetRowCount());
            EXPECT_EQ(table.GetAddress(row), resolved[i]);
            EXPECT_EQ(table.GetFrameIndex(row), 0u);
            unsigned count = 1;
            // Frame indexes count up within an address and start again at 0 for the next. Indexes
            // 0, 1, 2, 0 give a count of 3, and the next address begins at the fourth row.
            while (row + count < table.GetRowCount() && table.GetFrameIndex(row + count) == count)
                ++count;
            const std::string againstGnu = Compare(table, row, count, gnu[i], resolved[i], document.GetImage());
            // Agreement with either tool is enough, but it must cover the whole chain: frames
            // matching partly one tool and partly the other still fail. The addr2line difference
            // is printed along, so a failure shows both comparisons.
            if (!againstGnu.empty())
            {
                EXPECT_EQ(Compare(table, row, count, llvm[i], resolved[i], document.GetImage()), "")
                    << "addr2line: " << againstGnu;
            }
            const std::string& line = lines[found.addresses[i].line];
            // The table shows the pasted line without its indentation, so "  PC  = ..." is
            // expected to begin at "PC".
            std::string trimmed = line.substr(line.find_first_not_of(' '));
            EXPECT_EQ(Narrow(table.GetCellText(row, CResolvedAddressTable::LineColumn)), trimmed);
            // More than two frames means at least two levels of inlining.
            chains += count > 2 ? 1 : 0;
            row += count;
        }
        // Rows left over here would belong to no address that was found.
        EXPECT_EQ(row, table.GetRowCount());
        EXPECT_FALSE(table.IsCut());
    }
    // Keeps the test from passing without deep inline chains, should the fixtures or the chosen
    // addresses change.
    EXPECT_GE(chains, 2u);
}

// A thread-local symbol's value is an offset into each thread's block: in
// a program linked at 0 (dynamic.elf) per_thread_zero's 4 is no address of
// it, and resolving 0x4 names no thread-local symbol.
TEST(ResolvedAddresses, AThreadLocalSymbolHoldsNoAddress)
{
    const std::string path = FixturePath("dynamic.elf");
    std::vector<std::pair<std::string, uint32_t>> locals;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("readelf -s -W '" + path + "'").c_str(), "r"), &pclose);
    ASSERT_TRUE(pipe);
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
    {
        std::istringstream line(buffer);
        std::string number, value, size, type, bind, visibility, section, name;
        // Heading lines and symbols without a name either fail to give eight words or have another
        // type, so stoul only sees the hexadecimal value of a real entry.
        if ((line >> number >> value >> size >> type >> bind >> visibility >> section >> name) && type == "TLS")
            locals.push_back({name, static_cast<uint32_t>(std::stoul(value, nullptr, 16))});
    }
    // Without this the loop below could run over nothing and the test would pass unnoticed.
    ASSERT_GE(locals.size(), 2u);
    const OpenedElf file(ReadFileBytes(path));
    CElfDocument document(*file.elf);
    CUnwatchedSteps steps;
    for (const auto& [name, value] : locals)
    {
        SCOPED_TRACE(name);
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08x", value);
        // The pasted text is the offset alone, written like an address: a value of 4 becomes
        // "0x00000004".
        const CResolvedAddressTable table(document.GetAddressResolver(), std::wstring(hex, hex + std::strlen(hex)),
                                          steps);
        ASSERT_GE(table.GetRowCount(), 1u);
        // Looks at all rows, and for the name anywhere in the cell, so a name followed by an
        // offset or an inlining frame would be caught too.
        for (unsigned row = 0; row < table.GetRowCount(); ++row)
            EXPECT_EQ(Narrow(table.GetCellText(row, CResolvedAddressTable::FunctionColumn)).find(name),
                      std::string::npos);
    }
}

// Where a zero-size absolute symbol the linker defined (avr-libc's
// __DATA_REGION_ORIGIN__ at the start of RAM) lies at an address a symbol of
// a section holds, as readelf -s gives the symbols, that symbol names the
// address: the object there (brightness, not the linker's label
// __data_start either), else the code's label (__vectors).
TEST(ResolvedAddresses, AnAbsoluteSymbolNeverWinsOverTheObjectThere)
{
    const std::string path = FixturePath("avr.elf");
    struct Symbol
    {
        uint32_t value = 0, size = 0;
        std::string type, section, name;
    };
    std::vector<Symbol> symbols;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("readelf -s -W '" + path + "'").c_str(), "r"), &pclose);
    ASSERT_TRUE(pipe);
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
    {
        std::istringstream line(buffer);
        std::string number, value, size, type, bind, visibility, section, name;
        // Entries start with their index and a colon, as in "12:". The column heading "Num:" has
        // the same form and as many words, so it is excluded by name, before stoul would throw on
        // "Value".
        if (!(line >> number >> value >> size >> type >> bind >> visibility >> section >> name) ||
            number.back() != ':' || number == "Num:")
            continue;
        // The value is printed as bare hexadecimal. Base 0 for the size accepts plain decimal as
        // well as a number with a 0x prefix.
        symbols.push_back({static_cast<uint32_t>(std::stoul(value, nullptr, 16)),
                           static_cast<uint32_t>(std::stoul(size, nullptr, 0)), type, section, name});
    }
    const OpenedElf file(ReadFileBytes(path));
    CElfDocument document(*file.elf);
    CUnwatchedSteps steps;
    unsigned checked = 0;
    for (const Symbol& absolute : symbols)
    {
        // Source file entries are also absolute and of size 0, but they name no place in memory.
        if (absolute.section != "ABS" || absolute.size != 0 || absolute.type == "FILE")
            continue;
        // The symbols of sections that hold the address.
        // An object or function that holds it names it; where none does, a
        // label of code there.
        std::vector<std::string> holders;
        // The first pass takes symbols with a size, and the second takes labels of size 0 only if
        // the first found nothing. This order is what puts an object before a label at the same
        // address.
        for (const bool sized : {true, false})
        {
            if (!holders.empty())
                break;
            for (const Symbol& other : symbols)
                if (other.section != "ABS" && other.section != "UND" && other.type != "SECTION" &&
                    (other.size > 0) == sized && absolute.value >= other.value &&
                    absolute.value - other.value < std::max(other.size, 1u))
                    holders.push_back(other.name);
        }
        // Where no symbol of a section covers the address, the absolute one has no rival and there
        // is nothing to check.
        if (holders.empty())
            continue;
        SCOPED_TRACE(absolute.name + " " + Hex(absolute.value));
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08x", absolute.value);
        const CResolvedAddressTable table(document.GetAddressResolver(), std::wstring(hex, hex + std::strlen(hex)),
                                          steps);
        ASSERT_GE(table.GetRowCount(), 1u);
        // The last row is the outermost frame, the one that carries the symbol's name. Its offset
        // is cut off before the comparison, and a name without one stays whole.
        std::string named = Narrow(table.GetCellText(table.GetRowCount() - 1, CResolvedAddressTable::FunctionColumn));
        named = named.substr(0, named.find(" + 0x"));
        // Several symbols may cover the same address, and the test accepts whichever of them the
        // table picks.
        EXPECT_NE(std::find(holders.begin(), holders.end(), named), holders.end()) << named;
        ++checked;
    }
    // __DATA_REGION_ORIGIN__ over .data, __TEXT_REGION_ORIGIN__ over the vectors.
    EXPECT_GE(checked, 2u);
}

} // namespace
