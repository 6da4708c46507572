// The symbol listing: bounded by the section and the file, names read within
// the linked string table, and the same rows readelf reports for real files;
// the lists' orders, name search and clipboard text over such a listing.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <functional>
#include <map>
#include <memory>

#include "elf/Elf.h"
#include "elf/SymbolVersions.h"
#include "framework/Text.h"
#include "tests/common/ElfBuilder.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Readelf.h"
#include "views/SymbolTableModel.h"
#include "elf/SymbolTable.h"
#include "views/TableText.h"

using namespace TestSupport;

namespace {

// The info byte holds the binding in its high four bits and the type in its low four: 0x12 is
// binding 1 (STB_GLOBAL) and type 2 (STT_FUNC). Fields not passed in stay 0 from the value
// initialization.
ELFSYMBOL Symbol(uint32_t name, uint32_t value, uint32_t size, uint8_t info, uint16_t shndx)
{
    ELFSYMBOL s = ELFSYMBOL();
    s.st_name = name;
    s.st_value = value;
    s.st_size = size;
    s.st_info = info;
    s.st_shndx = shndx;
    return s;
}

// An image with ".strtab" (index 1) and ".symtab" (index 2) linked to it.
struct SymtabImage
{
    CElfBuilder builder;
    unsigned strtab = 0;
    unsigned symtab = 0;

    // The string table goes in first so that its index is known when sh_link is set. The builder
    // stays accessible: tests change headers through it before Build, or patch the built image
    // where they need an offset that Build would not give.
    SymtabImage(const Bytes& strings, const Bytes& entries)
    {
        strtab = builder.AddSection(".strtab", ElfSectionStringTable, strings);
        symtab = builder.AddSection(CSymbolTable::SymbolTableName, ElfSectionSymbolTable, entries);
        builder.Section(symtab).sh_link = strtab;
        builder.Section(symtab).sh_entsize = 16;
    }
};

// Keeps together what a listing is read from. Members are destroyed in reverse order, so the table
// goes before the CELF it was built on, and the CELF before the bytes it was given.
struct Listing
{
    Bytes bytes;
    std::unique_ptr<CELF> elf;
    std::unique_ptr<CSymbolTable> table;

