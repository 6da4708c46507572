// CDisassembly on hostile files: mapping symbols by the million, symbols
// outside their sections, a section that claims more bytes than the file
// has, random bytes for every decoder, a machine without one. Each gives
// rows that cover the code's bytes in the file one after the other, or a
// line that says what is wrong; none crashes or hangs.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "elf/Disassembly.h"
#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "tests/common/ElfBuilder.h"
#include "tests/common/Fixtures.h"

using namespace TestSupport;

namespace {

// The type is written as the whole st_info byte, which leaves the binding 0, local. As section 0
// stands for the code section, an undefined symbol cannot be described with this.
struct SymbolSpec
{
    std::string name;
    uint32_t value;
    uint8_t type;
    uint16_t section; // 0: the code section
};

// One file to build and what its rows must show. With an empty note the rows have to cover the
// whole section and no note may appear; with a text, a note holding it is enough.
struct HostileCase
{
    // Also the test's name in gtest, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    uint16_t machine;
    uint32_t flags;
    Bytes code;
    // A function rather than a list, so the million symbols are made when their case is built and
    // not with the table. Build calls it without a check, so it must not be null; NoSymbols serves
    // for none.
    std::function<std::vector<SymbolSpec>()> symbols;
    // Breaks the built image; null leaves it as built.
    std::function<void(CElfImage&)> breaks;
    // Text a note row holds; empty when there is none.
    const char* note;
};

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on every
// platform and a failure can be repeated.
Bytes RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random());
    return bytes;
}

std::vector<SymbolSpec> NoSymbols()
{
    return {};
}

// $t, $d and $a in turn at every second byte.
std::vector<SymbolSpec> MillionMappingSymbols()
{
    std::vector<SymbolSpec> symbols;
    static const char* const Names[] = {"$t", "$d", "$a"};
    // The last symbol lies at 0x1000 + 1999998, the final half-word of the case's 2,000,000 bytes,
    // so all of them fall inside the section.
    for (uint32_t i = 0; i < 1000000; ++i)
        symbols.push_back({Names[i % 3], 0x1000 + 2 * i, ElfSymbolTypeNone, 0});
    return symbols;
}

// For 4096 bytes of code at 0x1000: one byte before it, the first address after it and the top of
// the address space, then addresses inside it whose symbols name the absolute section, a section
// that does not exist, or another section than the code.
std::vector<SymbolSpec> SymbolsOutside()
{
    return {{"$d", 0x0FFF, ElfSymbolTypeNone, 0},      {"$d", 0x1000 + 4096, ElfSymbolTypeNone, 0},
            {"$t", 0xFFFFFFFF, ElfSymbolTypeNone, 0},  {"f", 0x1003, ElfSymbolTypeFunction, 0xFFF1},
            {"$d", 0x1010, ElfSymbolTypeNone, 0x7FFF}, {"g", 0x1011, ElfSymbolTypeFunction, 2}};
}

// The two symbol makers above write this address as a plain 0x1000, so a change here has to be
// made there too.
const uint32_t CodeAddress = 0x1000;

// Lays out the file in a fixed order, .text first and then, when there are symbols, .strtab and
// .symtab. The cases rely on it: those that break the code section's header take it by index 1.
CElfImage Build(const HostileCase& c)
{
    CElfBuilder builder;
    builder.Header().e_type = 2; // ET_EXEC
    builder.Header().e_machine = c.machine;
    builder.Header().e_flags = c.flags;
    const unsigned text = builder.AddSection(".text", ElfSectionProgBits, c.code);
    builder.Section(text).sh_flags = ElfSectionFlagAlloc | ElfSectionFlagExecute;
    builder.Section(text).sh_addr = CodeAddress;
    const std::vector<SymbolSpec> specs = c.symbols();
    // Without symbols the file has no symbol table at all, so the decoder must choose its mode
    // from the machine and flags alone.
    if (!specs.empty())
    {
        CStringTable names;
        std::vector<ELFSYMBOL> symbols(1);
        for (const SymbolSpec& shape : specs)
        {
            ELFSYMBOL symbol = ELFSYMBOL();
            symbol.st_name = names.Add(shape.name);
            symbol.st_value = shape.value;
            symbol.st_info = shape.type;
            symbol.st_shndx = shape.section == 0 ? static_cast<uint16_t>(text) : shape.section;
            symbols.push_back(symbol);
        }
        const unsigned strtab = builder.AddSection(".strtab", ElfSectionStringTable, names.GetBytes());
        const unsigned symtab = builder.AddSection(".symtab", ElfSectionSymbolTable, ToBytes(symbols));
        builder.Section(symtab).sh_link = strtab;
        builder.Section(symtab).sh_entsize = ElfSymbolEntrySize;
    }
    CElfImage image = builder.Build();
    // Runs on the finished image, so the layout does not adapt to the false header: a section can
    // claim 0x7FFFFFFF bytes while the file keeps its real size.
    if (c.breaks)
        c.breaks(image);
    return image;
}

