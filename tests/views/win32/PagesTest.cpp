// The four ELF pages as real windows: every box and list cell read back from
// the controls and compared with readelf's report of the same file, the
// layouts of the worked sizes, and the page window pattern.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

#include "framework/Text.h"
#include "framework/win32/Window.h"
#include "tests/common/ElfBuilder.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Readelf.h"
#include "elf/SymbolTable.h"
#include "tests/views/win32/WindowTestSupport.h"
#include "views/win32/ELFHeaderView.h"
#include "views/win32/ELFProgramView.h"
#include "views/win32/ELFSectionView.h"
#include "views/win32/ELFSymbolView.h"
#include "views/win32/MemoryView.h"

using namespace TestSupport;
using namespace ViewsTest;
using Framework::Win32::CWindow;

namespace {

// The expected file types fall back to the decimal form, section and segment types to eight hex
// digits. The decimal form is signed, so 0xFFFFFFFF becomes "Unknown (-1)".
std::wstring Unknown(uint32_t value, bool hex)
{
    wchar_t buffer[32];
    if (hex)
        swprintf(buffer, 32, L"Unknown (0x%08X)", value);
    else
        swprintf(buffer, 32, L"Unknown (%d)", static_cast<int>(value));
    return buffer;
}

std::wstring Decimal(long long value)
{
    return std::to_wstring(value);
}

std::vector<std::wstring> Texts(const std::vector<HWND>& windows)
{
    std::vector<std::wstring> texts;
    for (HWND w : windows)
        texts.push_back(TextOf(w));
    return texts;
}

// The result is expected in the row order of the form, so index 0 is the first row's box. The
// layout tests check that the window at index r really lies in row r.
std::vector<std::wstring> BoxTexts(HWND page)
{
    return Texts(ChildrenInPlaceOrder(page, L"Edit"));
}

std::vector<std::wstring> LabelTexts(HWND page)
{
    return Texts(ChildrenInPlaceOrder(page, L"Static"));
}

// Gives null unless the page has exactly one hex view, so callers assert the result before using
// it.
CMemoryViewPtr* HexViewOf(HWND page)
{
    std::vector<HWND> views = ChildrenInPlaceOrder(page, L"CMemoryView");
    if (views.size() != 1)
        return nullptr;
    // The window property leads from the native window back to its C++ object. It holds a CWindow
    // pointer, so it has to be cast to that type before the dynamic_cast goes on to the view. The
    // PagePattern test checks the same property on the pages.
    CWindow* object = static_cast<CWindow*>(GetPropW(views[0], L"CWindow::this"));
    return dynamic_cast<CMemoryViewPtr*>(object);
}

// The checks are not fatal: a wrong rectangle reports its differing edges with `what`, and the
// test goes on.
void ExpectRect(const RECT& r, int left, int top, int right, int bottom, const std::string& what)
{
    EXPECT_EQ(r.left, left) << what;
    EXPECT_EQ(r.top, top) << what;
    EXPECT_EQ(r.right, right) << what;
    EXPECT_EQ(r.bottom, bottom) << what;
}

// The pages' names for the values readelf reports.
std::wstring ExpectedFileType(const std::string& readelfType)
{
    const wchar_t* names[] = {L"ET_NONE", L"ET_REL", L"ET_EXEC", L"ET_DYN", L"ET_CORE"};
    // The code serves as the index into the table, so 0 to 4 have names and 5 is the first value
    // shown as Unknown, in decimal.
    const uint32_t code = ReadelfFileType(readelfType);
    return code < 5 ? std::wstring(names[code]) : Unknown(code, false);
}

std::wstring ExpectedSectionType(const std::string& readelfType)
{
    // The known codes have gaps, hence a map: type 4 lies between known ones and still becomes
    // "Unknown (0x00000004)".
    const std::map<uint32_t, std::wstring> names = {
        {0, L"SHT_NULL"},   {1, L"SHT_PROGBITS"}, {2, L"SHT_SYMTAB"},
        {3, L"SHT_STRTAB"}, {8, L"SHT_NOBITS"},   {9, L"SHT_REL"},
    };
    const uint32_t code = ReadelfSectionType(readelfType);
    return names.count(code) ? names.at(code) : Unknown(code, true);
}

std::wstring ExpectedSectionFlags(const std::string& letters)
{
    // The number comes first, then the names of the three lowest bits in bit order. 0x6 gives
    // "0x00000006 (SHF_ALLOC | SHF_EXECINSTR)". 0x32 has bits 1, 4 and 5, so just SHF_ALLOC is
    // named. With none of the three set the parentheses are left out.
    const uint32_t flags = ReadelfSectionFlags(letters);
    std::wstring names;
    const wchar_t* known[] = {L"SHF_WRITE", L"SHF_ALLOC", L"SHF_EXECINSTR"};
    for (int bit = 0; bit < 3; ++bit)
    {
        if (flags & (1u << bit))
            names += (names.empty() ? L"" : L" | ") + std::wstring(known[bit]);
    }
    return Hex8Text(flags) + (names.empty() ? L"" : L" (" + names + L")");
}

std::wstring ExpectedSegmentType(const std::string& readelfType)
{
    const wchar_t* names[] = {L"PT_NULL", L"PT_LOAD", L"PT_DYNAMIC", L"PT_INTERP", L"PT_NOTE", L"PT_SHLIB", L"PT_PHDR"};
    const uint32_t code = ReadelfSegmentType(readelfType);
    return code <= 6 ? std::wstring(names[code]) : Unknown(code, true);
}

// ---------------------------------------------------------------- header

TEST(HeaderPage, FixturesShowWhatReadelfReports)
{
    CParentWindow parent(600, 400);
    for (const std::string& fixture : FixtureNames())
    {
        SCOPED_TRACE(fixture);
        auto file = CLoadedElf::FromFixture(fixture);
        const ReadelfHeader h = ReadFixtureReadelf(fixture).header;
        CELFHeaderView page(parent.hwnd, file->elf.get());
        // These two assertions justify the fixed texts EM_386 and EV_CURRENT below, which are not
        // taken from readelf's report.
        ASSERT_EQ(h.machineText, "Intel 80386");
        ASSERT_EQ(h.version, 1u);
        // Listed in the order of the page's rows. Offsets, sizes, flags and the entry point have
        // eight hex digits; the counts and the string table index are decimal.
        const std::vector<std::wstring> expected = {
            ExpectedFileType(h.typeText),
            L"EM_386",
            L"EV_CURRENT",
            Hex8Text(h.entry),
            Hex8Text(h.flags),
            Hex8Text(h.ehsize),
            Hex8Text(h.phoff),
            Hex8Text(h.phentsize),
            Decimal(h.phnum),
            Hex8Text(h.shoff),
            Hex8Text(h.shentsize),
            Decimal(h.shnum),
            Decimal(h.shstrndx),
        };
        EXPECT_EQ(BoxTexts(page.hwnd), expected);
    }
}

TEST(HeaderPage, ValuesOutsideTheTables)
{
    CElfBuilder builder;
    // The type, machine and version have no name on the page, and the small entry point shows the
    // zero padding. 0xFE00 is 65024 in decimal, and 0xFFFFFFFF is shown signed, as -1. Box 5 is
    // the header size of 52 bytes, which the test leaves to the builder.
    builder.Header().e_type = 0xFE00;
    builder.Header().e_machine = 40;
    builder.Header().e_version = 0xFFFFFFFFu;
    builder.Header().e_entry = 0x80;
    builder.Header().e_flags = 0x12345678u;
    // The order of these declarations matters: locals are destroyed in reverse, so the page goes
    // before its parent window and before the file it was given a pointer into.
    CLoadedElf file(builder.Build().bytes);
    CParentWindow parent(600, 400);
    CELFHeaderView page(parent.hwnd, file.elf.get());
    const std::vector<std::wstring> boxes = BoxTexts(page.hwnd);
    ASSERT_EQ(boxes.size(), 13u);
    EXPECT_EQ(boxes[0], L"Unknown (65024)");
    EXPECT_EQ(boxes[1], L"Unknown (40)");
    EXPECT_EQ(boxes[2], L"Unknown (-1)");
    EXPECT_EQ(boxes[3], L"0x00000080");
    EXPECT_EQ(boxes[4], L"0x12345678");
    EXPECT_EQ(boxes[5], L"0x00000034");
}

TEST(HeaderPage, LayoutAt600By400)
{
    auto file = CLoadedElf::FromFixture("hello.elf");
    CParentWindow parent(600, 400);
    CELFHeaderView page(parent.hwnd, file->elf.get());
    ExpectRect(RectInParent(page.hwnd), 0, 0, 600, 400, "page");

    const std::vector<std::wstring> labels = {
        L"Type:",
        L"Machine:",
        L"Version:",
        L"Entry Point:",
        L"Flags:",
        L"Header Size:",
        L"Program Header Table Offset:",
        L"Program Header Size:",
        L"Program Header Count:",
        L"Section Header Table Offset:",
        L"Section Header Size:",
        L"Section Header Count:",
        L"Section Header String Table Index:",
    };
    EXPECT_EQ(LabelTexts(page.hwnd), labels);
    const std::vector<HWND> labelWindows = ChildrenInPlaceOrder(page.hwnd, L"Static");
    const std::vector<HWND> boxes = ChildrenInPlaceOrder(page.hwnd, L"Edit");
    ASSERT_EQ(labelWindows.size(), 13u);
    ASSERT_EQ(boxes.size(), 13u);
    // A row is 20 pixels high with 5 below it, so the pitch is 25. Across, 600 less two margins of
    // 10 and a gap of 5 leaves 575: 287 for the label and 288 for the box, which gets the odd
    // pixel.
    for (int r = 0; r < 13; ++r)
    {
        ExpectRect(RectInParent(labelWindows[r]), 10, 10 + 25 * r, 297, 30 + 25 * r, "label " + std::to_string(r));
        ExpectRect(RectInParent(boxes[r]), 302, 10 + 25 * r, 590, 30 + 25 * r, "box " + std::to_string(r));
        EXPECT_TRUE(GetWindowLongW(boxes[r], GWL_STYLE) & ES_READONLY);
        EXPECT_TRUE(GetWindowLongW(boxes[r], GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    }

    // A resize of the parent reaches the page through the shell's resize of
    // it; here the page itself is sized and follows its parent.
    parent.SetClientSize(800, 300);
    // lParam says 600 by 400 although the parent is now 800 by 300. The expected 800 by 300 shows
    // that the page measures its parent and does not use the numbers in the message.
    SendMessageW(page.hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(600, 400));
    ExpectRect(RectInParent(page.hwnd), 0, 0, 800, 300, "page after resize");
    // 575 spare pixels: 287 to the labels, 288 to the boxes.
    ExpectRect(RectInParent(labelWindows[12]), 10, 310, 397, 330, "last label after resize");
    // Row 12 starts at 10 + 12 * 25 = 310, below the bottom of a page 300 high: the rows keep
    // their height rather than being squeezed.
    ExpectRect(RectInParent(boxes[12]), 402, 310, 790, 330, "last box after resize");
}

// ----------------------------------------------------------- page pattern

struct PageKind
{
    const char* className;
    // Returns a new page that the caller must delete; the test hands it to a unique_ptr. The
    // common CWindow type lets one test body run over the different page classes.
    std::function<CWindow*(HWND, CELF*)> create;
};

const PageKind kPages[] = {
    {"CELFHeaderView", [](HWND p, CELF* e) -> CWindow* { return new CELFHeaderView(p, e); }},
    {"CELFSectionView", [](HWND p, CELF* e) -> CWindow* { return new CELFSectionView(p, e); }},
    {"CELFProgramView", [](HWND p, CELF* e) -> CWindow* { return new CELFProgramView(p, e); }},
    {"CELFSymbolView", [](HWND p, CELF* e) -> CWindow* { return new CELFSymbolView(p, e); }},
};

TEST(PagePattern, HiddenDisabledChildOfARegisteredClass)
{
    auto file = CLoadedElf::FromFixture("prog.o");
    CParentWindow parent(600, 400);
    for (const PageKind& kind : kPages)
    {
        SCOPED_TRACE(kind.className);
        std::unique_ptr<CWindow> first(kind.create(parent.hwnd, file->elf.get()));
        const std::wstring className = Framework::ToWide(kind.className);
        EXPECT_EQ(ClassOf(first->hwnd), className);
        EXPECT_EQ(GetParent(first->hwnd), parent.hwnd);
        // WS_VISIBLE is in the mask below but not in the expected value, so the comparison also
        // fails for a page that starts out visible.
        const LONG style = GetWindowLongW(first->hwnd, GWL_STYLE);
        EXPECT_EQ(style & (WS_CHILD | WS_DISABLED | WS_CLIPCHILDREN | WS_VISIBLE),
                  WS_CHILD | WS_DISABLED | WS_CLIPCHILDREN);
        EXPECT_EQ(GetPropW(first->hwnd, L"CWindow::this"), static_cast<HANDLE>(first.get()));

        WNDCLASSEXW wc = WNDCLASSEXW();
        wc.cbSize = sizeof(wc);
        ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), className.c_str(), &wc));
        EXPECT_EQ(wc.style, 0u);
        EXPECT_EQ(wc.lpfnWndProc, &CWindow::WindowProcedure);
        // A class brush may be a system colour index plus 1 in place of a real brush handle, which
        // is why the constant is cast.
        EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_MENU + 1)));
        EXPECT_EQ(wc.hCursor, LoadCursorW(nullptr, IDC_ARROW));
        EXPECT_EQ(wc.cbClsExtra, 0);
        EXPECT_EQ(wc.cbWndExtra, 0);

        // A second page of the kind (a second file) shares the class.
        const ATOM atom = static_cast<ATOM>(GetClassLongW(first->hwnd, GCW_ATOM));
        // Creating this page must work with the class already registered. Equal atoms show that
        // both windows use the same registration.
        std::unique_ptr<CWindow> second(kind.create(parent.hwnd, file->elf.get()));
        ASSERT_NE(second->hwnd, nullptr);
        EXPECT_EQ(static_cast<ATOM>(GetClassLongW(second->hwnd, GCW_ATOM)), atom);
        EXPECT_EQ(GetPropW(second->hwnd, L"CWindow::this"), static_cast<HANDLE>(second.get()));

        // Deleting a page takes its native window with it.
        HWND native = first->hwnd;
        first.reset();
        EXPECT_FALSE(IsWindow(native));
        EXPECT_TRUE(IsWindow(second->hwnd));
    }
}

