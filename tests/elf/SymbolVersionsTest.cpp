// Symbol versions: every suffix readelf --dyn-syms appends, on the fixtures
// and on installed libraries of three machines; and version sections built
// byte by byte whose chains loop, leave their section or name nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>
#include <sstream>

#include "elf/Elf.h"
#include "elf/SymbolVersions.h"
#include "tests/common/ElfBuilder.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Readelf.h"

using namespace TestSupport;

namespace {

// Tests the version suffixes of CSymbolVersions from two sides. ReadelfVersions runs once for each
// pair in ZENTREL_VERSION_REFERENCES, appends GetSuffix to the name of each dynamic symbol and
// compares the result with the matching row of a stored readelf report. Two corpus tests guard
// that list: one wants all three machines in it, the other fails for each library reported
// missing. The last test starts from VersionImage, a consistent set of version sections; each case
// changes some of its bytes or switches, and Suffixes then builds the file and collects the
// suffixes to compare.
constexpr uint32_t SectionDynamicSymbols = 11;
constexpr uint32_t SectionVerdef = 0x6FFFFFFD;
constexpr uint32_t SectionVerneed = 0x6FFFFFFE;
constexpr uint32_t SectionVersym = 0x6FFFFFFF;
constexpr uint8_t SymbolTypeSection = 3;

// Overwrites two bytes in place, low byte first. at() checks the range, so a wrong offset in a
// case throws instead of writing outside the section.
void Put16(Bytes& bytes, size_t at, uint16_t value)
{
    bytes.at(at) = static_cast<uint8_t>(value);
    bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
}

void Put32(Bytes& bytes, size_t at, uint32_t value)
{
    for (unsigned i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

// readelf's name column without the " (N)" it adds after a needed version.
std::string WithoutNeedIndex(const std::string& name)
{
    // Anchored at the end, so just a closing number goes: "ext@NEED_1 (4)" becomes "ext@NEED_1".
    // Being static, the expression is compiled once and not for each symbol.
    static const std::regex needIndex(R"( \(\d+\)$)");
    return std::regex_replace(name, needIndex, "");
}

struct Reference
{
    std::string file; // a fixture name, or a full path
    // The fixture holding readelf's report for the file; the test takes its name from it, and its
    // prefix tells the machine.
    std::string readelf;
};

// googletest finds this by argument lookup and prints the file in failure messages, in place of
// the raw bytes of the struct.
void PrintTo(const Reference& reference, std::ostream* out)
{
    *out << reference.file;
}

std::vector<Reference> References()
{
    std::vector<Reference> references;
    std::istringstream list(ZENTREL_VERSION_REFERENCES);
    std::string entry;
    while (std::getline(list, entry, ','))
    {
        // Splits at the last '=', so a path may contain one itself: "/a=b/c.so=versions-arm-c"
        // gives "/a=b/c.so" and "versions-arm-c".
        const size_t equals = entry.rfind('=');
        references.push_back({entry.substr(0, equals), entry.substr(equals + 1)});
    }
    return references;
}

class ReadelfVersions : public testing::TestWithParam<Reference>
{
};

TEST_P(ReadelfVersions, EverySuffixIsTheOneReadelfAppends)
{
    const Reference& reference = GetParam();
    // A slash marks an installed library, which is read from its own path; a bare name is looked
    // up among the fixtures.
    const bool fixture = reference.file.find('/') == std::string::npos;
    const Bytes bytes = ReadFileBytes(fixture ? FixturePath(reference.file) : reference.file);
    const CELF elf(bytes.data(), bytes.size());
    const int dynsym = elf.FindSectionIndex(".dynsym");
    // The index is negative when there is no such section. This must stop the test before the
    // casts to unsigned below.
    ASSERT_GE(dynsym, 0);
    const CSymbolVersions versions(elf, static_cast<unsigned>(dynsym));
    ASSERT_TRUE(versions.HasVersions());
    const ELFSECTIONHEADER& table = *elf.GetSectionHeader(static_cast<unsigned>(dynsym));
    const CByteRange entries = elf.GetSectionBytes(static_cast<unsigned>(dynsym));

    const ReadelfReport report = ReadReadelf(FixturePath(reference.readelf));
    // One row per symbol, or a report cut short would pass by comparing fewer of them.
    ASSERT_EQ(report.symbols.size(), entries.size / sizeof(ELFSYMBOL));
    unsigned suffixed = 0;
    for (const ReadelfSymbol& row : report.symbols)
    {
        ELFSYMBOL symbol;
        // Copied out because the section bytes carry no promise of the alignment an ELFSYMBOL
        // needs.
        std::memcpy(&symbol, entries.data + row.index * sizeof(ELFSYMBOL), sizeof(symbol));
        const std::string suffix = versions.GetSuffix(row.index);
        std::string name = elf.GetString(table.sh_link, symbol.st_name);
        // readelf names an unnamed section symbol after its section.
        if (name.empty() && (symbol.st_info & 0xF) == SymbolTypeSection)
            name = elf.GetSectionName(symbol.st_shndx);
        // GetSuffix is compared without the need number, so that number is taken off readelf's
        // side before the two are matched.
        EXPECT_EQ(name + suffix, WithoutNeedIndex(row.name)) << "symbol " << row.index;
        suffixed += !suffix.empty();
    }
    // Versioned names are what these files are here for.
    EXPECT_GT(suffixed, 0u);
}

// googletest wants unique test names, so two references must not share a report name.
INSTANTIATE_TEST_SUITE_P(Files, ReadelfVersions, testing::ValuesIn(References()),
                         [](const testing::TestParamInfo<Reference>& info) { return TestNameOf(info.param.readelf); });

TEST(ReadelfVersionsCorpus, LibrariesOfThreeMachinesAreCompared)
{
    unsigned machines = 0;
    // The break leaves the loop over references, so a machine counts once however many libraries
    // it has, and 3 means that none is without one.
    for (const char* machine : {"i386", "arm", "mipsel"})
        for (const Reference& reference : References())
            if (reference.readelf.find(std::string("versions-") + machine) == 0)
            {
                ++machines;
                break;
            }
    EXPECT_EQ(machines, 3u) << ZENTREL_VERSION_REFERENCES;
}

// Every library the comparison names is installed; one that is not fails
// here with the Debian package that installs it.
TEST(ReadelfVersionsCorpus, EveryLibraryIsInstalled)
{
    // The first matching row wins. A row with an empty library stands for any other file in its
    // folder, so it has to follow the rows that name a library there: libz.so.1 would match the
    // libc6 row too if that came first.
    const struct
    {
        const char* folder;
        const char* library;
        const char* package;
    } packages[] = {
        {"/usr/lib/i386-linux-gnu/", "libstdc++.so.6", "libstdc++6:i386"},
        {"/usr/lib/i386-linux-gnu/", "libz.so.1", "zlib1g:i386"},
        {"/usr/lib/i386-linux-gnu/", "libgcc_s.so.1", "libgcc-s1:i386"},
        {"/usr/lib/i386-linux-gnu/", "libcrypto.so.3", "libssl3:i386"},
        {"/usr/lib/i386-linux-gnu/", "libssl.so.3", "libssl3:i386"},
        {"/usr/lib/i386-linux-gnu/", "", "libc6:i386"},
        {"/usr/arm-linux-gnueabihf/", "", "libc6-armhf-cross"},
        {"/usr/mipsel-linux-gnu/", "", "libc6-mipsel-cross"},
    };
    std::istringstream missing(ZENTREL_VERSION_MISSING);
    std::string path;
    // An empty list gives no entries, and the test passes without entering the loop.
    while (std::getline(missing, path, ','))
    {
        const char* package = "(unknown)";
        for (const auto& p : packages)
            if (path.compare(0, std::strlen(p.folder), p.folder) == 0 &&
                (*p.library == 0 || path.substr(path.rfind('/') + 1) == p.library))
            {
                package = p.package;
                break;
            }
        // Does not end the test, so one run reports all the missing libraries.
        ADD_FAILURE() << path << " is missing: install the Debian package " << package;
    }
}

// A ".dynsym" of six symbols with its versions, laid out as a linker does:
//   0 null, 1 "fn" defined, 2 "V1" the version's own absolute symbol,
//   3 "ext" undefined, 4 "data" defined with a needed version (a copy),
//   5 "other" defined.
// ".gnu.version_d": index 1 "lib.so" (BASE), 2 "V1", 3 "V2", each entry
// followed by its one auxiliary entry (28 bytes a pair).
// ".gnu.version_r": "dep.so" needing NEED_1 as 4 and NEED_2 as 5.
struct VersionImage
{
    // Two bytes per symbol, low byte first: versions 0, 2, 2, 4, 5 and 3 for symbols 0 to 5.
    Bytes versym = Bytes{0, 0, 2, 0, 2, 0, 4, 0, 5, 0, 3, 0};
    Bytes verdef;
    Bytes verneed;
    CStringTable strings;
    std::vector<ELFSYMBOL> symbols;
    bool withVerdef = true;
    bool withVerneed = true;
    // When false, .gnu.version is linked to the string table instead, so it no longer belongs to
    // the symbols being asked about.
    bool versymLinksDynsym = true;

    // A 20-byte definition and its 8-byte name entry. The chain offsets below are derived from it.
    static constexpr size_t DefinitionPair = 28;
    static constexpr size_t FirstNeedAux = 16;
    static constexpr size_t NeedAux = 16;

    VersionImage()
    {
        // 0 is the undefined section index and 0xFFF1 is SHN_ABS. The 5 is an ordinary index that
        // makes a symbol count as defined.
        const uint16_t defined = 5, undefined = 0, absolute = 0xFFF1;
        symbols.push_back(ELFSYMBOL());
        for (auto [name, index] : std::vector<std::pair<const char*, uint16_t>>{
                 {"fn", defined}, {"V1", absolute}, {"ext", undefined}, {"data", defined}, {"other", defined}})
        {
            ELFSYMBOL symbol = ELFSYMBOL();
            symbol.st_name = strings.Add(name);
            symbol.st_shndx = index;
            symbol.st_info = 0x12;
            symbols.push_back(symbol);
        }
        // Version 2 shares its string with symbol 2, which is therefore named exactly like its own
        // version; the cases expect no suffix on it.
        const struct
        {
            uint16_t flags, index;
            uint32_t name;
        } definitions[] = {{1, 1, strings.Add("lib.so")}, {0, 2, symbols[2].st_name}, {0, 3, strings.Add("V2")}};
        for (size_t i = 0; i < 3; ++i)
        {
            // Fields of a pair by offset: version 0, flags 2, index 4, count 6, hash 8, name entry
            // 12, next 16; then the name at 20 and the next name at 24. The hash and the next name
            // stay 0.
            Bytes pair(DefinitionPair, 0);
            Put16(pair, 0, 1);
            Put16(pair, 2, definitions[i].flags);
            Put16(pair, 4, definitions[i].index);
            Put16(pair, 6, 1);
            Put32(pair, 12, 20);
            // Offsets count from the entry itself, so each step is 28, and 0 marks the last of the
            // three.
            Put32(pair, 16, i + 1 < 3 ? DefinitionPair : 0);
            Put32(pair, 20, definitions[i].name);
            verdef.insert(verdef.end(), pair.begin(), pair.end());
        }
        // One file entry of 16 bytes and two needs of 16 make 48. The file entry's own next, at
        // 12, stays 0 because there is no second file.
        verneed.assign(FirstNeedAux + 2 * NeedAux, 0);
        Put16(verneed, 0, 1);
        Put16(verneed, 2, 2);
        Put32(verneed, 4, strings.Add("dep.so"));
        Put32(verneed, 8, FirstNeedAux);
        const std::pair<uint16_t, const char*> needs[] = {{4, "NEED_1"}, {5, "NEED_2"}};
        for (size_t i = 0; i < 2; ++i)
        {
            // Within a need, the version index is at 6, the name at 8 and the next at 12; the hash
            // and flags stay 0.
            const size_t at = FirstNeedAux + i * NeedAux;
            Put16(verneed, at + 6, needs[i].first);
            Put32(verneed, at + 8, strings.Add(needs[i].second));
            Put32(verneed, at + 12, i == 0 ? NeedAux : 0);
        }
    }

    // Offsets of fields in the sections above.
    static size_t Definition(size_t i, size_t field) { return i * DefinitionPair + field; }
    // Reaches past the definition into its name entry, whose first field is the string offset.
    static size_t DefinitionName(size_t i) { return i * DefinitionPair + 20; }
    // i counts the needed versions, not files. The file entry before them has no helper, so the
    // cases use its plain offsets 8 and 12.
    static size_t Need(size_t i, size_t field) { return FirstNeedAux + i * NeedAux + field; }

    // Builds a new file from the current members, so changes must be made before the call.
    // hasVersions is an output, set on each call.
    std::vector<std::string> Suffixes(bool& hasVersions) const
    {
        CElfBuilder builder;
        const unsigned dynstr = builder.AddSection(".dynstr", ElfSectionStringTable, strings.GetBytes());
        const unsigned dynsym = builder.AddSection(".dynsym", SectionDynamicSymbols, ToBytes(symbols));
        builder.Section(dynsym).sh_link = dynstr;
        const unsigned version = builder.AddSection(".gnu.version", SectionVersym, versym);
        // This link ties the versions to a symbol table; the two optional sections link to their
        // strings instead.
        builder.Section(version).sh_link = versymLinksDynsym ? dynsym : dynstr;
        if (withVerdef)
            builder.Section(builder.AddSection(".gnu.version_d", SectionVerdef, verdef)).sh_link = dynstr;
        if (withVerneed)
            builder.Section(builder.AddSection(".gnu.version_r", SectionVerneed, verneed)).sh_link = dynstr;
        const CElfImage image = builder.Build();
        const CELF elf(image.bytes.data(), image.bytes.size());
        const CSymbolVersions versions(elf, dynsym);
        hasVersions = versions.HasVersions();
        std::vector<std::string> suffixes;
        // Goes two past the last symbol to check that such an index gives an empty suffix.
        for (unsigned i = 0; i < symbols.size() + 2; ++i)
            suffixes.push_back(versions.GetSuffix(i));
        return suffixes;
    }
};

struct VersionCase
{
    const char* what;
    std::function<void(VersionImage&)> change;
    // Symbols 0 to 5, then two indices past the table.
    std::vector<std::string> suffixes;
    bool hasVersions;
};

// version is the raw 16-bit value: the index in the low 15 bits and the hidden flag in the top
// one, so 0x8003 is index 3, hidden.
void SetVersion(VersionImage& image, unsigned symbol, uint16_t version)
{
    Put16(image.versym, symbol * 2, version);
}

TEST(SymbolVersions, ChainsAndIndicesAsReadelfReadsThem)
{
    using V = VersionImage;
    // A definition seen from a defined symbol gets "@@", or a single "@" when hidden. A needed
    // version gets "@" even on "data", which is defined.
    const std::vector<std::string> usual = {"", "@@V1", "", "@NEED_1", "@NEED_2", "@@V2", "", ""};
    // A broken link costs what lies behind it and keeps what came before. With vd_next -28 on the
    // second definition the walk returns to the start, so V1 is found and V2 at 56 is not. A
    // vd_aux out of range loses that one name, yet V2 after it is still found. Resizing versym to
    // 7 bytes leaves three whole entries, so symbols from 3 on have no version. Cutting verneed at
    // Need(1, 15) leaves 47 of 48 bytes, one too few for NEED_2.
    const VersionCase cases[] = {
        {"as linked", [](V&) {}, usual, true},
        {"hidden definition",
         [](V& v) { SetVersion(v, 1, 0x8003); },
         {"", "@V2", "", "@NEED_1", "@NEED_2", "@@V2", "", ""},
         true},
        // A needed version matches the whole value: hidden, it is unknown.
        {"hidden need", [](V& v) { SetVersion(v, 3, 0x8004); }, {"", "@@V1", "", "", "@NEED_2", "@@V2", "", ""}, true},
        {"global index on a definition",
         [](V& v) { SetVersion(v, 1, 1); },
         {"", "", "", "@NEED_1", "@NEED_2", "@@V2", "", ""},
         true},
        {"hidden global",
         [](V& v) { SetVersion(v, 1, 0x8001); },
         {"", "", "", "@NEED_1", "@NEED_2", "@@V2", "", ""},
         true},
        // Only a flag word of exactly BASE marks the file's own entry.
        {"index 1 not flagged BASE alone",
         [](V& v) {
             SetVersion(v, 1, 1);
             // Flags 3 are BASE and WEAK together, so index 1 is treated as an ordinary definition
             // and its name "lib.so" appears.
             Put16(v.verdef, V::Definition(0, 2), 3);
         },
         {"", "@@lib.so", "", "@NEED_1", "@NEED_2", "@@V2", "", ""},
         true},
        {"undefined symbol with a defined index",
         [](V& v) { SetVersion(v, 3, 2); },
         {"", "@@V1", "", "", "@NEED_2", "@@V2", "", ""},
         true},
        {"index with no definition",
         [](V& v) { SetVersion(v, 5, 9); },
         {"", "@@V1", "", "@NEED_1", "@NEED_2", "", "", ""},
         true},
        {"versym shorter than the table", [](V& v) { v.versym.resize(7); }, {"", "@@V1", "", "", "", "", "", ""}, true},
        {"vd_next back to the start",
         [](V& v) { Put32(v.verdef, V::Definition(1, 16), static_cast<uint32_t>(0 - V::DefinitionPair)); },
         {"", "@@V1", "", "@NEED_1", "@NEED_2", "", "", ""},
         true},
        {"vd_next past the end",
         [](V& v) { Put32(v.verdef, V::Definition(0, 16), 0x7FFFFFF0); },
         {"", "", "", "@NEED_1", "@NEED_2", "", "", ""},
         true},
        {"vd_next onto its own last bytes", [](V& v) { Put32(v.verdef, V::Definition(2, 16), 20); }, usual, true},
        {"vd_aux huge",
         [](V& v) { Put32(v.verdef, V::Definition(1, 12), 0xFFFFFFF8); },
         {"", "", "", "@NEED_1", "@NEED_2", "@@V2", "", ""},
         true},
        {"definition named past its strings",
         [](V& v) { Put32(v.verdef, V::DefinitionName(2), 0xFFFFFF00); },
         {"", "@@V1", "", "@NEED_1", "@NEED_2", "", "", ""},
         true},
        {"duplicate index: the first counts",
         [](V& v) { Put16(v.verdef, V::Definition(1, 4), 3); },
         {"", "", "", "@NEED_1", "@NEED_2", "@@V1", "", ""},
         true},
        {"vna_next past the end",
         [](V& v) { Put32(v.verneed, V::Need(0, 12), 0x1000); },
         {"", "@@V1", "", "@NEED_1", "", "@@V2", "", ""},
         true},
        {"vna_next back onto the file entry",
         [](V& v) { Put32(v.verneed, V::Need(0, 12), static_cast<uint32_t>(0 - V::FirstNeedAux)); },
         {"", "@@V1", "", "@NEED_1", "", "@@V2", "", ""},
         true},
        {"vn_next back to itself", [](V& v) { Put32(v.verneed, 12, 0xFFFFFFF0); }, usual, true},
        {"vn_aux huge", [](V& v) { Put32(v.verneed, 8, 0xFFFFFFF0); }, {"", "@@V1", "", "", "", "@@V2", "", ""}, true},
        {"need named past its strings",
         [](V& v) { Put32(v.verneed, V::Need(1, 8), 0xFFFFFFFF); },
         {"", "@@V1", "", "@NEED_1", "", "@@V2", "", ""},
         true},
        {"verdef cut inside its first entry",
         [](V& v) { v.verdef.resize(19); },
         {"", "", "", "@NEED_1", "@NEED_2", "", "", ""},
         true},
        {"verneed cut inside its second need",
         [](V& v) { v.verneed.resize(V::Need(1, 15)); },
         {"", "@@V1", "", "@NEED_1", "", "@@V2", "", ""},
         true},
        {"no definitions", [](V& v) { v.withVerdef = false; }, {"", "", "", "@NEED_1", "@NEED_2", "", "", ""}, true},
        {"versym only",
         [](V& v) {
             // Without both sections no index has a name, yet hasVersions stays true: it follows
             // the linked .gnu.version and not the names.
             v.withVerdef = false;
             v.withVerneed = false;
         },
         {"", "", "", "", "", "", "", ""},
         true},
        {"versym linked to another table",
         [](V& v) { v.versymLinksDynsym = false; },
         {"", "", "", "", "", "", "", ""},
         false},
    };
    for (const VersionCase& test : cases)
    {
        SCOPED_TRACE(test.what);
        // A new image for each case, so that no change carries over to the next.
        VersionImage image;
        test.change(image);
        bool hasVersions = false;
        // Has to run before the check below, since it is what fills hasVersions.
        EXPECT_EQ(image.Suffixes(hasVersions), test.suffixes);
        EXPECT_EQ(hasVersions, test.hasVersions);
    }
}

} // namespace
