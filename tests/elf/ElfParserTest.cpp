// CELF over images made byte by byte: refusals, counts, names and every way
// a table or a section can reach past the end of the file.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "tests/common/ElfBuilder.h"

using TestSupport::Bytes;
using TestSupport::CElfBuilder;
using TestSupport::CElfImage;
using TestSupport::ToBytes;

namespace {

// CELF's two refusals are compared as whole strings, so a change of wording in CELF fails these
// tests. The first is for bytes that are not an ELF header, including a file too short to hold
// one; the second is for an ELF of another class or byte order.
const char* const InvalidFile = "This file isn't a valid ELF file.";
const char* const Unsupported = "This ELF file format is not supported. Only 32-bits LSB ordered ELFs are supported.";

// Message of the error CELF throws on these bytes, or "" when it parses.
std::string Refusal(const Bytes& bytes)
{
    // The constructor does the checking, so building the object is the whole test. An exception
    // that is not a std::runtime_error is not caught here and fails the calling test instead of
    // passing for a refusal.
    try
    {
        CELF elf(bytes.data(), bytes.size());
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return std::string();
}

// .text, .symtab, .strtab, one program header; the name table comes last.
CElfBuilder SmallProgram()
{
    // The tests below use the section indices this order gives as literals: 0 the null section, 1
    // .text, 2 .symtab, 3 .strtab, 4 the name table that Build adds. A section added or moved here
    // changes what they look at.
    CElfBuilder builder;
    builder.Header().e_type = 2;
    builder.AddSection(".text", 1, Bytes{0x90, 0x90, 0xC3});
    TestSupport::CStringTable strings;
    const uint32_t start = strings.Add("_start");
    // Symbol 0 stays zero, as ELF reserves it, so _start is symbol 1.
    ELFSYMBOL symbols[2] = {};
    symbols[1].st_name = start;
    symbols[1].st_value = 0x8049000;
    // Binding in the high four bits, type in the low four: 0x12 is a global (1) function (2).
    symbols[1].st_info = 0x12;
    symbols[1].st_shndx = 1;
    const unsigned symtab =
        builder.AddSection(".symtab", ElfSectionSymbolTable, ToBytes(std::vector<ELFSYMBOL>(symbols, symbols + 2)));
    const unsigned strtab = builder.AddSection(".strtab", ElfSectionStringTable, strings.GetBytes());
    // The link can be set only now, since .strtab gets its index after .symtab has been added. A
    // reader follows sh_link to find the names of the symbols.
    builder.Section(symtab).sh_link = strtab;
    builder.Section(symtab).sh_entsize = sizeof(ELFSYMBOL);
    // A PT_LOAD segment, readable and executable (4 + 1). Its file and memory sizes differ, so a
    // test that reads back 0x80 has read p_memsz and not p_filesz.
    ELFPROGRAMHEADER load = {};
    load.p_type = 1;
    load.p_filesz = 0x40;
    load.p_memsz = 0x80;
    load.p_flags = 5;
    builder.AddSegment(load);
    return builder;
}

TEST(ElfRefusal, IdentificationBytes)
{
    struct Case
    {
        const char* what;
        std::function<void(CElfImage&)> change;
        const char* message;
    };
    // Bytes 0 to 3 are the magic, byte 4 the class, byte 5 the encoding. Cases that break both the
    // magic and the class fix the order of the checks: the magic is judged first, so its message
    // wins. An empty message means that the file must parse.
    const Case cases[] = {
        {"class 2 (64-bit)", [](CElfImage& i) { i.Put8(4, 2); }, Unsupported},
        {"class 0", [](CElfImage& i) { i.Put8(4, 0); }, Unsupported},
        {"encoding 2 (big-endian)", [](CElfImage& i) { i.Put8(5, 2); }, Unsupported},
        {"encoding 0", [](CElfImage& i) { i.Put8(5, 0); }, Unsupported},
        {"byte 0 wrong, class and encoding 2",
         [](CElfImage& i) {
             i.Put8(0, 0x7E);
             i.Put8(4, 2);
             i.Put8(5, 2);
         },
         InvalidFile},
        {"byte 1 wrong", [](CElfImage& i) { i.Put8(1, 'e'); }, InvalidFile},
        {"byte 2 wrong, class 2",
         [](CElfImage& i) {
             // A lower-case 'l' in place of 'L': the magic is compared exactly, without folding
             // case.
             i.Put8(2, 'l');
             i.Put8(4, 2);
         },
         InvalidFile},
        {"byte 3 wrong", [](CElfImage& i) { i.Put8(3, 0); }, InvalidFile},
        {"all zero", [](CElfImage& i) { std::fill(i.bytes.begin(), i.bytes.end(), 0); }, InvalidFile},
        {"bytes 6 to 15 unchecked",
         [](CElfImage& i) {
             for (int b = 6; b < 16; ++b)
                 i.Put8(b, 0xFF);
         },
         ""},
        {"e_version 0 and unknown machine",
         [](CElfImage& i) {
             // Offset 20 is e_version and 18 is e_machine. Neither is a reason to refuse a file.
             i.Put32(20, 0);
             i.Put16(18, 0xBEEF);
         },
         ""},
    };
    const CElfImage valid = SmallProgram().Build();
    for (const Case& c : cases)
    {
        // Each case changes its own copy, so no change carries over to the next one.
        CElfImage image = valid;
        c.change(image);
        EXPECT_EQ(Refusal(image.bytes), c.message) << c.what;
    }
}

TEST(ElfRefusal, ShorterThanTheHeader)
{
    // Each cut is copied into a buffer of exactly its length, so ASan sees
    // any read of the missing header bytes.
    const CElfImage image = SmallProgram().Build();
    // From 16 bytes on the identification is whole and valid, yet the answer is still InvalidFile:
    // a header cut anywhere, even one byte short, counts as no ELF at all.
    for (std::size_t length = 0; length < sizeof(ELFHEADER); ++length)
    {
        const Bytes cut = image.Cut(length);
        std::unique_ptr<uint8_t[]> exact(new uint8_t[length]);
        // For length 0 the vector's data() may be null, which memcpy does not allow even when it
        // copies nothing.
        if (length != 0)
            std::memcpy(exact.get(), cut.data(), length);
        try
        {
            CELF elf(exact.get(), length);
            // A non-fatal failure, so the remaining lengths are still tried and each accepted one
            // is reported.
            ADD_FAILURE() << "accepted " << length << " bytes";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), InvalidFile) << length << " bytes";
        }
    }
}

