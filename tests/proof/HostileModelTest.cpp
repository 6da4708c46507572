// Every hostile file through the model and the page texts, in the native
// build under ASan and UBSan: whatever the header says, nothing handed out
// may reach outside the file buffer, and a refusal carries a fixed message.
#include <cstdio>
#include <cwchar>
#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "elf/BuildComparison.h"
#include "elf/Disassembly.h"
#include "elf/ElfFile.h"
#include "elf/SymbolVersions.h"
#include "elf/VersionTables.h"
#include "framework/PtrStream.h"
#include "framework/StdStream.h"
#include "framework/Text.h"
#include "tests/common/Fixtures.h"
#include "tests/common/HostileFiles.h"
#include "views/CompareTables.h"
#include "views/ElfTexts.h"
#include "elf/SymbolTable.h"
#include "views/ShownRows.h"
#include "views/SymbolTableModel.h"
#include "views/Tables.h"

namespace {

using Proof::HostileCase;

// Rows of a table read whole: the first ones and the last ones, so that a
// million rows cost what a hundred do.
const unsigned FirstRows = 64;
const unsigned LastRows = 8;

uint64_t BytesOfType(const CELF& elf, uint32_t type, uint32_t otherType)
{
    uint64_t bytes = 0;
    for (unsigned i = 0; i < elf.GetSectionCount(); ++i)
    {
        const uint32_t found = elf.GetSectionHeader(i)->sh_type;
        if (found == type || found == otherType)
            bytes += elf.GetSectionFileSize(i);
    }
    return bytes;
}

// Every table the list pages would show: each cell, sort key, span and
// name of its bounded rows, and row counts that the file's bytes back.
void ShowTables(const CELF& elf)
{
    uint64_t noteBytes = BytesOfType(elf, 7, 7);
    for (unsigned j = 0; j < elf.GetProgramCount() && noteBytes == 0; ++j)
    {
        const ELFPROGRAMHEADER& segment = *elf.GetProgramHeader(j);
        if (segment.p_type == 4)
            noteBytes += elf.GetFileBytes(segment.p_offset, segment.p_filesz).size;
    }
    const struct
    {
        ElfTable table;
        uint64_t maxRows;
    } tables[] = {
        {ElfTable::Sections, elf.GetSectionCount()},
        {ElfTable::Segments, elf.GetProgramCount()},
        {ElfTable::Dynamic, BytesOfType(elf, 6, 6) / 8},
        // A RELR word gives 31 addresses at most.
        {ElfTable::Relocations, BytesOfType(elf, 4, 9) / 8 + BytesOfType(elf, 19, 19) / 4 * 31},
        {ElfTable::Notes, noteBytes / 12},
        // A row takes an opcode byte at least, of sections that may inflate.
        {ElfTable::SourceLines, uint64_t(elf.GetFileLength()) * 1032 + 16},
        {ElfTable::CompilationUnits, uint64_t(elf.GetFileLength()) * 1032 / 8 + 16},
        // A row takes a byte of an attribute section at least.
        {ElfTable::Attributes, uint64_t(elf.GetFileLength()) + 16},
        // A row takes a byte of code at least; a section adds two notes at
        // most, the file one.
        {ElfTable::Disassembly, CDisassembly::CodeBytes(elf) + 2 * uint64_t(elf.GetSectionCount()) + 1},
    };
    for (const auto& entry : tables)
    {
        const std::unique_ptr<CTableModel> table = MakeTable(elf, entry.table);
        ASSERT_NE(table, nullptr);
        const unsigned rows = table->GetRowCount();
        EXPECT_LE(rows, entry.maxRows) << Framework::ToNarrow(GetTableTitle(entry.table));
        if (!HasTable(elf, entry.table))
        {
            EXPECT_EQ(rows, 0u) << Framework::ToNarrow(GetTableTitle(entry.table));
        }
        // The second pass with names demangled, in the tables that have them.
        const int passes = table->HasDemangledNames() ? 2 : 1;
        for (int pass = 0; pass < passes; ++pass)
        {
            table->SetDemangled(pass == 1);
            for (unsigned row = 0; row < rows; ++row)
            {
                if (row == FirstRows && rows > FirstRows + LastRows)
                    row = rows - LastRows;
                for (unsigned column = 0; column < table->GetColumnCount(); ++column)
                {
                    table->GetCellText(row, column);
                    table->GetSortNumber(row, column);
                }
                AddressSpan span;
                if (table->GetAddressSpan(row, span))
                    table->GetAddressName(row);
            }
        }
        EXPECT_EQ(table->GetCellText(rows, 0), L"");
    }
}

// The file beside another build, as the Compare page shows them: the file
// against itself (every row the same) and each way against a fixture.
void ShowComparisons(const CELF& elf)
{
    static const std::vector<uint8_t> other = TestSupport::ReadFileBytes(TestSupport::FixturePath("prog.elf"));
    const CELF fixture(other.data(), other.size());
    const struct
    {
        const CELF& oldFile;
        const CELF& newFile;
    } pairs[] = {{elf, elf}, {elf, fixture}, {fixture, elf}};
    for (const auto& pair : pairs)
    {
        const CBuildComparison comparison(pair.oldFile, pair.newFile);
        if (&pair.oldFile == &pair.newFile)
        {
            for (const SymbolChange& row : comparison.GetSymbols())
                EXPECT_EQ(comparison.GetStatus(row), ChangeStatus::Same);
        }
        // Rows are a symbol or a section of either file at most.
        EXPECT_LE(comparison.GetSections().size(),
                  size_t(pair.oldFile.GetSectionCount()) + pair.newFile.GetSectionCount());
        for (auto make : {&MakeSectionChangeTable, &MakeSymbolChangeTable})
        {
            const std::unique_ptr<CTableModel> table = make(comparison, true);
            const unsigned rows = table->GetRowCount();
            for (unsigned row = 0; row < rows; ++row)
            {
                if (row == FirstRows && rows > FirstRows + LastRows)
                    row = rows - LastRows;
                for (unsigned column = 0; column < table->GetColumnCount(); ++column)
                {
                    table->GetCellText(row, column);
                    table->GetSortNumber(row, column);
                }
            }
        }
    }
}

// Reads everything the four pages and the tree would show. Every byte a
// section offers is touched, so the sanitizer sees any read past the buffer.
void ShowEverything(const CElfFile& file)
{
    const uint8_t* begin = file.GetFileData();
    const uint8_t* end = begin + file.GetFileDataLength();
    const ELFHEADER& header = *file.GetHeader();
    GetHeaderTexts(header);
    unsigned checksum = 0;
    // Sections over the same bytes: those are touched once.
    std::set<std::pair<const uint8_t*, uint32_t>> touched;
    for (unsigned i = 0; i < file.GetSectionCount(); ++i)
    {
        const ELFSECTIONHEADER* section = file.GetSectionHeader(i);
        ASSERT_NE(section, nullptr) << "section " << i;
        GetSectionTexts(*section);
        Framework::ToWide(file.GetSectionName(i));
        const uint8_t* data = file.GetSectionData(i);
        const uint32_t size = file.GetSectionFileSize(i);
        EXPECT_LE(size, section->sh_size) << "section " << i;
        if (size == 0)
            continue;
        ASSERT_NE(data, nullptr) << "section " << i;
        ASSERT_TRUE(data >= begin && size <= static_cast<std::size_t>(end - data)) << "section " << i;
        if (!touched.insert({data, size}).second)
            continue;
        for (uint32_t at = 0; at < size; ++at)
            checksum += data[at];
    }
    EXPECT_EQ(file.GetSectionHeader(file.GetSectionCount()), nullptr);
    for (unsigned j = 0; j < file.GetProgramCount(); ++j)
    {
        const ELFPROGRAMHEADER* segment = file.GetProgramHeader(j);
        ASSERT_NE(segment, nullptr) << "segment " << j;
        GetSegmentTexts(*segment);
    }
    EXPECT_EQ(file.GetProgramHeader(file.GetProgramCount()), nullptr);
    file.FindSection(".strtab");
    const CSymbolTable symbols(file);
    for (unsigned s = 0; s < symbols.GetCount(); ++s)
        GetSymbolTexts(symbols, s);
    const int dynsym = file.FindSectionIndex(CSymbolTable::DynamicSymbolTableName);
    if (dynsym >= 0)
    {
        const CSymbolVersions versions(file, static_cast<unsigned>(dynsym));
        const CSymbolTable dynamic(file, CSymbolTable::DynamicSymbolTableName);
        for (unsigned s = 0; s <= dynamic.GetCount(); ++s)
            checksum += static_cast<unsigned>(versions.GetSuffix(s).size());
    }
    ShowTables(file);
    ShowComparisons(file);
    (void)checksum;
}

void RunCase(const HostileCase& hostile)
{
    SCOPED_TRACE(hostile.name);
    Framework::CPtrStream stream(hostile.bytes.data(), hostile.bytes.size());
    try
    {
        const CElfFile file(stream);
        EXPECT_NE(hostile.outcome, HostileCase::Refused) << "opened; expected \"" << hostile.message << "\"";
        ShowEverything(file);
    }
    catch (const std::runtime_error& error)
    {
        if (hostile.outcome == HostileCase::Refused)
            EXPECT_EQ(error.what(), hostile.message);
        else if (hostile.outcome == HostileCase::Opens)
            ADD_FAILURE() << "refused with \"" << error.what() << "\"";
        else
            EXPECT_TRUE(Proof::IsFixedMessage(error.what())) << error.what();
    }
}

class HostileModel : public testing::TestWithParam<std::string>
{
};

TEST_P(HostileModel, StructureCasesStayInsideTheFile)
{
    const auto bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath(GetParam()));
    const std::vector<HostileCase> cases = Proof::MakeStructureCases(GetParam(), bytes);
    // A generator that makes nothing would pass every fixture unseen.
    ASSERT_FALSE(cases.empty());
    for (const HostileCase& hostile : cases)
        RunCase(hostile);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HostileModel, testing::ValuesIn(TestSupport::FixtureNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return TestSupport::TestNameOf(info.param);
                         });