// --------------------------------------------------------------- section

std::vector<std::wstring> ExpectedSectionBoxes(const ReadelfSection& s)
{
    // Link and info go through int32_t, so 0xFFFFFFFF is expected as -1.
    return {
        ExpectedSectionType(s.typeText),
        ExpectedSectionFlags(s.flagsText),
        Hex8Text(s.addr),
        Hex8Text(s.offset),
        Hex8Text(s.size),
        Decimal(static_cast<int32_t>(s.link)),
        Decimal(static_cast<int32_t>(s.info)),
        Hex8Text(s.align),
        Hex8Text(s.entsize),
    };
}

TEST(SectionPage, FixturesShowWhatReadelfReports)
{
    CParentWindow parent(600, 600);
    for (const std::string& fixture : FixtureNames())
    {
        SCOPED_TRACE(fixture);
        auto file = CLoadedElf::FromFixture(fixture);
        const ReadelfReport report = ReadFixtureReadelf(fixture);
        CELFSectionView page(parent.hwnd, file->elf.get());
        CMemoryViewPtr* hex = HexViewOf(page.hwnd);
        ASSERT_NE(hex, nullptr);
        // Below, the offset is compared with this length first, so that the unsigned length -
        // offset cannot wrap. In a file of 1000 bytes, a section of 300 bytes at offset 900 has
        // 100 in the dump, and one at offset 1000 has none.
        const uint32_t length = static_cast<uint32_t>(file->bytes.size());
        for (const ReadelfSection& s : report.sections)
        {
            SCOPED_TRACE(s.name);
            page.SelectSection(static_cast<uint16_t>(s.index));
            EXPECT_EQ(BoxTexts(page.hwnd), ExpectedSectionBoxes(s));
            // The dump holds the section's bytes that lie in the file, none
            // for a section without bytes in the file.
            uint32_t inFile = s.offset < length ? std::min(s.size, length - s.offset) : 0;
            if (s.typeText == "NOBITS")
                inFile = 0;
            EXPECT_EQ(hex->GetDataSize(), inFile);
            // The pointers have to be equal, not just the bytes: the view shows the file's own
            // buffer, so that buffer has to outlive the page. When the dump is empty the pointer
            // is not compared.
            if (inFile != 0)
            {
                EXPECT_EQ(hex->GetData(), file->bytes.data() + s.offset);
            }
        }
    }
}

