// The relocations of an object's debug sections as the object-access layer
// applies them through libdwarf's hook, byte by byte: every type it applies,
// with the symbol's value and its section's address, and every way a
// relocation can lie, which leaves the bytes alone and is said once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <libdwarf.h>

#include "elf/DwarfSections.h"
#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "tests/common/ElfBuilder.h"

using namespace TestSupport;

namespace {

// One entry as Build writes it: offset counts from the start of .debug_line and symbol is an index
// into the table Build makes.
struct Relocation
{
    uint32_t offset;
    uint32_t type;
    uint32_t symbol;
    // Written for RELA alone. A REL entry has no room for it, and its addend is the bytes already
    // in the section.
    int32_t addend;
};

// Symbol 1: 0x100 into .text, which lies at 0x1000; symbol 2: 0x20, absolute.
const uint32_t TextAddress = 0x1000;

// The finished file with the section table indices a test needs to ask for .debug_line and to see
// where its relocations lie.
struct Built
{
    CElfImage image;
    unsigned debug = 0;
    unsigned relocations = 0;
};

// copies: more relocation sections for .debug_line, over the same bytes;
// before: the relocation section comes before .debug_line in the table.
Built Build(uint16_t type, uint16_t machine, bool rela, const std::vector<Relocation>& entries, unsigned copies = 0,
            bool before = false)
{
    CElfBuilder builder;
    builder.Header().e_type = type;
    builder.Header().e_machine = machine;
    // Symbol 1 lies in this section, so its full value is 0x1000 + 0x100 = 0x1100, the number most
    // of the expected words are made from.
    const unsigned text = builder.AddSection(".text", ElfSectionProgBits, Bytes(0x200, 0x90));
    builder.Section(text).sh_addr = TextAddress;
    builder.Section(text).sh_flags = ElfSectionFlagAlloc | ElfSectionFlagExecute;
    Bytes records;
    for (const Relocation& entry : entries)
    {
        // The 32-bit ELF record for every machine here, x86-64 included: the symbol in the upper
        // 24 bits of the second word, the type in the low 8. Symbol 1 with type 1 is 0x101. RELA
        // adds a third word, making 12 bytes instead of 8.
        const Bytes record =
            rela ? Words({entry.offset, entry.symbol << 8 | entry.type, static_cast<uint32_t>(entry.addend)})
                 : Words({entry.offset, entry.symbol << 8 | entry.type});
        records.insert(records.end(), record.begin(), record.end());
    }
    // Called at one of two places below, as the order of the calls decides the order in the
    // section table.
    const auto addRelocations = [&] {
        return builder.AddSection(rela ? ".rela.debug_line" : ".rel.debug_line", rela ? ElfSectionRela : ElfSectionRel,
                                  records);
    };
    Built built;
    if (before)
        built.relocations = addRelocations();
    // Four different words, 16 bytes, so a write at the wrong place or of the wrong width shows.
    built.debug =
        builder.AddSection(".debug_line", ElfSectionProgBits, Words({0x11111111, 0x22222222, 0x33333333, 0x44444444}));
    // Entry 0 stays all zero, as ELF wants it. With three entries, index 3 is the first that the
    // table does not hold.
    ELFSYMBOL symbols[3] = {};
    symbols[1].st_value = 0x100;
    symbols[1].st_info = 0x12;
    symbols[1].st_shndx = static_cast<uint16_t>(text);
    symbols[2].st_value = 0x20;
    symbols[2].st_shndx = ElfSectionIndexAbsolute;
    const unsigned symtab =
        builder.AddSection(".symtab", ElfSectionSymbolTable, ToBytes(std::vector<ELFSYMBOL>(symbols, symbols + 3)));
    const unsigned strtab = builder.AddSection(".strtab", ElfSectionStringTable, Bytes(1, 0));
    builder.Section(symtab).sh_link = strtab;
    if (!before)
        built.relocations = addRelocations();
    // Linked once all sections are added: with before set, neither the symbol table nor
    // .debug_line had an index when the relocation section was made.
    builder.Section(built.relocations).sh_link = symtab;
    builder.Section(built.relocations).sh_info = built.debug;
    std::vector<unsigned> copied;
    // Added empty; they get their contents below from the header of the first relocation section.
    for (unsigned n = 0; n < copies; ++n)
        copied.push_back(builder.AddSection(".rel.debug_line", ElfSectionRel));
    built.image = builder.Build();
    // Read after Build, when the header holds the section's final place in the file. Each copy
    // takes it over, keeping just its own name, so all of them point at the same bytes.
    const ELFSECTIONHEADER original = built.image.Section(built.relocations);
    for (unsigned index : copied)
    {
        ELFSECTIONHEADER copy = original;
        copy.sh_name = built.image.Section(index).sh_name;
        built.image.SetSection(index, copy);
    }
    return built;
}

// The section's bytes as libdwarf gets them: loaded, then relocated.
Bytes Loaded(CDwarfSections& sections, unsigned index)
{
    // Goes through the function pointers libdwarf itself would call, load before relocate. EXPECT
    // and not ASSERT, since gtest's ASSERT cannot be used in a function that returns a value.
    Dwarf_Obj_Access_Interface_a_s* access = sections.GetInterface();
    Dwarf_Small* data = nullptr;
    int error = 0;
    EXPECT_EQ(access->ai_methods->om_load_section(access->ai_object, index, &data, &error), DW_DLV_OK);
    EXPECT_EQ(access->ai_methods->om_relocate_a_section(access->ai_object, index, nullptr, &error), DW_DLV_OK);
    // Copied after relocating, so the changes are in it. 16 is the size of .debug_line as Build
    // makes it; a load that gave no data returns no bytes, which the callers then see as a
    // mismatch.
    return data == nullptr ? Bytes() : Bytes(data, data + 16);
}

const uint16_t Relocatable = 1;
const uint16_t Executable = 2;

// Each case builds its own file, loads and relocates .debug_line and compares all four words, so
// bytes a relocation should not touch are checked as well, and then the problems said.
TEST(DwarfRelocations, AppliedAsTheirTypeSays)
{
    // REL cases add to what is there: 0x11111111 + 0x1100 = 0x11112211. RELA ones replace it:
    // 0x1100 + 5 = 0x1105. RISC-V's ADD and SUB are RELA but work on the bytes in place:
    // 0x11111111 + 0x1100 - 0x20 = 0x111121F1, both entries at one offset and taken in turn.
    const struct
    {
        const char* what;
        uint16_t type, machine;
        bool rela;
        // Offset, type, symbol, addend. The one at 0xFFFFFFFF is there for the bounds: adding its
        // 4 bytes in 32 bits would wrap to 3, which looks like a place inside the section. At 13
        // the field would end at 17, one past the 16 bytes.
        std::vector<Relocation> entries;
        // Little-endian words. The 6-bit types keep the byte's upper two bits: 0x44 set to 0x20
        // gives 0x60, and 0x44 less 0x23 is 4 - 35, 33 modulo 64, giving 0x61. At offsets 12 and
        // 13 that makes 0x44446160.
        std::vector<uint32_t> words; // after
        // The whole text, compared exactly. Entries with the same trouble share one line with
        // their number, and a sound entry beside them is still applied: in "a type not applied"
        // the one at 8 changes its word.
        const char* problem;         // in the one problem; "" for none
    } cases[] = {
        {"R_386_32: S and the bytes",
         Relocatable,
         ElfMachine386,
         false,
         {{0, 1, 1, 0}},
         {0x11112211, 0x22222222, 0x33333333, 0x44444444},
         ""},
        {"R_ARM_ABS32 of an absolute symbol: no section address",
         Relocatable,
         ElfMachineArm,
         false,
         {{4, 2, 2, 0}},
         {0x11111111, 0x22222242, 0x33333333, 0x44444444},
         ""},
        {"R_MIPS_32",
         Relocatable,
         ElfMachineMips,
         false,
         {{8, 2, 1, 0}},
         {0x11111111, 0x22222222, 0x33334433, 0x44444444},
         ""},
        {"R_X86_64_32, RELA: S + A over the bytes",
         Relocatable,
         ElfMachineX8664,
         true,
         {{0, 10, 1, 5}},
         {0x1105, 0x22222222, 0x33333333, 0x44444444},
         ""},
        {"R_X86_64_32S",
         Relocatable,
         ElfMachineX8664,
         true,
         {{4, 11, 2, -1}},
         {0x11111111, 0x1F, 0x33333333, 0x44444444},
         ""},
        {"R_RISCV_32, a negative addend",
         Relocatable,
         ElfMachineRiscV,
         true,
         {{12, 1, 1, -4}},
         {0x11111111, 0x22222222, 0x33333333, 0x10FC},
         ""},
        {"R_RISCV_ADD32 and SUB32",
         Relocatable,
         ElfMachineRiscV,
         true,
         {{0, 35, 1, 0}, {0, 39, 2, 0}},
         {0x111121F1, 0x22222222, 0x33333333, 0x44444444},
         ""},
        {"R_RISCV_ADD16 and SUB16",
         Relocatable,
         ElfMachineRiscV,
         true,
         {{4, 34, 1, 0}, {6, 38, 2, 1}},
         {0x11111111, 0x22013322, 0x33333333, 0x44444444},
         ""},
        {"R_RISCV_ADD8 and SUB8",
         Relocatable,
         ElfMachineRiscV,
         true,
         {{8, 33, 2, 0}, {9, 37, 2, 0}},
         {0x11111111, 0x22222222, 0x33331353, 0x44444444},
         ""},
        {"R_RISCV_SET6 and SUB6: the low 6 bits",
         Relocatable,
         ElfMachineRiscV,
         true,
         {{12, 53, 2, 0}, {13, 52, 2, 3}},
         {0x11111111, 0x22222222, 0x33333333, 0x44446160},
         ""},
        {"R_RISCV_SET8, SET16, SET32",
         Relocatable,
         ElfMachineRiscV,
         true,
         {{0, 54, 2, 1}, {2, 55, 2, 0}, {4, 56, 1, 0}},
         {0x00201121, 0x1100, 0x33333333, 0x44444444},
         ""},
        {"symbol 0: A alone",
         Relocatable,
         ElfMachineRiscV,
         true,
         {{0, 1, 0, 7}},
         {7, 0x22222222, 0x33333333, 0x44444444},
         ""},
        {"R_386_NONE does nothing",
         Relocatable,
         ElfMachine386,
         false,
         {{0, 0, 1, 0}},
         {0x11111111, 0x22222222, 0x33333333, 0x44444444},
         ""},
        // A program's relocation sections are the loader's.
        {"not an object",
         Executable,
         ElfMachine386,
         false,
         {{0, 1, 1, 0}},
         {0x11111111, 0x22222222, 0x33333333, 0x44444444},
         ""},
        {"a type not applied",
         Relocatable,
         ElfMachine386,
         false,
         {{0, 2, 1, 0}, {4, 2, 1, 0}, {8, 1, 1, 0}},
         {0x11111111, 0x22222222, 0x33334433, 0x44444444},
         ".debug_line: 2 relocations of type R_386_PC32 not applied"},
        {"a type without a name",
         Relocatable,
         ElfMachine386,
         false,
         {{0, 100, 1, 0}},
         {0x11111111, 0x22222222, 0x33333333, 0x44444444},
         ".debug_line: 1 relocation of type 100 not applied"},
        {"a machine not applied",
         Relocatable,
         83 /* AVR */,
         true,
         {{0, 1, 1, 0}},
         {0x11111111, 0x22222222, 0x33333333, 0x44444444},
         ".debug_line: 1 relocation of type R_AVR_32 not applied"},
        {"bytes past the section",
         Relocatable,
         ElfMachine386,
         false,
         {{13, 1, 1, 0}, {0xFFFFFFFF, 1, 1, 0}},
         {0x11111111, 0x22222222, 0x33333333, 0x44444444},
         ".debug_line: 2 relocations past its 0x10 bytes not applied"},
        {"a 16-bit field at the last byte",
         Relocatable,
         ElfMachineRiscV,
         true,
         {{15, 34, 1, 0}},
         {0x11111111, 0x22222222, 0x33333333, 0x44444444},
         ".debug_line: 1 relocation past its 0x10 bytes not applied"},
        {"a symbol past the table",
         Relocatable,
         ElfMachine386,
         false,
         {{0, 1, 3, 0}, {4, 1, 0xFFFFFF, 0}},
         {0x11111111, 0x22222222, 0x33333333, 0x44444444},
         ".debug_line: 2 relocations name a symbol its section's symbol table does not hold, not applied"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Built built = Build(c.type, c.machine, c.rela, c.entries);
        // A copy taken before CDwarfSections sees the file, to compare with afterwards.
        const Bytes before = built.image.bytes;
        const CELF elf(built.image.bytes.data(), built.image.bytes.size());
        CDwarfSections sections(elf);
        const Bytes shown = Loaded(sections, built.debug);
        std::vector<uint32_t> words;
        // Put together byte by byte, so the result does not hang on the byte order of the machine
        // running the test.
        for (size_t at = 0; at + 4 <= shown.size(); at += 4)
            words.push_back(uint32_t(shown[at]) | uint32_t(shown[at + 1]) << 8 | uint32_t(shown[at + 2]) << 16 |
                            uint32_t(shown[at + 3]) << 24);
        EXPECT_EQ(words, c.words);
        // The file's own bytes are never written.
        EXPECT_EQ(built.image.bytes, before);
        const std::vector<std::string>& problems = sections.GetProblems();
        // The message after << is evaluated when the expectation fails, so front() is not called
        // on an empty list.
        if (*c.problem == 0)
            EXPECT_TRUE(problems.empty()) << problems.front();
        else
            EXPECT_EQ(problems, std::vector<std::string>{c.problem});
    }
}

// libdwarf asks for relocations only where a relocation section follows its
// section in the table: those that all come before it are applied as the
// section is loaded, the others when libdwarf asks.
TEST(DwarfRelocations, AppliedWhereverTheRelocationSectionLies)
{
    for (const bool before : {false, true})
    {
        SCOPED_TRACE(before ? "before" : "after");
        const Built built = Build(Relocatable, ElfMachine386, false, {{0, 1, 1, 0}}, 0, before);
        // Makes sure Build gave the layout the case is about; otherwise both rounds could test the
        // same one.
        ASSERT_EQ(built.relocations < built.debug, before);
        const CELF elf(built.image.bytes.data(), built.image.bytes.size());
        CDwarfSections sections(elf);
        Dwarf_Obj_Access_Interface_a_s* access = sections.GetInterface();
        Dwarf_Small* data = nullptr;
        int error = 0;
        ASSERT_EQ(access->ai_methods->om_load_section(access->ai_object, built.debug, &data, &error), DW_DLV_OK);
        // Reads through data at each call, so it shows what the second hook changed in place.
        const auto first = [&] {
            return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
        };
        // Loading alone has applied the relocation if its section comes first; otherwise the word
        // is still as it was in the file.
        EXPECT_EQ(first(), before ? 0x11112211u : 0x11111111u);
        // Called in both layouts. Were the relocation applied a second time here, the word would
        // be 0x11113311.
        ASSERT_EQ(access->ai_methods->om_relocate_a_section(access->ai_object, built.debug, nullptr, &error),
                  DW_DLV_OK);
        // Once, whoever asks.
        EXPECT_EQ(first(), 0x11112211u);
    }
}

// Headers naming the same relocation bytes again and again: no more
// relocations are applied than the file's bytes hold, and it is said.
TEST(DwarfRelocations, OverlappingSectionsAreBounded)
{
    // All entries hit the first word, so its final value tells how many were applied.
    const std::vector<Relocation> entries(2000, Relocation{0, 1, 1, 0});
    // The first section and four copies name 10000 relocations over the bytes of 2000.
    const Built built = Build(Relocatable, ElfMachine386, false, entries, 4);
    const CELF elf(built.image.bytes.data(), built.image.bytes.size());
    CDwarfSections sections(elf);
    // Read before loading, because applying relocations uses it up.
    const uint64_t budget = sections.GetRelocationBudget();
    // Less than two sections' worth, so the five sections here are sure to run into the limit.
    ASSERT_LT(budget, 2 * entries.size());
    const Bytes shown = Loaded(sections, built.debug);
    // Must hold before the bytes are indexed, as Loaded can return none.
    ASSERT_EQ(shown.size(), 16u);
    // Each applied R_386_32 adds 0x1100 to the first word.
    const uint32_t first =
        uint32_t(shown[0]) | uint32_t(shown[1]) << 8 | uint32_t(shown[2]) << 16 | uint32_t(shown[3]) << 24;
    // Counted modulo 2^32 like the word itself. With a budget of 2000, for example, 2000 * 0x1100
    // = 0x84D000 would give 0x1195E111.
    EXPECT_EQ(first, static_cast<uint32_t>(0x11111111 + budget * 0x1100));
    EXPECT_EQ(sections.GetRelocationBudget(), 0u);
    // A single problem, however many sections were cut short.
    ASSERT_EQ(sections.GetProblems().size(), 1u);
    EXPECT_NE(sections.GetProblems()[0].find("relocations stopped"), std::string::npos);
}

} // namespace
