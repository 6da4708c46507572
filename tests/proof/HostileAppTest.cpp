// Every hostile file opened by the real main frame under Wine: each either
// shows the document or the error box with its fixed message, within a time
// bound, and the frame still opens a good file after. The cases made from one
// base file take minutes, so each base has a program of its own (built with
// ZENTREL_HOSTILE_BASE naming it) that runs beside the others, and so do the
// tables of billions of rows (ZENTREL_HOSTILE_HUGE); the program without
// either runs the remaining cases and checks that every base has one.
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "elf/ElfFile.h"
#include "framework/PtrStream.h"
#include "framework/Text.h"
#include "tests/common/Fixtures.h"
#include "tests/common/HostileFiles.h"
#include "tests/common/ReadBack.h"
#include "views/ShownRows.h"
#include "views/Tables.h"

namespace {

using Proof::HostileCase;
using Proof::Inspection;

// Per file: generous for a slow machine, far below a hang.
constexpr unsigned TimeLimitSeconds = 60;
// Items selected per group: the first and last two sections and segments.
constexpr unsigned SelectLimit = 2;

Proof::CInspector& Inspector()
{
    static Proof::CInspector inspector;
    return inspector;
}

Inspection Open(const std::string& path)
{
    Proof::ArmWatchdog(path, TimeLimitSeconds);
    Inspection result = Inspector().Inspect(path, SelectLimit);
    Proof::DisarmWatchdog();
    return result;
}

uint32_t ParseHex(const std::wstring& text)
{
    return static_cast<uint32_t>(std::wcstoul(text.c_str(), nullptr, 16));
}

// What an opened document must show, whatever the file says: the header
// page first, and no hex dump larger than the file holds at that offset.
void CheckDocument(const Inspection& shown, std::size_t fileLength)
{
    ASSERT_FALSE(shown.items.empty());
    EXPECT_EQ(shown.items[0].text, L"Header");
    EXPECT_EQ(shown.items[0].page, L"CELFHeaderView");
    EXPECT_EQ(shown.items[0].fields.size(), 13u);
    EXPECT_EQ(shown.caption, Framework::ToWide(shown.path));
    bool sections = false;
    for (const Proof::ItemView& item : shown.items)
    {
        sections = sections || (item.depth == 0 && item.text == L"Sections");
        if (item.page != L"CELFSectionView")
            continue;
        ASSERT_EQ(item.fields.size(), 9u) << Proof::Escape(item.text);
        ASSERT_EQ(item.fields[3].label, L"File Offset:");
        const uint32_t offset = ParseHex(item.fields[3].value);
        const uint32_t size = ParseHex(item.fields[4].value);
        const std::size_t inFile = offset < fileLength ? fileLength - offset : 0;
        EXPECT_LE(item.hexSize, size) << Proof::Escape(item.text);
        EXPECT_LE(item.hexSize, inFile) << Proof::Escape(item.text) << " at 0x" << std::hex << offset;
    }
    EXPECT_TRUE(sections);
}

// What the frame showed, checked for the case's outcome.
Inspection RunCase(const HostileCase& hostile)
{
    SCOPED_TRACE(hostile.name);
    const Inspection shown = Open(Proof::SaveCase(hostile.name, hostile.bytes));
    const std::string error = Framework::ToNarrow(shown.error);
    switch (hostile.outcome)
    {
    case HostileCase::Refused:
        EXPECT_FALSE(shown.opened);
        EXPECT_EQ(error, hostile.message);
        break;
    case HostileCase::Opens:
        EXPECT_TRUE(shown.opened) << error;
        EXPECT_EQ(error, "");
        break;
    case HostileCase::Either:
        if (shown.opened)
            EXPECT_EQ(error, "");
        else
            EXPECT_TRUE(Proof::IsFixedMessage(error)) << "\"" << error << "\"";
        break;
    }
    if (shown.opened)
        CheckDocument(shown, hostile.bytes.size());
    return shown;
}

void ExpectGoodFileOpens()
{
    const Inspection shown = Open(TestSupport::FixturePath("prog.elf"));
    EXPECT_TRUE(shown.opened);
    EXPECT_EQ(shown.error, L"");
    CheckDocument(shown, TestSupport::ReadFileBytes(TestSupport::FixturePath("prog.elf")).size());
}

#if defined(ZENTREL_HOSTILE_HUGE)

// Relocation sections over one shared run of entries: billions of rows. The
// page's list holds the first ones, the line above it says how many there
// are, and the rows read back are the model's.
TEST(HostileAppHuge, TablesPastAListShowTheirFirstRowsAndSaySo)
{
    const std::vector<HostileCase> cases = Proof::MakeHugeTableCases();
    ASSERT_FALSE(cases.empty());
    for (const HostileCase& huge : cases)
    {
        SCOPED_TRACE(huge.name);
        const Inspection shown = RunCase(huge);
        ASSERT_TRUE(shown.opened);
        std::printf("%s: opened in %.2f s\n", huge.name.c_str(), shown.loadSeconds);

        Framework::CPtrStream stream(huge.bytes.data(), huge.bytes.size());
        const CElfFile file(stream);
        const std::unique_ptr<CTableModel> table = ShownRowsOf(MakeTable(file, ElfTable::Relocations));
        const auto item = std::find_if(shown.items.begin(), shown.items.end(), [](const Proof::ItemView& view) {
            return view.depth == 0 && view.text == L"Relocations";
        });
        ASSERT_NE(item, shown.items.end());
        EXPECT_EQ(item->page, L"CTablePage");
        EXPECT_EQ(static_cast<unsigned>(item->listRows), table->GetRowCount());
        EXPECT_EQ(item->listRows, 100000000);
        EXPECT_EQ(item->rowsLine, ShownRowsLine(table->GetTotalRowCount(), table->GetRowCount()));
        EXPECT_GT(table->GetTotalRowCount(), 0x80000000u);
        // The first and last rows only: a hundred million rows' texts would
        // take gigabytes.
        ASSERT_EQ(item->rows.size(), item->rowIndices.size());
        ASSERT_EQ(item->rows.size(), 2 * SelectLimit * 16);
        EXPECT_EQ(item->rowIndices.back(), item->listRows - 1);
        for (std::size_t r = 0; r < item->rows.size(); ++r)
        {
            const unsigned row = static_cast<unsigned>(item->rowIndices[r]);
            ASSERT_EQ(item->rows[r].size(), table->GetColumnCount());
            for (unsigned column = 0; column < table->GetColumnCount(); ++column)
                EXPECT_EQ(item->rows[r][column], table->GetCellText(row, column))
                    << "row " << row << ", column " << column;
        }
    }
    ExpectGoodFileOpens();
}

#elif defined(ZENTREL_HOSTILE_BASE)

TEST(HostileApp, StructureCasesShowTheDocumentOrAFixedMessage)
{
    const std::string base = ZENTREL_HOSTILE_BASE;
    const auto bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath(base));
    const std::vector<HostileCase> cases = Proof::MakeStructureCases(base, bytes);
    // A generator that makes nothing would pass every base unseen.
    ASSERT_FALSE(cases.empty());
    for (const HostileCase& hostile : cases)
        RunCase(hostile);
    ExpectGoodFileOpens();
}