TEST(ElfParse, HeaderOnlyFile)
{
    CElfBuilder builder;
    builder.OmitNameTable();
    CElfImage image = builder.Build();
    ELFHEADER header = image.Header();
    // Both fields must go to 0. A count of 0 beside a non-zero e_shoff sends CELF to section 0 for
    // the real count, as CountsInSectionZero shows.
    header.e_shnum = 0;
    header.e_shoff = 0;
    image.SetHeader(header);
    const Bytes bytes = image.Cut(sizeof(ELFHEADER));

    CELF elf(bytes.data(), bytes.size());
    EXPECT_EQ(std::memcmp(elf.GetHeader(), bytes.data(), sizeof(ELFHEADER)), 0);
    EXPECT_EQ(elf.GetFileLength(), sizeof(ELFHEADER));
    EXPECT_EQ(elf.GetSectionHeader(0), nullptr);
    EXPECT_EQ(elf.GetProgramHeader(0), nullptr);
    EXPECT_EQ(elf.GetSectionData(0), nullptr);
    EXPECT_EQ(elf.GetSectionFileSize(0), 0u);
    EXPECT_EQ(elf.GetSectionName(0), "");
    // Without sections there is no null section either, so even the empty name finds nothing.
    // Where section 0 and a name table exist, the same call returns section 0.
    EXPECT_EQ(elf.FindSection(""), nullptr);
}

TEST(ElfParse, CountsAndIndexLimits)
{
    CElfBuilder builder = SmallProgram();
    const CElfImage image = builder.Build();
    CELF elf(image.bytes.data(), image.bytes.size());
    const ELFHEADER* header = elf.GetHeader();
    // Fatal checks, because the literal indices below mean something only with exactly five
    // sections and one program header.
    ASSERT_EQ(header->e_shnum, 5);
    ASSERT_EQ(header->e_phnum, 1);
    EXPECT_EQ(header->e_type, 2);

    for (unsigned i = 0; i < 5; ++i)
    {
        const ELFSECTIONHEADER expected = image.Section(i);
        ASSERT_NE(elf.GetSectionHeader(i), nullptr);
        EXPECT_EQ(std::memcmp(elf.GetSectionHeader(i), &expected, sizeof(expected)), 0) << i;
        // The data pointer leads into the caller's buffer and is not a copy, so the image must
        // outlive the CELF and whatever was taken from it.
        EXPECT_EQ(elf.GetSectionData(i), image.bytes.data() + expected.sh_offset) << i;
    }
    EXPECT_EQ(elf.GetSectionHeader(4)->sh_type, ElfSectionStringTable) << "last is the name table";
    // 5 is the first index past the table. 0x10000 would become the valid index 0 if it were
    // narrowed to 16 bits, and 0xFFFFFFFF would become 0 if 1 were added to it before the
    // comparison.
    const unsigned beyond[] = {5, 6, 0xFFFF, 0x10000, 0xFFFFFFFF};
    for (unsigned index : beyond)
    {
        EXPECT_EQ(elf.GetSectionHeader(index), nullptr) << index;
        EXPECT_EQ(elf.GetSectionData(index), nullptr) << index;
        EXPECT_EQ(elf.GetSectionFileSize(index), 0u) << index;
        EXPECT_EQ(elf.GetSectionName(index), "") << index;
        EXPECT_EQ(elf.GetString(index, 0), "") << index;
        // One program header: 1 is the first index past the table.
        EXPECT_EQ(elf.GetProgramHeader(index - 4), nullptr) << index - 4;
    }
    ASSERT_NE(elf.GetProgramHeader(0), nullptr);
    EXPECT_EQ(elf.GetProgramHeader(0)->p_memsz, 0x80u);
    EXPECT_EQ(elf.GetProgramHeader(1), nullptr);

    const ELFSECTIONHEADER* symtab = elf.FindSection(".symtab");
    // Pointers are compared, not contents: a lookup by name must return the very record that the
    // lookup by index returns.
    ASSERT_EQ(symtab, elf.GetSectionHeader(2));
    const ELFSYMBOL* symbols = reinterpret_cast<const ELFSYMBOL*>(elf.FindSectionData(".symtab"));
    ASSERT_EQ(reinterpret_cast<const uint8_t*>(symbols), elf.GetSectionData(2));
    // Fields of a record read in place are copied before gtest binds them
    // to references: the record may lie at any address.
    const uint32_t value = symbols[1].st_value;
    EXPECT_EQ(value, 0x8049000u);
    // The whole path to a symbol's name: the symbol table's sh_link gives the string table
    // (section 3), and st_name is the offset in it.
    EXPECT_EQ(elf.GetString(symtab->sh_link, symbols[1].st_name), "_start");
}

