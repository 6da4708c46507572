// The version and group decoders on byte-built sections that break their
// rules: chains that loop back, stop short or leave the section, counts far
// beyond the bytes, names outside their table, members past the section table.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "elf/Relr.h"
#include "elf/SectionGroups.h"
#include "elf/VersionTables.h"
#include "tests/common/ElfBuilder.h"

using namespace TestSupport;

namespace {

// Writes each word low byte first, whatever the host's byte order, so 0x1234 becomes 34 12 00 00.
// Every table in these tests is made of such words, and the offsets in the cases count these
// bytes.
Bytes Words(std::initializer_list<uint32_t> words)
{
    Bytes bytes;
    for (uint32_t word : words)
        for (unsigned shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(word >> shift));
    return bytes;
}

// Two 16-bit halves as one word: low first.
uint32_t Halves(uint16_t low, uint16_t high)
{
    return static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 16;
}

// A file with a string table ("\0lib.so\0V1\0") and one version section of
// this type, bytes and sh_info.
struct Built
{
    // Declared before elf because elf is built on a pointer into this buffer: members are
    // destroyed in reverse order, so the buffer goes last. Moving a Built keeps the vector's heap
    // block and so the pointer; the unique_ptr rules out copies, which would leave it pointing
    // into another object's bytes.
    Bytes bytes;
    std::unique_ptr<CELF> elf;
};

// Adds the string table first, so that its index is known when the version section's sh_link is
// set. info goes to sh_info, the claimed number of entries, and need not agree with data.
Built WithVersionSection(uint32_t type, const Bytes& data, uint32_t info)
{
    CElfBuilder builder;
    // "lib.so" starts at offset 1 and "V1" at offset 8, which are the name values 1 and 8 used
    // throughout the cases. The table is 11 bytes long, so offsets such as 77 or 500 lie outside
    // it.
    const Bytes strings = {0, 'l', 'i', 'b', '.', 's', 'o', 0, 'V', '1', 0};
    const unsigned table = builder.AddSection(".dynstr", ElfSectionStringTable, strings);
    const unsigned versions = builder.AddSection(".gnu.version_x", type, data);
    builder.Section(versions).sh_link = table;
    builder.Section(versions).sh_info = info;
    Built built;
    // The bytes must be in their final place before the CELF is made from their address.
    built.bytes = builder.Build().bytes;
    built.elf.reset(new CELF(built.bytes.data(), built.bytes.size()));
    return built;
}

// Elf32_Verneed: version 1, cnt, file, aux, next; Elf32_Vernaux: hash,
// flags and other, name, next.
Bytes Need(uint16_t count, uint32_t file, uint32_t aux, uint32_t next)
{
    // Sixteen bytes. aux and next are byte distances from the start of this entry, so aux 16 means
    // the record right behind it; file is an offset in the string table.
    return Words({Halves(1, count), file, aux, next});
}
// Also sixteen bytes, with next counted from this record's own start. other is the version index
// expected at the end of a row; the hash is a filler that no row shows.
Bytes NeedAux(uint16_t other, uint32_t name, uint32_t next)
{
    return Words({0x1234, Halves(0, other), name, next});
}
// Elf32_Verdef: version 1 and flags, index and cnt, hash, aux, next;
// Elf32_Verdaux: name, next.
Bytes Definition(uint16_t index, uint16_t count, uint32_t aux, uint32_t next)
{
    // Twenty bytes, so aux 20 points right behind the entry, and next 28 skips the entry and one
    // eight-byte name record.
    return Words({Halves(1, 0), Halves(index, count), 0, aux, next});
}
// Eight bytes, so next 8 leads to the adjacent record. The first record of a definition names the
// version itself, and those after it name its parents.
Bytes DefinitionAux(uint32_t name, uint32_t next)
{
    return Words({name, next});
}

// Puts the parts end to end without padding, so a part's offset is the sum of the sizes before it.
// The aux and next values in the cases depend on that.
Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes bytes;
    for (const Bytes& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

struct NeedCase
{
    const char* name;
    Bytes data;
    // Becomes sh_info, the number of file entries the section claims. Several cases set it far
    // above what the data holds.
    uint32_t info;
    std::vector<std::string> rows; // "file name index" per row
};

TEST(VersionNeedsHostile, ChainsEndInsideTheirSection)
{
    // In the well formed case the entry takes bytes 0 to 15, its aux 16 reaches the first version,
    // and that one's next 16 reaches the second at byte 32. A broken link ends its chain but keeps
    // the rows already read. A name offset outside the table is shown in hexadecimal: 500 gives
    // "1f4" and 0x999 gives "999".
    const NeedCase cases[] = {
        {"well formed",
         Join({Need(2, 1, 16, 0), NeedAux(2, 8, 16), NeedAux(3, 8, 0)}),
         1,
         {"lib.so V1 2", "lib.so V1 3"}},
        {"vn_next 0 before the last entry: the walk ends",
         Join({Need(1, 1, 16, 0), NeedAux(2, 8, 0)}),
         1000000,
         {"lib.so V1 2"}},
        {"vn_next shorter than an entry", Join({Need(1, 1, 16, 4), NeedAux(2, 8, 0)}), 5, {"lib.so V1 2"}},
        {"vna_next 0 with many more counted", Join({Need(65535, 1, 16, 0), NeedAux(2, 8, 0)}), 1, {"lib.so V1 2"}},
        {"vn_aux past the section", Join({Need(3, 1, 0x7FFFFFF0, 0)}), 1, {}},
        {"vna_next past the section", Join({Need(3, 1, 16, 0), NeedAux(2, 8, 0xFFFFFFF0)}), 1, {"lib.so V1 2"}},
        {"names outside the string table",
         Join({Need(1, 500, 16, 0), NeedAux(4, 0x999, 0)}),
         1,
         {"1f4 Name index: 999 4"}},
    };
    for (const NeedCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        const Built built = WithVersionSection(ElfSectionVersionNeeds, test.data, test.info);
        std::vector<std::string> rows;
        for (const VersionNeed& need : DecodeVersionNeeds(*built.elf))
            rows.push_back(need.file + " " + need.name + " " + std::to_string(need.index));
        // Compares whole lists, so a row too many, a missing row or a changed order fails as well
        // as a wrong name.
        EXPECT_EQ(test.rows, rows);
    }
}

// 64 files whose chains all run over the same 64 versions at the end: read
// as they point, 4096 rows; the section's budget allows one row per 16 bytes.
TEST(VersionNeedsHostile, SharedChainsCostNoMoreThanTheSectionHolds)
{
    // Grows to 64 entries and 64 versions of 16 bytes each, 2048 bytes in all, with the versions
    // starting at byte 1024.
    Bytes data;
    for (unsigned i = 0; i < 64; ++i)
    {
        // Entry i starts at 16 * i, so an aux of (64 - i) * 16 lands on byte 1024 for every i:
        // entry 0 adds 1024 and entry 63 at byte 1008 adds 16. The count of 65535 never ends the
        // chain; the last version's next of 0 does.
        const Bytes need = Need(65535, 1, (64 - i) * 16, i == 63 ? 0 : 16);
        data.insert(data.end(), need.begin(), need.end());
    }
    for (unsigned i = 0; i < 64; ++i)
    {
        const Bytes aux = NeedAux(7, 8, i == 63 ? 0 : 16);
        data.insert(data.end(), aux.begin(), aux.end());
    }
    const Built built = WithVersionSection(ElfSectionVersionNeeds, data, 64);
    const std::vector<VersionNeed> needs = DecodeVersionNeeds(*built.elf);
    // 2048 / 16 allows 128 rows, against the 64 * 64 = 4096 that following every chain in full
    // would give.
    EXPECT_LE(needs.size(), data.size() / 16);
    EXPECT_GE(needs.size(), 64u); // the first file's chain whole
}

struct DefinitionCase
{
    const char* name;
    Bytes data;
    // Becomes sh_info, the claimed number of definitions; 0 must list nothing even when the data
    // holds one.
    uint32_t info;
    std::vector<std::string> rows; // "index name parents..." per row
};

TEST(VersionDefinitionsHostile, ChainsEndInsideTheirSection)
{
    // 20,000 parents named "lib.so": kept until their names pass 64 KiB,
    // then "..." (the row's text ends with it).
    Bytes longChain = Definition(3, 20001, 20, 0);
    // The expected row is built beside the data: index 3, then the name from the first record,
    // then the parents that fit.
    std::string longRow = "3 V1";
    for (unsigned i = 0; i <= 20000; ++i)
    {
        // Record 0 names the version (offset 8, "V1") and the other 20,000 are parents (offset 1,
        // "lib.so"), which is why the definition counts 20001. Only the last record has next 0.
        const Bytes aux = DefinitionAux(i == 0 ? 8 : 1, i == 20000 ? 0 : 8);
        longChain.insert(longChain.end(), aux.begin(), aux.end());
    }
    // Each parent counts seven bytes, its six letters and one more. The test is made before a name
    // is added, so the one that crosses the limit is still kept: at 65536 bytes that is 9363
    // names, far fewer than the 20,000 offered.
    for (size_t kept = 0; kept < MaxVersionParentText; kept += 7)
        longRow += " lib.so";
    longRow += " ...";
    // Unlike the version needs, a name outside the table shows its offset in decimal, with a
    // capital N for the version's own name and a small one for a parent. A definition whose vd_aux
    // leaves the section still gives a row, but ends the walk although its vd_next of 20 reaches a
    // whole second entry.
    const DefinitionCase cases[] = {
        {"parents past 64 KiB of names", longChain, 1, {longRow}},
        {"well formed",
         Join({Definition(1, 1, 20, 28), DefinitionAux(1, 0), Definition(2, 2, 20, 0), DefinitionAux(8, 8),
               DefinitionAux(1, 0)}),
         2,
         {"1 lib.so", "2 V1 lib.so"}},
        {"vd_next 0 before the last entry", Join({Definition(1, 1, 20, 0), DefinitionAux(1, 0)}), 900000, {"1 lib.so"}},
        {"vd_aux past the section: listed without a name, and the last",
         Join({Definition(1, 1, 0xFFFFFF00, 20), Definition(2, 1, 20, 0)}),
         2,
         {"1 "}},
        {"vda_next 0 with many parents counted", Join({Definition(3, 65535, 20, 0), DefinitionAux(8, 0)}), 1, {"3 V1"}},
        {"vda_next past the section", Join({Definition(3, 4, 20, 0), DefinitionAux(8, 0x7FFFFFFF)}), 1, {"3 V1"}},
        {"name outside the string table",
         Join({Definition(5, 2, 20, 0), DefinitionAux(77, 8), DefinitionAux(78, 0)}),
         1,
         {"5 Name index: 77 name index: 78"}},
        {"sh_info 0 lists nothing", Join({Definition(1, 1, 20, 0), DefinitionAux(1, 0)}), 0, {}},
    };
    for (const DefinitionCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        const Built built = WithVersionSection(ElfSectionVersionDefinitions, test.data, test.info);
        std::vector<std::string> rows;
        for (const VersionDefinition& definition : DecodeVersionDefinitions(*built.elf))
        {
            // A definition without a name leaves the space at the end, hence the expected row "1
            // ".
            std::string row = std::to_string(definition.index) + " " + definition.name;
            for (const std::string& parent : definition.parents)
                row += " " + parent;
            // Adds the mark of a shortened parent list, so a list cut without the flag, or a flag
            // set on a whole list, fails the comparison.
            if (definition.parentsCut)
                row += " ...";
            rows.push_back(row);
        }
        EXPECT_EQ(test.rows, rows);
    }
}

TEST(VersionFlags, AsReadelfWritesThem)
{
    EXPECT_EQ("none", VersionFlagsText(0));
    EXPECT_EQ("BASE", VersionFlagsText(1));
    EXPECT_EQ("WEAK", VersionFlagsText(2));
    EXPECT_EQ("BASE | WEAK | INFO", VersionFlagsText(7));
    // 0x14 is 0x10 + 4: the known bit is named first, and whatever is left over becomes one
    // "<unknown>".
    EXPECT_EQ("INFO | <unknown>", VersionFlagsText(0x14));
    EXPECT_EQ("<unknown>", VersionFlagsText(0x100));
}

// Sections: 1 .text, 2 .data, 3 .symtab (symbols: null, "sig", a section
// symbol of section 2, a section symbol of section 0), 4 .strtab, then the
// groups.
struct GroupCase
{
    const char* name;
    // Runs after the four fixed sections are added, so the first group it adds is section 5.
    std::function<void(CElfBuilder&)> add;
    std::vector<std::string> rows; // "signature flags members..." per group
};

// breakImage changes the finished image before the CELF is made, for damage that the builder's own
// sections can't express, such as a size beyond the file.
Built WithGroups(const std::function<void(CElfBuilder&)>& add, std::function<void(CElfImage&)> breakImage = nullptr)
{
    CElfBuilder builder;
    builder.AddSection(".text", ElfSectionProgBits, Bytes(4, 0));
    builder.AddSection(".data", ElfSectionProgBits, Bytes(4, 0));
    // Each symbol is four words: name, value, size, then info, other and section index packed
    // together. Halves(0x12, 1) is a global function in section 1; Halves(3, 2) is a section
    // symbol of section 2.
    const Bytes symbols = Join({Words({0, 0, 0, 0}), Words({1, 0, 0, Halves(0x12, 1)}), Words({0, 0, 0, Halves(3, 2)}),
                                Words({0, 0, 0, Halves(3, 0)})});
    // Has to stay the third section added, because AddGroup's default link is the number 3.
    const unsigned symtab = builder.AddSection(".symtab", ElfSectionSymbolTable, symbols);
    const unsigned strtab = builder.AddSection(".strtab", ElfSectionStringTable, Bytes{0, 's', 'i', 'g', 0});
    builder.Section(symtab).sh_link = strtab;
    add(builder);
    CElfImage image = builder.Build();
    if (breakImage)
        breakImage(image);
    Built built;
    built.bytes = image.bytes;
    built.elf.reset(new CELF(built.bytes.data(), built.bytes.size()));
    return built;
}

// The first of words is the group's flags and the rest are member section indices. link picks the
// symbol table and info the symbol in it that signs the group; the defaults give "sig".
void AddGroup(CElfBuilder& builder, const Bytes& words, uint32_t link = 3, uint32_t info = 1)
{
    const unsigned group = builder.AddSection(".group", ElfSectionGroup, words);
    builder.Section(group).sh_link = link;
    builder.Section(group).sh_info = info;
    builder.Section(group).sh_entsize = 4;
}

// One row per decoded group, members in the order kept. A rejected group leaves no row, so "no
// group" cases expect an empty list.
std::vector<std::string> GroupTexts(const CELF& elf)
{
    std::vector<std::string> rows;
    for (const SectionGroup& group : DecodeSectionGroups(elf))
    {
        std::string row = group.signature + " [" + GroupFlagsText(group.flags) + "]";
        for (unsigned member : group.members)
            row += " " + std::to_string(member);
        rows.push_back(row);
    }
    return rows;
}

TEST(SectionGroupsHostile, GroupsAndMembersAsReadelfKeepsThem)
{
    const GroupCase cases[] = {
        {"COMDAT group",
         [](CElfBuilder& b) {
             AddGroup(b, Words({1, 1, 2}));
         },
         {"sig [COMDAT] 1 2"}},
        {"members past the section table are left out",
         [](CElfBuilder& b) {
             AddGroup(b, Words({1, 1, 9, 0xFFFFFFFF, 2, 70000}));
         },
         {"sig [COMDAT] 1 2"}},
        {"a member already in a group is left out; section 0 may repeat",
         [](CElfBuilder& b) {
             AddGroup(b, Words({0, 1, 0}));
             // Section 1 already belongs to the group before, so only 2 and 0 remain. The claim
             // holds across groups, which makes their order matter.
             AddGroup(b, Words({0, 1, 2, 0}));
         },
         {"sig [] 1 0", "sig [] 2 0"}},
        {"section symbol: the section's name",
         [](CElfBuilder& b) {
             // Symbol 2 has no name of its own; it stands for section 2, so the signature is that
             // section's name.
             AddGroup(b, Words({1, 1}), 3, 2);
         },
         {".data [COMDAT] 1"}},
        {"section symbol of section 0: no group",
         [](CElfBuilder& b) {
             AddGroup(b, Words({1, 1}), 3, 3);
         },
         {}},
        {"sh_info past the symbols: no group",
         [](CElfBuilder& b) {
             // The table holds symbols 0 to 3, so 4 is the first index past it.
             AddGroup(b, Words({1, 1}), 3, 4);
         },
         {}},
        {"sh_link not a symbol table: no group",
         [](CElfBuilder& b) {
             // Section 4 is .strtab: an existing section, but of the wrong type.
             AddGroup(b, Words({1, 1}), 4, 1);
         },
         {}},
        {"sh_link past the table: no group",
         [](CElfBuilder& b) {
             AddGroup(b, Words({1, 1}), 99, 1);
         },
         {}},
        {"other flags",
         [](CElfBuilder& b) {
             AddGroup(b, Words({0xF0100003, 1}));
         },
         {"sig [[0xf0100003: <OS specific><PROC specific><unknown>]] 1"}},
        {"a flags word alone", [](CElfBuilder& b) { AddGroup(b, Words({1})); }, {"sig [COMDAT]"}},
        {"shorter than a flags word: no group",
         [](CElfBuilder& b) {
             AddGroup(b, Bytes{1, 0});
         },
         {}},
    };
    for (const GroupCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        const Built built = WithGroups(test.add);
        EXPECT_EQ(test.rows, GroupTexts(*built.elf));
    }
}

TEST(SectionGroupsHostile, GroupCutByTheEndOfTheFileIsLeftOut)
{
    const Built whole = WithGroups([](CElfBuilder& b) { AddGroup(b, Words({1, 1, 2})); });
    // Shows that the same group decodes when left whole, so the empty result further down comes
    // from the cut alone.
    ASSERT_EQ(1u, GroupTexts(*whole.elf).size());
    // The group's sh_size reaches past the end of the file.
    const Built cut = WithGroups(
        [](CElfBuilder& b) {
            AddGroup(b, Words({1, 1, 2}));
        },
        [](CElfImage& image) {
            // The group was added last and the built file has one more section behind it, so it is
            // next to last. A section added after the group would shift this.
            const unsigned group = image.Header().e_shnum - 2;
            ELFSECTIONHEADER section = image.Section(group);
            // The size of the whole file, counted from an offset beyond the file header, must end
            // past the last byte.
            section.sh_size = static_cast<uint32_t>(image.bytes.size());
            // section is a copy of the header, so the change has no effect until it is written
            // back.
            image.SetSection(group, section);
        });
    EXPECT_TRUE(GroupTexts(*cut.elf).empty());
}

struct RelrCase
{
    const char* name;
    Bytes words;
    std::vector<uint32_t> addresses;
};

// Takes size apart from words and writes it to the header after the build, so a section can claim
// more bytes than it was given.
Built WithRelr(const Bytes& words, uint32_t size)
{
    CElfBuilder builder;
    const unsigned relr = builder.AddSection(".relr.dyn", ElfSectionRelr, words);
    CElfImage image = builder.Build();
    ELFSECTIONHEADER section = image.Section(relr);
    section.sh_size = size;
    image.SetSection(relr, section);
    Built built;
    built.bytes = image.bytes;
    built.elf.reset(new CELF(built.bytes.data(), built.bytes.size()));
    return built;
}

TEST(RelrHostile, AddressesAsReadelfDecodesThemInsideTheSection)
{
    // An even word is an address and sets the base to the word after it; an odd word is a bitmap
    // whose bit n stands for base + (n - 1) * 4. So 0x1000 sets the base to 0x1004, and 0x0B, with
    // bits 1 and 3 set, adds 0x1004 and 0x100C. Each bitmap then moves the base on by 31 words,
    // even one with no bits set.
    const RelrCase cases[] = {
        {"an address, then a bitmap of its next words", Words({0x1000, 0x0B}), {0x1000, 0x1004, 0x100C}},
        {"a bitmap at the end of the section: bit 31 is the last word it covers",
         Words({0x2000, 0x80000001}),
         {0x2000, 0x2004 + 30 * 4}},
        {"two bitmaps: the second starts 31 words on", Words({0x100, 0x3, 0x3}), {0x100, 0x104, 0x104 + 31 * 4}},
        {"a bitmap before any address counts from 0", Words({0x5}), {0x4}},
        {"a bitmap of no bits", Words({0x1000, 0x1, 0x3}), {0x1000, 0x1004 + 31 * 4}},
        {"a part word at the end is not read", Bytes{0x00, 0x10, 0, 0, 0x01}, {0x1000}},
    };
    for (const RelrCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        const Built built = WithRelr(test.words, static_cast<uint32_t>(test.words.size()));
        const CRelrSection section(*built.elf, built.elf->GetHeader()->e_shnum - 2);
        std::vector<uint32_t> addresses;
        for (uint32_t i = 0; i < section.GetCount(); ++i)
            addresses.push_back(section.GetAddress(i));
        EXPECT_EQ(test.addresses, addresses);
        // An index one past the end reads as 0 rather than as a further address.
        EXPECT_EQ(0u, section.GetAddress(section.GetCount()));
    }
}

// sh_size far past the file: only the words in the file count; full bitmaps
// give 31 addresses a word, each found again from its index.
TEST(RelrHostile, SizePastTheFileAndFullBitmaps)
{
    Bytes words = Words({0x10000});
    for (unsigned i = 0; i < 1000; ++i)
    {
        const Bytes full = Words({0xFFFFFFFF});
        words.insert(words.end(), full.begin(), full.end());
    }
    const Built built = WithRelr(words, 0xFFFFFFF0);
    const CRelrSection section(*built.elf, built.elf->GetHeader()->e_shnum - 2);
    ASSERT_GE(section.GetCount(), 1u + 31 * 990); // the shstrtab and headers after it read as words too
    // Full bitmaps leave no gaps, so address 1 + i is simply 0x10004 + 4 * i. The stride of 97
    // shares no factor with 31, so the lookups fall on different bits of the bitmaps instead of
    // the same one each time.
    for (uint32_t i = 0; i < 31 * 990; i += 97)
        EXPECT_EQ(0x10004u + 4 * i, section.GetAddress(1 + i)) << i;
    const ElfRelocation relocation = section.Read(1);
    EXPECT_EQ(ElfRelocationKind::Relr, relocation.kind);
    EXPECT_EQ(8u, relocation.type); // R_386_RELATIVE
    EXPECT_EQ(0x10004u, relocation.offset);
}

// readelf's decoding of RELR words, written plainly.
std::vector<uint32_t> ReferenceRelr(const uint8_t* data, uint32_t words)
{
    std::vector<uint32_t> addresses;
    // Starts at 0, which gives a bitmap ahead of any address word its meaning.
    uint32_t base = 0;
    for (uint32_t i = 0; i < words; ++i)
    {
        uint32_t word;
        // Copied rather than read through a pointer, since some sections under test start at odd
        // byte offsets.
        std::memcpy(&word, data + 4 * i, 4);
        if ((word & 1) == 0)
        {
            addresses.push_back(word);
            base = word + 4;
            continue;
        }
        for (unsigned bit = 1; bit < 32; ++bit)
            if ((word >> bit) & 1)
                addresses.push_back(base + (bit - 1) * 4);
        // Moves on by the full 31 words however many bits were set.
        base += 31 * 4;
    }
    return addresses;
}

// Headers over one run of words, as hostile files pile them: the same bytes
// again, a word or a byte further on, cut short, past the end of the file.
// Counted once for them all, each reads its addresses as it would alone and
// as readelf decodes them, asked for in order, backwards and by leaps.
TEST(RelrHostile, SectionsOverSharedWordsReadAsEachAlone)
{
    // Address words and bitmaps in runs of every length, some bitmaps empty,
    // so that blocks of words begin inside runs of bitmaps.
    Bytes words;
    // A fixed seed gives the same words on every run, so a failure can be repeated.
    uint32_t state = 7;
    for (unsigned i = 0; i < 3000; ++i)
    {
        state = state * 1103515245u + 12345u;
        // About one word in five becomes an address, with bit 0 clear; the others get bit 0 set
        // and so are bitmaps with arbitrary bits.
        uint32_t word = (state >> 4) % 5 == 0 ? (0x100000 + i * 64) & ~1u : state | 1;
        if (i % 97 == 0)
            word = 1; // a bitmap of no bits
        // Comes after the empty-bitmap rule and overrides it, so words 500 to 899 are full bitmaps
        // without exception.
        if (i >= 500 && i < 900)
            word = 0xFFFFFFFF; // 400 bitmaps with no address word among them
        const Bytes bytes = Words({word});
        words.insert(words.end(), bytes.begin(), bytes.end());
    }
    const struct
    {
        const char* name;
        uint32_t offset; // from the run's start
        uint32_t size;
    } headers[] = {
        {"the whole run", 0, 12000},
        {"the whole run again", 0, 12000},
        {"a word further on", 4, 11996},
        {"from inside the bitmaps", 4 * 600, 4 * 1000},
        {"from a block's first word", 4 * 64 * 3, 4 * 200},
        {"one word", 4 * 1234, 4},
        {"a byte further on", 1, 11000},
        {"two bytes further on", 2, 4 * 1500 + 3},
        {"three bytes further on", 3, 4 * 70},
        {"past the end of the file", 4 * 2900, 0x7FFFFFFF},
    };
    CElfBuilder builder;
    const unsigned run = builder.AddSection(".relr.dyn", ElfSectionRelr, words);
    // These get no bytes of their own, only a header each, in the order of the table: section run
    // + i belongs to headers[i]. The loop below gives them their offsets.
    for (size_t i = 1; i < std::size(headers); ++i)
        builder.AddSection(".relr.dyn", ElfSectionRelr);
    CElfImage image = builder.Build();
    // A copy of the run ends the file, so that a header past the end of the
    // file meets it.
    image.bytes.insert(image.bytes.end(), words.begin(), words.end());
    // Where the appended copy starts. All headers are pointed into this copy, not into the bytes
    // first stored for the section.
    const uint32_t moved = static_cast<uint32_t>(image.bytes.size() - words.size());
    for (size_t i = 0; i < std::size(headers); ++i)
    {
        ELFSECTIONHEADER section = image.Section(run + static_cast<unsigned>(i));
        section.sh_offset = moved + headers[i].offset;
        section.sh_size = headers[i].size;
        image.SetSection(run + static_cast<unsigned>(i), section);
    }
    // Made only after the last change to the image, because appending bytes can move the buffer.
    const CELF elf(image.bytes.data(), image.bytes.size());
    // One word count for the whole file, handed to every "together" section below; the "alone"
    // sections are built without it, so the two ways can be compared.
    const auto shared = std::make_shared<CRelrWords>(elf);
    for (size_t i = 0; i < std::size(headers); ++i)
    {
        SCOPED_TRACE(headers[i].name);
        const unsigned index = run + static_cast<unsigned>(i);
        const CRelrSection together(shared, elf, index);
        const CRelrSection alone(elf, index);
        // Counts only whole words that lie in the file. The last header starts 400 bytes before
        // the end, so its claimed 0x7FFFFFFF bytes come down to 100 words.
        const std::vector<uint32_t> expected =
            ReferenceRelr(elf.GetSectionData(index), elf.GetSectionFileSize(index) / 4);
        // With no addresses expected, the comparisons below would pass without checking anything.
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(expected.size(), together.GetCount());
        ASSERT_EQ(expected.size(), alone.GetCount());
        const uint32_t count = together.GetCount();
        std::vector<uint32_t> forward, backward(count), leapt(count);
        for (uint32_t row = 0; row < count; ++row)
            forward.push_back(together.GetAddress(row));
        // The decrement is part of the test, so the body sees count - 1 down to 0 and the unsigned
        // index is never used after it wraps.
        for (uint32_t row = count; row-- > 0;)
            backward[row] = alone.GetAddress(row);
        // 7919 is prime, so count steps visit each row exactly once unless count is a multiple of
        // it. A row left out would stay 0 in leapt and fail the comparison.
        for (uint32_t step = 0, row = 0; step < count; ++step, row = (row + 7919) % count)
            leapt[row] = together.GetAddress(row);
        EXPECT_EQ(expected, forward);
        EXPECT_EQ(expected, backward);
        EXPECT_EQ(expected, leapt);
        EXPECT_EQ(0u, together.GetAddress(count));
    }
}

} // namespace
