// Demangled names against `c++filt -i` (the runtime's abbreviations, such as
// std::string) on a C++ object's symbols and on the dynamic symbols of the
// installed libraries, with their version suffixes as readelf shows them.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "elf/Elf.h"
#include "elf/SymbolVersions.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Readelf.h"
#include "views/Demangle.h"
#include "elf/SymbolTable.h"

using namespace TestSupport;

namespace {

constexpr uint8_t SymbolTypeSection = 3;

struct Source
{
    std::string file;      // a fixture name, or a full path
    std::string reference; // readelf's symbols through c++filt -i
    std::string table;
};

void PrintTo(const Source& source, std::ostream* out)
{
    *out << source.file;
}

// The C++ object, and the C++ library of each machine the fixtures name.
std::vector<Source> Sources()
{
    std::vector<Source> sources = {{"names.o", "names.o.symbols-demangled", CSymbolTable::SymbolTableName}};
    std::istringstream list(ZENTREL_VERSION_REFERENCES);
    std::string entry;
    while (std::getline(list, entry, ','))
    {
        const size_t equals = entry.rfind('=');
        if (entry.find("/libstdc++") != std::string::npos)
            sources.push_back({entry.substr(0, equals), entry.substr(equals + 1) + "-demangled",
                               CSymbolTable::DynamicSymbolTableName});
    }
    return sources;
}

class DemangledNames : public testing::TestWithParam<Source>
{
};

TEST_P(DemangledNames, EveryNameIsTheOneCxxFiltWrites)
{
    const Source& source = GetParam();
    const bool fixture = source.file.find('/') == std::string::npos;
    const std::vector<uint8_t> bytes = ReadFileBytes(fixture ? FixturePath(source.file) : source.file);
    const CELF elf(bytes.data(), bytes.size());
    const CSymbolTable symbols(elf, source.table.c_str());
    const int index = elf.FindSectionIndex(source.table.c_str());
    ASSERT_GE(index, 0);
    const CSymbolVersions versions(elf, static_cast<unsigned>(index));

    static const std::regex needIndex(R"( \(\d+\)$)");
    unsigned mangled = 0, rows = 0;
    for (const ReadelfSymbol& row : ReadReadelf(FixturePath(source.reference)).symbols)
    {
        if (row.table != source.table)
            continue;
        ++rows;
        const std::string name = symbols.GetName(row.index);
        // readelf names an unnamed section symbol after its section.
        if (name.empty() && (symbols.GetSymbol(row.index).st_info & 0xF) == SymbolTypeSection)
            continue;
        mangled += IsMangledName(name);
        EXPECT_EQ(DemangleName(name) + versions.GetSuffix(row.index), std::regex_replace(row.name, needIndex, ""))
            << "symbol " << row.index << " " << name;
    }
    EXPECT_EQ(rows, symbols.GetCount());
    EXPECT_GT(mangled, 0u);
}

INSTANTIATE_TEST_SUITE_P(Files, DemangledNames, testing::ValuesIn(Sources()),
                         [](const testing::TestParamInfo<Source>& info) { return TestNameOf(info.param.reference); });

TEST(DemangledNamesCorpus, TheCxxLibraryIsCompared)
{
    EXPECT_GE(Sources().size(), 2u) << ZENTREL_VERSION_REFERENCES;
}

struct NameCase
{
    const char* name;
    bool mangled;
};

TEST(Demangle, OnlyNamesStartingWithZAreMangledAndOthersComeBackAsTheyAre)
{
    const NameCase cases[] = {
        {"main", false},    {"i", false}, {"f", false},     {"_Z", false},   {"Z3fooi", false},
        {"_z3fooi", false}, {"", false},  {"_Zfoo%", true}, {"_ZZZZ", true},
    };
    for (const NameCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(IsMangledName(test.name), test.mangled);
        // None of these demangles: each is given back unchanged.
        EXPECT_EQ(DemangleName(test.name), test.name);
    }
}

} // namespace