TEST(SectionPage, EmptyUntilTheFirstSelection)
{
    auto file = CLoadedElf::FromFixture("prog.o");
    CParentWindow parent(600, 600);
    CELFSectionView page(parent.hwnd, file->elf.get());
    EXPECT_EQ(BoxTexts(page.hwnd), std::vector<std::wstring>(9, L""));
    ASSERT_NE(HexViewOf(page.hwnd), nullptr);
    EXPECT_EQ(HexViewOf(page.hwnd)->GetDataSize(), 0u);

    // Selecting section 0 is not the same as having no selection: the boxes go from empty texts to
    // the zeros of the null section, while the dump stays empty.
    page.SelectSection(0);
    const std::vector<std::wstring> nullSection = {
        L"SHT_NULL", L"0x00000000", L"0x00000000", L"0x00000000", L"0x00000000",
        L"0",        L"0",          L"0x00000000", L"0x00000000",
    };
    EXPECT_EQ(BoxTexts(page.hwnd), nullSection);
    EXPECT_EQ(HexViewOf(page.hwnd)->GetDataSize(), 0u);
}

TEST(SectionPage, DumpStaysInsideTheFile)
{
    CElfBuilder builder;
    const unsigned text = builder.AddSection(".text", 1, Bytes(0x40, 0x90));
    const unsigned bss = builder.AddSection(".bss", ElfSectionNoBits);
    builder.Section(bss).sh_size = 0x100;
    const unsigned odd = builder.AddSection(".odd", 4, Bytes(16, 0xAB));
    // One section gathers the unusual values: type 4 has no name here, 0x32 has one named bit and
    // two unnamed ones, and an info with all bits set reads as -1.
    builder.Section(odd).sh_info = 0xFFFFFFFFu;
    builder.Section(odd).sh_link = 5;
    builder.Section(odd).sh_entsize = 16;
    builder.Section(odd).sh_flags = 0x32;
    CElfImage image = builder.Build();
    // A section whose sh_size reaches far past the end of the file.
    ELFSECTIONHEADER big = image.Section(odd);
    // The size is changed in the finished image, after the builder has laid out the file with the
    // 16 real bytes. The box must show the full 0x7FFF0000, the dump just the bytes from sh_offset
    // to the end of the file.
    big.sh_size = 0x7FFF0000u;
    image.SetSection(odd, big);
    CLoadedElf file(image.bytes);

    CParentWindow parent(600, 600);
    CELFSectionView page(parent.hwnd, file.elf.get());
    CMemoryViewPtr* hex = HexViewOf(page.hwnd);
    ASSERT_NE(hex, nullptr);

    page.SelectSection(static_cast<uint16_t>(text));
    EXPECT_EQ(hex->GetDataSize(), 0x40u);
    EXPECT_EQ(hex->GetData(), file.bytes.data() + builder.DataOffset(text));

    // SHT_NOBITS empties the dump rather than keeping .text's bytes.
    page.SelectSection(static_cast<uint16_t>(bss));
    EXPECT_EQ(BoxTexts(page.hwnd)[0], L"SHT_NOBITS");
    EXPECT_EQ(BoxTexts(page.hwnd)[4], L"0x00000100");
    EXPECT_EQ(hex->GetDataSize(), 0u);

    page.SelectSection(static_cast<uint16_t>(odd));
    const std::vector<std::wstring> boxes = BoxTexts(page.hwnd);
    EXPECT_EQ(boxes[0], L"Unknown (0x00000004)");
    EXPECT_EQ(boxes[1], L"0x00000032 (SHF_ALLOC)");
    EXPECT_EQ(boxes[4], L"0x7FFF0000");
    EXPECT_EQ(boxes[5], L"5");
    EXPECT_EQ(boxes[6], L"-1");
    EXPECT_EQ(boxes[8], L"0x00000010");
    EXPECT_EQ(hex->GetDataSize(), file.bytes.size() - big.sh_offset);
    EXPECT_EQ(hex->GetData(), file.bytes.data() + big.sh_offset);
}