// The fixtures with DWARF: lengths past their sections, DIEs that nest to
// the end of their unit, compressed sections whose sizes lie, an object's
// relocations that lie.
TEST(HostileModelDwarf, BrokenDwarfStaysInsideItsSections)
{
    for (const char* name : {"dwarf5-i386.elf", "dwarf4-i386.elf", "compressed-i386.elf", "dwarf-riscv32.o"})
    {
        const auto bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath(name));
        const std::vector<HostileCase> cases = Proof::MakeDwarfCases(name, bytes);
        ASSERT_FALSE(cases.empty()) << name;
        for (const HostileCase& hostile : cases)
            RunCase(hostile);
    }
    // And the DWARF made byte by byte that stops the pages part way.
    const std::vector<HostileCase> pages = Proof::MakeDwarfPageCases();
    ASSERT_FALSE(pages.empty());
    for (const HostileCase& hostile : pages)
        RunCase(hostile);
}

// The versioned fixtures: their version chains broken one step at a time.
TEST(HostileModelVersions, BrokenChainsStayInsideTheirSections)
{
    for (const char* name : {"libversioned.so", "versioned-user.elf"})
    {
        const auto bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath(name));
        const std::vector<HostileCase> cases = Proof::MakeVersionCases(name, bytes);
        ASSERT_FALSE(cases.empty()) << name;
        for (const HostileCase& hostile : cases)
            RunCase(hostile);
    }
}