// The header is taken out as a copy, so the change counts only once it is written back.
void SetTextSize(CElfImage& image, uint32_t size)
{
    ELFSECTIONHEADER section = image.Section(1);
    section.sh_size = size;
    image.SetSection(1, section);
}

// The random bytes of all the cases are made when this table is initialized, before any test runs.
// Each has its own seed, so adding or moving a case does not change the bytes of the others.
const HostileCase kCases[] = {
    {"MillionMappingSymbols", ElfMachineArm, 0x05000400, RandomBytes(2000000, 1), MillionMappingSymbols, nullptr, ""},
    {"SymbolsOutsideTheirSection", ElfMachineArm, 0x05000400, RandomBytes(4096, 2), SymbolsOutside, nullptr, ""},
    {"SectionPastTheFile", ElfMachine386, 0, RandomBytes(4096, 3), NoSymbols,
     [](CElfImage& image) { SetTextSize(image, 0x7FFFFFFF); }, "lie inside the file"},
    {"AddressesPastFourGigabytes", ElfMachine386, 0, RandomBytes(4096, 13), NoSymbols,
     [](CElfImage& image) {
         // 4096 bytes from 0xFFFFFF00 end at 0x100000F00: only the first 256 have addresses below
         // 2^32. The rows must still cover them all and be found again by address.
         ELFSECTIONHEADER section = image.Section(1);
         section.sh_addr = 0xFFFFFF00;
         image.SetSection(1, section);
     },
     ""},
    {"RandomArm", ElfMachineArm, 0x05000400, RandomBytes(65536, 4), NoSymbols, nullptr, ""},
    {"RandomRiscVCompressed", ElfMachineRiscV, 0x1, RandomBytes(65536, 5), NoSymbols, nullptr, ""},
    {"RandomRiscV", ElfMachineRiscV, 0, RandomBytes(65536, 6), NoSymbols, nullptr, ""},
    {"RandomMips32", ElfMachineMips, 0x70001007, RandomBytes(65536, 7), NoSymbols, nullptr, ""},
    {"RandomMips32R6", ElfMachineMips, 0x90000400, RandomBytes(65536, 8), NoSymbols, nullptr, ""},
    {"RandomMicroMips", ElfMachineMips, 0x72000000, RandomBytes(65536, 9), NoSymbols, nullptr, ""},
    {"RandomI386", ElfMachine386, 0, RandomBytes(65536, 10), NoSymbols, nullptr, ""},
    {"RandomX32", ElfMachineX8664, 0, RandomBytes(65536, 11), NoSymbols, nullptr, ""},
    {"OddTailOfThumb", ElfMachineArm, 0x05000400, Bytes{0x70, 0x47, 0x00, 0xbf, 0xf0},
     [] {
         // Two whole Thumb instructions and then a single byte, too short for a half-word. It
         // still needs a row, since the rows must add up to all five bytes.
         return std::vector<SymbolSpec>{{"$t", CodeAddress, ElfSymbolTypeNone, 0}};
     },
     nullptr, ""},
    {"MachineWithoutDecoder", ElfMachineAvr, 0, RandomBytes(256, 12), NoSymbols, nullptr,
     "no disassembler for this machine"},
};

// gtest finds this overload through the type's namespace; without it a failure would print the
// case as raw bytes.
void PrintTo(const HostileCase& c, std::ostream* out)
{
    *out << c.name;
}

class DisassemblyHostile : public ::testing::TestWithParam<HostileCase>
{
};