TEST(SectionPage, LayoutOfTheFormAndTheDump)
{
    auto file = CLoadedElf::FromFixture("prog.o");
    CParentWindow parent(600, 600);
    CELFSectionView page(parent.hwnd, file->elf.get());
    const std::vector<HWND> hexWindow = ChildrenInPlaceOrder(page.hwnd, L"CMemoryView");
    ASSERT_EQ(hexWindow.size(), 1u);
    // Nine rows of 20 with eight gaps of 5 end at 10 + 220 = 230. After another gap of 5 the dump
    // starts at 235 and takes the rest, down to the margin at 590.
    ExpectRect(RectInParent(hexWindow[0]), 10, 235, 590, 590, "dump at 600x600");
    const std::vector<HWND> boxes = ChildrenInPlaceOrder(page.hwnd, L"Edit");
    const std::vector<HWND> labels = ChildrenInPlaceOrder(page.hwnd, L"Static");
    ASSERT_EQ(boxes.size(), 9u);
    ASSERT_EQ(labels.size(), 9u);
    for (int r = 0; r < 9; ++r)
    {
        ExpectRect(RectInParent(labels[r]), 10, 10 + 25 * r, 297, 30 + 25 * r, "label " + std::to_string(r));
        ExpectRect(RectInParent(boxes[r]), 302, 10 + 25 * r, 590, 30 + 25 * r, "box " + std::to_string(r));
    }
    const std::vector<std::wstring> expectedLabels = {
        L"Type:",         L"Flags:", L"Address:",   L"File Offset:", L"Size:",
        L"Section Link:", L"Info:",  L"Alignment:", L"Entry Size:",
    };
    EXPECT_EQ(LabelTexts(page.hwnd), expectedLabels);

    // 380 pixels for a column that prefers 425: all three parts shrink.
    parent.SetClientSize(600, 400);
    SendMessageW(page.hwnd, WM_SIZE, SIZE_RESTORED, 0);
    // The column is 390 - 10 = 380 high and the dump gets 178 of it. The last box, which ended at
    // 230 before, now has to end by 207 so that it stays clear of the dump at 212.
    ExpectRect(RectInParent(hexWindow[0]), 10, 212, 590, 390, "dump at 600x400");
    EXPECT_LE(RectInParent(boxes[8]).bottom, 207);
}

