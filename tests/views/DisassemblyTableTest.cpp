// The Disassembly table against the reference tools: its Target and
// Function against the symbols llvm-objdump -d names (<main+0x1c>), with
// the naming differences counted; Source against addr2line -s; Relocation
// against readelf -r; the columns and cells of an object file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <memory>

#include "elf/Dwarf.h"
#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "tests/common/DwarfReferences.h"
#include "tests/common/Fixtures.h"
#include "tests/common/ObjdumpListing.h"
#include "tests/common/OpenedElf.h"
#include "tests/common/ReadelfTables.h"
#include "views/AddressLookup.h"
#include "views/DisassemblyTable.h"

using namespace TestSupport;

namespace TestSupport {
void PrintTo(const DisassemblyReference& reference, std::ostream* out)
{
    *out << reference.name;
}
} // namespace TestSupport

namespace {

// llvm-objdump's "main+0x1c" as Go to Address writes it: "main + 0x1C".
std::string GoToAddressName(const std::string& symbol)
{
    const size_t plus = symbol.rfind("+0x");
    if (plus == std::string::npos)
        return symbol;
    std::string offset = symbol.substr(plus + 3);
    for (char& c : offset)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return symbol.substr(0, plus) + " + 0x" + offset;
}

// The name in "0x0800004E <f + 0xE>", before any loaded word (" = ...").
std::string HexName(const std::string& cell)
{
    const std::string text = cell.substr(0, cell.find(" = "));
    const size_t open = text.find(" <");
    return open == std::string::npos ? std::string() : text.substr(open + 2, text.find('>', open) - open - 2);
}

struct NameCount
{
    unsigned same = 0;
    std::map<std::string, unsigned> differences;
    std::vector<std::string> faults;

    void Compare(uint32_t address, const std::string& what, const std::string& ours, const std::string& theirs)
    {
        if (ours == theirs)
        {
            ++same;
            return;
        }
        const std::string reason = Difference(ours, theirs);
        if (!reason.empty())
        {
            ++differences[what + ": " + reason];
            return;
        }
        char where[16];
        std::snprintf(where, sizeof where, "%08x ", address);
        faults.push_back(std::string(where) + what + " " + ours + ", llvm-objdump " + theirs);
    }

