// The frame, the document window and the option window in this process, as
// real windows under Wine, loading real files.
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include "app/AboutBox.h"
#include "app/PathRules.h"
#include "app/Resource.h"
#include "app/Zentrel.h"
#include "app/ZentrelFrame.h"
#include "framework/Text.h"
#include "views/SymbolTableModel.h"
#include "views/win32/ELFSymbolView.h"
#include "tests/common/TempFile.h"
#include "tests/common/WindowProbe.h"
#include "tests/common/ElfBuilder.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Readelf.h"
#include "elf/SymbolTable.h"

using namespace TestSupport;
using TestSupport::Bytes;
using TestSupport::CElfBuilder;
using TestSupport::CElfImage;

namespace {

// Ends the first dialog of this thread with command, once ready says it is
// set up and look has read it (see CModalWatcher).
class CDialogCloser : public CModalWatcher
{
public:
    // The base class gets "#32770", the system's window class for dialogs, which message boxes
    // share. The callback captures look and command by value, because the constructor's parameters
    // are gone by the time a dialog appears.
    CDialogCloser(std::function<void(HWND)> look, WPARAM command = IDOK, Check ready = ModalWindowIsSetUp)
        : CModalWatcher(
              L"#32770",
              [look, command](HWND dialog) {
                  // The dialog is read first, while it is certain to exist. The command that ends
                  // it is posted, not sent, so this callback returns before the dialog's own loop
                  // takes the command.
                  look(dialog);
                  PostMessageW(dialog, WM_COMMAND, command, 0);
              },
              std::move(ready))
    {
    }
};

// A message box's text is the static control 0xFFFF.
std::wstring MessageBoxText(HWND box)
{
    return TextOf(GetDlgItem(box, 0xFFFF));
}

// A readiness check for CDialogCloser, given where the text itself is compared: the box counts as
// ready once its text control holds something. A box with an empty text would never be ready by
// this rule.
bool HasMessageText(HWND box)
{
    return !MessageBoxText(box).empty();
}

// Each test gets its own frame, created and shown in SetUp and destroyed in TearDown. The helpers
// read the live windows on each call, so window handles and tree items they returned earlier go
// stale once a document is replaced or closed.
class FrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame.reset(new CZentrelFrame(std::string()));
        frame->Show(SW_SHOW);
        PumpMessages();
    }
    void TearDown() override
    {
        // The native window must go before the object, since CWindow's destructor only unbinds it.
        // The check allows for a test that has already destroyed the frame.
        if (IsWindow(frame->hwnd))
            frame->Destroy();
        frame.reset();
        // Handles what the destruction left in the thread's queue, so that the next test doesn't
        // start with messages of this one.
        PumpMessages();
    }

    // Loads through the frame and then handles the messages that the load posted. An error box
    // blocks inside frame->Load, so a test that expects one must have its CDialogCloser alive
    // before the call.
    void Load(const std::string& path)
    {
        frame->Load(path);
        PumpMessages();
    }

    HWND Client() const { return frame->GetClient()->hwnd; }
    // Null when no document is open, so tests can assert on it.
    HWND Document() const { return frame->GetDocument() != nullptr ? frame->GetDocument()->hwnd : nullptr; }
    // Dereferences the document without a check, and Items() relies on it too: call either one
    // only after asserting that Document() is not null.
    HWND Tree() const { return frame->GetDocument()->GetTreeView()->hwnd; }
    std::vector<TreeItem> Items() const { return ReadTree(Tree()); }
    // Finds document windows by class among the client's children, not through the frame's
    // pointer. A window left behind by a replaced document would show up here although the frame
    // no longer refers to it.
    std::vector<HWND> DocumentWindows() const { return ChildrenOf(Client(), L"OptionWindow"); }

    void Select(HTREEITEM item)
    {
        // Moving the caret by message makes the tree notify its parent just as a click would, and
        // that notification is what switches the page.
        SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        PumpMessages();
    }

    // The pages are the children of the page area, whichever item shows them.
    std::vector<HWND> VisiblePages() const
    {
        HWND pageArea = frame->GetDocument()->GetPageArea()->hwnd;
        std::vector<HWND> visible;
        for (HWND page : ChildrenOf(pageArea))
        {
            // IsWindowVisible also needs every ancestor to be visible, so the list is empty for a
            // hidden document, whichever page it has chosen.
            if (IsWindowVisible(page))
                visible.push_back(page);
        }
        return visible;
    }

    std::unique_ptr<CZentrelFrame> frame;
};

// The texts expected under "Sections", in file order. A section without a name is shown by its
// index, so the null section at the start gives "Section 0".
std::vector<std::wstring> ReadelfSectionTexts(const TestSupport::ReadelfReport& report)
{
    std::vector<std::wstring> texts;
    for (const auto& section : report.sections)
        texts.push_back(section.name.empty() ? L"Section " + std::to_wstring(section.index) : Widen(section.name));
    return texts;
}

bool HasSection(const TestSupport::ReadelfReport& report, const std::string& name)
{
    for (const auto& section : report.sections)
    {
        if (section.name == name)
            return true;
    }
    return false;
}

// Compares the whole of readelf's type text, so asking for "REL" doesn't match a section of type
// "RELA".
bool HasSectionOfType(const TestSupport::ReadelfReport& report, const std::string& type)
{
    for (const auto& section : report.sections)
    {
        if (section.typeText == type)
            return true;
    }
    return false;
}