    explicit Listing(const Bytes& image, const char* tableName = CSymbolTable::SymbolTableName)
        : bytes(image)
    {
        // Reads the member and not the parameter: callers pass temporaries such as Build().bytes,
        // which are gone once the constructor's full expression ends.
        elf.reset(new CELF(bytes.data(), bytes.size()));
        table.reset(new CSymbolTable(*elf, tableName));
    }
};

Bytes FiveSymbolsAndAHalf(CStringTable& strings)
{
    // The braced list is evaluated from left to right, so the names enter the string table in row
    // order. Infos 0x26 and 0xA1 and section 0xFFF2 are chosen for values the listing shows as
    // plain numbers.
    std::vector<ELFSYMBOL> symbols = {
        Symbol(0, 0, 0, 0, 0),
        Symbol(strings.Add("alpha"), 0x80, 4, 0x11, 1),
        Symbol(strings.Add("beta"), 0x100, 0, 0x12, 0xFFF1),
        Symbol(strings.Add("gamma"), 0x200, 8, 0x26, 0xFFF2),
        Symbol(strings.Add("delta"), 0x300, 12, 0xA1, 7),
    };
    Bytes entries = ToBytes(symbols);
    entries.resize(88, 0xCC); // 5 whole entries and 8 stray bytes
    return entries;
}

TEST(SymbolTable, ListsOnlyWholeEntriesOfTheSection)
{
    CStringTable strings;
    // Has to run before GetBytes below, since it adds the names to strings; taken earlier, the
    // string table would lack them.
    Bytes entries = FiveSymbolsAndAHalf(strings);
    SymtabImage image(strings.GetBytes(), entries);
    Listing listing(image.builder.Build().bytes);

    ASSERT_EQ(listing.table->GetCount(), 5u);
    const SymbolTexts first = {L"", L"0x00000000", L"0x00000000", L"STT_NOTYPE", L"STB_LOCAL", L"SHN_UNDEF"};
    EXPECT_EQ(GetSymbolTexts(*listing.table, 0), first);
    // Info 0x26 splits into binding 2, STB_WEAK, and type 6, which falls back to its decimal
    // number; 0xA1 splits into type 1 and binding 10. Section 0xFFF2 likewise shows as 65522, and
    // index 7 is shown as it is although the image has no such section.
    const SymbolTexts rows[] = {
        {L"alpha", L"0x00000080", L"0x00000004", L"STT_OBJECT", L"STB_GLOBAL", L"1"},
        {L"beta", L"0x00000100", L"0x00000000", L"STT_FUNC", L"STB_GLOBAL", L"SHN_ABS"},
        {L"gamma", L"0x00000200", L"0x00000008", L"6", L"STB_WEAK", L"65522"},
        {L"delta", L"0x00000300", L"0x0000000C", L"STT_OBJECT", L"10", L"7"},
    };
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(GetSymbolTexts(*listing.table, i + 1), rows[i]) << "row " << i + 1;
}

TEST(SymbolTable, EmptyListings)
{
    struct Case
    {
        const char* what;
        std::function<Bytes()> image;
    };
    // Each image is a function, so it is built only when its case runs and a failure inside the
    // builder falls to that case.
    const Case cases[] = {
        {"sh_size 0",
         [] {
             CStringTable strings;
             SymtabImage image(strings.GetBytes(), Bytes());
             return image.builder.Build().bytes;
         }},
        {"fewer than 16 bytes",
         [] {
             CStringTable strings;
             SymtabImage image(strings.GetBytes(), Bytes(15, 0));
             return image.builder.Build().bytes;
         }},
        {"no .symtab",
         [] {
             CElfBuilder builder;
             builder.AddSection(".strtab", ElfSectionStringTable, Bytes(1, 0));
             builder.AddSection(".data", 1, Bytes(64, 1));
             return builder.Build().bytes;
         }},
        {"sh_link names no section",
         [] {
             CStringTable strings;
             // 32 zero bytes are two whole entries, so the listing is empty because of the link
             // and not for want of data. The case after this one uses the same size for the same
             // reason.
             SymtabImage image(strings.GetBytes(), Bytes(32, 0));
             image.builder.Section(image.symtab).sh_link = 99;
             return image.builder.Build().bytes;
         }},
        {"symtab starts past the file",
         [] {
             CStringTable strings;
             SymtabImage image(strings.GetBytes(), Bytes(32, 0));
             CElfImage built = image.builder.Build();
             // The offset is patched in the finished image, because the position to go past is the
             // file's own length, known only after Build.
             ELFSECTIONHEADER s = built.Section(image.symtab);
             s.sh_offset = static_cast<uint32_t>(built.bytes.size()) + 16;
             built.SetSection(image.symtab, s);
             return built.bytes;
         }},
    };
    for (const Case& c : cases)
    {
        Listing listing(c.image());
        EXPECT_EQ(listing.table->GetCount(), 0u) << c.what;
    }
}

TEST(SymbolTable, EntriesPastTheFileEndAreLeftOut)
{
    CStringTable strings;
    const uint32_t name = strings.Add("edge");
    std::vector<ELFSYMBOL> symbols(4, Symbol(name, 0x42, 1, 0x12, 1));
    SymtabImage image(strings.GetBytes(), ToBytes(symbols));
    CElfImage built = image.builder.Build();
    // Move the table so that only 40 of its 64 bytes lie in the file: two
    // whole entries and half of a third.
    ELFSECTIONHEADER s = built.Section(image.symtab);
    const uint32_t length = static_cast<uint32_t>(built.bytes.size());
    // The header still claims 64 bytes, so the count has to come from what the file holds: 40 / 16
    // gives 2 whole entries. They start 40 and 24 bytes before the end.
    s.sh_offset = length - 40;
    built.SetSection(image.symtab, s);
    Listing listing(built.bytes);

    ASSERT_EQ(listing.table->GetCount(), 2u);
    // Whatever lies there is read in place; the second row ends 8 bytes
    // before the end of the file.
    ELFSYMBOL last = listing.table->GetSymbol(1);
    ELFSYMBOL expected;
    // Copied out because nothing ensures that this place in the file is aligned for an ELFSYMBOL.
    std::memcpy(&expected, built.bytes.data() + length - 24, sizeof expected);
    EXPECT_EQ(last.st_value, expected.st_value);
    EXPECT_EQ(last.st_info, expected.st_info);
}

TEST(SymbolTable, NamesStayInsideTheLinkedStringTable)
{
    // ".strtab" holds "\0inside\0" and then "open" without a NUL; a section
    // placed after it in the file holds "TAIL\0", which must not be read.
    Bytes strings = {0, 'i', 'n', 's', 'i', 'd', 'e', 0, 'o', 'p', 'e', 'n'};
    // The table is 12 bytes long, so 11 is the last valid offset and 12 the first beyond it. The
    // last symbol's offset is so large that adding it in 32 bits to the table's place in the file
    // could wrap to a small number: with a table at 0x34 it would give 0x24, inside the file.
    std::vector<ELFSYMBOL> symbols = {
        Symbol(0, 0, 0, 0, 0),
        Symbol(1, 0, 0, 0x11, 1),  // "inside"
        Symbol(4, 0, 0, 0x11, 1),  // "ide", a suffix
        Symbol(8, 0, 0, 0x11, 1),  // "open", cut at the table's end
        Symbol(12, 0, 0, 0x11, 1), // at the end: empty
        Symbol(13, 0, 0, 0x11, 1), // past the end: empty
        Symbol(0xFFFFFFF0u, 0, 0, 0x11, 1),
    };
    // Built by hand and not with SymtabImage, because ".tail" has to lie between the string table
    // and the symbol table.
    CElfBuilder builder;
    const unsigned strtab = builder.AddSection(".strtab", ElfSectionStringTable, strings);
    builder.AddSection(".tail", 1, Bytes{'T', 'A', 'I', 'L', 0});
    const unsigned symtab = builder.AddSection(CSymbolTable::SymbolTableName, ElfSectionSymbolTable, ToBytes(symbols));
    builder.Section(symtab).sh_link = strtab;
    // The test means something only if ".tail" starts right where ".strtab" ends. With padding
    // between them, a zero byte could end "open" and a read past the table would go unnoticed.
    ASSERT_EQ(builder.DataOffset(strtab) + strings.size(), builder.DataOffset(strtab + 1));
    Listing listing(builder.Build().bytes);

    ASSERT_EQ(listing.table->GetCount(), symbols.size());
    const char* names[] = {"", "inside", "ide", "open", "", "", ""};
    for (unsigned i = 0; i < symbols.size(); ++i)
        EXPECT_EQ(listing.table->GetName(i), names[i]) << "row " << i;
}

TEST(SymbolTable, AStringTableLinkedPastTheFileGivesNoRows)
{
    CStringTable strings;
    strings.Add("x");
    // Two whole entries that lie inside the file: the rows disappear because of the string table
    // alone, even though both names are at offset 0.
    SymtabImage image(strings.GetBytes(), Bytes(32, 0));
    CElfImage built = image.builder.Build();
    ELFSECTIONHEADER s = built.Section(image.strtab);
    s.sh_offset = 0x7FFFFFF0u;
    built.SetSection(image.strtab, s);
    Listing listing(built.bytes);
    EXPECT_EQ(listing.table->GetCount(), 0u);
}

TEST(SymbolTable, FixturesListWhatReadelfReports)
{
    for (const std::string& fixture : FixtureNames())
        for (const char* tableName : {CSymbolTable::SymbolTableName, CSymbolTable::DynamicSymbolTableName})
        {
            SCOPED_TRACE(fixture + " " + tableName);
            const std::vector<ReadelfSymbol> expected = ReadelfTableRows(ReadFixtureReadelf(fixture), tableName);
            Listing listing(ReadFileBytes(FixturePath(fixture)), tableName);
            // Fatal, because the loop below indexes the listing by the rows readelf gave. A
            // fixture without the table is expected to have no rows on either side.
            ASSERT_EQ(listing.table->GetCount(), expected.size());
            for (unsigned i = 0; i < expected.size(); ++i)
            {
                const ReadelfSymbol& r = expected[i];
                SCOPED_TRACE("row " + std::to_string(i));
                const SymbolTexts texts = GetSymbolTexts(*listing.table, i);
                ASSERT_EQ(r.index, i);
                // The listing words some values differently from readelf, so readelf's row is put
                // into the listing's texts before the two are compared column by column.
                const ReadelfListedRow listed = ReadelfSymbolAsListed(r);
                // readelf names section symbols after their section.
                for (size_t column = r.typeText == "SECTION" ? 1 : 0; column < listed.size(); ++column)
                    EXPECT_EQ(texts[column], listed[column]) << "column " << column;
            }
        }
}

TEST(SymbolTable, StrippedFixtureHasNoRows)
{
    Listing listing(ReadFileBytes(FixturePath("hello-stripped.elf")));
    EXPECT_EQ(listing.table->GetCount(), 0u);
}

// Keys that tie and keys whose texts order otherwise than their numbers: the
// fall-back "10" before the names, "65522" (0xFFF2) after SHN_ABS (0xFFF1),
// Latin-1 after ASCII, upper case before lower case.
struct SortingImage
{
    CStringTable strings;
    Bytes entries;
    SortingImage()
    {
        // Rows 1 and 5 are equal in every field, so they tie in each column and must stay 1, 5 in
        // both directions. Rows 2 and 3 share an address but differ in size, and their names
        // differ only in case.
        const std::vector<ELFSYMBOL> symbols = {
            Symbol(0, 0, 0, 0x00, 0),
            Symbol(strings.Add("beta"), 0x200, 8, 0x12, 7),
            Symbol(strings.Add("Alpha"), 0x100, 8, 0x11, 0xFFF1),
            Symbol(strings.Add("alpha"), 0x100, 4, 0x2A, 0xFFF2),
            Symbol(strings.Add("\xE9t\xE9"), 0x300, 0, 0xA1, 1),
            Symbol(strings.Add("beta"), 0x200, 8, 0x12, 7),
        };
        entries = ToBytes(symbols);
    }
    Bytes Build() const { return SymtabImage(strings.GetBytes(), entries).builder.Build().bytes; }
};

TEST(SymbolTableModel, EachColumnOrdersBothWaysWithTiesInTableOrder)
{
    SortingImage image;
    Listing listing(image.Build());
    CSymbolTableModel rows(*listing.elf, ".symtab");
    struct Case
    {
        int column;
        std::vector<unsigned> ascending;
        std::vector<unsigned> descending;
    };
    // Type and binding sort by text: "10" in row 3 comes before "STT_FUNC", although its number is
    // the highest. Section sorts by number: 0xFFF1 in row 2 comes before 0xFFF2 in row 3, where
    // the texts "SHN_ABS" and "65522" would give the opposite. Descending is not the ascending
    // list reversed, since ties keep their order: by size it starts 1, 2, 5.
    const Case cases[] = {
        {SymbolColumnName, {0, 2, 3, 1, 5, 4}, {4, 1, 5, 3, 2, 0}},
        {SymbolColumnAddress, {0, 2, 3, 1, 5, 4}, {4, 1, 5, 2, 3, 0}},
        {SymbolColumnSize, {0, 4, 3, 1, 2, 5}, {1, 2, 5, 3, 0, 4}},
        {SymbolColumnType, {3, 1, 5, 0, 2, 4}, {2, 4, 0, 1, 5, 3}},
        {SymbolColumnBinding, {4, 1, 2, 5, 0, 3}, {3, 0, 1, 2, 5, 4}},
        {SymbolColumnSection, {0, 4, 1, 5, 2, 3}, {3, 2, 1, 5, 4, 0}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.column);
        EXPECT_EQ(rows.SortedRows(test.column, false), test.ascending);
        EXPECT_EQ(rows.SortedRows(test.column, true), test.descending);
    }
}

TEST(SymbolTableModel, FindSearchesAfterTheRowAndWraps)
{
    SortingImage image;
    Listing listing(image.Build());
    CSymbolTableModel rows(*listing.elf, ".symtab");
    // An empty order stands for the table's own. The other is the name column's descending order,
    // which puts model row 2 at position 4.
    const std::vector<unsigned> tableOrder;
    const std::vector<unsigned> sorted = {4, 1, 5, 3, 2, 0};
    struct Case
    {
        const char* what;
        // A reference, so both vectors must be declared before the cases and outlive them.
        const std::vector<unsigned>& order;
        int from;
        bool backwards;
        std::wstring text;
        bool matchCase;
        int row;
    };
    // The result is a position in the shown order, or -1. In the last case the search leaves
    // position 3 ("alpha"), passes 2, 1 and 0, wraps to 5 and stops at 4, where model row 2,
    // "Alpha", is shown. A start of -1 takes in every row, from the first one on or, backwards,
    // from the last one up.
    const Case cases[] = {
        {"no focus: the first row on", tableOrder, -1, false, L"alpha", false, 2},
        {"the row after the focused one", tableOrder, 2, false, L"alpha", false, 3},
        {"wraps to the top", tableOrder, 3, false, L"alpha", false, 2},
        {"case counts", tableOrder, -1, false, L"alpha", true, 3},
        {"no match with case", tableOrder, -1, false, L"ALPHA", true, -1},
        {"a part of the name", tableOrder, 0, false, L"ph", false, 2},
        {"backwards wraps to the bottom", tableOrder, 1, true, L"beta", false, 5},
        {"backwards from no focus: the last row", tableOrder, -1, true, L"alpha", false, 3},
        {"Latin-1 without case", tableOrder, 0, false, L"\u00C9T\u00C9", false, 4},
        {"the focused row itself comes last", tableOrder, 4, false, L"\u00E9t", true, 4},
        {"empty text finds nothing", tableOrder, -1, false, L"", false, -1},
        {"rows in shown order", sorted, -1, false, L"alpha", false, 3},
        {"shown order, backwards", sorted, 3, true, L"alpha", false, 4},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        EXPECT_EQ(FindRow(rows, test.order, test.from, test.backwards, test.text, test.matchCase), test.row);
    }
}

TEST(SymbolTableModel, TextHasTheCellsOfEachRowInTheGivenOrder)
{
    SortingImage image;
    Listing listing(image.Build());
    CSymbolTableModel rows(*listing.elf, ".symtab");
    // The rows come out as listed, 2 before 0, with tabs between cells and CR LF after every row,
    // the last included. An empty name still keeps its tab, so the columns stay in line.
    EXPECT_EQ(CopiedText(rows, {2, 0}, false),
              L"Alpha\t0x00000100\t0x00000008\tSTT_OBJECT\tSTB_GLOBAL\tSHN_ABS\r\n"
              L"\t0x00000000\t0x00000000\tSTT_NOTYPE\tSTB_LOCAL\tSHN_UNDEF\r\n");
    // Here an empty list means no rows, unlike the empty order that FindRow takes for the whole
    // table.
    EXPECT_EQ(CopiedText(rows, {}, false), L"");
}

TEST(SymbolTableModel, AddressSpansAndTheThumbBit)
{
    for (uint16_t machine : {uint16_t(3), uint16_t(40)})
    {
        SCOPED_TRACE(machine);
        CStringTable strings;
        const std::vector<ELFSYMBOL> symbols = {
            Symbol(strings.Add("function"), 0x8001, 0x10, 0x12, 1),
            Symbol(strings.Add("object"), 0x9001, 4, 0x11, 1),
            Symbol(strings.Add("label"), 0xA001, 0, 0x10, 1),
        };
        SymtabImage image(strings.GetBytes(), ToBytes(symbols));
        // Must be set before Build, which writes the header into the image.
        image.builder.Header().e_machine = machine;
        Listing listing(image.builder.Build().bytes);
        CSymbolTableModel model(*listing.elf, ".symtab");
        ASSERT_TRUE(model.HasAddresses());
        // Bit 0 of an ARM function symbol marks Thumb code and is not part of the address, so
        // 0x8001 starts at 0x8000. The object and the untyped label have odd values too, to show
        // that the type decides and not the value alone.
        const bool arm = machine == 40;
        struct Case
        {
            unsigned row;
            uint32_t start;
            uint32_t size;
        };
        // Only an ARM function's value loses bit 0; the shown value keeps it.
        const Case cases[] = {{0, arm ? 0x8000u : 0x8001u, 0x10}, {1, 0x9001, 4}, {2, 0xA001, 0}};
        for (const Case& test : cases)
        {
            AddressSpan span;
            ASSERT_TRUE(model.GetAddressSpan(test.row, span));
            EXPECT_EQ(span.start, test.start) << test.row;
            EXPECT_EQ(span.size, test.size) << test.row;
        }
        // The same for both machines: the cell gives the symbol's value as stored, while the span
        // gives where the code starts.
        EXPECT_EQ(model.GetCellText(0, SymbolColumnAddress), L"0x00008001");
        EXPECT_EQ(model.GetAddressName(1), L"object");
        AddressSpan none;
        // Row 3 is the first past the end of the three symbols; it has to be refused, not read.
        EXPECT_FALSE(model.GetAddressSpan(3, none));
    }
}

TEST(SymbolTableModel, DemangledNamesAreShownSortedAndFound)
{
    CStringTable strings;
    const std::vector<ELFSYMBOL> symbols = {
        Symbol(strings.Add("_Z3fooi"), 1, 0, 0x12, 1),
        Symbol(strings.Add("main"), 2, 0, 0x12, 1),
        Symbol(strings.Add("_ZN5Alpha3barEv"), 3, 0, 0x12, 1),
        Symbol(strings.Add("_Zbroken"), 4, 0, 0x12, 1),
    };
    Listing listing(SymtabImage(strings.GetBytes(), ToBytes(symbols)).builder.Build().bytes);
    CSymbolTableModel model(*listing.elf, ".symtab");
    ASSERT_TRUE(model.HasDemangledNames());
    // Asks the model again at each call, so the same lambda shows the names before and after the
    // switch.
    auto names = [&] {
        std::vector<std::wstring> shown;
        for (unsigned row = 0; row < model.GetRowCount(); ++row)
            shown.push_back(model.GetCellText(row, SymbolColumnName));
        return shown;
    };
    const std::vector<std::wstring> raw = {L"_Z3fooi", L"main", L"_ZN5Alpha3barEv", L"_Zbroken"};
    EXPECT_EQ(names(), raw);
    // By code '3' < 'N' < 'b' puts the three "_Z" names in the order 0, 2, 3, and '_' comes before
    // the 'm' of "main".
    EXPECT_EQ(model.SortedRows(SymbolColumnName, false), (std::vector<unsigned>{0, 2, 3, 1}));

    EXPECT_TRUE(model.SetDemangled(true));
    EXPECT_FALSE(model.SetDemangled(true)); // nothing changes a second time
    // "_Zbroken" is no valid mangled name and stays as it is. The sort follows the shown text: 'A'
    // < '_' < 'f' < 'm' gives 2, 3, 0, 1.
    EXPECT_EQ(names(), (std::vector<std::wstring>{L"foo(int)", L"main", L"Alpha::bar()", L"_Zbroken"}));
    EXPECT_EQ(model.SortedRows(SymbolColumnName, false), (std::vector<unsigned>{2, 3, 0, 1}));
    EXPECT_EQ(FindRow(model, {}, -1, false, L"::BAR", false), 2);
    // The search sees only the shown names, so the mangled prefix is not found until demangling is
    // turned off again below.
    EXPECT_EQ(FindRow(model, {}, -1, false, L"_ZN", false), -1);
    EXPECT_EQ(model.GetAddressName(0), L"foo(int)");
    EXPECT_EQ(model.GetTexts(2)[SymbolColumnName], L"Alpha::bar()");

    EXPECT_TRUE(model.SetDemangled(false));
    EXPECT_EQ(names(), raw);
    EXPECT_EQ(FindRow(model, {}, -1, false, L"_ZN", false), 2);
}

TEST(SymbolTableModel, ColumnsAndTheNotFoundMessage)
{
    SortingImage image;
    Listing listing(image.Build());
    CSymbolTableModel model(*listing.elf, ".symtab");
    ASSERT_EQ(model.GetColumnCount(), 6u);
    // Section is a Number column although some of its cells show names such as SHN_ABS; type and
    // binding sort by the text they show.
    const SortKind kinds[] = {SortKind::Text, SortKind::Number, SortKind::Number,
                              SortKind::Text, SortKind::Text,   SortKind::Number};
    for (unsigned column = 0; column < 6; ++column)
    {
        EXPECT_STREQ(model.GetColumnHeader(column), SymbolColumnHeaders[column]);
        EXPECT_EQ(model.GetSortKind(column), kinds[column]) << column;
        EXPECT_EQ(model.IsSearched(column), column == 0) << column;
    }
    // Each row's texts are those of the listing.
    for (unsigned row = 0; row < model.GetRowCount(); ++row)
        EXPECT_EQ(model.GetTexts(row), GetSymbolTexts(*listing.table, row)) << row;
    EXPECT_EQ(model.NotFoundMessage(L"abc"), L"No symbol name contains \"abc\".");
    // A table with no such section.
    CSymbolTableModel none(*listing.elf, ".dynsym");
    EXPECT_EQ(none.GetRowCount(), 0u);
    // With no rows the search has to give up at once with -1, as there is no row to wrap round to.
    EXPECT_EQ(FindRow(none, {}, -1, false, L"a", false), -1);
}

TEST(SymbolTableModel, VersionColumnOnlyForDynamicSymbolsWithVersions)
{
    CStringTable strings;
    const std::vector<ELFSYMBOL> symbols = {Symbol(0, 0, 0, 0, 0), Symbol(strings.Add("puts"), 0, 0, 0x12, 0)};
    for (bool versioned : {false, true})
    {
        SCOPED_TRACE(versioned);
        CElfBuilder builder;
        const unsigned dynstr = builder.AddSection(".dynstr", ElfSectionStringTable, strings.GetBytes());
        const unsigned dynsym = builder.AddSection(".dynsym", 11, ToBytes(symbols)); // SHT_DYNSYM
        builder.Section(dynsym).sh_link = dynstr;
        if (versioned)
        {
            // SHT_GNU_versym: local and global, no named version.
            const unsigned versym = builder.AddSection(".gnu.version", 0x6FFFFFFF, Bytes{0, 0, 1, 0});
            // The link says which symbol table the versions belong to. There is one 16-bit entry
            // per symbol, so four bytes cover both rows.
            builder.Section(versym).sh_link = dynsym;
        }
        Listing listing(builder.Build().bytes, ".dynsym");
        CSymbolTableModel model(*listing.elf, ".dynsym");
        ASSERT_EQ(model.GetRowCount(), 2u);
        ASSERT_EQ(model.GetColumnCount(), versioned ? 7u : 6u);
        if (versioned)
        {
            EXPECT_STREQ(model.GetColumnHeader(SymbolColumnVersion), L"Version");
            EXPECT_EQ(model.GetSortKind(SymbolColumnVersion), SortKind::Text);
            EXPECT_FALSE(model.IsSearched(SymbolColumnVersion));
            const CSymbolVersions versions(*listing.elf, dynsym);
            for (unsigned row = 0; row < 2; ++row)
                EXPECT_EQ(model.GetCellText(row, SymbolColumnVersion), Framework::ToWide(versions.GetSuffix(row)));
            // Neither row has a named version, so the two tie and stay in table order even when
            // descending.
            EXPECT_EQ(model.SortedRows(SymbolColumnVersion, true), (std::vector<unsigned>{0, 1}));
        }
        // ".symtab" never has the column.
        EXPECT_EQ(CSymbolTableModel(*listing.elf, ".symtab").GetColumnCount(), 6u);
    }
}

} // namespace