// Walks the rows in order and checks that they tile the section: each code row starts where the
// last one ended and is not empty. Rows of 2 and 4 bytes, for example, put the next at offset 6.
TEST_P(DisassemblyHostile, GivesRowsOrALine)
{
    const HostileCase& c = GetParam();
    const CElfImage image = Build(c);
    CELF elf(image.bytes.data(), image.bytes.size());
    // Holds for the machine without a decoder as well: whether there is code depends on the
    // sections, not on being able to decode them.
    ASSERT_TRUE(CDisassembly::HasCode(elf));
    CDisassembly code(elf);
    ASSERT_EQ(code.GetSections().size(), 1u);
    const CDisassembly::Section& section = code.GetSections()[0];
    std::string notes;
    uint32_t next = 0;
    for (uint32_t i = 0; i < code.GetRowCount(); ++i)
    {
        const DisassemblyRow row = code.GetRow(i);
        DisassembledText text;
        code.Decode(i, text);
        // Checked before the kinds part, so a note row must give a text too.
        ASSERT_FALSE(text.mnemonic.empty()) << "row " << i;
        if (row.kind == RowNote)
        {
            // Notes stand for no bytes of the section, so they leave next as it is and have no
            // address to look up.
            notes += code.GetNote(row) + "\n";
            continue;
        }
        ASSERT_EQ(row.offset, next) << "row " << i;
        ASSERT_GT(row.length, 0u);
        next += row.length;
        // Asks for the row's last byte, not its first: for four bytes at 0x1000 that is 0x1003,
        // which must lead back to this row and not to the one after it.
        EXPECT_EQ(code.FindRow(code.GetAddress(row) + row.length - 1), int64_t(i));
    }
    if (std::string(c.note).empty())
    {
        EXPECT_EQ(notes, "");
        // With no gaps between rows, ending at the section's size means every byte was shown once.
        EXPECT_EQ(next, section.size);
    }
    else
    {
        // The full notes are printed on failure, since the text may be only a part of one.
        EXPECT_NE(notes.find(c.note), std::string::npos) << notes;
    }
    // No decoder means the note is the only row; the 256 bytes are not listed as data.
    if (c.machine == ElfMachineAvr)
    {
        EXPECT_EQ(code.GetRowCount(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DisassemblyHostile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

// Two near misses: .data has bytes but is not executable, and .text is executable with a size of
// 64 but, as NOBITS, has no bytes in the file. Constructing the disassembly is still allowed and
// gives no rows.
TEST(Disassembly, FileWithoutCodeHasNone)
{
    CElfBuilder builder;
    builder.AddSection(".data", ElfSectionProgBits, Bytes(16, 0));
    const unsigned bss = builder.AddSection(".text", ElfSectionNoBits);
    builder.Section(bss).sh_flags = ElfSectionFlagAlloc | ElfSectionFlagExecute;
    builder.Section(bss).sh_size = 64;
    const CElfImage image = builder.Build();
    CELF elf(image.bytes.data(), image.bytes.size());
    EXPECT_FALSE(CDisassembly::HasCode(elf));
    CDisassembly code(elf);
    EXPECT_EQ(code.GetRowCount(), 0u);
}

// Data in code as llvm-objdump shows it: .word while four bytes are left
// before the next mapping symbol, then .short, then .byte; for ARM's $d and
// RISC-V's alike, code again after $t or $x.
TEST(Disassembly, DataRowsByTheBytesLeft)
{
    // The expected "ret " ends in a space because the texts below are joined as mnemonic, space,
    // operands, and this instruction has no operands.
    struct
    {
        uint16_t machine;
        uint32_t flags;
        Bytes ret;
        const char* code;
        const char* returns;
    } machines[] = {{ElfMachineArm, 0x05000400, Bytes{0x70, 0x47}, "$t", "bx lr"},
                    {ElfMachineRiscV, 0x1, Bytes{0x82, 0x80}, "$x", "ret "}};
    for (const auto& m : machines)
    {
        const std::string code = m.code;
        // The layout is a return at offsets 0 and 1, seven data bytes at 2 to 8 and a second
        // return at 9. The seven split into 4 + 2 + 1, one row of each size.
        HostileCase c{"Data",
                      m.machine,
                      m.flags,
                      Join({m.ret, Bytes{1, 2, 3, 4, 5, 6, 7}, m.ret}),
                      [code] {
                          // The third symbol carries a suffix, "$t.1" or "$x.1", and must still
                          // count as a mapping symbol. It lies at an odd address, right behind the
                          // last data byte, so code has to resume there without rounding.
                          return std::vector<SymbolSpec>{{code, CodeAddress, ElfSymbolTypeNone, 0},
                                                         {"$d", CodeAddress + 2, ElfSymbolTypeNone, 0},
                                                         {code + ".1", CodeAddress + 9, ElfSymbolTypeNone, 0}};
                      },
                      nullptr,
                      ""};
        const CElfImage image = Build(c);
        CELF elf(image.bytes.data(), image.bytes.size());
        CDisassembly disassembly(elf);
        std::vector<std::string> texts;
        for (uint32_t i = 0; i < disassembly.GetRowCount(); ++i)
        {
            DisassembledText text;
            disassembly.Decode(i, text);
            texts.push_back(text.mnemonic + " " + text.operands);
        }
        // The data is read little-endian: bytes 1, 2, 3, 4 make 0x04030201, and 5, 6 make 0x0605.
        const std::vector<std::string> expected = {m.returns, ".word 0x04030201", ".short 0x0605", ".byte 0x07",
                                                   m.returns};
        EXPECT_EQ(texts, expected) << m.code;
    }
}

} // namespace

namespace {

// rows holds the complete listing, each row as mnemonic, space and operands, so an extra or
// missing row fails as well.
struct UndecodedCase
{
    const char* name;
    uint16_t machine;
    uint32_t flags;
    Bytes code;
    std::vector<std::string> rows;
};

void PrintTo(const UndecodedCase& c, std::ostream* out)
{
    *out << c.name;
}

// Bytes that decode as nothing make one .byte row as long as the
// instruction their first half-word begins, and decoding goes on after it.
const UndecodedCase kUndecodedCases[] = {
    {"Thumb32BitPrefix",
     ElfMachineArm,
     0x05000400,
     Bytes{0xff, 0xff, 0xff, 0xff, 0x70, 0x47},
     {".byte 0xff, 0xff, 0xff, 0xff", "bx lr"}},
    {"RiscVCompressedFullWord",
     ElfMachineRiscV,
     0x1,
     Bytes{0xff, 0xff, 0xff, 0xff, 0x82, 0x80},
     {".byte 0xff, 0xff, 0xff, 0xff", "ret "}},
    {"X86_64OneByte", ElfMachineX8664, 0, Bytes{0x06, 0xc3}, {".byte 0x06", "ret "}},
};

class DisassemblyUndecoded : public ::testing::TestWithParam<UndecodedCase>
{
};

TEST_P(DisassemblyUndecoded, OneRowForTheInstruction)
{
    const UndecodedCase& u = GetParam();
    // Wrapped as a HostileCase only to use Build; its empty note is not looked at here.
    HostileCase c{u.name, u.machine, u.flags, u.code, NoSymbols, nullptr, ""};
    // The mapping symbol marks the ARM bytes as Thumb from the first one on. The other machines
    // are built without a symbol table.
    if (u.machine == ElfMachineArm)
        c.symbols = [] { return std::vector<SymbolSpec>{{"$t", CodeAddress, ElfSymbolTypeNone, 0}}; };
    const CElfImage image = Build(c);
    CELF elf(image.bytes.data(), image.bytes.size());
    CDisassembly code(elf);
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < code.GetRowCount(); ++i)
    {
        DisassembledText text;
        code.Decode(i, text);
        texts.push_back(text.mnemonic + " " + text.operands);
    }
    // The return after the bad bytes is the real check of the length: had the row been too short
    // or too long, decoding would go on at the wrong place and the last row would differ.
    EXPECT_EQ(texts, u.rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, DisassemblyUndecoded, ::testing::ValuesIn(kUndecodedCases),
                         [](const ::testing::TestParamInfo<UndecodedCase>& info) { return info.param.name; });

} // namespace

namespace {

// An object of 66,000 code sections (the count in section 0): each row
// belongs to its own section, also past the 65,536th.
TEST(Disassembly, RowsOfMoreSectionsThanSixteenBitsCount)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("large/many-sections.o"));
    CELF elf(bytes.data(), bytes.size());
    ASSERT_TRUE(CDisassembly::HasCode(elf));
    CDisassembly code(elf);
    // Guards the fixture itself: with 65536 sections or fewer, every index would fit in 16 bits
    // and the loop would prove nothing.
    ASSERT_GT(code.GetSections().size(), 65536u);
    for (size_t slot = 0; slot < code.GetSections().size(); ++slot)
    {
        const CDisassembly::Section& section = code.GetSections()[slot];
        ASSERT_GT(section.rowCount, 0u) << section.name;
        // A section's rows are the half-open range from firstRow. Were the index in a row kept in
        // 16 bits, the rows of section 65536 would claim to belong to section 0.
        for (uint32_t row = section.firstRow; row < section.firstRow + section.rowCount; ++row)
            ASSERT_EQ(code.GetRow(row).section, slot) << section.name;
    }
}

} // namespace
