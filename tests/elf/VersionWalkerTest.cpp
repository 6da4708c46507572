// The one walker of version definitions and needs under both stop rules:
// readelf -V's listing (the version pages) and readelf's lookup of a
// symbol's version (the Version column), on byte-built sections whose
// counts, steps and chains set the two apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elf/Elf.h"
#include "elf/VersionWalker.h"
#include "tests/common/ElfBuilder.h"

using namespace TestSupport;

namespace {

uint32_t Halves(uint16_t low, uint16_t high)
{
    return static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 16;
}

// Elf32_Verdef: version and flags, index and count, hash, aux, next;
// Elf32_Verdaux: name, next.
Bytes Definition(uint16_t index, uint16_t count, uint32_t aux, uint32_t next)
{
    return Words({Halves(1, 0), Halves(index, count), 0, aux, next});
}
Bytes DefinitionAux(uint32_t name, uint32_t next)
{
    return Words({name, next});
}
// Elf32_Verneed: version and count, file, aux, next; Elf32_Vernaux: hash,
// flags and other, name, next.
Bytes Need(uint16_t count, uint32_t file, uint32_t aux, uint32_t next)
{
    return Words({Halves(1, count), file, aux, next});
}
Bytes NeedAux(uint16_t other, uint32_t name, uint32_t next)
{
    return Words({0, Halves(0, other), name, next});
}

// The walk as text: per entry "index:" (a definition) or "file:" (a need),
// then the names of its auxiliary entries, comma-separated; entries
// separated by spaces.
std::string Walk(const Bytes& data, VersionSection kind, uint32_t info, const VersionStopRule& rule)
{
    const CByteRange bytes = {data.data(), static_cast<uint32_t>(data.size())};
    CVersionWalker walker(bytes, kind, info, rule);
    std::string text;
    VersionEntry entry;
    while (walker.NextEntry(entry))
    {
        text += (text.empty() ? "" : " ") +
                std::to_string(kind == VersionSection::Definitions ? entry.index : entry.file) + ":";
        VersionAux aux;
        for (bool first = true; walker.NextAux(aux); first = false)
            text += (first ? "" : ",") + std::to_string(aux.name);
    }
    return text;
}

struct WalkCase
{
    const char* name;
    VersionSection kind;
    Bytes data;
    uint32_t info;
    const char* listing; // readelf -V's walk
    const char* lookup;  // the Version column's walk
};

TEST(VersionWalker, EachUserStopsByItsRule)
{
    Bytes shared;
    for (unsigned i = 0; i < 8; ++i)
        shared = Join({shared, Need(3, 100 + i, (8 - i) * 16, i == 7 ? 0 : 16)});
    for (unsigned i = 0; i < 3; ++i)
        shared = Join({shared, NeedAux(2, 7, i == 2 ? 0 : 16)});
    const WalkCase cases[] = {
        {"well-formed definitions: the same walk", VersionSection::Definitions,
         Join({Definition(1, 1, 20, 28), DefinitionAux(1, 0), Definition(2, 2, 20, 0), DefinitionAux(8, 8),
               DefinitionAux(1, 0)}),
         2, "1:1 2:8,1", "1:1 2:8,1"},
        {"sh_info counts fewer definitions than the chain holds", VersionSection::Definitions,
         Join({Definition(1, 1, 20, 28), DefinitionAux(1, 0), Definition(2, 1, 20, 0), DefinitionAux(8, 0)}), 1, "1:1",
         "1:1 2:8"},
        // The lookup's budget is a record per entry's size: entries and
        // their names, no parents past it.
        {"a definition's vd_cnt below its chain: the listing stops at the count", VersionSection::Definitions,
         Join({Definition(3, 1, 20, 0), DefinitionAux(8, 8), DefinitionAux(9, 0), Bytes(40, 0)}), 1, "3:8", "3:8,9"},
        {"the last parent's step of 0 reads its entry again for the listing", VersionSection::Definitions,
         Join({Definition(3, 3, 20, 0), DefinitionAux(8, 8), DefinitionAux(9, 0), Bytes(40, 0)}), 1, "3:8,9,9",
         "3:8,9"},
        {"44 bytes: budgets of five records and of two", VersionSection::Definitions,
         Join({Definition(3, 3, 20, 0), DefinitionAux(8, 8), DefinitionAux(9, 8), DefinitionAux(10, 0)}), 1, "3:8,9,10",
         "3:8,9"},
        // vd_next 16: the second definition starts in the first's vd_next.
        {"vd_next shorter than an entry: the listing ends, the lookup steps", VersionSection::Definitions,
         Join({Definition(1, 1, 36, 16), Words({Halves(2, 1), 0, 20, 0}), DefinitionAux(5, 0)}), 2, "1:5", "1:5 2:5"},
        {"well-formed needs: the same walk", VersionSection::Needs,
         Join({Need(2, 1, 16, 48), NeedAux(2, 8, 16), NeedAux(3, 9, 0), Need(1, 2, 16, 0), NeedAux(4, 10, 0)}), 2,
         "1:8,9 2:10", "1:8,9 2:10"},
        {"vn_cnt below the chain: the lookup follows the chain", VersionSection::Needs,
         Join({Need(1, 1, 16, 0), NeedAux(2, 8, 16), NeedAux(3, 9, 0)}), 1, "1:8", "1:8,9"},
        {"vna_next shorter than an entry: the listing ends its chain", VersionSection::Needs,
         Join({Need(2, 1, 16, 0), NeedAux(2, 8, 4), NeedAux(3, 9, 0)}), 1, "1:8", "1:8,4"},
        {"sh_info 0: the listing reads nothing", VersionSection::Needs, Join({Need(1, 1, 16, 0), NeedAux(2, 8, 0)}), 0,
         "", "1:8"},
        // Eight needs over one chain of three: 32 records as they point,
        // 11 the section's 176 bytes allow.
        {"chains that share their entries stay within the section's budget", VersionSection::Needs, shared, 8,
         "100:7,7,7 101:7,7,7 102:7,7", "100:7,7,7 101:7,7,7 102:7,7"},
    };
    for (const WalkCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.listing, Walk(test.data, test.kind, test.info, VersionStopRule::Listing()));
        EXPECT_EQ(test.lookup, Walk(test.data, test.kind, test.info, VersionStopRule::Lookup()));
    }
}

} // namespace
