// The relocation decoder over byte-built files: entries of REL and RELA
// sections, their symbols by readelf's naming rule, versions of dynamic
// symbols, and the bounds (a short tail, a link to no symbol table).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "elf/ElfRelocations.h"
#include "tests/common/ElfBuilder.h"

using TestSupport::Bytes;
using TestSupport::CElfBuilder;
using TestSupport::CElfImage;
using TestSupport::CStringTable;
using TestSupport::ToBytes;

namespace {

void Append32(Bytes& bytes, uint32_t value)
{
    for (unsigned i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

ELFSYMBOL Symbol(uint32_t name, uint32_t value, uint8_t type, uint16_t section)
{
    ELFSYMBOL symbol = ELFSYMBOL();
    symbol.st_name = name;
    symbol.st_value = value;
    symbol.st_info = static_cast<uint8_t>(ElfSymbolBindGlobal << 4 | type);
    symbol.st_shndx = section;
    return symbol;
}

// .text, a symbol table of five entries (null, "alpha", a section symbol of
// .text, a section symbol of each special index), a .rel.text of three whole
// entries and a tail, a .rela.text of two entries linked to it, and a .rel.bad
// linked to .text (no symbol table).
struct Fixture
{
    CElfImage image;
    unsigned text = 0;
    unsigned rel = 0;
    unsigned rela = 0;
    unsigned bad = 0;

    Fixture()
    {
        CElfBuilder builder;
        text = builder.AddSection(".text", ElfSectionProgBits, Bytes(16, 0x90));
        CStringTable strings;
        const uint32_t alpha = strings.Add("alpha");
        const std::vector<ELFSYMBOL> symbols = {
            ELFSYMBOL(),
            Symbol(alpha, 0x1000, ElfSymbolTypeFunction, static_cast<uint16_t>(text)),
            Symbol(0, 0, ElfSymbolTypeSection, static_cast<uint16_t>(text)),
            Symbol(0, 0, ElfSymbolTypeSection, ElfSectionIndexAbsolute),
            Symbol(0, 0, ElfSymbolTypeSection, 0xFF05),
        };
        const unsigned symtab = builder.AddSection(".symtab", ElfSectionSymbolTable, ToBytes(symbols));
        const unsigned strtab = builder.AddSection(".strtab", ElfSectionStringTable, strings.GetBytes());
        builder.Section(symtab).sh_link = strtab;
        Bytes rels;
        for (const uint32_t info : {0x102u, 0x20Au, 0x0u})
        {
            Append32(rels, 0x20 + info);
            Append32(rels, info);
        }
        rels.resize(rels.size() + 5, 0xEE); // not a whole entry
        rel = builder.AddSection(".rel.text", ElfSectionRel, rels);
        builder.Section(rel).sh_link = symtab;
        Bytes relas;
        for (const uint32_t info : {0x302u, 0x7F01u})
        {
            Append32(relas, 0x40);
            Append32(relas, info);
            Append32(relas, info == 0x302u ? 0xFFFFFFFCu : 8u);
        }
        rela = builder.AddSection(".rela.text", ElfSectionRela, relas);
        builder.Section(rela).sh_link = symtab;
        bad = builder.AddSection(".rel.bad", ElfSectionRel, Bytes(rels.begin(), rels.begin() + 8));
        builder.Section(bad).sh_link = text;
        image = builder.Build();
    }
};

TEST(ElfRelocations, DecodeEntriesOfEachKind)
{
    const Fixture fixture;
    const CELF elf(fixture.image.bytes.data(), fixture.image.bytes.size());
    const CElfRelocations relocations(elf);
    ASSERT_EQ(relocations.GetSections().size(), 3u);
    const CElfRelocationSection& rel = relocations.GetSections()[0];
    const CElfRelocationSection& rela = relocations.GetSections()[1];
    EXPECT_EQ(rel.GetSection(), fixture.rel);
    EXPECT_EQ(rel.GetKind(), ElfRelocationKind::Rel);
    EXPECT_EQ(rel.GetCount(), 3u); // the five-byte tail is no entry
    EXPECT_EQ(rela.GetKind(), ElfRelocationKind::Rela);
    EXPECT_EQ(rela.GetCount(), 2u);

    const struct
    {
        const CElfRelocationSection* section;
        uint32_t index;
        uint32_t offset, info, type, symbol;
        bool addend;
        int32_t value;
    } cases[] = {
        {&rel, 0, 0x122, 0x102, 2, 1, false, 0}, {&rel, 1, 0x22A, 0x20A, 10, 2, false, 0},
        {&rel, 2, 0x20, 0, 0, 0, false, 0},      {&rel, 3, 0, 0, 0, 0, false, 0}, // past the end: a zero record
        {&rela, 0, 0x40, 0x302, 2, 3, true, -4}, {&rela, 1, 0x40, 0x7F01, 1, 0x7F, true, 8},
    };
    for (const auto& c : cases)
    {
        const ElfRelocation entry = c.section->Read(c.index);
        const std::string what = std::to_string(c.section->GetSection()) + ":" + std::to_string(c.index);
        EXPECT_EQ(entry.offset, c.offset) << what;
        EXPECT_EQ(entry.info, c.info) << what;
        EXPECT_EQ(entry.type, c.type) << what;
        EXPECT_EQ(entry.symbol, c.symbol) << what;
        EXPECT_EQ(entry.HasAddend(), c.addend) << what;
        EXPECT_EQ(entry.addend, c.value) << what;
    }
}

TEST(ElfRelocations, SymbolsAreNamedAsReadelfNamesThem)
{
    const Fixture fixture;
    const CELF elf(fixture.image.bytes.data(), fixture.image.bytes.size());
    const CElfRelocations relocations(elf);
    const CElfRelocationSection& rel = relocations.GetSections()[0];
    const CElfRelocationSection& rela = relocations.GetSections()[1];
    const CElfRelocationSection& bad = relocations.GetSections()[2];
    const struct
    {
        const CElfRelocationSection* section;
        uint32_t index;
        bool found;
        std::string name;
        bool inPlace; // the name's bytes are read in place
    } cases[] = {
        {&rel, 0, true, "alpha", true}, {&rel, 1, true, ".text", false}, // a section symbol: its section's name
        {&rel, 2, false, "", false},                                     // symbol 0
        {&rela, 0, true, "ABS", false},                                  // special indices by their names
        {&rela, 1, false, "", false},                                    // past the table's five entries
        {&bad, 0, false, "", false},                                     // linked to a section of another type
    };
    for (const auto& c : cases)
    {
        const ElfSymbolRef symbol = c.section->ReadSymbol(c.section->Read(c.index));
        const std::string what = std::to_string(c.section->GetSection()) + ":" + std::to_string(c.index);
        EXPECT_EQ(symbol.found, c.found) << what;
        EXPECT_EQ(c.section->GetSymbolName(symbol), c.name) << what;
        const CByteRange bytes = c.section->GetSymbolNameBytes(symbol);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data), bytes.size), c.inPlace ? c.name : "") << what;
        EXPECT_EQ(c.section->GetVersionSuffix(symbol), "") << what; // no versions in a .symtab
    }
    // A section index with no name of its own.
    ElfSymbolRef special;
    special.index = 4;
    special.found = rel.GetSymbols().ReadSymbol(4, special.entry);
    EXPECT_EQ(rel.GetSymbolName(special), "<section 0xff05>");
}

TEST(ElfRelocations, OnlyRelAndRelaSectionsHaveEntries)
{
    const Fixture fixture;
    const CELF elf(fixture.image.bytes.data(), fixture.image.bytes.size());
    for (const unsigned section : {0u, fixture.text, 99u})
    {
        const CElfRelocationSection relocations(elf, section, nullptr);
        EXPECT_EQ(relocations.GetCount(), 0u) << section;
        EXPECT_FALSE(relocations.ReadSymbol(relocations.Read(0)).found) << section;
    }
}

} // namespace