// Counts and the name table's index that do not fit the header, in
// section 0 as the gABI writes them, and the ways they can lie.
TEST(ElfParse, CountsInSectionZero)
{
    const CElfImage base = SmallProgram().Build();
    const uint32_t length = static_cast<uint32_t>(base.bytes.size());
    const uint32_t shoff = base.Header().e_shoff;
    const uint32_t phoff = base.Header().e_phoff;
    // How many whole program headers fit between e_phoff and the end of the file. The section
    // table lies in that span too, since the limit is the file's end and not the end of the
    // program header table.
    const unsigned phInFile = (length - phoff) / sizeof(ELFPROGRAMHEADER);
    const uint32_t keep = 0xFFFFFFFE; // the field as SmallProgram builds it
    // In each row come the header's fields, then what is written to section 0, then what CELF must
    // report. Three values in the header defer to section 0, each on its own: e_shnum 0 to
    // sh_size, e_shstrndx 0xFFFF to sh_link, e_phnum 0xFFFF to sh_info. An e_shoff of length - 39
    // leaves 39 of the section header's 40 bytes, so section 0 counts as absent and the header's
    // fields stand as they are.
    const struct
    {
        const char* what;
        uint16_t shnum, shstrndx, phnum;
        uint32_t shoff, size, link, info;
        unsigned sections, programs, names;
        // Not 0 only where section 0 names more entries than the file has room for. With sh_size 6
        // and room for 5, the section count is 5 and the claimed count 6; with sh_size 3 nothing
        // is cut and the claim is 0.
        uint32_t claimedSections, claimedPrograms;
    } cases[] = {
        {"all three in section 0", 0, 0xFFFF, 0xFFFF, shoff, 5, 4, 1, 5, 1, 4, 0, 0},
        {"the header's counts: section 0 not asked", 5, 4, 1, shoff, 99, 3, 7, 5, 1, 4, 0, 0},
        {"SHN_XINDEX beside a count in the header", 5, 0xFFFF, 1, shoff, keep, 4, keep, 5, 1, 4, 0, 0},
        {"a count past the file is cut to it", 0, 0xFFFF, 1, shoff, 0xFFFFFFFF, 4, keep, 5, 1, 4, 0xFFFFFFFF, 0},
        {"one past the file", 0, 0xFFFF, 1, shoff, 6, 4, keep, 5, 1, 4, 6, 0},
        {"fewer than the table holds", 0, 0xFFFF, 1, shoff, 3, 4, keep, 3, 1, 4, 0, 0},
        {"a count of 0 in section 0", 0, 0xFFFF, 1, shoff, 0, 4, keep, 0, 1, 4, 0, 0},
        {"the name index past the table", 0, 0xFFFF, 1, shoff, 5, 0x10000, keep, 5, 1, 0x10000, 0, 0},
        {"PN_XNUM with sh_info 0: the header's count", 5, 4, 0xFFFF, shoff, keep, keep, 0, 5, 0xFFFF, 4, 0, 0},
        {"PN_XNUM past the file", 5, 4, 0xFFFF, shoff, keep, keep, 0x7FFFFFFF, 5, phInFile, 4, 0, 0x7FFFFFFF},
        // No section 0 to read: the fields as they are.
        {"no section table", 0, 0xFFFF, 0xFFFF, 0, 5, 4, 1, 0, 0xFFFF, 0xFFFF, 0, 0},
        {"section 0 cut by the end", 0, 0xFFFF, 0xFFFF, length - 39, 5, 4, 1, 0, 0xFFFF, 0xFFFF, 0, 0},
        {"section 0 past the end", 0, 0xFFFF, 0xFFFF, 0xFFFFFFF0, 5, 4, 1, 0, 0xFFFF, 0xFFFF, 0, 0},
    };
    for (const auto& c : cases)
    {
        CElfImage image = base;
        ELFSECTIONHEADER first = image.Section(0);
        if (c.size != keep)
            first.sh_size = c.size;
        if (c.link != keep)
            first.sh_link = c.link;
        if (c.info != keep)
            first.sh_info = c.info;
        // Section 0 is written while e_shoff still gives its real place. The last write below may
        // move e_shoff to where no whole section 0 can be read.
        image.SetSection(0, first);
        image.Put16(offsetof(ELFHEADER, e_shnum), c.shnum);
        image.Put16(offsetof(ELFHEADER, e_shstrndx), c.shstrndx);
        image.Put16(offsetof(ELFHEADER, e_phnum), c.phnum);
        image.Put32(offsetof(ELFHEADER, e_shoff), c.shoff);
        const CELF elf(image.bytes.data(), image.bytes.size());
        EXPECT_EQ(elf.GetSectionCount(), c.sections) << c.what;
        EXPECT_EQ(elf.GetProgramCount(), c.programs) << c.what;
        EXPECT_EQ(elf.GetSectionNameIndex(), c.names) << c.what;
        EXPECT_EQ(elf.GetClaimedSectionCount(), c.claimedSections) << c.what;
        EXPECT_EQ(elf.GetClaimedProgramCount(), c.claimedPrograms) << c.what;
        // The header keeps the file's own fields.
        EXPECT_EQ(elf.GetHeader()->e_shnum, c.shnum) << c.what;
        EXPECT_EQ(elf.GetHeader()->e_shstrndx, c.shstrndx) << c.what;
        EXPECT_EQ(elf.GetHeader()->e_phnum, c.phnum) << c.what;
        // With no sections, c.sections - 1 would wrap to the largest unsigned value, so that case
        // is let through first.
        EXPECT_TRUE(c.sections == 0 || elf.GetSectionHeader(c.sections - 1) != nullptr) << c.what;
        EXPECT_EQ(elf.GetSectionHeader(c.sections), nullptr) << c.what;
        EXPECT_EQ(elf.GetProgramHeader(c.programs), nullptr) << c.what;
        // Names through the index: .symtab is section 2.
        const bool named = c.names == 4 && c.sections > 4;
        // .symtab can be named only if the name table, section 4, is itself within the count. With
        // the count of 3 section 2 still exists, but its name reads as empty and the search gives
        // -1.
        EXPECT_EQ(elf.GetSectionName(2), named ? ".symtab" : "") << c.what;
        EXPECT_EQ(elf.FindSectionIndex(".symtab"), named ? 2 : -1) << c.what;
    }
}

