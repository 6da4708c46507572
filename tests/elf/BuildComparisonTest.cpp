// The comparison of two builds: against nm's and size's reports of two
// builds of one firmware, and the pairing of symbols that share a name in
// files built byte by byte.
#include <algorithm>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "elf/BuildComparison.h"
#include "elf/Elf.h"
#include "tests/common/BuildReports.h"
#include "tests/common/ElfBuilder.h"
#include "tests/common/Fixtures.h"

using namespace TestSupport;

namespace {

// Binary mode hands the bytes on unchanged by any newline translation. A file that cannot be
// opened gives an empty string rather than an error here, so a missing report first shows up where
// a test compares its contents.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Casts each character on its own, so it is right only for ASCII. That is enough for the status
// names, which the tests match against plain words such as "Grown".
std::string Narrow(const wchar_t* text)
{
    std::string narrow;
    for (; *text; ++text)
        narrow += static_cast<char>(*text);
    return narrow;
}

// The order of the members matters: they are initialised as declared, so the bytes are read before
// the two CELF objects get pointers into them, and the comparison is built last from both.
// Destruction runs the other way round, so the buffers outlive whatever was built on them.
struct Builds
{
    std::vector<uint8_t> oldBytes = ReadFileBytes(FixturePath("compare-old.elf"));
    std::vector<uint8_t> newBytes = ReadFileBytes(FixturePath("compare-new.elf"));
    CELF oldFile{oldBytes.data(), oldBytes.size()};
    CELF newFile{newBytes.data(), newBytes.size()};
    CBuildComparison comparison{oldFile, newFile};
};

// Report("old", "nm") reads the fixture compare-old.elf.nm.
std::string Report(const char* build, const char* kind)
{
    return ReadText(FixturePath(std::string("compare-") + build + ".elf." + kind));
}

} // namespace

TEST(BuildComparison, SymbolChangesAsNmReportsThem)
{
    // Both sides are turned into ReportedChange rows, so one vector comparison checks name,
    // presence, sizes and status together.
    Builds builds;
    std::vector<ReportedChange> shown;
    for (const SymbolChange& row : builds.comparison.GetSymbols())
    {
        ReportedChange change;
        const CByteRange name = builds.comparison.GetSymbolName(row);
        // The name is a pointer with a length, so it is assigned by size and not read up to a
        // terminator.
        change.name.assign(reinterpret_cast<const char*>(name.data), name.size);
        change.inOld = row.InOld();
        change.inNew = row.InNew();
        change.oldSize = builds.comparison.GetOldSize(row);
        change.newSize = builds.comparison.GetNewSize(row);
        change.status = Narrow(ChangeStatusName(builds.comparison.GetStatus(row)));
        // nm --size-sort lists only symbols with a size.
        if (change.oldSize != 0 || change.newSize != 0)
            shown.push_back(change);
    }
    // The vectors are compared element by element, so the rows must first leave the comparison's
    // own order for that of ReportedChange, in which the expected list has to arrive.
    std::sort(shown.begin(), shown.end());
    const std::vector<ReportedChange> expected = SymbolChangesFromNm(Report("old", "nm"), Report("new", "nm"));
    EXPECT_EQ(shown, expected);
    // The fixture holds every kind of change, and both helpers.
    for (const char* status : {"Added", "Removed", "Grown", "Same"})
        EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [status](const ReportedChange& c) {
            return c.status == status;
        })) << status;
    // Counted in the reports' rows, not in the comparison's: this keeps the fixture a test of two
    // symbols that share one name, which the equality above then requires as two separate rows.
    EXPECT_EQ(
        std::count_if(expected.begin(), expected.end(), [](const ReportedChange& c) { return c.name == "helper"; }), 2);
}

TEST(BuildComparison, SectionChangesAsSizeReportsThem)
{
    Builds builds;
    // Needed before the loop, which uses it as a filter. A section that the reports list but the
    // comparison lacks still fails, because shown then comes out shorter.
    const std::vector<ReportedChange> expected =
        SectionChangesFromSizeA(Report("old", "size-A"), Report("new", "size-A"));
    std::vector<ReportedChange> shown;
    for (const SectionChange& row : builds.comparison.GetSections())
    {
        ReportedChange change;
        change.name = builds.comparison.GetSectionName(row);
        // size -A lists the sections it knows; .symtab and the string
        // tables are not among them.
        if (std::none_of(expected.begin(), expected.end(),
                         [&](const ReportedChange& c) { return c.name == change.name; }))
            continue;
        change.inOld = row.InOld();
        change.inNew = row.InNew();
        change.oldSize = row.oldSize;
        change.newSize = row.newSize;
        change.status = Narrow(ChangeStatusName(row.status));
        shown.push_back(change);
    }
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                            [](const ReportedChange& c) { return c.name == ".extra" && c.status == "Added"; }));
}