// The table items after the symbol items, as readelf's report implies them.
std::vector<std::wstring> ReadelfTableItems(const TestSupport::ReadelfReport& report)
{
    // The result is compared as an ordered list, so the checks below must stay in the order in
    // which the tree shows the items. "ELF Header" depends on nothing; each later item has a
    // condition.
    std::vector<std::wstring> items = {L"ELF Header"};
    if (!report.sections.empty())
        items.push_back(L"Section Table");
    if (HasSectionOfType(report, "GROUP"))
        items.push_back(L"Section Groups");
    if (!report.segments.empty())
        items.push_back(L"Segment Table");
    if (HasSectionOfType(report, "DYNAMIC"))
        items.push_back(L"Dynamic Section");
    // The three relocation types share one item: a file with both REL and RELA sections still gets
    // a single "Relocations".
    if (HasSectionOfType(report, "REL") || HasSectionOfType(report, "RELA") || HasSectionOfType(report, "RELR"))
        items.push_back(L"Relocations");
    if (HasSectionOfType(report, "VERDEF"))
        items.push_back(L"Version Definitions");
    if (HasSectionOfType(report, "VERNEED"))
        items.push_back(L"Version Needs");
    // Notes can be reached through the segments as well, so a file with a NOTE segment gets the
    // item even if no section has that type.
    const bool noteSegment = std::any_of(report.segments.begin(), report.segments.end(),
                                         [](const TestSupport::ReadelfSegment& s) { return s.typeText == "NOTE"; });
    if (HasSectionOfType(report, "NOTE") || noteSegment)
        items.push_back(L"Notes");
    // The section type alone is not enough: a GNU_ATTRIBUTES section in a file for another machine
    // than these two gives no "Attributes" item.
    const bool attributeMachine = report.header.machineText == "ARM" || report.header.machineText == "RISC-V";
    if (attributeMachine && (HasSectionOfType(report, "ARM_ATTRIBUTES") || HasSectionOfType(report, "GNU_ATTRIBUTES")))
        items.push_back(L"Attributes");
    // The debug tables are looked up by name, because their section type is commonly that of
    // ordinary program data and would not tell them apart.
    auto named = [&](const char* name) {
        return std::any_of(report.sections.begin(), report.sections.end(),
                           [name](const TestSupport::ReadelfSection& s) { return s.name == name; });
    };
    if (named(".debug_line"))
        items.push_back(L"Source Lines");
    if (named(".debug_info"))
        items.push_back(L"Compilation Units");
    // After the tables: a section of code ('X') with bytes.
    if (std::any_of(report.sections.begin(), report.sections.end(), [](const TestSupport::ReadelfSection& s) {
            // NOBITS is ruled out because such a section has a size but no bytes in the file to
            // disassemble. The size check drops an empty .text, which an object file may well
            // have.
            return s.typeText != "NULL" && s.typeText != "NOBITS" && s.flagsText.find('X') != std::string::npos &&
                   s.size != 0;
        }))
        items.push_back(L"Disassembly");
    // After every table: a section with 'A' among its flags and bytes.
    if (std::any_of(report.sections.begin(), report.sections.end(), [](const TestSupport::ReadelfSection& s) {
            // Unlike the disassembly's condition, this one lets NOBITS through: a .bss section
            // occupies memory although the file stores nothing for it.
            return s.typeText != "NULL" && s.flagsText.find('A') != std::string::npos && s.size != 0;
        }))
        items.push_back(L"Memory Map");
    return items;
}

// What a fixture is known to contain, written down by hand. The test checks these flags against
// readelf's report first, so a rebuilt fixture that lost a feature fails there and doesn't
// silently skip a branch.
struct FixtureCase
{
    const char* file;
    bool segments;
    bool symbols;
    // True only if both ".dynsym" and ".dynstr" are present, which is what the "Dynamic Symbols"
    // item needs.
    bool dynamicSymbols;
};

// Between them the rows take both values of each flag: the object files have no segments, the
// stripped program has no symbols, and shared.so alone has dynamic symbols.
const FixtureCase kFixtureCases[] = {
    {"hello.o", false, true, false}, {"hello.elf", true, true, false}, {"hello-stripped.elf", true, false, false},
    {"prog.o", false, true, false},  {"prog.elf", true, true, false},  {"shared.so", true, true, true},
};

// One frame loads all the fixtures in turn without closing any, so from the second round on each
// load also replaces an open document. Within a round the order matters: the page counts and null
// pages are checked before any table item is selected, because selecting one creates its page.
TEST_F(FrameTest, TreeOfEachFixtureFollowsReadelf)
{
    for (const FixtureCase& fixture : kFixtureCases)
    {
        SCOPED_TRACE(fixture.file);
        const auto report = TestSupport::ReadFixtureReadelf(fixture.file);
        // The table and the reference agree, so each branch is really taken.
        ASSERT_EQ(fixture.segments, !report.segments.empty());
        // The item needs the symbol table and its string table together; either section alone
        // counts as no symbols.
        ASSERT_EQ(fixture.symbols, HasSection(report, CSymbolTable::SymbolTableName) && HasSection(report, ".strtab"));
        ASSERT_EQ(fixture.dynamicSymbols,
                  HasSection(report, CSymbolTable::DynamicSymbolTableName) && HasSection(report, ".dynstr"));

        const std::string path = TestSupport::FixturePath(fixture.file);
        Load(path);
        ASSERT_NE(nullptr, Document());
        EXPECT_EQ(Widen(path), TextOf(Document()));
        EXPECT_TRUE(IsWindowVisible(Document()));
        // The document window is maximised inside the frame's client area.
        EXPECT_TRUE(IsZoomed(Document()));

        const std::vector<TreeItem> items = Items();
        std::vector<std::wstring> top = {L"Header", L"Sections"};
        if (fixture.segments)
            top.push_back(L"Segments");
        if (fixture.symbols)
            top.push_back(L"Symbols");
        if (fixture.dynamicSymbols)
            top.push_back(L"Dynamic Symbols");
        const std::vector<std::wstring> tables = ReadelfTableItems(report);
        top.insert(top.end(), tables.begin(), tables.end());
        // Every document ends with the comparison of builds.
        top.push_back(L"Compare");
        EXPECT_EQ(top, TextsOf(items));
        // One page of each kind, the dynamic one only with its item; a table
        // has no page until its item is selected.
        const HWND pageArea = frame->GetDocument()->GetPageArea()->hwnd;
        // The four are the header, section, segment and symbol pages, and the fifth is the dynamic
        // symbol page. hello.o has no segments, and so no "Segments" item, yet the count is still
        // 4.
        const size_t kinds = fixture.dynamicSymbols ? 5u : 4u;
        EXPECT_EQ(kinds, ChildrenOf(pageArea).size());

        const TreeItem* header = FindItem(items, L"Header");
        const TreeItem* sections = FindItem(items, L"Sections");
        ASSERT_TRUE(header != nullptr && sections != nullptr);
        EXPECT_EQ(ReadelfSectionTexts(report), TextsOf(sections->children));
        // The group item has no page of its own; only the sections below it do.
        EXPECT_EQ(nullptr, sections->page);
        for (const TreeItem& section : sections->children)
            EXPECT_EQ(L"CELFSectionView", ClassOf(section.page));

        if (const TreeItem* segments = FindItem(items, L"Segments"))
        {
            // Segments have no names, so their texts come from their position, and the count has
            // to match before the texts mean anything.
            ASSERT_EQ(report.segments.size(), segments->children.size());
            for (size_t j = 0; j < segments->children.size(); ++j)
            {
                EXPECT_EQ(L"Segment " + std::to_wstring(j), segments->children[j].text);
                EXPECT_EQ(L"CELFProgramView", ClassOf(segments->children[j].page));
            }
        }
        if (const TreeItem* symbols = FindItem(items, L"Symbols"))
        {
            EXPECT_EQ(L"CELFSymbolView", ClassOf(symbols->page));
        }
        if (const TreeItem* dynamic = FindItem(items, L"Dynamic Symbols"))
        {
            EXPECT_EQ(L"CELFSymbolView", ClassOf(dynamic->page));
            const TreeItem* symbols = FindItem(items, L"Symbols");
            // Both symbol pages have the same window class, so only their handles can show that
            // the two items don't share one page.
            EXPECT_TRUE(symbols == nullptr || symbols->page != dynamic->page);
            EXPECT_EQ(frame->GetDocument()->GetDynamicSymbolView()->hwnd, dynamic->page);
        }

        // "Header" is selected, and its page is the only one shown.
        EXPECT_EQ(header->handle, reinterpret_cast<HTREEITEM>(SendMessageW(Tree(), TVM_GETNEXTITEM, TVGN_CARET, 0)));
        EXPECT_EQ(L"CELFHeaderView", ClassOf(header->page));
        EXPECT_EQ(std::vector<HWND>{header->page}, VisiblePages());

        // Each table's item gets its page when selected, once: coming back
        // to it shows the same page.
        std::vector<HWND> tablePages;
        // Walks the snapshot taken before any table was selected, in which each table item must
        // still lack a page. Its item handles stay in use afterwards, since selecting an item
        // doesn't rebuild the tree.
        for (const std::wstring& title : tables)
        {
            SCOPED_TRACE(title);
            const TreeItem* table = FindItem(items, title);
            ASSERT_TRUE(table != nullptr);
            EXPECT_EQ(nullptr, table->page);
            // No messages are pumped here: the tree's notification is handled within this call, so
            // the page has to exist when it returns.
            SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(table->handle));
            // The tree is read again because the page is attached to the item by the selection,
            // and the earlier snapshot would still show null.
            const std::vector<TreeItem> now = Items();
            const TreeItem* selected = FindItem(now, title);
            ASSERT_TRUE(selected != nullptr);
            EXPECT_EQ(title == L"Memory Map" ? L"CMemoryMapPage" : L"CTablePage", ClassOf(selected->page));
            EXPECT_EQ(std::vector<HWND>{selected->page}, VisiblePages());
            tablePages.push_back(selected->page);
        }
        // Each selected table has added exactly one page to those made by the load.
        EXPECT_EQ(kinds + tables.size(), ChildrenOf(pageArea).size());
        // The second visit. Going through "Header" first makes each selection a real change;
        // without it the last table, still selected from the loop above, would send no
        // notification.
        for (size_t t = 0; t < tables.size(); ++t)
        {
            SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(header->handle));
            SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET,
                         reinterpret_cast<LPARAM>(FindItem(items, tables[t])->handle));
            EXPECT_EQ(std::vector<HWND>{tablePages[t]}, VisiblePages());
        }
        // The same count as before the second visit, so coming back to a table made no further
        // page.
        EXPECT_EQ(kinds + tables.size(), ChildrenOf(pageArea).size());
    }
}