TEST(ElfParse, NoProgramHeaders)
{
    CElfBuilder builder;
    builder.AddSection(".text", 1, Bytes{1, 2, 3});
    const CElfImage image = builder.Build();
    CELF elf(image.bytes.data(), image.bytes.size());
    EXPECT_EQ(elf.GetHeader()->e_phnum, 0);
    EXPECT_EQ(elf.GetProgramHeader(0), nullptr);
    // Sections are found without any program header, as in an object file.
    EXPECT_EQ(elf.FindSection(".text"), elf.GetSectionHeader(1));
}

TEST(ElfParse, EntrySizesAreNotConsulted)
{
    CElfImage image = SmallProgram().Build();
    ELFHEADER header = image.Header();
    // The real sizes are 40 and 32. If CELF stepped by the header's 64, section 1 would be read 24
    // bytes too far on and section 2 48 bytes, so the comparisons from index 1 on would fail.
    header.e_shentsize = 64;
    header.e_phentsize = 0;
    image.SetHeader(header);
    CELF elf(image.bytes.data(), image.bytes.size());
    for (unsigned i = 0; i < header.e_shnum; ++i)
    {
        const ELFSECTIONHEADER expected = image.Section(i);
        EXPECT_EQ(std::memcmp(elf.GetSectionHeader(i), &expected, sizeof(expected)), 0) << i;
    }
    EXPECT_EQ(elf.FindSection(".strtab"), elf.GetSectionHeader(3));
    // Entry 0 starts at e_phoff whatever the step, so this shows that an entry size of 0 does not
    // make the table vanish.
    EXPECT_EQ(elf.GetProgramHeader(0)->p_flags, 5u);
}

