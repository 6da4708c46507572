// The document: what it makes once and shares, what it makes only for a file
// that has it, and two documents side by side; the tables' registry.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "elf/Dwarf.h"
#include "tests/common/OpenedElf.h"
#include "views/DwarfSourceNamer.h"
#include "views/ElfDocument.h"
#include "views/Tables.h"

using namespace TestSupport;

namespace {

TEST(TableRegistry, EveryTableHasOneRowOfItsOwn)
{
    std::set<std::wstring> titles;
    for (int id = static_cast<int>(ElfTable::Header); id <= static_cast<int>(ElfTable::Disassembly); ++id)
    {
        const ElfTable table = static_cast<ElfTable>(id);
        int rows = 0;
        for (const TableRow& row : GetTableRegistry())
            rows += row.id == table;
        EXPECT_EQ(rows, 1) << id;
        EXPECT_EQ(GetTableRow(table).id, table) << id;
        titles.insert(GetTableTitle(table));
    }
    EXPECT_EQ(titles.size(), GetTableRegistry().size());
    EXPECT_EQ(titles.count(L""), 0u);
}

TEST(ElfDocument, MakesWhatItSharesOnceAndOnlyForAFileThatHasIt)
{
    OpenedElf lines("dwarf5-i386.elf");
    OpenedElf plain("prog.elf");
    CElfDocument withLines(*lines.elf);
    CElfDocument without(*plain.elf);
    EXPECT_EQ(&withLines.GetImage(), lines.elf.get());
    EXPECT_EQ(without.GetSourceNamer(), nullptr);
    CSourceNamer* namer = withLines.GetSourceNamer();
    ASSERT_NE(namer, nullptr);
    EXPECT_EQ(withLines.GetSourceNamer(), namer);
    EXPECT_EQ(&withLines.GetDwarf(), &withLines.GetDwarf());

    // The line table of the document reads the document's DWARF: the rows
    // it shows are the ones the namer names.
    const std::unique_ptr<CTableModel> table = MakeTable(GetTableRow(ElfTable::SourceLines), withLines);
    ASSERT_EQ(table->GetRowCount(), withLines.GetDwarf().GetLineRows().size());
    ASSERT_GT(table->GetRowCount(), 0u);
    EXPECT_FALSE(namer->NameSource(withLines.GetDwarf().GetLineRows().front().address).empty());
}

TEST(ElfDocument, TwoDocumentsOfOneFileKeepTheirOwnState)
{
    OpenedElf first("dwarf5-i386.elf");
    OpenedElf second("dwarf5-i386.elf");
    CElfDocument left(*first.elf);
    CElfDocument right(*second.elf);
    EXPECT_FALSE(left.GetNames().demangled);
    left.GetNames().demangled = true;
    EXPECT_FALSE(right.GetNames().demangled);
    EXPECT_NE(&left.GetNames().names, &right.GetNames().names);
    EXPECT_NE(&left.GetDwarf(), &right.GetDwarf());
    EXPECT_NE(left.GetSourceNamer(), right.GetSourceNamer());
}

} // namespace