// The Address, File Offset and Size boxes of the section page (boxes come
// first among its children, in row order).
std::vector<std::wstring> SectionBoxes(HWND page)
{
    // With fewer than nine boxes the result stays empty. The comparison with the three texts of
    // ReadelfBoxes then fails, and no box is read out of range.
    std::vector<HWND> boxes = ChildrenOf(page, L"Edit");
    std::vector<std::wstring> texts;
    if (boxes.size() >= 9)
    {
        for (int row : {2, 3, 4})
            texts.push_back(TextOf(boxes[row]));
    }
    return texts;
}

// Formats readelf's numbers the way the page shows them, in the order that SectionBoxes returns.
std::vector<std::wstring> ReadelfBoxes(const TestSupport::ReadelfSection& section)
{
    std::vector<std::wstring> texts;
    for (uint32_t value : {section.addr, section.offset, section.size})
    {
        // "0x" and eight digits take 10 characters and a NUL, so 16 are enough for any 32-bit
        // value; 0x34 becomes "0x00000034".
        wchar_t text[16];
        swprintf(text, 16, L"0x%08X", value);
        texts.push_back(text);
    }
    return texts;
}

// Follows one document through a series of selections: two sections that share a page, a resize of
// the frame, the two items without a page, and last a segment. Each step starts from the selection
// the step before it left.
TEST_F(FrameTest, SelectingItemsSwitchesAndFillsThePages)
{
    const auto report = TestSupport::ReadFixtureReadelf("prog.elf");
    Load(TestSupport::FixturePath("prog.elf"));
    ASSERT_NE(nullptr, Document());
    std::vector<TreeItem> items = Items();
    const TreeItem* sections = FindItem(items, L"Sections");
    const TreeItem* segments = FindItem(items, L"Segments");
    ASSERT_TRUE(sections != nullptr && segments != nullptr);
    // Index 5 is used below, so at least six sections are needed.
    ASSERT_GT(sections->children.size(), 5u);
    // All sections share one page window, which is refilled on each selection. The handle taken
    // from section 3 is therefore the one expected for section 5 as well.
    HWND sectionPage = sections->children[3].page;
    // Sections 3 and 5 differ where the test looks.
    ASSERT_NE(ReadelfBoxes(report.sections[3]), ReadelfBoxes(report.sections[5]));

    Select(sections->children[3].handle);
    EXPECT_EQ(std::vector<HWND>{sectionPage}, VisiblePages());
    EXPECT_EQ(ReadelfBoxes(report.sections[3]), SectionBoxes(sectionPage));

    Select(sections->children[5].handle);
    EXPECT_EQ(std::vector<HWND>{sectionPage}, VisiblePages());
    EXPECT_EQ(ReadelfBoxes(report.sections[5]), SectionBoxes(sectionPage));
    EXPECT_TRUE(IsWindowEnabled(sectionPage));

    // The shown page fills the page area, also after the frame is resized.
    RECT area = frame->GetDocument()->GetPageArea()->GetClientRect();
    // A client rectangle starts at 0,0, so its right and bottom are the width and height. Equal
    // values mean that the page covers the whole area.
    RECT page = {};
    GetClientRect(sectionPage, &page);
    EXPECT_EQ(area.right, page.right);
    EXPECT_EQ(area.bottom, page.bottom);
    // Because of SWP_NOMOVE the two zeros are ignored and only the size changes.
    SetWindowPos(frame->hwnd, nullptr, 0, 0, 1000, 760, SWP_NOZORDER | SWP_NOMOVE);
    PumpMessages();
    RECT grownArea = frame->GetDocument()->GetPageArea()->GetClientRect();
    GetClientRect(sectionPage, &page);
    // Proves that the page area really grew. If it had kept its size, the two checks below would
    // pass without any layout having been done.
    EXPECT_GT(grownArea.right, area.right);
    EXPECT_EQ(grownArea.right, page.right);
    EXPECT_EQ(grownArea.bottom, page.bottom);

    // Items without a page hide every page.
    for (const TreeItem* empty : {sections, segments})
    {
        SCOPED_TRACE(Narrow(empty->text));
        // A section is selected again before each item, so that there is a visible, enabled page
        // to hide. Otherwise the second round would start with every page hidden already.
        Select(sections->children[5].handle);
        Select(empty->handle);
        EXPECT_TRUE(VisiblePages().empty());
        // The page is disabled as well as hidden; selecting a section enables it again, as checked
        // further up.
        EXPECT_FALSE(IsWindowEnabled(sectionPage));
    }

    // After an item without a page, an item of another kind must still bring up its own page, and
    // only that one.
    Select(segments->children[0].handle);
    EXPECT_EQ(std::vector<HWND>{segments->children[0].page}, VisiblePages());
}