// Attribute sections readelf calls corrupt: each says so in a row of its
// own, with readelf's words.
TEST(HostileModelAttributes, CorruptSectionsSaySo)
{
    const std::set<std::wstring> problems = {
        L"Section past the end of the file",
        L"Corrupt MIPS ABI Flags section",
        L"Bad attribute length",
        L"Attribute length too small",
        L"Corrupt attribute section name",
        L"Tag section ends prematurely",
        L"Unused bytes at end of section",
        L"Bad subsection length",
        L"End of data whilst reading LEB",
        L"LEB value too large",
        L"Corrupt tag",
    };
    const std::vector<HostileCase> cases = Proof::MakeAttributeCases();
    ASSERT_FALSE(cases.empty());
    for (const HostileCase& hostile : cases)
    {
        RunCase(hostile);
        SCOPED_TRACE(hostile.name);
        Framework::CPtrStream stream(hostile.bytes.data(), hostile.bytes.size());
        const CElfFile file(stream);
        ASSERT_TRUE(HasTable(file, ElfTable::Attributes));
        const std::unique_ptr<CTableModel> table = MakeTable(file, ElfTable::Attributes);
        unsigned said = 0;
        for (unsigned row = 0; row < table->GetRowCount(); ++row)
            if (problems.count(table->GetCellText(row, 2)) != 0 && !table->GetCellText(row, 3).empty())
                ++said;
        EXPECT_GE(said, 1u);
    }
}