    // Why llvm-objdump's name of an address may differ from Go to Address's,
    // or empty when no reason allows it.
    static std::string Difference(const std::string& ours, const std::string& theirs)
    {
        if (theirs.compare(0, 1, "$") == 0)
            return "llvm-objdump names by a mapping symbol ($d), Go to Address by the symbol holding the address";
        if (ours.empty())
            return "outside every symbol's size: llvm-objdump names the symbol before it, Go to Address none";
        if (theirs.find("@plt") != std::string::npos)
            return "llvm-objdump names PLT entries (puts@plt), which no symbol holds";
        if (theirs.compare(0, 1, ".") == 0)
            return "llvm-objdump names a section's start (.text + 0x..), Go to Address the symbol holding it";
        const size_t a = ours.find(" + 0x");
        const size_t b = theirs.find(" + 0x");
        const std::string offsetA = a == std::string::npos ? "" : ours.substr(a);
        const std::string offsetB = b == std::string::npos ? "" : theirs.substr(b);
        if (offsetA == offsetB)
            return "another symbol at the same address (an alias)";
        return "";
    }
};

class DisassemblyNames : public ::testing::TestWithParam<DisassemblyReference>
{
};

// Function: llvm-objdump's label of the block and the offset into it;
// Target: the symbol it writes after a destination.
TEST_P(DisassemblyNames, FunctionsAndTargetsAreLlvmObjdumps)
{
    const DisassemblyReference& reference = GetParam();
    const OpenedElf file(ReadFileBytes(reference.file));
    CDisassemblyTable table(*file.elf, nullptr);
    const CDisassembly& code = table.GetDisassembly();
    const ObjdumpListing listing = ReadObjdumpListing(FixturePath(reference.name + ".objdump"));
    std::unique_ptr<ObjdumpListing> thumb;
    if (reference.name == "armhf-libc")
        thumb.reset(new ObjdumpListing(ReadObjdumpListing(FixturePath(reference.name + ".objdump-thumb"))));
    NameCount functions;
    NameCount targets;
    unsigned targetsMissing = 0;
    std::map<std::string, unsigned> missingBy;
    for (unsigned row = 0; row < table.GetRowCount(); ++row)
    {
        const DisassemblyRow record = code.GetRow(row);
        if (record.kind == RowNote)
            continue;
        const uint32_t address = code.GetAddress(record);
        const ObjdumpListing& used = thumb && (record.kind & ~RowUndecoded) == RowThumb ? *thumb : listing;
        const ObjdumpLine* line = used.Find(code.GetSection(record).name, address);
        if (line == nullptr || line->function.empty())
            continue;
        const bool arm = file.elf->GetHeader()->e_machine == ElfMachineArm;
        if (arm && (line->functionAddress & 1) != 0)
        {
            // A Thumb IFUNC's block, which llvm-objdump starts at the odd
            // address; the rows there are out of step with its listing.
            ++functions.differences["Function: llvm-objdump's block of a Thumb IFUNC, from its odd address"];
            continue;
        }
        std::wstring cells[DisassemblyColumnCount];
        table.AppendRowTexts(row, cells);
        std::string theirs = line->function;
        if (address != line->functionAddress)
        {
            char offset[16];
            std::snprintf(offset, sizeof offset, "+0x%x", address - line->functionAddress);
            theirs += offset;
        }
        const ObjdumpLine* next = used.Find(code.GetSection(record).name, address + 1);
        if (arm && next != nullptr && next->functionAddress == address + 1)
        {
            ++functions.differences["Function: llvm-objdump starts a Thumb IFUNC's block a byte later"];
            continue;
        }
        functions.Compare(address, "Function", AsciiText(cells[DisassemblyFunction]), GoToAddressName(theirs));
        if (!line->symbol.empty())
        {
            if (cells[DisassemblyTarget].empty())
            {
                // llvm-objdump 14 names some immediates as addresses too
                // (MIPS addiu $gp, ..., ARM adr in data); a branch or a
                // PC-relative load without a Target is a fault.
                const std::string& m = line->mnemonic;
                if (m == "addiu" || m == "slti" || m == "sltiu" || m == "adr")
                    ++targetsMissing;
                else
                    targets.faults.push_back(std::to_string(address) + " no Target for " + m + " " + line->operands);
                ++missingBy[line->mnemonic];
            }
            else
                targets.Compare(address, "Target", HexName(AsciiText(cells[DisassemblyTarget])),
                                GoToAddressName(line->symbol));
        }
    }
    std::cout << reference.name << ": Function " << functions.same << " the same, Target " << targets.same
              << " the same, " << targetsMissing << " immediates llvm-objdump names as addresses\n";
    for (const NameCount* count : {&functions, &targets})
        for (const auto& difference : count->differences)
            std::cout << "  " << difference.second << " " << difference.first << "\n";
    for (const auto& missing : missingBy)
        std::cout << "  no target: " << missing.second << " " << missing.first << "\n";
    EXPECT_GT(functions.same, 0u);
    for (const NameCount* count : {&functions, &targets})
        for (size_t i = 0; i < count->faults.size() && i < 20; ++i)
            ADD_FAILURE() << count->faults[i];
    EXPECT_EQ(functions.faults.size() + targets.faults.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DisassemblyNames, ::testing::ValuesIn(DisassemblyReferences()),
                         [](const ::testing::TestParamInfo<DisassemblyReference>& info) {
                             return TestNameOf(info.param.name);
                         });

} // namespace

namespace TestSupport {
void PrintTo(const DwarfReference& reference, std::ostream* out)
{
    *out << reference.name;
}
} // namespace TestSupport

namespace {

class DisassemblySourceColumn : public ::testing::TestWithParam<DwarfReference>
{
};

// The Source of every row whose address addr2line -s was asked about: the
// file and line it gives first (the line table's, inlined or not), or
// llvm-symbolizer's where the two differ (as Go to Address's source
// position is checked).
TEST_P(DisassemblySourceColumn, IsAddr2lines)
{
    const DwarfReference& reference = GetParam();
    const OpenedElf file(ReadFileBytes(reference.file));
    if (!CDisassembly::HasDecoder(file.elf->GetHeader()->e_machine))
        GTEST_SKIP() << "no disassembler for the machine";
    CDwarf dwarf(*file.elf);
    CDisassemblyTable table(*file.elf, &dwarf);
    ASSERT_EQ(std::wstring(table.GetColumnHeader(DisassemblySource)), L"Source");
    const CDisassembly& code = table.GetDisassembly();
    const std::vector<Addr2lineAnswer> answers = ReadAddr2line(reference.name);
    const std::vector<Addr2lineAnswer> second = ReadAddr2line(reference.name, true);
    ASSERT_EQ(answers.size(), second.size());
    unsigned checked = 0;
    unsigned withLine = 0;
    unsigned symbolizer = 0;
    for (size_t i = 0; i < answers.size(); ++i)
    {
        const Addr2lineAnswer& answer = answers[i];
        const int64_t row = code.FindRow(answer.address);
        if (row < 0 || code.GetAddress(code.GetRow(uint32_t(row))) != answer.address || answer.frames.empty())
            continue;
        auto position = [](const Addr2lineAnswer& a) {
            const Addr2lineFrame& frame = a.frames.front();
            return frame.file == "??" || frame.line == "?" ? std::string() : frame.file + ":" + frame.line;
        };
        const std::string expected = position(answer);
        const std::string shown = AsciiText(table.GetCellText(unsigned(row), DisassemblySource));
        if (shown != expected && !second[i].frames.empty() && shown == position(second[i]))
            ++symbolizer;
        else
            EXPECT_EQ(shown, expected) << std::hex << answer.address;
        ++checked;
        withLine += !expected.empty();
    }
    std::cout << reference.name << ": " << checked << " rows' Source checked, " << withLine << " with a line, "
              << symbolizer << " as llvm-symbolizer gives them where addr2line differs\n";
    EXPECT_GT(withLine, 0u);
    EXPECT_LE(symbolizer, withLine / 10);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DisassemblySourceColumn, ::testing::ValuesIn(DwarfReferences()),
                         [](const ::testing::TestParamInfo<DwarfReference>& info) {
                             return TestNameOf(info.param.name);
                         });

// An object file with one code section: the Source of each row where a
// line row starts, as readelf --debug-dump=decodedline lists the rows by
// the section's own offsets (addresses that start several rows are left
// out). The addr2line of these objects' machines reads their DWARF 5 file
// numbers otherwise than readelf and llvm-dwarfdump, and llvm-addr2line 14
// cannot apply their relocations, so readelf is the oracle here. With
// several code sections (-ffunction-sections) the rows name no line.
TEST(DisassemblySourceColumn, ObjectFilesAsReadelfDecodesTheirLines)
{
    const struct
    {
        const char* name;
        bool oneSection;
    } objects[] = {
        {"dwarf-x32.o", true}, {"dwarf-riscv32.o", true}, {"dwarf-riscv32-moved.o", true}, {"dwarf-cortexm.o", false}};
    for (const auto& object : objects)
    {
        SCOPED_TRACE(object.name);
        const OpenedElf file(object.name);
        CDwarf dwarf(*file.elf);
        CDisassemblyTable table(*file.elf, &dwarf);
        const CDisassembly& code = table.GetDisassembly();
        if (!object.oneSection)
        {
            ASSERT_GT(code.GetSections().size(), 1u);
            for (unsigned row = 0; row < code.GetRowCount(); ++row)
                EXPECT_EQ(table.GetCellText(row, DisassemblySource), L"") << row;
            continue;
        }
        ASSERT_EQ(code.GetSections().size(), 1u);
        // "util.h   4   0xe   1   x": file, line, address.
        std::map<uint32_t, std::vector<std::string>> starts;
        std::istringstream decoded(RunReadelf("--debug-dump=decodedline", FixturePath(object.name)));
        for (std::string line; std::getline(decoded, line);)
        {
            std::istringstream words(line);
            std::string name, number, address;
            if (!(words >> name >> number >> address) || number.find_first_not_of("0123456789") != std::string::npos ||
                address.find_first_not_of("0123456789abcdefx") != std::string::npos)
                continue;
            starts[uint32_t(std::stoul(address, nullptr, 16))].push_back(name + ":" + number);
        }
        // The rows at the section's address (readelf leaves it out).
        const uint32_t base = code.GetSections()[0].address;
        unsigned checked = 0;
        for (const auto& [offset, positions] : starts)
        {
            const int64_t row = code.FindRow(base + offset);
            if (positions.size() != 1 || row < 0 || code.GetRow(uint32_t(row)).offset != offset)
                continue;
            EXPECT_EQ(AsciiText(table.GetCellText(unsigned(row), DisassemblySource)), positions[0]) << offset;
            ++checked;
        }
        EXPECT_GT(checked, 10u);
    }
}

// Every relocation readelf -r lists for an object file's code, in the
// Relocation of the row whose bytes it patches, as readelf names its type
// and symbol; each code section from 0 with its name in Section.
TEST(DisassemblyRelocations, AreReadelfs)
{
    for (const char* name : {"thumb-cxx.o", "mangled.o", "hello.o"})
    {
        const OpenedElf file(name);
        CDisassemblyTable table(*file.elf, nullptr);
        ASSERT_EQ(table.GetColumnCount(), unsigned(DisassemblyColumnCount)) << name;
        EXPECT_EQ(std::wstring(table.GetColumnHeader(DisassemblySection)), L"Section");
        EXPECT_EQ(std::wstring(table.GetColumnHeader(DisassemblyRelocation)), L"Relocation");
        const CDisassembly& code = table.GetDisassembly();
        unsigned checked = 0;
        for (const ReadelfCells& cells : ReadelfRelocationRows(RunReadelf("-r -W", FixturePath(name))))
        {
            std::string section = cells[0];
            section = section.substr(section.compare(0, 5, ".rela") == 0 ? 5 : 4);
            const uint32_t offset = static_cast<uint32_t>(std::stoul(cells[1], nullptr, 16));
            int found = -1;
            for (unsigned row = 0; row < table.GetRowCount(); ++row)
            {
                const DisassemblyRow record = code.GetRow(row);
                if (code.GetSection(record).name == section && record.kind != RowNote &&
                    offset - record.offset < record.length)
                    found = static_cast<int>(row);
            }
            if (found < 0)
                continue; // not code: .rel.data, .rel.eh_frame
            ++checked;
            const std::string shown = AsciiText(table.GetCellText(unsigned(found), DisassemblyRelocation));
            const std::string expected = cells[3] + (cells[5].empty() ? "" : " " + cells[5]);
            EXPECT_NE(shown.find(expected), std::string::npos) << name << " " << cells[1] << ": " << shown;
            EXPECT_EQ(AsciiText(table.GetCellText(unsigned(found), DisassemblySection)), section);
            const DisassemblyRow record = code.GetRow(unsigned(found));
            EXPECT_EQ(code.GetAddress(record), record.offset) << "an object file's sections start at 0";
        }
        // No row holds more relocations than readelf lists for its bytes.
        unsigned shown = 0;
        for (unsigned row = 0; row < table.GetRowCount(); ++row)
        {
            const std::string cell = AsciiText(table.GetCellText(row, DisassemblyRelocation));
            if (!cell.empty())
                shown += 1 + static_cast<unsigned>(std::count(cell.begin(), cell.end(), ','));
        }
        EXPECT_EQ(shown, checked) << name;
        std::cout << name << ": " << checked << " relocations of code checked\n";
        EXPECT_GT(checked, 0u) << name;
    }
}

// The cells as the page shows them: "0x%08X", the bytes in lower case, and
// for each ARM literal-pool load the word its Target names, the same as the
// .word row at that address shows; six columns but in an object file.
TEST(DisassemblyCells, LiteralLoadsNameTheWordOfTheirPool)
{
    const OpenedElf file("cortex-m4.elf");
    CDisassemblyTable table(*file.elf, nullptr);
    ASSERT_EQ(table.GetColumnCount(), unsigned(DisassemblySection));
    const wchar_t* const headers[] = {L"Address", L"Bytes", L"Instruction", L"Target", L"Function", L"Source"};
    for (unsigned column = 0; column < table.GetColumnCount(); ++column)
        EXPECT_EQ(std::wstring(table.GetColumnHeader(column)), headers[column]);
    const CDisassembly& code = table.GetDisassembly();
    unsigned loads = 0;
    for (unsigned row = 0; row < table.GetRowCount(); ++row)
    {
        std::wstring cells[DisassemblyColumnCount];
        table.AppendRowTexts(row, cells);
        const DisassemblyRow record = code.GetRow(row);
        char address[16];
        std::snprintf(address, sizeof address, "0x%08X", code.GetAddress(record));
        ASSERT_EQ(AsciiText(cells[DisassemblyAddress]), address);
        const std::string target = AsciiText(cells[DisassemblyTarget]);
        const size_t equals = target.find(" = 0x");
        if (equals == std::string::npos)
            continue;
        ++loads;
        EXPECT_EQ(AsciiText(cells[DisassemblyInstruction]).compare(0, 3, "ldr"), 0) << target;
        const uint32_t pool = static_cast<uint32_t>(std::stoul(target.substr(2, 8), nullptr, 16));
        const int64_t word = code.FindRow(pool);
        ASSERT_GE(word, 0) << target;
        const std::string data = AsciiText(table.GetCellText(unsigned(word), DisassemblyInstruction));
        ASSERT_EQ(data.compare(0, 6, ".word "), 0) << data;
        EXPECT_EQ(std::stoul(data.substr(6), nullptr, 16), std::stoul(target.substr(equals + 5, 8), nullptr, 16))
            << target;
        uint32_t destination = 0;
        EXPECT_TRUE(table.GetTarget(row, destination));
        EXPECT_EQ(destination, pool);
    }
    EXPECT_GT(loads, 20u);
}

} // namespace
