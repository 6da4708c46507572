// Go to Address through each table's index answers as the rule does row by
// row (CTableModel's own FindAddressRow), on real files: every table of the
// registry, both symbol lists with and without a document, the memory map's
// lists; within the first rows of a table as well; relocation sections over
// one run of entries; a search stopped while its index is made.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "elf/MemoryMap.h"
#include "tests/common/Fixtures.h"
#include "tests/common/HostileFiles.h"
#include "views/AddressLookup.h"
#include "views/ElfDocument.h"
#include "views/MemoryMapTables.h"
#include "views/ShownRows.h"
#include "views/SymbolTableModel.h"
#include "views/Tables.h"

namespace {

// Addresses where an answer may change: each span's ends and either side.
std::vector<uint32_t> AddressesOf(const CTableModel& table)
{
    std::vector<uint32_t> addresses = {0, 0xFFFFFFFFu};
    const unsigned rows = table.GetRowCount();
    const unsigned stride = rows / 400 + 1;
    for (unsigned row = 0; row < rows; row += stride)
    {
        AddressSpan span;
        if (!table.GetAddressSpan(row, span))
            continue;
        for (uint32_t address : {span.start - 1, span.start, span.start + span.size - 1, span.start + span.size})
            addresses.push_back(address);
    }
    return addresses;
}

// The table's index against the rule, over all its rows and over its first
// half.
void ExpectAsTheRule(const CTableModel& table, const std::string& what)
{
    SCOPED_TRACE(what);
    ASSERT_TRUE(table.HasAddresses());
    CUnwatchedSteps steps;
    for (const unsigned rows : {table.GetRowCount(), table.GetRowCount() / 2})
        for (const uint32_t address : AddressesOf(table))
        {
            unsigned fast = 0, slow = 0;
            const bool found = table.FindAddressRow(address, rows, fast, steps);
            ASSERT_EQ(found, table.CTableModel::FindAddressRow(address, rows, slow, steps))
                << std::hex << address << " in " << std::dec << rows << " rows";
            if (found)
            {
                ASSERT_EQ(fast, slow) << std::hex << address << " in " << std::dec << rows << " rows";
            }
        }
}

class AddressRows : public testing::TestWithParam<const char*>
{
};

TEST_P(AddressRows, EachTableFindsTheRowTheRuleFinds)
{
    const std::string file = GetParam();
    const std::vector<uint8_t> bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath(file));
    CELF elf(bytes.data(), bytes.size());
    CElfDocument document(elf);
    for (const TableRow* row : GetTableRows(elf))
    {
        const std::unique_ptr<CTableModel> table = MakeTable(*row, document);
        if (table->HasAddresses())
            ExpectAsTheRule(*table, file + " " + std::string(row->title, row->title + wcslen(row->title)));
    }
    for (const char* name : {CSymbolTable::SymbolTableName, CSymbolTable::DynamicSymbolTableName})
    {
        ExpectAsTheRule(CSymbolTableModel(elf, name, &document), file + " " + name + " (document)");
        ExpectAsTheRule(CSymbolTableModel(elf, name), file + " " + name);
    }
    const CMemoryMap map(elf);
    ExpectAsTheRule(*MakeSectionSizeTable(elf, map), file + " sections by size");
    for (unsigned section = 1; section < elf.GetHeader()->e_shnum && section < 40; ++section)
        ExpectAsTheRule(CSectionSymbolTable(elf, section), file + " symbols of section " + std::to_string(section));
}

INSTANTIATE_TEST_SUITE_P(Files, AddressRows,
                         testing::Values("prog.elf", "prog.o", "shared.so", "relr.so", "cortex-m4.elf",
                                         "dwarf5-i386.elf", "riscv32.elf", "cxx-program.elf", "dynamic.elf"));

// Sections over one run of entries: each a search in the run's one index,
// and of the rows shown, the first that holds the address.
TEST(AddressRows, RelocationSectionsOverOneRunShareItsIndex)
{
    const Proof::HostileCase overlapping = Proof::MakeOverlappingRelocations(64, 40);
    CELF elf(overlapping.bytes.data(), overlapping.bytes.size());
    const std::unique_ptr<CTableModel> relocations = MakeTable(elf, ElfTable::Relocations);
    ASSERT_EQ(relocations->GetRowCount(), 64u * 40);
    ExpectAsTheRule(*relocations, "overlapping relocations");
    const CFirstRowsTable first(*relocations, 100);
    ExpectAsTheRule(first, "their first 100 rows");
    AddressSpan last;
    ASSERT_TRUE(relocations->GetAddressSpan(63, last));
    CUnwatchedSteps steps;
    unsigned row = 0;
    ASSERT_TRUE(relocations->FindAddressRow(last.start, relocations->GetRowCount(), row, steps));
    EXPECT_EQ(row, 63u);
}

struct CStopAfter final : public CWorkSteps
{
    explicit CStopAfter(unsigned long long steps)
        : left(steps)
    {
    }
    void Step() override
    {
        if (left-- == 0)
            throw 1;
    }
    unsigned long long left;
};

// Esc while the index is made (a step that throws): nothing is left half
// made, and the next search makes it whole.
TEST(AddressRows, ASearchStoppedWhileItsIndexIsMadeLeavesNoneMade)
{
    const std::vector<uint8_t> bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath("shared.so"));
    CELF elf(bytes.data(), bytes.size());
    CElfDocument document(elf);
    const CSymbolTableModel symbols(elf, CSymbolTable::DynamicSymbolTableName, &document);
    AddressSpan span;
    unsigned target = 0;
    for (unsigned row = 1; row < symbols.GetRowCount(); ++row)
        if (symbols.GetAddressSpan(row, span) && span.size > 0 && !span.marker)
        {
            target = row;
            break;
        }
    ASSERT_NE(target, 0u);
    unsigned row = 0;
    CStopAfter stop(5);
    EXPECT_THROW(symbols.FindAddressRow(span.start, symbols.GetRowCount(), row, stop), int);
    CUnwatchedSteps steps;
    ASSERT_TRUE(symbols.FindAddressRow(span.start, symbols.GetRowCount(), row, steps));
    unsigned slow = 0;
    ASSERT_TRUE(symbols.CTableModel::FindAddressRow(span.start, symbols.GetRowCount(), slow, steps));
    EXPECT_EQ(row, slow);
}

} // namespace