TEST(ElfNames, WithoutANameTable)
{
    // With five sections, 5 is the first index past the table, 6 lies beyond it, and 0xFFFF is the
    // escape value that defers to section 0.
    const uint16_t indices[] = {5, 6, 0xFFFF};
    for (uint16_t shstrndx : indices)
    {
        CElfImage image = SmallProgram().Build();
        image.Put16(offsetof(ELFHEADER, e_shstrndx), shstrndx);
        // SHN_XINDEX takes the index from section 0, here past the table.
        ELFSECTIONHEADER first = image.Section(0);
        first.sh_link = 0xFFFF;
        image.SetSection(0, first);
        CELF elf(image.bytes.data(), image.bytes.size());
        // The section itself is still there with its type, so the failed searches below come from
        // the missing names and not from a missing section.
        ASSERT_EQ(elf.GetSectionHeader(2)->sh_type, ElfSectionSymbolTable);
        EXPECT_EQ(elf.FindSection(".symtab"), nullptr) << shstrndx;
        EXPECT_EQ(elf.FindSectionData(".symtab"), nullptr) << shstrndx;
        // GetSectionName gives "" here, yet a search for "" finds nothing: without a name table no
        // section has a name to match. A name table that exists but holds no bytes behaves
        // otherwise, as TablesWhollyPastTheEnd shows.
        EXPECT_EQ(elf.FindSection(""), nullptr) << shstrndx;
        EXPECT_EQ(elf.GetSectionName(2), "") << shstrndx;
        // Other string tables still read.
        EXPECT_EQ(elf.GetString(3, 1), "_start") << shstrndx;
    }
}

TEST(ElfNames, DuplicateNamesFindTheLowerIndex)
{
    CElfBuilder builder;
    // Each section holds a different byte, so the data read back tells which of the two .dup
    // sections was found: 2 for index 2, 4 for index 4.
    builder.AddSection(".a", 1, Bytes{1});
    builder.AddSection(".dup", 1, Bytes{2});
    builder.AddSection(".b", 1, Bytes{3});
    builder.AddSection(".dup", 1, Bytes{4});
    const CElfImage image = builder.Build();
    CELF elf(image.bytes.data(), image.bytes.size());
    EXPECT_EQ(elf.GetSectionName(4), ".dup");
    EXPECT_EQ(elf.FindSection(".dup"), elf.GetSectionHeader(2));
    ASSERT_NE(elf.FindSectionData(".dup"), nullptr);
    EXPECT_EQ(*elf.FindSectionData(".dup"), 2);
    EXPECT_EQ(elf.FindSection(""), elf.GetSectionHeader(0)) << "the null section has the empty name";
    // Names match whole and with their case, so neither another case nor a prefix is enough. A
    // null name finds nothing and is not read.
    EXPECT_EQ(elf.FindSection(".DUP"), nullptr);
    EXPECT_EQ(elf.FindSection(".du"), nullptr);
    EXPECT_EQ(elf.FindSection(nullptr), nullptr);
}