// Files made from fixtures or byte by byte whose section names the tree must
// read within the file's bytes.
struct NameCase
{
    const char* name;
    // The file, and the section items it must give.
    std::function<std::pair<Bytes, std::vector<std::wstring>>()> make;
    // ".symtab" and ".strtab" are still found by name.
    bool symbols;
};

// The fixture's bytes in memory, ready to be patched; the fixture file itself is not changed.
CElfImage FixtureImage(const char* name)
{
    CElfImage image;
    image.bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath(name));
    return image;
}

// The section items expected when no name can be read at all: Unnamed(3) gives "Section 0",
// "Section 1" and "Section 2".
std::vector<std::wstring> Unnamed(unsigned count)
{
    std::vector<std::wstring> texts;
    for (unsigned i = 0; i < count; ++i)
        texts.push_back(L"Section " + std::to_wstring(i));
    return texts;
}

// Each case builds its file in a function, so fixtures are read and images made while the test
// runs, under its trace, and not during the program's static initialisation.
const NameCase kNameCases[] = {
    {"name table index past the section count",
     [] {
         CElfImage image = FixtureImage("hello.elf");
         // In a 32-bit ELF header the 16-bit section count is at offset 48, and the index of the
         // section holding the names is at offset 50.
         const uint16_t count = image.Get16(48);
         // With a count of 20 this would be index 27, which no section has. The count itself is
         // unchanged, so every section is still listed, by number.
         image.Put16(50, static_cast<uint16_t>(count + 7));
         return std::make_pair(image.bytes, Unnamed(count));
     },
     false},
    {"name table index 0xFFFF",
     [] {
         CElfImage image = FixtureImage("prog.o");
         const uint16_t count = image.Get16(48);
         // The largest value the field can hold. The sections must again fall back to their
         // numbers, and no header may be looked up at that index.
         image.Put16(50, 0xFFFF);
         return std::make_pair(image.bytes, Unnamed(count));
     },
     false},
    {"name offset far past the name table",
     [] {
         CElfImage image = FixtureImage("hello.elf");
         ELFSECTIONHEADER section = image.Section(1);
         // Only section 1 is given a name offset outside the table; the table and all the other
         // names stay intact.
         section.sh_name = 0x7FFFFFF0;
         image.SetSection(1, section);
         std::vector<std::wstring> texts = ReadelfSectionTexts(TestSupport::ReadFixtureReadelf("hello.elf"));
         // The expected texts come from the unpatched fixture, with this one replaced: a bad
         // offset costs a section its own name and no other section's.
         texts[1] = L"Section 1";
         return std::make_pair(image.bytes, texts);
     },
     true},
    {"name table cut before the last name's end",
     [] {
         CElfBuilder builder;
         builder.AddSection(".text", 1, Bytes(16, 0x90));
         ELFPROGRAMHEADER segment = {};
         segment.p_type = 0x41414141;
         builder.AddSegment(segment);
         CElfImage image = builder.Build();
         const unsigned names = image.Header().e_shstrndx;
         ELFSECTIONHEADER table = image.Section(names);
         table.sh_size -= 4; // ".shstrtab" loses "tab" and its NUL
         image.SetSection(names, table);
         // Six characters of the last name remain, and no NUL follows them within the table. The
         // name has to end where the table ends, whatever bytes come next in the file.
         std::vector<std::wstring> texts = {L"Section 0", L".text", L".shstr"};
         return std::make_pair(image.bytes, texts);
     },
     false},
    {"name with bytes above 127",
     [] {
         CElfBuilder builder;
         // The letter t is no hexadecimal digit, so it ends the first escape and the name is three
         // bytes long. Each byte above 127 must arrive in the tree as one character.
         builder.AddSection("\xE9t\xE9", 1, Bytes(4, 0));
         std::vector<std::wstring> texts = {L"Section 0", L"\u00E9t\u00E9", L".shstrtab"};
         return std::make_pair(builder.Build().bytes, texts);
     },
     false},
    {".symtab without .strtab",
     [] {
         CElfBuilder builder;
         // The section is listed under its name, but without a string table there must be no
         // "Symbols" item.
         builder.AddSection(CSymbolTable::SymbolTableName, 2, Bytes(16, 0));
         std::vector<std::wstring> texts = {L"Section 0", L".symtab", L".shstrtab"};
         return std::make_pair(builder.Build().bytes, texts);
     },
     false},
    {".strtab and .symtab",
     [] {
         CElfBuilder builder;
         // The string table comes before the symbol table here, so the lookup can't depend on
         // their order.
         builder.AddSection(".strtab", 3, Bytes(1, 0));
         builder.AddSection(CSymbolTable::SymbolTableName, 2, Bytes(16, 0));
         std::vector<std::wstring> texts = {L"Section 0", L".strtab", L".symtab", L".shstrtab"};
         return std::make_pair(builder.Build().bytes, texts);
     },
     true},
    {"no sections at all",
     [] {
         CElfBuilder builder;
         CElfImage image = builder.Build();
         // With the section count and the name table index both zero, the "Sections" item must
         // still be there, with nothing below it.
         image.Put16(48, 0);
         image.Put16(50, 0);
         return std::make_pair(image.bytes, std::vector<std::wstring>());
     },
     false},
};

// Each case must open as a document and list exactly the expected sections: a name that can't be
// read costs the text of an item, but neither the item nor the whole load.
TEST_F(FrameTest, SectionNamesStayInsideTheFile)
{
    CTempFolder folder(L"zentrel-app-names");
    for (const NameCase& test : kNameCases)
    {
        SCOPED_TRACE(test.name);
        auto made = test.make();
        const std::wstring path = folder.Write(L"case.elf", made.first);
        Load(Narrow(path));
        ASSERT_NE(nullptr, Document());
        std::vector<TreeItem> items = Items();
        const TreeItem* sections = FindItem(items, L"Sections");
        ASSERT_NE(nullptr, sections);
        EXPECT_EQ(made.second, TextsOf(sections->children));
        EXPECT_EQ(test.symbols, FindItem(items, L"Symbols") != nullptr);
        // All cases are written to the same path, so the document is closed before the next round
        // overwrites its file.
        frame->CloseDocument();
    }
}

// ".dynsym" and ".dynstr" (the sh_link is set as a linker sets it), each
// with one symbol besides the null one.
Bytes DynamicImage(bool dynsym, bool dynstr, bool symtab)
{
    CElfBuilder builder;
    TestSupport::CStringTable names;
    const uint32_t name = names.Add("exported");
    // Two symbol entries of 16 bytes each. The first stays all zero, as the null symbol that
    // begins every ELF symbol table.
    Bytes entries(32, 0);
    // Byte 16 is the low byte of the second entry's st_name. The other three bytes stay zero, so
    // the offset has to fit in one byte, as it does in a string table with a single name.
    entries[16] = static_cast<uint8_t>(name);
    // Offset 12 within the second entry, its st_info: binding 1 (global) in the high four bits and
    // type 2 (function) in the low four.
    entries[28] = 0x12;
    // Stays 0, the index of the null section, if there is no ".dynstr". The string table is added
    // before the symbol table so that its index is known when sh_link is set.
    unsigned strings = 0;
    if (dynstr)
        strings = builder.AddSection(".dynstr", 3, names.GetBytes());
    if (dynsym)
    {
        const unsigned table = builder.AddSection(CSymbolTable::DynamicSymbolTableName, 11, entries);
        builder.Section(table).sh_link = strings;
    }
    if (symtab)
    {
        const unsigned strtab = builder.AddSection(".strtab", 3, names.GetBytes());
        const unsigned table = builder.AddSection(CSymbolTable::SymbolTableName, 2, entries);
        builder.Section(table).sh_link = strtab;
    }
    return builder.Build().bytes;
}