TEST(SectionPage, FocusGoesToTheDump)
{
    auto file = CLoadedElf::FromFixture("hello.o");
    CParentWindow parent(600, 600);
    CELFSectionView page(parent.hwnd, file->elf.get());
    // Pages start hidden and disabled, and a disabled window does not take the focus, so enabling
    // and showing come first. The focus is then expected to move on from the page to its dump.
    page.Enable(true);
    page.Show(SW_SHOW);
    page.SetFocus();
    PumpMessages();
    EXPECT_EQ(GetFocus(), ChildrenInPlaceOrder(page.hwnd, L"CMemoryView").at(0));
}

// --------------------------------------------------------------- segment

TEST(SegmentPage, FixturesShowWhatReadelfReports)
{
    CParentWindow parent(600, 400);
    for (const std::string& fixture : FixtureNames())
    {
        SCOPED_TRACE(fixture);
        auto file = CLoadedElf::FromFixture(fixture);
        const ReadelfReport report = ReadFixtureReadelf(fixture);
        CELFProgramView page(parent.hwnd, file->elf.get());
        // The boxes stay empty until a segment is selected. For a file without segments the loop
        // below does not run, so this is the check that remains.
        EXPECT_EQ(BoxTexts(page.hwnd), std::vector<std::wstring>(8, L""));
        // Last to first, so every selection overwrites another one's texts.
        for (size_t i = report.segments.size(); i-- > 0;)
        {
            const ReadelfSegment& s = report.segments[i];
            SCOPED_TRACE("segment " + std::to_string(i));
            page.SelectProgramHeader(static_cast<uint16_t>(i));
            const std::vector<std::wstring> expected = {
                ExpectedSegmentType(s.typeText),
                Hex8Text(s.offset),
                Hex8Text(s.vaddr),
                Hex8Text(s.paddr),
                Hex8Text(s.filesz),
                Hex8Text(s.memsz),
                Hex8Text(s.flags),
                Hex8Text(s.align),
            };
            EXPECT_EQ(BoxTexts(page.hwnd), expected);
        }
    }
}