// The name table is the last section before the tables; its bytes are
// "\0.x\0.yy\0.shstrtab\0", and the file ends in "abc" after the tables.
// Each case rewrites one header and the name table's place and size.
TEST(ElfNames, ReadOnlyWithinTheNameTable)
{
    CElfBuilder builder;
    builder.AddSection(".x", 1, Bytes{0xAA});
    builder.AddSection(".yy", 1, Bytes{0xBB});
    CElfImage valid = builder.Build();
    // These bytes hold no NUL, so a name that starts in them can be stopped only by the end of the
    // table or of the file.
    valid.bytes.insert(valid.bytes.end(), {'a', 'b', 'c'});
    const unsigned table = 3;
    const uint32_t tableOffset = valid.Section(table).sh_offset;
    const uint32_t tableSize = valid.Section(table).sh_size;
    const uint32_t length = static_cast<uint32_t>(valid.bytes.size());
    // The cases use offsets into this exact layout: .x at 1, .yy at 4, .shstrtab at 8 and the last
    // NUL at 17. Another size would mean that the offsets no longer fit.
    ASSERT_EQ(tableSize, 18u);

    struct Case
    {
        const char* what;
        unsigned section;
        uint32_t sh_name;   // of that section
        uint32_t tableSize; // sh_size of the name table
        uint32_t tableOffset;
        std::string expected;
    };
    // A name ends at the first NUL, at the table's end or at the file's end, whichever comes
    // first. With sh_name 4 and a table of 6 bytes, bytes 4 and 5 remain: ".y". With the table
    // moved to length - 3, sh_name 1 skips the 'a' and reads "bc". The last case would wrap around
    // if offset and size were added in 32 bits.
    const Case cases[] = {
        {"plain", 2, 4, tableSize, tableOffset, ".yy"},
        {"inside a name", 2, 5, tableSize, tableOffset, "yy"},
        {"at the table's last NUL", 1, tableSize - 1, tableSize, tableOffset, ""},
        {"at the table's end", 1, tableSize, tableSize, tableOffset, ""},
        {"past the table", 1, tableSize + 1, tableSize, tableOffset, ""},
        {"far past", 1, 0xFFFFFFFF, tableSize, tableOffset, ""},
        {"no NUL before the table's end", 2, 4, 6, tableOffset, ".y"},
        {"table cut to nothing", 2, 4, 0, tableOffset, ""},
        {"table larger than the file", 2, 4, 0xFFFFFFFF, tableOffset, ".yy"},
        {"no NUL before the file's end", 2, 1, 0xFFFFFFFF, length - 3, "bc"},
        {"last byte of the file", 2, 2, 3, length - 3, "c"},
        {"table at the file's end", 2, 0, 100, length, ""},
        {"table past the file", 2, 0, 100, length + 1, ""},
        {"table at the top of the address range", 2, 0, 0xFFFFFFFF, 0xFFFFFFFF, ""},
    };
    for (const Case& c : cases)
    {
        CElfImage image = valid;
        ELFSECTIONHEADER named = image.Section(c.section);
        named.sh_name = c.sh_name;
        image.SetSection(c.section, named);
        ELFSECTIONHEADER names = image.Section(table);
        names.sh_size = c.tableSize;
        names.sh_offset = c.tableOffset;
        image.SetSection(table, names);

        CELF elf(image.bytes.data(), image.bytes.size());
        EXPECT_EQ(elf.GetSectionName(c.section), c.expected) << c.what;
        EXPECT_EQ(elf.GetString(table, c.sh_name), c.expected) << c.what;
        const std::string name = elf.GetSectionName(c.section);
        // A table that starts exactly at the file's end still counts as there, with no bytes: each
        // name is empty and a search finds section 0. One byte further on there is no table, and a
        // search finds nothing.
        const bool tableThere = c.tableOffset <= length;
        const ELFSECTIONHEADER* found = elf.FindSection(name.c_str());
        if (!tableThere)
        {
            EXPECT_EQ(found, nullptr) << c.what;
        }
        else
        {
            // The lowest index with that name, which may be an earlier one.
            unsigned first = 0;
            // The loop ends at c.section at the latest, since that section has this name. In the
            // "bc" case it ends sooner: the sh_name of .x is also 1, so section 1 reads as "bc"
            // before section 2 does.
            while (elf.GetSectionName(first) != name)
                ++first;
            EXPECT_EQ(found, elf.GetSectionHeader(first)) << c.what;
        }
    }
}

TEST(ElfNames, LongRunsAreCutAtTheLimit)
{
    // A run of bytes with no NUL, and one terminated just past the limit.
    const uint32_t limit = CELF::MaxStringLength;
    // The three runs lie around the limit: one with no NUL at all, one with its NUL after limit +
    // 1 characters and one with it after exactly limit characters. The extra 904 bytes let a read
    // from offset 1000 meet the section's end after limit - 96 characters, before the limit is
    // reached.
    Bytes run(limit + 904, 'x');
    Bytes terminated(limit + 1, 'y');
    terminated.push_back(0);
    Bytes exact(limit, 'z');
    exact.push_back(0);
    CElfBuilder builder;
    builder.AddSection(".run", 3, run);
    builder.AddSection(".terminated", 3, terminated);
    builder.AddSection(".exact", 3, exact);
    CElfImage image = builder.Build();
    CELF elf(image.bytes.data(), image.bytes.size());

    // A text cut at the limit ends with "..."; one that ends within it, or
    // at the table's end, is whole.
    const struct
    {
        unsigned section;
        uint32_t offset;
        std::string text;
        bool cut;
    } cases[] = {
        {1, 0, std::string(limit, 'x') + "...", true},
        {1, 1000, std::string(limit - 96, 'x'), false}, // the table's end comes first
        {2, 0, std::string(limit, 'y') + "...", true},
        {3, 0, std::string(limit, 'z'), false},
        {3, 1, std::string(limit - 1, 'z'), false},
    };
    for (const auto& c : cases)
    {
        // Compared inside EXPECT_TRUE, so a failure prints the section and offset rather than two
        // very long strings.
        EXPECT_TRUE(elf.GetString(c.section, c.offset) == c.text) << c.section << " at " << c.offset;
        const CByteRange bytes = elf.GetStringBytes(c.section, c.offset);
        EXPECT_EQ(bytes.cut, c.cut) << c.section << " at " << c.offset;
        // The "..." belongs to the text of GetString alone. The byte range holds just the bytes
        // from the file and reports the cut in its flag, hence the 3 taken off.
        EXPECT_EQ(bytes.size, c.text.size() - (c.cut ? 3 : 0)) << c.section << " at " << c.offset;
    }
}