// Code that no decoder reads as it claims: rows that cover the code's bytes
// in the file one after the other, every row's text made, or a note that
// says what is wrong.
TEST(HostileModelDisassembly, RowsOrALine)
{
    const std::vector<HostileCase> cases = Proof::MakeDisassemblyCases();
    ASSERT_FALSE(cases.empty());
    for (const HostileCase& hostile : cases)
    {
        RunCase(hostile);
        SCOPED_TRACE(hostile.name);
        Framework::CPtrStream stream(hostile.bytes.data(), hostile.bytes.size());
        const CElfFile file(stream);
        ASSERT_TRUE(HasTable(file, ElfTable::Disassembly));
        const CDisassembly code(file);
        unsigned notes = 0;
        for (const CDisassembly::Section& section : code.GetSections())
        {
            uint32_t next = 0;
            for (uint32_t row = section.firstRow; row < section.firstRow + section.rowCount; ++row)
            {
                const DisassemblyRow record = code.GetRow(row);
                DisassembledText text;
                code.Decode(row, text);
                EXPECT_FALSE(text.mnemonic.empty());
                if (record.kind == RowNote)
                {
                    ++notes;
                    continue;
                }
                ASSERT_EQ(record.offset, next);
                next += record.length;
            }
            EXPECT_TRUE(next == section.size || notes != 0) << section.name;
        }
        EXPECT_GT(code.GetRowCount(), 0u);
    }
}

TEST(HostileModelIdent, MagicClassAndEncodingDecideAlone)
{
    const auto bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath("hello.o"));
    const std::vector<HostileCase> cases = Proof::MakeIdentCases("hello.o", bytes);
    ASSERT_FALSE(cases.empty());
    for (const HostileCase& hostile : cases)
        RunCase(hostile);
}

TEST(HostileModelTables, AMillionRelocationsAreReadOnDemand)
{
    const HostileCase many = Proof::MakeManyRelocations(1000000);
    RunCase(many);
    Framework::CPtrStream stream(many.bytes.data(), many.bytes.size());
    const CElfFile file(stream);
    const std::unique_ptr<CTableModel> table = MakeTable(file, ElfTable::Relocations);
    ASSERT_EQ(table->GetRowCount(), 1000000u);
    EXPECT_EQ(table->GetCellText(999999, 1), L"0x003D18FC"); // 0x1000 + 4 * 999999
    EXPECT_EQ(table->GetCellText(999998, 5), L"_ZN4many11relocationsEv");
    EXPECT_TRUE(table->SetDemangled(true));
    EXPECT_EQ(table->GetCellText(999998, 5), L"many::relocations()");
}