TEST(BuildComparison, TotalsAndRegionsAsSizeAndTheLinkerCountThem)
{
    Builds builds;
    for (const char* build : {"old", "new"})
    {
        SCOPED_TRACE(build);
        const bool isOld = std::string(build) == "old";
        // The same checks run once for each side, so every figure below has to be picked by isOld;
        // mixing sides would compare one build with the other's report.
        const BerkeleyTotals& totals = isOld ? builds.comparison.GetOldTotals() : builds.comparison.GetNewTotals();
        const std::vector<uint64_t> size = BerkeleyFromSizeB(Report(build, "size-B"));
        // The order text, data, bss, total is that of the numbers BerkeleyFromSizeB returns.
        EXPECT_EQ((std::vector<uint64_t>{totals.text, totals.data, totals.bss, totals.Total()}), size);

        const std::vector<uint64_t> used = UsedFromMemoryUsage(Report(build, "memory-usage"));
        std::vector<uint64_t> counted;
        for (const RegionChange& region : builds.comparison.GetRegions())
        {
            // A region that only the other build has carries NotInFile on this side. Counting it
            // would add an entry that this build's linker report does not have.
            if ((isOld ? region.oldRegion : region.newRegion) == NotInFile)
                continue;
            // Each region has two counts per build, and the larger one is held against the
            // linker's figure: 100 and 40 would count as 100. The results stay in region order,
            // which must match the order of the report.
            counted.push_back(isOld ? std::max(region.oldLoaded, region.oldRuns)
                                    : std::max(region.newLoaded, region.newRuns));
        }
        EXPECT_EQ(counted, used);
    }
    // Flash and RAM of each build pair up.
    ASSERT_EQ(builds.comparison.GetRegions().size(), 2u);
    for (const RegionChange& region : builds.comparison.GetRegions())
        EXPECT_TRUE(region.oldRegion != NotInFile && region.newRegion != NotInFile);
}

namespace {

// A symbol of a built file; type FILE starts a source file's locals.
struct Entry
{
    const char* name;
    uint8_t type;
    uint8_t bind;
    uint32_t size;
};

constexpr uint8_t Func = ElfSymbolTypeFunction, Object = ElfSymbolTypeObject, File = ElfSymbolTypeFile;
constexpr uint8_t Local = ElfSymbolBindLocal, Global = ElfSymbolBindGlobal;

// Builds a small ELF file whose symbol table keeps the order of entries, which matters because a
// FILE symbol applies to the locals after it. Values are left at 0, so all symbols share one
// address and only name, type, binding, file and order can tell them apart.
Bytes FileWithSymbols(const std::vector<Entry>& entries)
{
    CElfBuilder builder;
    const unsigned text = builder.AddSection(".text", ElfSectionProgBits, Bytes(64));
    builder.Section(text).sh_flags = ElfSectionFlagAlloc | ElfSectionFlagExecute;
    CStringTable names;
    // ELF reserves symbol 0 as an empty entry, so the real ones start at index 1.
    std::vector<ELFSYMBOL> symbols(1);
    for (const Entry& entry : entries)
    {
        ELFSYMBOL symbol{};
        symbol.st_name = names.Add(entry.name);
        // Binding goes in the high four bits and type in the low four: a global function is 1 << 4
        // | 2, or 0x12.
        symbol.st_info = uint8_t(entry.bind << 4 | entry.type);
        symbol.st_size = entry.size;
        symbol.st_shndx = entry.type == File ? ElfSectionIndexAbsolute : uint16_t(text);
        symbols.push_back(symbol);
    }
    // Added only after the loop, when the string table holds every name; sh_link below then ties
    // the symbols to it.
    const unsigned strtab = builder.AddSection(".strtab", ElfSectionStringTable, names.GetBytes());
    const unsigned symtab = builder.AddSection(".symtab", ElfSectionSymbolTable, ToBytes(symbols));
    builder.Section(symtab).sh_link = strtab;
    builder.Section(symtab).sh_entsize = sizeof(ELFSYMBOL);
    return builder.Build().bytes;
}

// A row as "name old->new match", sizes "-" where a side is missing.
std::string RowText(const CBuildComparison& comparison, const SymbolChange& row)
{
    const CByteRange name = comparison.GetSymbolName(row);
    std::string text(reinterpret_cast<const char*>(name.data), name.size);
    // The size is asked for only on a side that has the symbol. With no old side and a new size of
    // 4, the text reads "x -->4": the dash, then the arrow.
    text += " " + (row.InOld() ? std::to_string(comparison.GetOldSize(row)) : std::string("-"));
    text += "->" + (row.InNew() ? std::to_string(comparison.GetNewSize(row)) : std::string("-"));
    // Indexed by the value of row.match, so this order must follow the enum's; the first, empty
    // text is for a row without a partner.
    const char* matches[] = {"", " name", " file", " order"};
    return text + matches[static_cast<int>(row.match)];
}

} // namespace