#else

// The build makes one program per base it names; a base added to the hostile
// set without one would never be opened.
TEST(HostileApp, EveryBaseHasAProgram)
{
    std::string bases;
    for (const std::string& base : Proof::HostileBases())
        bases += (bases.empty() ? "" : ",") + base;
    EXPECT_EQ(bases, ZENTREL_HOSTILE_BASES);
}

TEST(HostileAppIdent, EveryClassAndEncodingByte)
{
    const auto bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath("hello.o"));
    const std::vector<HostileCase> cases = Proof::MakeIdentCases("hello.o", bytes);
    ASSERT_FALSE(cases.empty());
    for (const HostileCase& hostile : cases)
        RunCase(hostile);
    ExpectGoodFileOpens();
}

TEST(HostileAppAttributes, CorruptAttributeSectionsOpen)
{
    const std::vector<HostileCase> cases = Proof::MakeAttributeCases();
    ASSERT_FALSE(cases.empty());
    for (const HostileCase& hostile : cases)
        RunCase(hostile);
    ExpectGoodFileOpens();
}

// Code that no decoder reads as it claims, in the real frame: the
// Disassembly page shows the model's rows. The million mapping symbols are
// the model's alone: the inspection reads each of their rows in "Symbols"
// across processes, a minute's work.
TEST(HostileAppDisassembly, CodePagesShowTheirRows)
{
    const std::vector<HostileCase> cases = Proof::MakeDisassemblyCases();
    ASSERT_FALSE(cases.empty());
    for (const HostileCase& hostile : cases)
    {
        if (hostile.name == "disassembly-million-mapping-symbols")
            continue;
        SCOPED_TRACE(hostile.name);
        const Inspection shown = RunCase(hostile);
        ASSERT_TRUE(shown.opened);
        Framework::CPtrStream stream(hostile.bytes.data(), hostile.bytes.size());
        const CElfFile file(stream);
        const std::wstring title = GetTableTitle(ElfTable::Disassembly);
        const auto item = std::find_if(shown.items.begin(), shown.items.end(), [&](const Proof::ItemView& view) {
            return view.depth == 0 && view.text == title;
        });
        ASSERT_NE(item, shown.items.end());
        const std::unique_ptr<CTableModel> table = MakeTable(file, ElfTable::Disassembly);
        EXPECT_EQ(static_cast<unsigned>(item->listRows), table->GetRowCount());
        ASSERT_EQ(item->rows.size(), item->rowIndices.size());
        ASSERT_FALSE(item->rows.empty());
        for (std::size_t r = 0; r < item->rows.size(); ++r)
        {
            const unsigned row = static_cast<unsigned>(item->rowIndices[r]);
            ASSERT_EQ(item->rows[r].size(), table->GetColumnCount());
            for (unsigned column = 0; column < table->GetColumnCount(); ++column)
                EXPECT_EQ(item->rows[r][column], table->GetCellText(row, column)) << row << " " << column;
        }
    }
    ExpectGoodFileOpens();
}