// Records over shared bytes: 300 RELR headers over one 4 MiB section, the
// same bytes or each a word further on, read through one count of the
// words; version definitions sharing 65,535 parents of 4 KB names show their
// first parents, then "...".
TEST(HostileModelTables, SharedBytesAreReadOnce)
{
    for (bool shifted : {false, true})
    {
        const HostileCase relr = Proof::MakeSharedRelr(300, 4 << 20, shifted);
        SCOPED_TRACE(relr.name);
        RunCase(relr);
        Framework::CPtrStream stream(relr.bytes.data(), relr.bytes.size());
        const CElfFile file(stream);
        const std::unique_ptr<CTableModel> table = MakeTable(file, ElfTable::Relocations);
        // An address word and a bitmap of one bit every 8 bytes: two rows.
        const uint64_t perSection = (4 << 20) / 8 * 2;
        EXPECT_EQ(table->GetTotalRowCount(), shifted ? 300 * perSection - 299 * 300 / 2 : 300 * perSection);
        // The last row: the bitmap's address after the last address word.
        const uint32_t last = 0x10000 + ((4 << 20) - 8) * 16 + 4;
        wchar_t text[16];
        std::swprintf(text, 16, L"0x%08X", last);
        EXPECT_EQ(table->GetCellText(table->GetRowCount() - 1, 1), text);
    }
    for (unsigned definitions : {1u, 3u})
    {
        const HostileCase versions = Proof::MakeSharedVersionParents(definitions, 65535, 4095);
        SCOPED_TRACE(versions.name);
        RunCase(versions);
        Framework::CPtrStream stream(versions.bytes.data(), versions.bytes.size());
        const CElfFile file(stream);
        const std::unique_ptr<CTableModel> table = MakeTable(file, ElfTable::VersionDefinitions);
        ASSERT_EQ(table->GetRowCount(), definitions);
        for (unsigned row = 0; row < definitions; ++row)
        {
            const std::wstring parents = table->GetCellText(row, 3);
            EXPECT_LE(parents.size(), MaxVersionParentText + 4096 + 4);
            EXPECT_GE(parents.size(), MaxVersionParentText);
            EXPECT_EQ(parents.substr(parents.size() - 4), L" ...");
        }
    }
}

// A subsection's vendor named in 64 KiB over 64 KiB of bytes dumped, a row
// per 16: every row shows the vendor, cut as names are, which the table
// holds once.
TEST(HostileModelTables, AttributeRowsShareTheirVendor)
{
    const HostileCase attributes = Proof::MakeLongAttributeVendor(0x10000, 0x10000);
    RunCase(attributes);
    Framework::CPtrStream stream(attributes.bytes.data(), attributes.bytes.size());
    const CElfFile file(stream);
    const std::unique_ptr<CTableModel> table = MakeTable(file, ElfTable::Attributes);
    // "File Attributes", then the dump.
    ASSERT_EQ(table->GetRowCount(), 1u + 0x10000 / 16);
    for (unsigned row : {0u, 1u, table->GetRowCount() - 1})
    {
        EXPECT_EQ(table->GetCellText(row, 0), L".ARM.attributes");
        EXPECT_EQ(table->GetCellText(row, 1), std::wstring(CELF::MaxStringLength, L'v') + L"...");
    }
    EXPECT_EQ(table->GetCellText(1, 2), L"Unknown attribute");
}

// Relocation sections over one shared run of entries claim more rows than
// a list holds, even more than 32 bits number: the table numbers what it
// can, the page shows the first rows and its line tells the whole count.
TEST(HostileModelTables, OverlappingRelocationsTellTheirWholeCount)
{
    const std::vector<HostileCase> cases = Proof::MakeHugeTableCases();
    ASSERT_EQ(cases.size(), 2u);
    const char* const lines[] = {
        "This table has 2,147,614,720 rows; the list shows the first 100,000,000.",
        "This table has 4,295,229,440 rows; the list shows the first 100,000,000.",
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const HostileCase& huge = cases[i];
        SCOPED_TRACE(huge.name);
        EXPECT_LT(huge.bytes.size(), 4u << 20);
        RunCase(huge);
        Framework::CPtrStream stream(huge.bytes.data(), huge.bytes.size());
        const CElfFile file(stream);
        // Every section's whole entries, as the file's headers claim them.
        const uint64_t claimed = BytesOfType(file, 9, 9) / 8;
        const uint64_t run = file.GetSectionFileSize(file.GetSectionCount() - 1) / 8;
        ASSERT_GT(claimed, 0x80000000u);
        std::unique_ptr<CTableModel> table = MakeTable(file, ElfTable::Relocations);
        EXPECT_EQ(table->GetTotalRowCount(), claimed);
        const unsigned numbered = table->GetRowCount();
        EXPECT_EQ(numbered, std::min<uint64_t>(claimed, 0xFFFFFFFEu));
        // The last row numbered is an entry of the run like any other.
        const unsigned last = numbered - 1;
        char offset[16];
        std::snprintf(offset, sizeof(offset), "0x%08X", static_cast<unsigned>(0x1000 + 4 * (last % run)));
        EXPECT_EQ(Framework::ToNarrow(table->GetCellText(last, 1)), offset);
        EXPECT_EQ(table->GetCellText(last, 0), L".rel.dyn");
        EXPECT_EQ(table->GetCellText(numbered, 1), L"");

        const std::unique_ptr<CTableModel> shown = ShownRowsOf(std::move(table));
        EXPECT_EQ(shown->GetRowCount(), kMaxShownRows);
        EXPECT_EQ(shown->GetTotalRowCount(), claimed);
        EXPECT_EQ(Framework::ToNarrow(ShownRowsLine(shown->GetTotalRowCount(), shown->GetRowCount())), lines[i]);
    }
}