TEST(SegmentPage, LayoutAt600By400)
{
    auto file = CLoadedElf::FromFixture("prog.elf");
    CParentWindow parent(600, 400);
    CELFProgramView page(parent.hwnd, file->elf.get());
    const std::vector<std::wstring> labels = {
        L"Type:",      L"Offset:",      L"Virtual Address:", L"Physical Address:",
        L"File Size:", L"Memory Size:", L"Flags:",           L"Alignment:",
    };
    EXPECT_EQ(LabelTexts(page.hwnd), labels);
    const std::vector<HWND> labelWindows = ChildrenInPlaceOrder(page.hwnd, L"Static");
    const std::vector<HWND> boxes = ChildrenInPlaceOrder(page.hwnd, L"Edit");
    ASSERT_EQ(boxes.size(), 8u);
    for (int r = 0; r < 8; ++r)
    {
        ExpectRect(RectInParent(labelWindows[r]), 10, 10 + 25 * r, 297, 30 + 25 * r, "label " + std::to_string(r));
        ExpectRect(RectInParent(boxes[r]), 302, 10 + 25 * r, 590, 30 + 25 * r, "box " + std::to_string(r));
    }
}

// ---------------------------------------------------------------- symbols

TEST(SymbolPage, FixturesListWhatReadelfReports)
{
    CParentWindow parent(600, 400);
    for (const std::string& fixture : FixtureNames())
    {
        SCOPED_TRACE(fixture);
        auto file = CLoadedElf::FromFixture(fixture);
        // Row i of the list has to be symbol i of the table. The row count is asserted before the
        // cells are read, so the reads stay within the list.
        const std::vector<ReadelfSymbol> symbols =
            ReadelfTableRows(ReadFixtureReadelf(fixture), CSymbolTable::SymbolTableName);
        CELFSymbolView page(parent.hwnd, file->elf.get());
        const std::vector<HWND> lists = ChildrenInPlaceOrder(page.hwnd, L"SysListView32");
        ASSERT_EQ(lists.size(), 1u);
        HWND list = lists[0];
        ASSERT_EQ(ListColumnCount(list), 6);
        const wchar_t* headers[] = {L"Name", L"Address", L"Size", L"Type", L"Binding", L"Section"};
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(ListColumnText(list, c), headers[c]);
        ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(symbols.size()));
        for (size_t i = 0; i < symbols.size(); ++i)
        {
            const ReadelfSymbol& s = symbols[i];
            SCOPED_TRACE("row " + std::to_string(i));
            const int row = static_cast<int>(i);
            const ReadelfListedRow listed = ReadelfSymbolAsListed(s);
            // readelf names section symbols after their section.
            for (int column = s.typeText == "SECTION" ? 1 : 0; column < 6; ++column)
                EXPECT_EQ(ListCellText(list, row, column), listed[column]) << "column " << column;
        }
    }
}