// Runs through the combinations that decide the item: one section alone, the pair, and the pair
// beside an ordinary symbol table. The last case also fixes the order, with "Symbols" first.
TEST_F(FrameTest, DynamicSymbolsItemNeedsBothSectionsAndComesAfterSymbols)
{
    CTempFolder folder(L"zentrel-app-dynamic");
    struct Case
    {
        const char* name;
        Bytes image;
        std::vector<std::wstring> top;
    } cases[] = {
        {".dynsym alone", DynamicImage(true, false, false), {L"Header", L"Sections", L"ELF Header", L"Section Table"}},
        {".dynstr alone", DynamicImage(false, true, false), {L"Header", L"Sections", L"ELF Header", L"Section Table"}},
        {"both",
         DynamicImage(true, true, false),
         {L"Header", L"Sections", L"Dynamic Symbols", L"ELF Header", L"Section Table"}},
        {"both, and a .symtab",
         DynamicImage(true, true, true),
         {L"Header", L"Sections", L"Symbols", L"Dynamic Symbols", L"ELF Header", L"Section Table"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Load(Narrow(folder.Write(L"dynamic.elf", test.image)));
        ASSERT_NE(nullptr, Document());
        const std::vector<TreeItem> items = Items();
        std::vector<std::wstring> top = test.top;
        top.push_back(L"Compare");
        EXPECT_EQ(top, TextsOf(items));
        const TreeItem* dynamic = FindItem(items, L"Dynamic Symbols");
        // The document has a dynamic symbol view exactly when the tree has the item; a view
        // without an item couldn't be reached by the user.
        EXPECT_EQ(dynamic != nullptr, frame->GetDocument()->GetDynamicSymbolView() != nullptr);
        if (dynamic != nullptr)
        {
            // Selecting it shows its page, whose list has the table's rows.
            Select(dynamic->handle);
            EXPECT_EQ(std::vector<HWND>{dynamic->page}, VisiblePages());
            std::vector<HWND> lists = ChildrenOf(dynamic->page, L"SysListView32");
            ASSERT_EQ(1u, lists.size());
            // The null symbol is a row too, so the list has two rows and "exported" is in row 1.
            EXPECT_EQ(2, SendMessageW(lists[0], LVM_GETITEMCOUNT, 0, 0));
            wchar_t name[32] = L"";
            LVITEMW cell = {};
            cell.pszText = name;
            cell.cchTextMax = 32;
            // The row is given as the message's parameter, and the zeroed iSubItem asks for the
            // first column. cchTextMax includes the closing NUL.
            SendMessageW(lists[0], LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&cell));
            EXPECT_STREQ(L"exported", name);
        }
        frame->CloseDocument();
    }
}

// A drop of files as the shell hands it to the window: a DROPFILES block
// with the wide paths, each ended by a NUL, and one more NUL.
HGLOBAL DropOf(const std::vector<std::wstring>& paths)
{
    // Starts at 1 for the NUL that ends the whole list. For the paths "ab" and "c" the sum is 1 +
    // 3 + 2 = 6 characters.
    size_t characters = 1;
    for (const std::wstring& path : paths)
        characters += path.size() + 1;
    // GHND makes the block movable and fills it with zeros. The copy loop depends on the zeros, as
    // it writes no NUL itself.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + characters * sizeof(wchar_t));
    DROPFILES* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // The offset of the first path from the start of the block. It matches drop + 1 below, the
    // first byte after the structure.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    wchar_t* text = reinterpret_cast<wchar_t*>(drop + 1);
    for (const std::wstring& path : paths)
    {
        std::copy(path.begin(), path.end(), text);
        // Steps over the path and its NUL, which is already there from the zeroed allocation.
        text += path.size() + 1;
    }
    GlobalUnlock(memory);
    // The block is not freed here. It is passed on with WM_DROPFILES, and by the shell's
    // convention the window that takes the drop releases it.
    return memory;
}

TEST_F(FrameTest, DroppedFileOpensLikeAChosenOne)
{
    // Without this style the shell would offer the window no drops. The rest of the test sends the
    // message directly and so couldn't notice that it was missing.
    EXPECT_NE(0, GetWindowLongW(frame->hwnd, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    CTempFolder folder(L"zentrel-app-drop");
    const Bytes prog = TestSupport::ReadFileBytes(TestSupport::FixturePath("prog.o"));
    const std::wstring hello = Widen(TestSupport::FixturePath("hello.elf"));
    struct Case
    {
        const char* name;
        std::vector<std::wstring> files;
        std::wstring opened;    // the document's caption after the drop; empty: none
        const wchar_t* message; // the error box's text, or null for none
    } cases[] = {
        {"one file", {folder.Write(L"dropped.o", prog)}, folder.Path() + L"\\dropped.o", nullptr},
        {"two files: the first", {folder.Write(L"first.o", prog), hello}, folder.Path() + L"\\first.o", nullptr},
        {"refused file",
         {folder.Write(L"notes.txt", Bytes{'h', 'i', '\n'})},
         L"",
         L"This file isn't a valid ELF file."},
        // Like the open-file dialog's choice: refused before anything closes.
        {"outside the code page",
         {folder.Write(L"\u03A9mega.o", prog)},
         hello,
         L"This path can't be represented in the system's code page; rename the file or its folder and try "
         L"again."},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // hello.elf is open before each drop, so the three outcomes can be told apart afterwards:
        // replaced by the dropped file, closed with nothing in its place, or still open.
        Load(Narrow(hello));
        ASSERT_NE(nullptr, Document());
        std::wstring text;
        {
            // The closer is there in the successful cases too: an unexpected box is then ended and
            // reported through Seen(), where it would otherwise block the test for good.
            CDialogCloser closer([&](HWND box) { text = MessageBoxText(box); });
            SendMessageW(frame->hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(DropOf(test.files)), 0);
            // Pumped while the closer is still alive, so a box that a posted message brings up is
            // caught as well.
            PumpMessages();
            EXPECT_EQ(test.message != nullptr, closer.Seen());
        }
        PumpMessages();
        if (test.message != nullptr)
        {
            EXPECT_EQ(test.message, text);
        }
        EXPECT_EQ(test.opened, Document() != nullptr ? TextOf(Document()) : std::wstring());
        // One window at most, even when two files are dropped: the second file is ignored.
        EXPECT_EQ(test.opened.empty() ? 0u : 1u, DocumentWindows().size());
    }
}

// The cursor at the moment the symbol page is made, which is in the middle
// of a load.
HCURSOR g_cursorWhileLoading = nullptr;

// A CBT hook is called as each window of the thread is being created, which gives the test a look
// into the middle of Load. A hook procedure has no parameter for the test's own data, so the
// result goes into a global.
LRESULT CALLBACK RecordCursor(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && ClassOf(reinterpret_cast<HWND>(wParam)) == L"CELFSymbolView")
        g_cursorWhileLoading = GetCursor();
    // The next hook's answer is passed on, because a non-zero result would stop the window from
    // being created.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(FrameTest, WaitCursorWhileAFileLoads)
{
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    // A known cursor to start from, so that the check at the end can tell whether the load put it
    // back.
    SetCursor(arrow);
    HHOOK hook = SetWindowsHookExW(WH_CBT, &RecordCursor, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    // Cleared so that a value from an earlier run can't pass, and so that a symbol page that is
    // never created fails the comparison.
    g_cursorWhileLoading = nullptr;
    Load(TestSupport::FixturePath("hello.elf"));
    // The hook is removed before anything is asserted, because a failed assertion leaves the test
    // at once and would leave the hook installed.
    UnhookWindowsHookEx(hook);
    ASSERT_NE(nullptr, Document());
    // System cursors are shared, so loading IDC_WAIT again gives the same handle and the two can
    // be compared directly.
    EXPECT_EQ(LoadCursorW(nullptr, IDC_WAIT), g_cursorWhileLoading);
    EXPECT_EQ(arrow, GetCursor());
}

TEST_F(FrameTest, SecondLoadReplacesTheFirst)
{
    Load(TestSupport::FixturePath("hello.elf"));
    HWND first = Document();
    ASSERT_NE(nullptr, first);

    const std::string second = TestSupport::FixturePath("prog.o");
    Load(second);
    // The first window must have been destroyed, not just hidden or covered by the new one.
    EXPECT_FALSE(IsWindow(first));
    ASSERT_EQ(std::vector<HWND>{Document()}, DocumentWindows());
    EXPECT_EQ(Widen(second), TextOf(Document()));
    const auto report = TestSupport::ReadFixtureReadelf("prog.o");
    std::vector<TreeItem> items = Items();
    ASSERT_NE(nullptr, FindItem(items, L"Sections"));
    EXPECT_EQ(ReadelfSectionTexts(report), TextsOf(FindItem(items, L"Sections")->children));
}

// The windows told of a row of g_deleteWatched deleted.
std::vector<HWND> g_deleteNotified;
// The list whose notifications are recorded. It is a global for the same reason as the cursor
// above: the hook procedure can't be given it.
HWND g_deleteWatched = nullptr;

// Called for each message sent to a window of this thread, before the window's procedure gets it.
// It records the receiver of each row deletion, and the test then checks what kind of window that
// was.
LRESULT CALLBACK RecordDeleteNotifications(int code, WPARAM sent, LPARAM message)
{
    const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(message);
    if (code == HC_ACTION && call->message == WM_NOTIFY)
    {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(call->lParam);
        if (header->hwndFrom == g_deleteWatched && header->code == LVN_DELETEITEM)
            g_deleteNotified.push_back(call->hwnd);
    }
    return CallNextHookEx(nullptr, code, sent, message);
}

// A closed document's symbol lists leave the window tree at once, still
// alive (destroyed there, their rows would be freed one by one while the user
// waits), and are destroyed later, while the program is idle.
TEST_F(FrameTest, ClosedDocumentsSymbolListsAreDestroyedAfterwards)
{
    Load(TestSupport::FixturePath("shared.so"));
    ASSERT_NE(nullptr, Document());
    std::vector<HWND> lists;
    // The table pages' lists hold no rows: they go with their pages.
    for (HWND page : ChildrenOf(frame->GetDocument()->GetPageArea()->hwnd, L"CELFSymbolView"))
        for (HWND list : ChildrenOf(page, L"SysListView32"))
            lists.push_back(list);
    ASSERT_EQ(2u, lists.size()); // "Symbols" and "Dynamic Symbols"
    // HWND_MESSAGE is only a placeholder for CreateWindowExW. A short-lived message-only window is
    // made so that its parent, the real handle to compare with, can be read.
    const HWND messageOnly = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, messageOnly);
    const HWND messageRoot = GetAncestor(messageOnly, GA_PARENT);
    DestroyWindow(messageOnly);

    frame->CloseDocument();
    // No message has been dispatched since.
    EXPECT_EQ(nullptr, Document());
    for (HWND list : lists)
    {
        // An assertion, not an expectation, because the rest of the test sends messages to these
        // windows.
        ASSERT_TRUE(IsWindow(list)) << "destroyed with its page";
        EXPECT_EQ(messageRoot, GetAncestor(list, GA_PARENT));
        EXPECT_FALSE(IsChild(frame->hwnd, list));
        EXPECT_FALSE(IsWindowVisible(list));
    }

    // A retired list still tells a live window of each row it deletes, not
    // its destroyed page: a message to a window that is gone costs Wine a
    // server round trip, which made freeing rows twenty times slower. A
    // message to no window never reaches this thread's hook.
    g_deleteNotified.clear();
    g_deleteWatched = lists[0];
    const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &RecordDeleteNotifications, nullptr, GetCurrentThreadId());
    ASSERT_NE(nullptr, hook);
    // The result is kept and checked only after the hook is gone, so that a failure can't leave
    // the hook installed.
    const bool deleted = SendMessageW(lists[0], LVM_DELETEITEM, 0, 0) != FALSE;
    UnhookWindowsHookEx(hook);
    ASSERT_TRUE(deleted);
    // One row deleted, one notification. Neither the receiver's state nor its place would mean
    // anything if the list had told nobody.
    ASSERT_EQ(1u, g_deleteNotified.size());
    EXPECT_TRUE(IsWindow(g_deleteNotified[0]));
    EXPECT_FALSE(IsChild(frame->hwnd, g_deleteNotified[0]));

    for (HWND list : lists)
        EXPECT_TRUE(WaitUntil([list] { return !IsWindow(list); }));
}

TEST_F(FrameTest, CloseBoxHidesTheDocumentUntilTheNextLoad)
{
    // The system keeps the low four bits of a system command for itself.
    for (WPARAM command : {WPARAM(SC_CLOSE), WPARAM(SC_CLOSE | 0x3)})
    {
        // SC_CLOSE is 0xF060, so the second round sends 0xF063. A handler that compared the value
        // without masking it with 0xFFF0 would miss it.
        SCOPED_TRACE(command);
        Load(TestSupport::FixturePath("hello.elf"));
        HWND document = Document();
        ASSERT_NE(nullptr, document);

        SendMessageW(document, WM_SYSCOMMAND, command, 0);
        PumpMessages();
        // The document is hidden but still alive, and the frame still has it. It goes only with
        // the next load or an explicit close.
        EXPECT_TRUE(IsWindow(document));
        EXPECT_FALSE(IsWindowVisible(document));
        EXPECT_EQ(document, Document());

        Load(TestSupport::FixturePath("hello.o"));
        EXPECT_FALSE(IsWindow(document));
        EXPECT_EQ(std::vector<HWND>{Document()}, DocumentWindows());
        frame->CloseDocument();
        EXPECT_TRUE(DocumentWindows().empty());
    }
}

TEST_F(FrameTest, RefusedFileClosesTheOpenDocumentAndSaysWhy)
{
    CTempFolder folder(L"zentrel-app-refused");
    CElfImage bigEndian = CElfBuilder().Build();
    // Byte 5 of an ELF file names its byte order, and 2 stands for big-endian. The image is valid
    // otherwise, so this byte alone must bring up the second message.
    bigEndian.Put8(5, 2);
    struct Case
    {
        const char* name;
        std::string path;
        const wchar_t* message;
    } cases[] = {
        {"text file", Narrow(folder.Write(L"notes.txt", Bytes{'h', 'e', 'l', 'l', 'o', '\n'})),
         L"This file isn't a valid ELF file."},
        {"big-endian", Narrow(folder.Write(L"big.elf", bigEndian.bytes)),
         L"This ELF file format is not supported. Only 32-bits LSB ordered ELFs are supported."},
        {"missing file", Narrow(folder.Path()) + "\\missing.elf", L"Invalid file handle."},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Load(TestSupport::FixturePath("hello.elf"));
        HWND document = Document();
        ASSERT_NE(nullptr, document);

        std::wstring text;
        // Starts as true so that the check below fails if the callback is never run.
        bool openWhileShown = true;
        {
            CDialogCloser closer(
                [&](HWND box) {
                    text = MessageBoxText(box);
                    // Asked while the box is still up: the old document has to be gone before the
                    // user reads the message, not just after the box is closed.
                    openWhileShown = IsWindow(document) != FALSE;
                },
                IDOK, HasMessageText);
            // Called on the frame directly, inside the closer's scope. The call doesn't return
            // until the box has been ended.
            frame->Load(test.path);
            EXPECT_TRUE(closer.Seen());
        }
        PumpMessages();
        EXPECT_EQ(test.message, text);
        EXPECT_FALSE(openWhileShown);
        EXPECT_EQ(nullptr, frame->GetDocument());
        EXPECT_TRUE(DocumentWindows().empty());
    }
}

// Files whose names, each cut at 4,096 characters, need far more text than a
// 32-bit process can hold: a tree that cannot be filled must not pass for a
// smaller file, but close the document with the allocation failure's
// message; a symbol list keeps the rows that fit, whole, and says so.
TEST_F(FrameTest, NamesTooManyToHoldNeverPassForASmallerFile)
{
    CTempFolder folder(L"zentrel-app-memory");
    // Twice the cut of 4,096 characters, so a name that starts at offset 0 reaches the cut before
    // the run ends.
    const Bytes run(8192, 'n'); // no terminating NUL anywhere

    // 300,000 symbols naming the run: 2.4 GB of list text.
    CElfBuilder symbols;
    const unsigned strtab = symbols.AddSection(".strtab", 3, run);
    // Entries of 16 zero bytes: each st_name is 0 and so names the start of the run. 300,000 names
    // of 4,096 two-byte characters make 2,457,600,000 bytes.
    const unsigned symtab = symbols.AddSection(CSymbolTable::SymbolTableName, 2, Bytes(300000 * 16, 0));
    symbols.Section(symtab).sh_link = strtab;
    symbols.Section(symtab).sh_entsize = 16;

    // 65,535 sections named by the run: 537 MB of tree text.
    CElfBuilder sections;
    sections.AddSection(".run", 1, run);
    // Adds 65,532 sections. With the null section, ".run" and the name table that the builder
    // adds, the count is 65,535, the most that the 16-bit field can hold.
    for (unsigned i = 2; i < 65534; ++i)
        sections.AddSection(".s", 1);
    CElfImage manySections = sections.Build();
    ELFHEADER header = manySections.Header();
    ASSERT_EQ(65535, header.e_shnum);
    // From here on ".run" serves as the name table, so an sh_name of 0 means the run. This is
    // patched after Build(), which has set the index of its own name table.
    header.e_shstrndx = 1;
    manySections.SetHeader(header);
    for (unsigned i = 0; i < header.e_shnum; ++i)
    {
        ELFSECTIONHEADER section = manySections.Section(i);
        section.sh_name = 0;
        manySections.SetSection(i, section);
    }

    struct Case
    {
        const char* name;
        std::string path;
        // True if the document opens with a shortened list, false if the load must fail as a
        // whole.
        bool opens;
    } cases[] = {
        {"symbols", Narrow(folder.Write(L"symbols.elf", symbols.Build().bytes)), true},
        {"sections", Narrow(folder.Write(L"sections.elf", manySections.bytes)), false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::wstring text;
        {
            CDialogCloser closer([&](HWND box) { text = MessageBoxText(box); });
            {
                // Takes up the address space until about 160 MB are left, far less than either
                // file's text needs. The inner block gives it back right after the load, so the
                // checks below have normal memory.
                CAddressSpaceLeft left(size_t(160) << 20);
                // Makes sure that the reservation is what limits the load; with little reserved,
                // the test wouldn't show what it claims.
                ASSERT_GT(left.Reserved(), size_t(1) << 30);
                frame->Load(test.path);
            }
            // Only the tree's failure brings up a box. The shortened symbol list reports itself by
            // a line on its page.
            EXPECT_EQ(!test.opens, closer.Seen());
        }
        PumpMessages();
        if (!test.opens)
        {
            EXPECT_EQ(L"std::bad_alloc", text);
            EXPECT_EQ(nullptr, frame->GetDocument());
            EXPECT_TRUE(DocumentWindows().empty());
            continue;
        }
        ASSERT_NE(nullptr, frame->GetDocument());
        const std::vector<HWND> pages = ChildrenOf(frame->GetDocument()->GetPageArea()->hwnd, L"CELFSymbolView");
        ASSERT_EQ(1u, pages.size());
        // The window's property holds a CWindow pointer, the binding that AttachHandle sets. The
        // cast therefore goes to the base class first and from there down to the view.
        const CELFSymbolView* page = static_cast<const CELFSymbolView*>(
            reinterpret_cast<Framework::Win32::CWindow*>(GetPropW(pages[0], L"CWindow::this")));
        // at() throws if the page has no list, which fails the test where an unchecked index would
        // read past the end.
        const HWND list = ChildrenOf(pages[0], L"SysListView32").at(0);
        const int shown = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        ASSERT_GT(shown, 0);
        // Some rows must be missing, or memory was never short and the message checked below would
        // have no cause.
        ASSERT_LT(shown, 300000);
        const std::vector<HWND> lines = ChildrenOf(pages[0], L"Static");
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(L"This table has 300,000 rows; the list shows the first " + Framework::GroupedDecimalText(shown) +
                      L": there is not enough memory for more.",
                  TextOf(lines[0]));
        // The same entry throughout: the last row shown is whole.
        const SymbolTexts texts = page->GetTable().GetTexts(0);
        for (int column = 0; column < SymbolColumnCount; ++column)
        {
            const std::wstring first = ListCellText(list, 0, column);
            // The name is far longer than what is read back from a cell, so only its first 1,023
            // characters are compared.
            EXPECT_EQ(texts[column].substr(0, 1023), first) << column;
            // Compared with row 0, which has just been checked, so a last row that was added but
            // only partly filled is noticed.
            EXPECT_EQ(first, ListCellText(list, shown - 1, column)) << column;
        }
        frame->CloseDocument();
        PumpMessages();
    }
}

TEST_F(FrameTest, MenuComesFromTheResource)
{
    HMENU menu = GetMenu(frame->hwnd);
    ASSERT_NE(nullptr, menu);
    struct Item
    {
        // The index of the popup in the menu bar, and below it the item's position in that popup,
        // both counted from zero.
        int popup;
        int position;
        UINT id; // 0: separator
        const wchar_t* text;
    } items[] = {
        {0, 0, ID_FILE_OPEN, L"&Open ELF...\tCtrl+O"},
        {0, 1, 0, L""},
        {0, 2, ID_FILE_QUIT, L"&Quit\tAlt+F4"},
        {1, 0, ID_HELP_ABOUT, L"&About..."},
    };
    // The counts here and below make sure that there are no items beyond those in the table, which
    // the loop alone wouldn't notice.
    ASSERT_EQ(2, GetMenuItemCount(menu));
    wchar_t text[64];
    GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(L"&File", text);
    GetMenuStringW(menu, 1, text, 64, MF_BYPOSITION);
    EXPECT_STREQ(L"&Help", text);
    EXPECT_EQ(3, GetMenuItemCount(GetSubMenu(menu, 0)));
    EXPECT_EQ(1, GetMenuItemCount(GetSubMenu(menu, 1)));
    for (const Item& item : items)
    {
        SCOPED_TRACE(item.position);
        HMENU popup = GetSubMenu(menu, item.popup);
        // Built anew for each item, because GetMenuItemInfoW overwrites cch with the length of the
        // text it found, and the next call would take that for the buffer's size.
        MENUITEMINFOW info = {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 64;
        // The buffer is shared by all the items, so it is cleared lest the previous item's text
        // pass for this one's.
        text[0] = L'\0';
        ASSERT_TRUE(GetMenuItemInfoW(popup, item.position, TRUE, &info));
        EXPECT_EQ(item.id == 0, (info.fType & MFT_SEPARATOR) != 0);
        EXPECT_EQ(item.id, info.wID);
        // A separator has no text to compare.
        if (item.id != 0)
        {
            EXPECT_STREQ(item.text, text);
        }
    }
}

// Texts of a dialog and its descendants, and the hrefs of the links in its
// link controls.
struct DialogTexts
{
    std::wstring title;
    std::vector<std::wstring> texts;
    std::vector<std::wstring> linkUrls;
};

DialogTexts ReadDialog(HWND dialog)
{
    DialogTexts result;
    result.title = TextOf(dialog);
    for (HWND child : DescendantsOf(dialog))
    {
        result.texts.push_back(TextOf(child));
        // Window class names are not case-sensitive, so they are compared without regard to case.
        if (lstrcmpiW(ClassOf(child).c_str(), WC_LINK) != 0)
            continue;
        // The control isn't asked how many links it has: the index goes up until LM_GETITEM fails
        // for a link that doesn't exist. A control without links ends the loop at index 0.
        for (int i = 0;; ++i)
        {
            LITEM link = {};
            link.mask = LIF_ITEMINDEX | LIF_URL;
            link.iLink = i;
            if (!SendMessageW(child, LM_GETITEM, 0, reinterpret_cast<LPARAM>(&link)))
                break;
            result.linkUrls.push_back(link.szUrl);
        }
    }
    return result;
}

// True if part occurs anywhere within one of the texts; a part split over two controls is not
// found.
bool AnyContains(const std::vector<std::wstring>& texts, const std::wstring& part)
{
    for (const std::wstring& text : texts)
    {
        if (text.find(part) != std::wstring::npos)
            return true;
    }
    return false;
}

TEST_F(FrameTest, AboutBoxIsATaskDialogWithTwoLinks)
{
    DialogTexts dialog;
    {
        // Set up once its links are.
        CDialogCloser closer([&](HWND box) { dialog = ReadDialog(box); }, IDOK,
                             [](HWND box) { return !ReadDialog(box).linkUrls.empty(); });
        // The command the menu item would send. The call returns only when the dialog has ended,
        // so the closer has to be in place first.
        SendMessageW(frame->hwnd, WM_COMMAND, ID_HELP_ABOUT, 0);
        EXPECT_TRUE(closer.Seen());
    }
    EXPECT_EQ(L"About Zentrel", dialog.title);
    EXPECT_TRUE(AnyContains(dialog.texts, L"Zentrel v1.00"));
    EXPECT_TRUE(AnyContains(dialog.texts, L"Written by The Zentrel developers"));
    EXPECT_TRUE(AnyContains(dialog.texts, L"E-mail: "));
    EXPECT_TRUE(AnyContains(dialog.texts, L"Official Website: "));
    // The hrefs, which the callback is told when a link is clicked.
    EXPECT_EQ((std::vector<std::wstring>{L"mail", L"website"}), dialog.linkUrls);
    EXPECT_TRUE(AnyContains(dialog.texts, L"zentrel@example.org"));
    EXPECT_TRUE(AnyContains(dialog.texts, L"https://example.org/zentrel"));
}

TEST_F(FrameTest, AboutFallsBackToAMessageBox)
{
    // The whole text, line breaks included, since a message box has one static text and no links.
    const wchar_t* expected =
        L"Zentrel v1.00\r\n\r\n"
        L"Written by The Zentrel developers\r\n\r\n"
        L"E-mail: zentrel@example.org\r\n"
        L"Official Website: https://example.org/zentrel";
    EXPECT_EQ(expected, About::FallbackText());

    // A library that is missing, and one without the task dialog.
    for (const wchar_t* library : {L"zentrel-no-such-library.dll", L"kernel32.dll"})
    {
        SCOPED_TRACE(Narrow(library));
        std::wstring title;
        std::wstring text;
        {
            CDialogCloser closer(
                [&](HWND box) {
                    title = TextOf(box);
                    text = MessageBoxText(box);
                },
                IDOK, HasMessageText);
            // The library's name is an argument, so both ways to fail can be produced: the first
            // can't be loaded, and the second loads but doesn't export the function. Both must end
            // in the same box.
            About::Show(frame->hwnd, library);
            EXPECT_TRUE(closer.Seen());
        }
        EXPECT_EQ(L"About Zentrel", title);
        EXPECT_EQ(expected, text);
    }
}

} // namespace