// DWARF that stops the pages part way, in the real frame: "Source Lines"
// and "Compilation Units" show what the model reads, the row that says
// where reading stopped among them.
TEST(HostileAppDwarf, DwarfPagesShowWhereReadingStopped)
{
    const std::vector<HostileCase> cases = Proof::MakeDwarfPageCases();
    ASSERT_FALSE(cases.empty());
    unsigned pages = 0;
    for (const HostileCase& hostile : cases)
    {
        SCOPED_TRACE(hostile.name);
        const Inspection shown = RunCase(hostile);
        ASSERT_TRUE(shown.opened);
        Framework::CPtrStream stream(hostile.bytes.data(), hostile.bytes.size());
        const CElfFile file(stream);
        for (ElfTable which : {ElfTable::SourceLines, ElfTable::CompilationUnits})
        {
            const std::wstring title = GetTableTitle(which);
            const auto item = std::find_if(shown.items.begin(), shown.items.end(), [&](const Proof::ItemView& view) {
                return view.depth == 0 && view.text == title;
            });
            ASSERT_NE(item, shown.items.end()) << Framework::ToNarrow(title);
            const std::unique_ptr<CTableModel> table = MakeTable(file, which);
            EXPECT_EQ(static_cast<unsigned>(item->listRows), table->GetRowCount());
            ASSERT_EQ(item->rows.size(), item->rowIndices.size());
            ASSERT_FALSE(item->rows.empty());
            for (std::size_t r = 0; r < item->rows.size(); ++r)
            {
                const unsigned row = static_cast<unsigned>(item->rowIndices[r]);
                ASSERT_EQ(item->rows[r].size(), table->GetColumnCount());
                for (unsigned column = 0; column < table->GetColumnCount(); ++column)
                    EXPECT_EQ(item->rows[r][column], table->GetCellText(row, column))
                        << Framework::ToNarrow(title) << " row " << row << ", column " << column;
            }
            ++pages;
        }
    }
    EXPECT_EQ(pages, 2 * cases.size());
    ExpectGoodFileOpens();
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Names whose offset lies outside their table read as empty: the tree then
// numbers the sections and the symbol list shows no name.
TEST(HostileAppNames, NamesOutsideTheirTablesAreEmpty)
{
    const auto bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath("prog.elf"));
    unsigned sectionCases = 0, symbolCases = 0;
    for (const HostileCase& hostile : Proof::MakeStructureCases("prog.elf", bytes))
    {
        const bool sectionNames = StartsWith(hostile.name, "prog.elf-sh_name-") ||
                                  hostile.name == "prog.elf-shstrndx-FFFF" || hostile.name == "prog.elf-shstrndx-shnum";
        const bool symbolNames = StartsWith(hostile.name, "prog.elf-st_name-");
        if (!sectionNames && !symbolNames)
            continue;
        SCOPED_TRACE(hostile.name);
        const Inspection shown = Open(Proof::SaveCase(hostile.name, hostile.bytes));
        ASSERT_TRUE(shown.opened);
        bool symbols = false;
        unsigned index = 0;
        for (const Proof::ItemView& item : shown.items)
        {
            if (sectionNames && item.depth == 1 && item.text.compare(0, 8, L"Segment ") != 0)
            {
                EXPECT_EQ(item.text, L"Section " + std::to_wstring(index++));
            }
            if (item.text == L"Symbols" && item.depth == 0)
            {
                symbols = true;
                for (const auto& row : item.rows)
                    EXPECT_EQ(row.at(0), L"") << "row of " << Proof::Escape(row.at(1));
            }
        }
        // The section-name table is gone, so ".symtab" cannot be found.
        EXPECT_EQ(symbols, symbolNames);
        sectionCases += sectionNames;
        symbolCases += symbolNames;
    }
    EXPECT_EQ(sectionCases, 6u);
    EXPECT_EQ(symbolCases, 4u);
}