// Billions of rows over one run of entries that name a plain symbol: the
// names switch answers after a bounded look, and every name stays as it is.
TEST(HostileModelTables, OverlappingRelocationsSwitchNamesWithoutWalkingEveryRow)
{
    HostileCase huge = Proof::MakeHugeTableCases().back();
    const std::string mangled = "_ZN4many11relocationsEv";
    const auto at = std::search(huge.bytes.begin(), huge.bytes.end(), mangled.begin(), mangled.end());
    ASSERT_NE(at, huge.bytes.end());
    *at = 'x';
    Framework::CPtrStream stream(huge.bytes.data(), huge.bytes.size());
    const CElfFile file(stream);
    const std::unique_ptr<CTableModel> table = MakeTable(file, ElfTable::Relocations);
    const unsigned last = table->GetRowCount() - 1;
    table->SetDemangled(true);
    for (unsigned row : {0u, 2u, last - 1})
        EXPECT_EQ(table->GetCellText(row, 5), L"xZN4many11relocationsEv") << row;
    table->SetDemangled(false);
    EXPECT_EQ(table->GetCellText(0, 5), L"xZN4many11relocationsEv");
}

// Every name but the real one shows as it is in the file, demangled or not:
// in both symbol lists and in "Relocations".
TEST(HostileModelNames, DemanglingBombsShowAsTheyAre)
{
    const HostileCase bombs = Proof::MakeDemanglingBombs();
    RunCase(bombs);
    Framework::CPtrStream stream(bombs.bytes.data(), bombs.bytes.size());
    const CElfFile file(stream);
    for (const char* name : {CSymbolTable::SymbolTableName, CSymbolTable::DynamicSymbolTableName})
    {
        CSymbolTableModel symbols(file, name);
        ASSERT_GT(symbols.GetRowCount(), 1000u);
        EXPECT_TRUE(symbols.SetDemangled(true)) << name;
        for (unsigned row = 0; row < symbols.GetRowCount(); ++row)
        {
            const std::string raw = symbols.GetTable().GetName(row);
            ASSERT_EQ(Framework::ToNarrow(symbols.GetCellText(row, 0)),
                      raw == Proof::RealMangledName ? Proof::RealDemangledName : raw)
                << row;
        }
    }
    const std::unique_ptr<CTableModel> relocations = MakeTable(file, ElfTable::Relocations);
    std::vector<std::wstring> shown;
    for (unsigned row = 0; row < relocations->GetRowCount(); ++row)
        shown.push_back(relocations->GetCellText(row, 5));
    relocations->SetDemangled(true);
    for (unsigned row = 0; row < relocations->GetRowCount(); ++row)
    {
        const std::wstring real = Framework::ToWide(Proof::RealMangledName);
        ASSERT_EQ(relocations->GetCellText(row, 5),
                  shown[row] == real ? Framework::ToWide(Proof::RealDemangledName) : shown[row])
            << row;
    }
}

TEST(HostileModelPaths, EmptyAndMissingFilesAreRefused)
{
    const std::string empty = testing::TempDir() + "proof-empty.elf";
    std::fclose(std::fopen(empty.c_str(), "wb"));
    {
        Framework::CStdStream stream(empty, "rb");
        try
        {
            CElfFile file(stream);
            ADD_FAILURE() << "an empty file opened";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), Proof::NotElfMessage);
        }
    }
    std::remove(empty.c_str());

    try
    {
        Framework::CStdStream stream(testing::TempDir() + "proof-no-such-file.elf", "rb");
        ADD_FAILURE() << "a missing file opened";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), Proof::InvalidHandleMessage);
    }
}

} // namespace