// The cases fix which rule wins. In the first, the new file lists b.c before a.c, yet its helper
// of 20 pairs with the old 4 from b.c: the file outranks the order. In the second, b.c's pair is
// made by file, and the f left over from a.c goes to c.c by order. In the third, the file alone
// cannot tell several g apart, so they pair in order and the third old one stays removed.
TEST(BuildComparison, SymbolsSharingANamePairByFileThenInOrder)
{
    struct Case
    {
        const char* what;
        std::vector<Entry> olds;
        std::vector<Entry> news;
        std::vector<std::string> rows; // in the new file's order, then the removed
    } cases[] = {
        {"statics of two files, one grows",
         {{"a.c", File, Local, 0}, {"helper", Func, Local, 8}, {"b.c", File, Local, 0}, {"helper", Func, Local, 4}},
         {{"b.c", File, Local, 0}, {"helper", Func, Local, 20}, {"a.c", File, Local, 0}, {"helper", Func, Local, 8}},
         {"helper 4->20 file", "helper 8->8 file"}},
        {"a file gone: the rest in order",
         {{"a.c", File, Local, 0}, {"f", Func, Local, 1}, {"b.c", File, Local, 0}, {"f", Func, Local, 2}},
         {{"c.c", File, Local, 0}, {"f", Func, Local, 3}, {"b.c", File, Local, 0}, {"f", Func, Local, 4}},
         {"f 1->3 order", "f 2->4 file"}},
        {"three in one file, two in the other",
         {{"a.c", File, Local, 0}, {"g", Func, Local, 1}, {"g", Func, Local, 2}, {"g", Func, Local, 3}},
         {{"a.c", File, Local, 0}, {"g", Func, Local, 1}, {"g", Func, Local, 5}},
         {"g 1->1 order", "g 2->5 order", "g 3->-"}},
        {"a name of two types does not pair",
         {{"x", Func, Global, 4}},
         {{"x", Object, Global, 4}},
         {"x -->4", "x 4->-"}},
        {"a global and a static of one name",
         {{"a.c", File, Local, 0}, {"h", Func, Local, 2}, {"h", Func, Global, 6}},
         {{"a.c", File, Local, 0}, {"h", Func, Local, 3}, {"h", Func, Global, 6}},
         {"h 2->3 file", "h 6->6 name"}},
        {"added and removed",
         {{"gone", Func, Global, 4}, {"kept", Object, Global, 8}},
         {{"kept", Object, Global, 16}, {"new", Func, Global, 2}},
         {"kept 8->16 name", "new -->2", "gone 4->-"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Kept in named variables because CELF is given only a pointer and a size; the bytes must
        // last as long as the comparison is used.
        const Bytes oldBytes = FileWithSymbols(c.olds), newBytes = FileWithSymbols(c.news);
        const CELF oldFile(oldBytes.data(), oldBytes.size()), newFile(newBytes.data(), newBytes.size());
        const CBuildComparison comparison(oldFile, newFile);
        std::vector<std::string> rows;
        for (const SymbolChange& row : comparison.GetSymbols())
            rows.push_back(RowText(comparison, row));
        // Compared unsorted, so the order of the rows is checked too. The expected lists name no
        // FILE symbol: those must not become rows.
        EXPECT_EQ(rows, c.rows);
    }
}

// A file compared with itself changes nothing; one without symbols or
// sections against a full one lists the full one's as added or removed.
TEST(BuildComparison, ItselfAndAnEmptyFile)
{
    Builds builds;
    const CBuildComparison itself(builds.newFile, builds.newFile);
    for (const SymbolChange& row : itself.GetSymbols())
        EXPECT_EQ(itself.GetStatus(row), ChangeStatus::Same);
    for (const SectionChange& row : itself.GetSections())
        EXPECT_EQ(row.status, ChangeStatus::Same);

    CElfBuilder builder;
    builder.OmitNameTable();
    const Bytes empty = builder.Build().bytes;
    const CELF emptyFile(empty.data(), empty.size());
    const CBuildComparison grown(emptyFile, builds.newFile);
    // Without a row the loop below would pass without checking anything.
    ASSERT_FALSE(grown.GetSymbols().empty());
    for (const SymbolChange& row : grown.GetSymbols())
        EXPECT_EQ(grown.GetStatus(row), ChangeStatus::Added);
    // The same two files with their sides swapped; here the sections are checked, where the
    // previous comparison checked the symbols.
    const CBuildComparison shrunk(builds.newFile, emptyFile);
    for (const SectionChange& row : shrunk.GetSections())
        EXPECT_EQ(row.status, ChangeStatus::Removed);
}