// A name table that ends the file without a NUL: names stop at the file's end.
TEST(HostileAppNames, UnterminatedNamesStopAtTheEndOfTheFile)
{
    const auto bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath("prog.elf"));
    for (const HostileCase& hostile : Proof::MakeStructureCases("prog.elf", bytes))
    {
        if (hostile.name != "prog.elf-names-unterminated-at-file-end")
            continue;
        const Inspection shown = Open(Proof::SaveCase(hostile.name, hostile.bytes));
        ASSERT_TRUE(shown.opened);
        unsigned index = 0;
        for (const Proof::ItemView& item : shown.items)
        {
            if (item.depth != 1 || item.text.compare(0, 8, L"Segment ") == 0)
                continue;
            // sh_name below 8 lands inside the eight 'Z's; beyond, outside.
            const std::wstring numbered = L"Section " + std::to_wstring(index++);
            EXPECT_TRUE(item.text == numbered ||
                        (item.text.size() <= 8 && item.text.find_first_not_of(L'Z') == std::wstring::npos))
                << Proof::Escape(item.text);
        }
        return;
    }
    FAIL() << "case not made";
}

TEST(HostileAppPaths, EmptyFileDirectoryAndMissingPath)
{
    struct Case
    {
        const char* what;
        std::string path;
        const char* message; // null: any fixed message
    };
    const Case cases[] = {
        {"empty file", Proof::SaveCase("empty.elf", {}), Proof::NotElfMessage},
        {"directory", Proof::CaseFolder(), nullptr},
        {"directory without slash", Proof::CaseFolder().substr(0, Proof::CaseFolder().size() - 1), nullptr},
        {"missing file", Proof::CaseFolder() + "no-such-file.elf", Proof::InvalidHandleMessage},
        {"missing folder", Proof::CaseFolder() + "no-such-folder\\x.elf", Proof::InvalidHandleMessage},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Inspection shown = Open(c.path);
        EXPECT_FALSE(shown.opened);
        const std::string error = Framework::ToNarrow(shown.error);
        if (c.message)
            EXPECT_EQ(error, c.message);
        else
            EXPECT_TRUE(Proof::IsFixedMessage(error)) << "\"" << error << "\"";
    }
    ExpectGoodFileOpens();
}

#endif

} // namespace