TEST(SymbolPage, LayoutAndColumnWidths)
{
    auto file = CLoadedElf::FromFixture("prog.elf");
    CParentWindow parent(600, 400);
    CELFSymbolView page(parent.hwnd, file->elf.get());
    HWND list = ChildrenInPlaceOrder(page.hwnd, L"SysListView32").at(0);
    ExpectRect(RectInParent(list), 10, 10, 590, 390, "list at 600x400");
    EXPECT_TRUE(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT);
    EXPECT_EQ(GetWindowLongW(list, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_TRUE(GetWindowLongW(list, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);

    RECT client;
    GetClientRect(list, &client);
    // The name column gets w / 3 and the other five w / 4, together about 19 / 12 of w, so the
    // columns are wider than the list. Integer division rounds down: a width of 574 gives 191 and
    // 143.
    const int w = client.right;
    std::vector<int> widths;
    for (int c = 0; c < 6; ++c)
        widths.push_back(static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0)));
    const std::vector<int> expected = {w / 3, w / 4, w / 4, w / 4, w / 4, w / 4};
    EXPECT_EQ(widths, expected);

    parent.SetClientSize(800, 500);
    // `expected` still holds the widths from the old size: the list grows with the page, but its
    // columns do not follow.
    SendMessageW(page.hwnd, WM_SIZE, SIZE_RESTORED, 0);
    ExpectRect(RectInParent(list), 10, 10, 790, 490, "list at 800x500");
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0), expected[c]) << "column " << c;
}