TEST(ElfSections, InFileSizeIsBounded)
{
    CElfBuilder builder;
    builder.AddSection(".data", 1, Bytes(16, 0x11));
    const CElfImage valid = builder.Build();
    const uint32_t length = static_cast<uint32_t>(valid.bytes.size());
    struct Case
    {
        uint32_t offset;
        uint32_t size;
        uint32_t fileSize;
        bool data; // GetSectionData not null
    };
    // The size in the file is the smaller of sh_size and what is left after sh_offset, or 0 when
    // the offset is past the end. Several rows would pass a 32-bit check of offset + size against
    // the length: length - 10 plus 0xFFFFFFF7 wraps to length - 19, and 0xFFFFFFF0 plus 0x20 to
    // 0x10. An offset equal to the length still gives a pointer, one past the last byte, with size
    // 0.
    const Case cases[] = {
        {52, 16, 16, true},
        {0, 0xFFFFFFFF, length, true},
        {4, 0xFFFFFFF0, length - 4, true},
        {length - 10, 0xFFFFFFFF, 10, true},
        {length - 10, 0xFFFFFFF7, 10, true},
        {length - 1, 1, 1, true},
        {length - 1, 0, 0, true},
        {length, 5, 0, true},
        {length + 1, 0, 0, false},
        {0xFFFFFFF0, 0x20, 0, false},
        {0xFFFFFFFF, 0xFFFFFFFF, 0, false},
        {0xFFFFFFFF, 1, 0, false},
    };
    for (const Case& c : cases)
    {
        CElfImage image = valid;
        ELFSECTIONHEADER section = image.Section(1);
        section.sh_offset = c.offset;
        section.sh_size = c.size;
        image.SetSection(1, section);
        CELF elf(image.bytes.data(), image.bytes.size());
        EXPECT_EQ(elf.GetSectionFileSize(1), c.fileSize) << std::hex << c.offset << " " << c.size;
        const uint8_t* data = elf.GetSectionData(1);
        EXPECT_EQ(data != nullptr, c.data) << std::hex << c.offset << " " << c.size;
        if (data != nullptr)
        {
            EXPECT_EQ(data, image.bytes.data() + c.offset);
        }
        EXPECT_EQ(elf.FindSectionData(".data"), data);
        // The one-range accessor: the same bytes, and no pointer without them.
        const CByteRange bytes = elf.GetSectionBytes(1);
        EXPECT_EQ(bytes.size, c.fileSize) << std::hex << c.offset << " " << c.size;
        // Here the two accessors differ. For a section that starts within the file but has no
        // bytes there, GetSectionData still returns a pointer, while GetSectionBytes returns null.
        EXPECT_EQ(bytes.data, c.fileSize != 0 ? image.bytes.data() + c.offset : nullptr);
        EXPECT_EQ(elf.FindSectionIndex(".data"), 1);
    }
}

TEST(ElfSections, NoBitsSectionStillHasItsPointer)
{
    CElfBuilder builder;
    builder.AddSection(".text", 1, Bytes{1, 2, 3, 4});
    builder.AddSection(".bss", ElfSectionNoBits, Bytes(0x40));
    const CElfImage image = builder.Build();
    CELF elf(image.bytes.data(), image.bytes.size());
    const ELFSECTIONHEADER* bss = elf.FindSection(".bss");
    ASSERT_NE(bss, nullptr);
    EXPECT_EQ(bss->sh_size, 0x40u);
    // The pointer follows from sh_offset whatever the section's type. By the ELF standard such a
    // section takes no room in the file, so a pointer here does not mean that its contents are
    // there; sh_type tells.
    EXPECT_EQ(elf.FindSectionData(".bss"), image.bytes.data() + bss->sh_offset);
}

