// Demangled names against `c++filt -i` (the runtime's abbreviations, such as
// std::string) on a C++ object's symbols and on the dynamic symbols of the
// installed libraries, with their version suffixes as readelf shows them.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>

#include "elf/Elf.h"
#include "elf/SymbolVersions.h"
#include "tests/common/Fixtures.h"
#include "tests/common/HostileFiles.h"
#include "tests/common/Readelf.h"
#include "views/Demangle.h"
#include "elf/SymbolTable.h"
#include "views/SymbolTableModel.h"
#include "views/Tables.h"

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
    std::vector<Source> sources = {
        {"names.o", "names.o.symbols-demangled", CSymbolTable::SymbolTableName},
        // ".symtab" of a linked program names its imports with their versions.
        {"cxx-program.elf", "cxx-program.elf.symbols-demangled", CSymbolTable::SymbolTableName},
    };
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
    EXPECT_GE(Sources().size(), 3u) << ZENTREL_VERSION_REFERENCES;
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

// The runtime's own demangler, unbounded: the oracle for names that finish.
std::string RuntimeDemangled(const std::string& name)
{
    int status = 0;
    char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
    const std::string result = status == 0 && text != nullptr ? text : name;
    std::free(text);
    return result;
}

using Proof::DoublingMangledName;
using Proof::EmptyPackMangledName;

// f(aaa...) with an identifier of length bytes.
std::string LongName(size_t length)
{
    const std::string digits = std::to_string(length);
    return "_Z" + digits + std::string(length, 'a') + "v";
}

struct BoundCase
{
    const char* what;
    std::string name;
    bool demangled; // else it comes back as it is
};

TEST(Demangle, ANameWithinTheBoundsDemangledAndOnePastThemAsItIs)
{
    const size_t longest = kMaxMangledLength - 7; // "_Z", four digits, "v"
    ASSERT_EQ(std::to_string(longest).size(), 4u);
    ASSERT_EQ(LongName(longest).size(), kMaxMangledLength);
    const BoundCase cases[] = {
        {"text of 53,000 bytes", DoublingMangledName(11), true},
        {"text of 106,000 bytes", DoublingMangledName(12), false},
        {"text doubling 36 times", DoublingMangledName(), false},
        // 85 bytes, 17 references: 85 * 2^17 within 2^24; one step more is not.
        {"empty pack of 5 steps", EmptyPackMangledName(5), true},
        {"empty pack of 6 steps", EmptyPackMangledName(6), false},
        {"empty pack of 40 steps", EmptyPackMangledName(), false},
        {"longest mangled name", LongName(longest), true},
        {"mangled name a byte too long", LongName(longest + 1), false},
    };
    for (const BoundCase& test : cases)
    {
        SCOPED_TRACE(test.what);
        // Compared, not printed: the texts run to thousands of bytes.
        const std::string text = DemangleName(test.name);
        if (test.demangled)
            EXPECT_TRUE(text == RuntimeDemangled(test.name) && text != test.name) << text.substr(0, 200);
        else
            EXPECT_TRUE(text == test.name) << text.substr(0, 200);
    }
    EXPECT_LE(DoublingMangledName().size(), 420u);
}

TEST(Demangle, AVersionSuffixIsKeptAfterTheDemangledName)
{
    const std::pair<std::string, std::string> cases[] = {
        {"_Znwj@GLIBCXX_3.4", "operator new(unsigned int)@GLIBCXX_3.4"},
        {"_ZdlPvj@@CXXABI_1.3.9", "operator delete(void*, unsigned int)@@CXXABI_1.3.9"},
        {"_ZN3foo3barEv.cold@V1", "foo::bar() [clone .cold]@V1"},
        {"_Znwj@", "operator new(unsigned int)@"},
        {"_Zq@GLIBCXX_3.4", "_Zq@GLIBCXX_3.4"},
        {"main@GLIBC_2.0", "main@GLIBC_2.0"},
        {"_Z@x", "_Z@x"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(DemangleName(test.first), test.second) << test.first;
}

TEST(DemangledNames, EachNameIsDemangledOnceAndFoundWhereItLies)
{
    // Two copies of one name at different places, a plain name, a bomb.
    const std::string bomb = DoublingMangledName();
    const std::string bytes = std::string("_Z3fooi") + '\0' + "_Z3fooi" + '\0' + "main" + '\0' + bomb;
    const char* first = bytes.data();
    const char* second = first + 8;
    CDemangledNames names;
    const std::string* text = names.Find(first, 7);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, "foo(int)");
    EXPECT_EQ(names.Find(first, 7), text);
    EXPECT_EQ(names.Find(second, 7), text) << "the same name, not demangled again";
    EXPECT_EQ(names.Find(std::string("_Z3fooi")), text);
    EXPECT_EQ(names.GetDemangledCount(), 1u);
    // A shorter name at the same place is another name.
    EXPECT_EQ(names.Find(first, 5), nullptr);
    EXPECT_EQ(names.Find(first + 16, 4), nullptr);
    EXPECT_EQ(names.Find(first + 21, bomb.size()), nullptr);
    EXPECT_EQ(names.Find(nullptr, 0), nullptr);
    const size_t known = names.GetDemangledCount();
    EXPECT_EQ(names.Find(first + 21, bomb.size()), nullptr);
    EXPECT_EQ(names.GetDemangledCount(), known) << "the bomb is not tried again";
    names.Clear();
    EXPECT_EQ(names.GetDemangledCount(), 0u);
    ASSERT_NE(names.Find(second, 7), nullptr);
    EXPECT_EQ(*names.Find(second, 7), "foo(int)");
}

// The symbol list and "Relocations" of one document share its names: each
// C++ name of the file is demangled once for both, and a table shares the
// names it is given even when it was demangled before.
TEST(DemangledNames, TheSymbolListAndTheRelocationsShareTheDocumentsNames)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("mangled.o"));
    const CELF elf(bytes.data(), bytes.size());
    CSymbolTableModel symbols(elf, CSymbolTable::SymbolTableName);
    const auto relocations = MakeTable(elf, ElfTable::Relocations);
    std::set<std::string> distinct;
    for (unsigned row = 0; row < symbols.GetTable().GetCount(); ++row)
    {
        const std::string name = symbols.GetTable().GetName(row);
        if (DemangleName(name) != name)
            distinct.insert(name);
    }
    ASSERT_GE(distinct.size(), 2u);

    CDemangledNames names;
    ASSERT_TRUE(relocations->SetDemangled(true));
    relocations->ShareDemangledNames(names);
    symbols.ShareDemangledNames(names);
    const unsigned name = 5;
    ASSERT_EQ(relocations->GetColumnHeader(name), std::wstring(L"Symbol Name"));
    unsigned demangled = 0;
    for (unsigned row = 0; row < relocations->GetRowCount(); ++row)
        demangled += relocations->GetCellText(row, name).find(L"(") != std::wstring::npos;
    EXPECT_GT(demangled, 0u);
    EXPECT_GT(names.GetDemangledCount(), 0u);
    ASSERT_TRUE(symbols.SetDemangled(true));
    EXPECT_EQ(names.GetDemangledCount(), distinct.size()) << "the symbols found the relocations' names demangled";
    // Off and on again: nothing is demangled twice.
    EXPECT_TRUE(symbols.SetDemangled(false));
    EXPECT_TRUE(symbols.SetDemangled(true));
    EXPECT_EQ(names.GetDemangledCount(), distinct.size());
}

} // namespace