TEST(SymbolPage, BoundedListing)
{
    struct Case
    {
        const char* what;
        std::function<Bytes()> image;
        std::vector<std::wstring> names;
    };
    // ".strtab" "\0one\0tail" without a final NUL; .symtab of 88 bytes.
    auto build = [](std::function<void(CElfImage&, unsigned)> breakIt) {
        CElfBuilder builder;
        // Nine bytes: a NUL, "one" at offset 1, a NUL, and "tail" from offset 5 to the end. With
        // no NUL after "tail", the table's size has to end the name. Offset 9 and beyond lie
        // outside the table and give an empty name.
        const Bytes strings = {0, 'o', 'n', 'e', 0, 't', 'a', 'i', 'l'};
        const unsigned strtab = builder.AddSection(".strtab", ElfSectionStringTable, strings);
        std::vector<ELFSYMBOL> symbols(5, ELFSYMBOL());
        // Bytes that an unbounded read of "tail" would run on into.
        symbols[0].st_name = 0x58585858u;
        symbols[1].st_name = 1;
        symbols[2].st_name = 5;
        symbols[3].st_name = 9;    // the table's end
        symbols[4].st_name = 4000; // far outside
        Bytes entries = ToBytes(symbols);
        // Five entries of 16 bytes make 80. The 8 bytes added here are half an entry, which must
        // not become a sixth row.
        entries.resize(88, 0x55);
        const unsigned symtab = builder.AddSection(CSymbolTable::SymbolTableName, ElfSectionSymbolTable, entries);
        builder.Section(symtab).sh_link = strtab;
        CElfImage image = builder.Build();
        breakIt(image, symtab);
        return image.bytes;
    };
    // `image` builds its file when the case runs. `names` gives both the expected row count and
    // the texts of the first column; "?" marks a row that is counted but whose name is not
    // compared.
    const Case cases[] = {
        {"88 bytes give 5 rows", [&] { return build([](CElfImage&, unsigned) {}); }, {L"", L"one", L"tail", L"", L""}},
        {"sh_size 0 gives none",
         [&] {
             return build([](CElfImage& image, unsigned symtab) {
                 ELFSECTIONHEADER s = image.Section(symtab);
                 s.sh_size = 0;
                 image.SetSection(symtab, s);
             });
         },
         {}},
        {"past the end of the file",
         [&] {
             return build([](CElfImage& image, unsigned symtab) {
                 ELFSECTIONHEADER s = image.Section(symtab);
                 // From here 20 bytes remain in the file: one whole entry of 16 and 4 bytes over,
                 // so one row is expected even though sh_size still says 88. The entry is made of
                 // whatever bytes end the file, hence the "?".
                 s.sh_offset = static_cast<uint32_t>(image.bytes.size()) - 20;
                 image.SetSection(symtab, s);
             });
         },
         {L"?"}},
    };
    CParentWindow parent(600, 400);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CLoadedElf file(c.image());
        CELFSymbolView page(parent.hwnd, file.elf.get());
        HWND list = ChildrenInPlaceOrder(page.hwnd, L"SysListView32").at(0);
        ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(c.names.size()));
        for (size_t i = 0; i < c.names.size(); ++i)
        {
            if (c.names[i] != L"?")
            {
                EXPECT_EQ(ListCellText(list, static_cast<int>(i), 0), c.names[i]) << i;
            }
        }
        EXPECT_EQ(ListColumnCount(list), 6);
    }
}

TEST(SymbolPage, StrippedFileHasColumnsAndNoRows)
{
    auto file = CLoadedElf::FromFixture("hello-stripped.elf");
    CParentWindow parent(600, 400);
    CELFSymbolView page(parent.hwnd, file->elf.get());
    HWND list = ChildrenInPlaceOrder(page.hwnd, L"SysListView32").at(0);
    // The columns do not depend on finding symbols, so an empty list still shows its six headers.
    EXPECT_EQ(ListColumnCount(list), 6);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
}

} // namespace