// Records of a table that lie partly or wholly past the end read as zero
// there, and every table keeps its count. The cut image sits in a buffer of
// exactly its length so ASan catches a read of the missing bytes.
TEST(ElfTruncation, EveryCutInsideTheHeaderTables)
{
    CElfBuilder builder = SmallProgram();
    // A second record with many non-zero bytes, so that a cut inside it shows. p_offset is stored
    // as 44 33 22 11, so a cut after two of those bytes must read as 0x3344.
    ELFPROGRAMHEADER note = {};
    note.p_type = 4;
    note.p_offset = 0x11223344;
    note.p_align = 0xFFFFFFFF;
    builder.AddSegment(note);
    const CElfImage full = builder.Build();
    const ELFHEADER header = full.Header();
    // The loop starts its cuts at e_phoff, so the program headers must come first for it to pass
    // through both tables.
    ASSERT_LT(header.e_phoff, header.e_shoff);

    // Builds the record as it must read after the cut, the file's bytes before the cut and zeros
    // from there on, and compares it byte for byte with what CELF returns.
    auto expectRecord = [](const CElfImage& full, std::size_t at, std::size_t size, std::size_t cut, const void* got) {
        Bytes expected(size, 0);
        for (std::size_t k = 0; k < size; ++k)
            if (at + k < cut)
                expected[k] = full.bytes[at + k];
        return std::memcmp(expected.data(), got, size) == 0;
    };

    // The first cut drops both tables whole and the last one drops nothing. No cut is shorter than
    // the ELF header, which lies before e_phoff, so the constructor must accept each of them.
    for (std::size_t cut = header.e_phoff; cut <= full.bytes.size(); ++cut)
    {
        std::unique_ptr<uint8_t[]> exact(new uint8_t[cut]);
        std::memcpy(exact.get(), full.bytes.data(), cut);
        CELF elf(exact.get(), cut);
        ASSERT_EQ(elf.GetFileLength(), cut);
        // The counts come from the uncut header: a count that stands in the header itself is kept
        // even when its records are gone. A count taken from section 0 is cut to the file instead,
        // as CountsInSectionZero shows.
        for (unsigned i = 0; i < header.e_phnum; ++i)
        {
            ASSERT_NE(elf.GetProgramHeader(i), nullptr) << "cut " << cut;
            EXPECT_TRUE(
                expectRecord(full, full.ProgramHeaderOffset(i), sizeof(ELFPROGRAMHEADER), cut, elf.GetProgramHeader(i)))
                << "program header " << i << ", cut " << cut;
        }
        EXPECT_EQ(elf.GetProgramHeader(header.e_phnum), nullptr);
        for (unsigned i = 0; i < header.e_shnum; ++i)
        {
            ASSERT_NE(elf.GetSectionHeader(i), nullptr) << "cut " << cut;
            EXPECT_TRUE(
                expectRecord(full, full.SectionHeaderOffset(i), sizeof(ELFSECTIONHEADER), cut, elf.GetSectionHeader(i)))
                << "section header " << i << ", cut " << cut;
            // Whatever the records now say, nothing reaches past the cut.
            const uint8_t* data = elf.GetSectionData(i);
            const uint32_t size = elf.GetSectionFileSize(i);
            if (size != 0)
            {
                ASSERT_NE(data, nullptr);
                // Added as size_t, so a large size cannot wrap the sum round to something below
                // the cut.
                EXPECT_LE(static_cast<std::size_t>(data - exact.get()) + size, cut);
            }
            // The result does not matter. The call makes CELF read names through a name table
            // header that may be partly zero, so ASan can see a read past the cut.
            elf.FindSection(elf.GetSectionName(i).c_str());
        }
        EXPECT_EQ(elf.GetSectionHeader(header.e_shnum), nullptr);
    }
}

TEST(ElfTruncation, TablesWhollyPastTheEnd)
{
    // The first offset is simply past this small image. The other two lie so near the top of the
    // 32-bit range that adding one record's size wraps: 0xFFFFFFF0 plus 40 is 0x18, which is
    // inside the file.
    const uint32_t offsets[] = {0x1000, 0xFFFFFFFF, 0xFFFFFFF0};
    for (uint32_t offset : offsets)
    {
        CElfImage image = SmallProgram().Build();
        ELFHEADER header = image.Header();
        header.e_shoff = offset;
        header.e_phoff = offset;
        // For sections 0xFFFF is a plain count. For program headers it is the escape value, but
        // with no section 0 in the file to ask, it is taken as the count itself.
        header.e_shnum = 0xFFFF;
        header.e_phnum = 0xFFFF;
        image.SetHeader(header);
        CELF elf(image.bytes.data(), image.bytes.size());
        const ELFSECTIONHEADER zeroSection = {};
        const ELFPROGRAMHEADER zeroSegment = {};
        // The first two records and the last one, 0xFFFE; the index after that must give null.
        for (unsigned i : {0u, 1u, 0xFFFEu})
        {
            ASSERT_NE(elf.GetSectionHeader(i), nullptr);
            EXPECT_EQ(std::memcmp(elf.GetSectionHeader(i), &zeroSection, sizeof(zeroSection)), 0);
            ASSERT_NE(elf.GetProgramHeader(i), nullptr);
            EXPECT_EQ(std::memcmp(elf.GetProgramHeader(i), &zeroSegment, sizeof(zeroSegment)), 0);
        }
        EXPECT_EQ(elf.GetSectionHeader(0xFFFF), nullptr);
        EXPECT_EQ(elf.GetProgramHeader(0xFFFF), nullptr);
        // The records lie one after another in a single array, so a pointer to the first one
        // reaches the others by index, the zero-filled ones included.
        EXPECT_EQ(elf.GetSectionHeader(0xFFFE), elf.GetSectionHeader(0) + 0xFFFE);
        // The name table (index 4) now lies at offset 0 with no bytes, so
        // every name is empty.
        EXPECT_EQ(elf.GetSectionName(1), "");
        EXPECT_EQ(elf.FindSection(".text"), nullptr);
        // The name table's index 4 is within the count, so the table exists though it is empty.
        // Each section is then named "", and the lowest index wins.
        EXPECT_EQ(elf.FindSection(""), elf.GetSectionHeader(0));
    }
}

} // namespace
