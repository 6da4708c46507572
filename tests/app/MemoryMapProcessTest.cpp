// The memory map of the Cortex-M4 test firmware in Zentrel.exe started as
// its own process, driven with the real mouse and keyboard: hovering a block
// shows its tooltip, a click selects its row in "Sections by Size", Enter
// shows its section page; the frame resized through other sizes lays the
// page out as when resized straight to the last.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>

#include "elf/Elf.h"
#include "elf/MemoryMap.h"
#include "framework/win32/Drawing.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Program.h"
#include "tests/common/WindowProbe.h"
#include "views/MemoryMapGeometry.h"
#include "views/MemoryMapTables.h"
#include "views/win32/ListResource.h"

using namespace TestSupport;

namespace {

void MoveMouse(POINT where)
{
    SetCursorPos(where.x - 3, where.y);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    input.mi.dx = 3;
    SendInput(1, &input, sizeof(INPUT));
}

// Zentrel.exe on the test firmware with its "Memory Map" shown, and where
// each section's block lies on the screen, by the same geometry at the
// picture's width and the program's font.
struct CShownMemoryMap
{
    CShownMemoryMap()
        : path(FixturePath("cortex-m4.elf"))
        , program(ZENTREL_EXE, L"\"" + WindowsPath(path) + L"\"")
        , bytes(ReadFileBytes(path))
        , elf(bytes.data(), bytes.size())
        , map(elf)
    {
        if (!program.Started() || (frame = WaitForFrameWithTree(program.Id(), &tree)) == nullptr)
            return;
        const HTREEITEM item = RemoteTopLevelItem(program.Process(), tree, L"Memory Map");
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        if (item == nullptr ||
            !WaitUntil([&] { return (page = VisibleDescendant(frame, L"CMemoryMapPage")) != nullptr; }))
            return;
        canvas = VisibleDescendant(page, L"CMemoryMapCanvas");
        const std::vector<HWND> lists = ChildrenOf(page, WC_LISTVIEWW);
        if (canvas == nullptr || lists.size() != 2)
            return;
        sectionList = lists[0];
        RECT client = {};
        GetClientRect(canvas, &client);
        HDC dc = GetDC(canvas);
        HGDIOBJ old = SelectObject(dc, Framework::Win32::DefaultFont.GetHandle());
        TEXTMETRICW metrics = {};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(canvas, dc);
        MemoryMapMetrics place;
        place.width = client.right;
        place.lineHeight = metrics.tmHeight;
        geometry.reset(new CMemoryMapGeometry(map, place));
        this->metrics = place;
    }
    bool Shown() const { return geometry != nullptr; }
    // The map's section of that name.
    unsigned Section(const std::string& name) const
    {
        for (unsigned s = 0; s < map.GetSections().size(); ++s)
            if (elf.GetSectionName(map.GetSections()[s].index) == name)
                return s;
        ADD_FAILURE() << name;
        return 0;
    }
    // The middle of the section's block at its address, on the screen.
    POINT BlockCentre(unsigned section) const
    {
        BlockRef block = {};
        EXPECT_TRUE(geometry->BlockOfSection(section, block));
        const BlockSpan& span = geometry->GetSpan(block);
        const MemoryBand& band = geometry->GetBands()[block.region];
        POINT where = {(span.left + span.right) / 2, (band.top + band.bottom) / 2};
        ClientToScreen(canvas, &where);
        return where;
    }
    // The rows selected in "Sections by Size", as it shows them.
    std::vector<int> SelectedRows() const
    {
        std::vector<int> rows;
        for (int row = -1; (row = static_cast<int>(SendMessageW(sectionList, LVM_GETNEXTITEM, static_cast<WPARAM>(row),
                                                                LVNI_SELECTED))) >= 0;)
            rows.push_back(row);
        return rows;
    }

    const std::string path;
    CProgram program;
    const std::vector<uint8_t> bytes;
    const CELF elf;
    const CMemoryMap map;
    HWND frame = nullptr;
    HWND tree = nullptr;
    HWND page = nullptr;
    HWND canvas = nullptr;
    HWND sectionList = nullptr;
    MemoryMapMetrics metrics;
    std::unique_ptr<CMemoryMapGeometry> geometry;
};

TEST(MemoryMapProcess, HoverClickAndEnterOnABlock)
{
    CShownMemoryMap memoryMap;
    ASSERT_TRUE(memoryMap.Shown());
    const CELF& elf = memoryMap.elf;
    const CMemoryMap& map = memoryMap.map;
    const CMemoryMapGeometry& geometry = *memoryMap.geometry;
    HWND frame = memoryMap.frame;
    HWND tree = memoryMap.tree;
    HWND canvas = memoryMap.canvas;
    HWND sectionList = memoryMap.sectionList;
    CProgram& program = memoryMap.program;
    const unsigned text = memoryMap.Section(".text");
    const POINT where = memoryMap.BlockCentre(text);

    std::unique_ptr<CTableModel> table = MakeSectionSizeTable(elf, map);
    const auto rowOf = [&](unsigned section) {
        for (unsigned r = 0; r < table->GetRowCount(); ++r)
            if (SectionOfSizeRow(*table, r) == section)
                return static_cast<int>(r);
        return -1;
    };
    const auto selectedRow = [&] {
        return static_cast<int>(SendMessageW(sectionList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    };

    // Tab from the tree into the picture, Right to its first block (the
    // vector table, first in flash): its row is selected.
    SetForegroundWindow(frame);
    WaitUntil([&] { return GetForegroundWindow() == frame; }, 5000);
    const DWORD thread = GetWindowThreadProcessId(frame, nullptr);
    const auto focus = [thread] { return FocusOf(thread); };
    EXPECT_TRUE(WaitUntil([&] { return focus() == tree; }, 5000));
    Press({VK_TAB});
    EXPECT_TRUE(WaitUntil([&] { return focus() == canvas; }, 5000));
    Press({VK_RIGHT});
    const BlockRef first = {0, 0};
    const int firstRow = rowOf(geometry.GetBlock(first).section);
    EXPECT_EQ(".isr_vector", elf.GetSectionName(map.GetSections()[geometry.GetBlock(first).section].index));
    EXPECT_TRUE(WaitUntil([&] { return selectedRow() == firstRow; })) << selectedRow();

    MoveMouse(where);
    std::wstring tip;
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (HWND window : TopLevelWindows(program.Id(), TOOLTIPS_CLASSW))
                if (IsWindowVisible(window))
                    tip = TextOf(window);
            return tip.find(L".text") == 0;
        },
        10000))
        << Narrow(tip);
    EXPECT_NE(std::wstring::npos, tip.find(L"Code")) << Narrow(tip);
    EXPECT_NE(std::wstring::npos, tip.find(L"Size: " + std::to_wstring(map.GetSections()[text].size) + L" bytes"))
        << Narrow(tip);

    // The click selects the row of .text, largest first.
    ClickAt(where);
    const int row = rowOf(text);
    ASSERT_GE(row, 0);
    ASSERT_NE(row, firstRow);
    EXPECT_TRUE(WaitUntil([&] { return selectedRow() == row; })) << selectedRow();

    // Enter on the picture shows the section page of .text: its Address box
    // (the third) holds .text's address.
    Press({VK_RETURN});
    wchar_t address[16];
    swprintf(address, 16, L"0x%08X", map.GetSections()[text].address);
    std::wstring shown;
    EXPECT_TRUE(WaitUntil([&] {
        HWND sectionPage = VisibleDescendant(frame, L"CELFSectionView");
        std::vector<HWND> boxes = sectionPage ? ChildrenOf(sectionPage, L"Edit") : std::vector<HWND>();
        shown = boxes.size() > 2 ? TextOf(boxes[2]) : std::wstring();
        return shown == address;
    })) << Narrow(shown);
    EXPECT_EQ(nullptr, VisibleDescendant(frame, L"CMemoryMapPage"));
    // The tooltip went with the picture.
    for (HWND window : TopLevelWindows(program.Id(), TOOLTIPS_CLASSW))
        EXPECT_FALSE(IsWindowVisible(window) && TextOf(window).find(L".text") == 0);
    program.Kill(0);
}

// The frame resized through other sizes lays the page out exactly as when it
// is resized straight to the last of them: the picture's height, the lists'
// places and their column headers.
TEST(MemoryMapProcess, ThePageLaysOutTheSameWhateverSizesItWentThrough)
{
    CShownMemoryMap shown;
    ASSERT_TRUE(shown.Shown());
    const HWND frame = shown.frame;
    const HWND page = shown.page;

    const SIZE full = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const SIZE middle = {800, 600};
    const auto pageRect = [&] {
        RECT rect = {};
        GetWindowRect(page, &rect);
        return rect;
    };
    // The page takes each size in turn: the frame is resized in the
    // program's own time, and a size it has not shown yet is not one it
    // went through. Then two reads apart that agree.
    const auto resize = [&](SIZE size) {
        const RECT before = pageRect();
        SetWindowPos(frame, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        EXPECT_TRUE(WaitUntil(
            [&] {
                const RECT now = pageRect();
                return !EqualRect(&now, &before);
            },
            5000))
            << size.cx << " by " << size.cy;
        std::vector<ChildPlace> last = ReadChildPlaces(page);
        WaitUntil(
            [&] {
                Sleep(50);
                const std::vector<ChildPlace> now = ReadChildPlaces(page);
                const bool same = now == last;
                last = now;
                return same;
            },
            5000);
        return last;
    };
    const auto height = [](const std::vector<ChildPlace>& places, const wchar_t* className) {
        for (const ChildPlace& place : places)
            if (place.className == className)
                return static_cast<int>(place.rect.bottom - place.rect.top);
        return -1;
    };
    // Straight from the size the program opened at.
    const std::vector<ChildPlace> straightFull = resize(full);
    const std::vector<ChildPlace> straightMiddle = resize(middle);
    for (const std::vector<ChildPlace>* places : {&straightFull, &straightMiddle})
    {
        ASSERT_EQ(
            2, std::count_if(places->begin(), places->end(),
                             [](const ChildPlace& place) { return place.className == WC_LISTVIEWW && place.header; }))
            << DescribePlaces(*places);
    }
    // The picture takes what its two regions need at both, less than its
    // share; the lists take the rest.
    EXPECT_EQ(height(straightFull, L"CMemoryMapCanvas"), height(straightMiddle, L"CMemoryMapCanvas"));
    EXPECT_LT(height(straightMiddle, L"CMemoryMapCanvas"), middle.cy * 9 / 20);
    EXPECT_GT(height(straightFull, WC_LISTVIEWW), height(straightMiddle, WC_LISTVIEWW));

    struct Case
    {
        const char* name;
        std::vector<SIZE> sizes; // the last is full or middle
    } cases[] = {
        {"tiny and back", {{100, 100}, full}},
        {"tiny, then the middle size", {{100, 100}, middle}},
        {"narrow", {{100, full.cy}, full}},
        {"low", {{full.cx, 120}, full}},
        {"shrinking by steps", {{600, 450}, {400, 300}, {250, 200}, {150, 150}, full}},
        {"the middle size through tiny", {middle, {100, 100}, middle}},
        {"full, tiny, middle, full", {full, {100, 100}, middle, full}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<ChildPlace> now;
        for (SIZE size : c.sizes)
            now = resize(size);
        const SIZE last = c.sizes.back();
        const std::vector<ChildPlace>& expected =
            last.cx == full.cx && last.cy == full.cy ? straightFull : straightMiddle;
        EXPECT_TRUE(now == expected) << "now:\n" << DescribePlaces(now) << "straight:\n" << DescribePlaces(expected);
    }
}

// After a click on a header of "Sections by Size" has sorted it, either way,
// a block clicked in the picture selects its own section's row, where the
// sort put it, and a row clicked shows its own section's symbols.
TEST(MemoryMapProcess, APickedBlockSelectsItsRowInTheSortedList)
{
    CShownMemoryMap shown;
    ASSERT_TRUE(shown.Shown());
    SetForegroundWindow(shown.frame);
    WaitUntil([&] { return GetForegroundWindow() == shown.frame; }, 5000);
    const HWND header = reinterpret_cast<HWND>(SendMessageW(shown.sectionList, LVM_GETHEADER, 0, 0));
    ASSERT_NE(nullptr, header);
    const int rows = static_cast<int>(SendMessageW(shown.sectionList, LVM_GETITEMCOUNT, 0, 0));
    const std::vector<std::wstring> bySize = RemoteListColumn(shown.program.Process(), shown.sectionList, 0);
    ASSERT_EQ(static_cast<size_t>(rows), bySize.size());
    // "Symbols in .text (from .symtab)", over the symbols.
    const std::vector<HWND> captions = ChildrenOf(shown.page, L"Static");
    ASSERT_GE(captions.size(), 2u);
    const HWND symbolCaption = captions[1];

    struct Step
    {
        int arrow;                         // the header's arrow once sorted
        std::vector<const char*> sections; // blocks clicked in turn
    } steps[] = {
        {HDF_SORTUP, {".text", "._user_heap_stack", ".bss"}},
        {HDF_SORTDOWN, {".bss", ".text", "._user_heap_stack"}},
    };
    for (const Step& step : steps)
    {
        // A click on "Section", beside the header's left edge.
        RECT area = {};
        GetWindowRect(header, &area);
        ClickAt(POINT{area.left + 12, (area.top + area.bottom) / 2});
        std::vector<std::wstring> sorted = bySize;
        std::sort(sorted.begin(), sorted.end());
        if (step.arrow == HDF_SORTDOWN)
            std::reverse(sorted.begin(), sorted.end());
        std::vector<std::wstring> names;
        ASSERT_TRUE(WaitUntil([&] {
            const int format = RemoteHeaderFormat(shown.program.Process(), header, 0);
            names = RemoteListColumn(shown.program.Process(), shown.sectionList, 0);
            return format >= 0 && (format & (HDF_SORTUP | HDF_SORTDOWN)) == step.arrow && names == sorted;
        })) << step.arrow;
        // Not the order it had: a pick that ignored the sort would show.
        ASSERT_NE(bySize, names);
        for (const char* name : step.sections)
        {
            SCOPED_TRACE(name);
            const POINT where = shown.BlockCentre(shown.Section(name));
            ClickAt(where);
            std::vector<int> selected;
            std::wstring text;
            EXPECT_TRUE(WaitUntil([&] {
                selected = shown.SelectedRows();
                text = selected.size() == 1
                           ? RemoteListCellText(shown.program.Process(), shown.sectionList, selected[0], 0)
                           : std::wstring();
                return text == Widen(name);
            })) << selected.size()
                << " rows selected, the first " << Narrow(text);
        }
        // And back: a row clicked lists the symbols of its own section.
        const int row = step.arrow == HDF_SORTUP ? 2 : rows - 2;
        const RECT rect = RemoteListRowRect(shown.program.Process(), shown.sectionList, row);
        ClickAt(POINT{rect.left + 20, (rect.top + rect.bottom) / 2});
        std::wstring caption;
        EXPECT_TRUE(WaitUntil([&] {
            caption = TextOf(symbolCaption);
            return caption.find(L"Symbols in " + names[static_cast<size_t>(row)] + L" ") == 0;
        })) << Narrow(caption)
            << " for " << Narrow(names[static_cast<size_t>(row)]);
    }
}

// An object of more sections than e_shnum counts (66,000 code sections,
// the count in section 0): the tree lists every section, named, and the
// memory map is there, its sizes list holding the code sections.
TEST(MemoryMapProcess, SectionsPastTheHeadersCountAllShow)
{
    const std::string path = FixturePath("large/many-sections.o");
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    const CELF elf(bytes.data(), bytes.size());
    ASSERT_GT(elf.GetSectionCount(), 66000u);
    ASSERT_EQ(elf.GetHeader()->e_shnum, 0);
    CProgram program(ZENTREL_EXE, L"\"" + WindowsPath(path) + L"\"");
    ASSERT_TRUE(program.Started());
    HWND tree = nullptr;
    const HWND frame = WaitForFrameWithTree(program.Id(), &tree);
    ASSERT_NE(frame, nullptr);
    const HTREEITEM sections = RemoteTopLevelItem(program.Process(), tree, L"Sections");
    ASSERT_NE(sections, nullptr);
    // The items under "Sections": all items less the other top-level ones
    // and theirs (a walk of 66,000 items across processes takes seconds).
    const auto next = [&](HTREEITEM item, WPARAM how) {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
    };
    LRESULT others = 0;
    for (HTREEITEM top = next(nullptr, TVGN_ROOT); top != nullptr; top = next(top, TVGN_NEXT))
    {
        ++others;
        if (top != sections)
            for (HTREEITEM child = next(top, TVGN_CHILD); child != nullptr; child = next(child, TVGN_NEXT))
                ++others;
    }
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0) - others, static_cast<LRESULT>(elf.GetSectionCount()));
    HTREEITEM item = next(sections, TVGN_CHILD);
    for (unsigned index = 0; index < 8 && item != nullptr; ++index, item = next(item, TVGN_NEXT))
    {
        const std::string name = elf.GetSectionName(index);
        EXPECT_EQ(Narrow(RemoteTreeItemText(program.Process(), tree, item)),
                  name.empty() ? "Section " + std::to_string(index) : name);
    }

    const HTREEITEM memoryMap = RemoteTopLevelItem(program.Process(), tree, L"Memory Map");
    ASSERT_NE(memoryMap, nullptr);
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(memoryMap));
    HWND page = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (page = VisibleDescendant(frame, L"CMemoryMapPage")) != nullptr; }));
    const std::vector<HWND> lists = ChildrenOf(page, WC_LISTVIEWW);
    ASSERT_EQ(lists.size(), 2u);
    const CMemoryMap map(elf);
    EXPECT_EQ(SendMessageW(lists[0], LVM_GETITEMCOUNT, 0, 0),
              static_cast<LRESULT>(MakeSectionSizeTable(elf, map)->GetRowCount()));
    EXPECT_GE(SendMessageW(lists[0], LVM_GETITEMCOUNT, 0, 0), 66000);
}

} // namespace

// A capacity typed for each region of the firmware, through the picture's
// menu from a right click and from Shift+F10: the totals give used /
// capacity as the linker's --print-memory-usage does for the capacities its
// script gives (512 KB of FLASH, 128 KB of RAM), and a capacity below the
// bytes used is said to be over.
TEST(MemoryMapProcess, ACapacityTypedShowsInTheTotals)
{
    CShownMemoryMap shown;
    ASSERT_TRUE(shown.Shown());
    std::vector<std::pair<std::string, std::string>> linker; // used, percent
    {
        std::ifstream in(FixturePath("cortex-m4.elf.memory-usage"));
        std::string line;
        while (std::getline(in, line))
        {
            std::istringstream words(line);
            std::string region, used, usedUnit, size, unit, percent;
            if (words >> region >> used >> usedUnit >> size >> unit >> percent && region.back() == ':')
                linker.push_back({used, percent.substr(0, percent.size() - 1)});
        }
    }
    ASSERT_EQ(linker.size(), 2u);
    HWND totals = nullptr;
    for (HWND edit : ChildrenOf(shown.page, L"Edit"))
        if (TextOf(edit).find(L"size -B:") == 0)
            totals = edit;
    ASSERT_NE(totals, nullptr);
    const auto regionLine = [&](unsigned region) {
        std::wistringstream lines(TextOf(totals));
        std::wstring line;
        for (unsigned i = 0; i <= region + 1 && std::getline(lines, line);)
            ++i;
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        return line;
    };
    // Before: the file says nothing of its capacities.
    EXPECT_NE(regionLine(0).find(L"; capacity unknown"), std::wstring::npos) << Narrow(regionLine(0));

    const struct
    {
        const char* section; // whose block is picked
        bool keyboard;       // Shift+F10 rather than a right click
        const wchar_t* typed;
        uint64_t capacity;
        const char* usage; // after "N of CAPACITY bytes (", with the linker's N; null: the linker's percentage
    } cases[] = {
        {".text", false, L"512K", 524288, nullptr},
        {".bss", true, L"0x20000", 131072, nullptr},
        {".bss", true, L"8 KiB", 8192, "130.66 %, over capacity)"},
    };
    SetForegroundWindow(shown.frame);
    WaitUntil([&] { return GetForegroundWindow() == shown.frame; }, 5000);
    std::vector<RegionCapacity> capacities(shown.map.GetRegions().size());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.section);
        const unsigned section = shown.Section(c.section);
        const unsigned region = shown.map.GetSections()[section].region;
        const POINT where = shown.BlockCentre(section);
        if (c.keyboard)
        {
            ClickAt(where);
            Press({VK_SHIFT, VK_F10});
        }
        else
            ClickAt(where, true);
        ASSERT_NE(WaitForModalOf(shown.program.Id(), L"#32768", 10000), nullptr);
        Press({'C'});
        HWND dialog = nullptr;
        ASSERT_TRUE(WaitUntil([&] {
            std::vector<HWND> dialogs = VisibleDialogs(shown.program.Id());
            dialog = dialogs.empty() ? nullptr : dialogs.front();
            return dialog != nullptr && TextOf(dialog) == L"Set Capacity";
        }));
        EXPECT_EQ(
            TextOf(GetDlgItem(dialog, IDC_CAPACITY_REGION)).find(L"Region " + std::to_wstring(region + 1) + L": "), 0u);
        TypeText(c.typed);
        Press({VK_RETURN});
        EXPECT_TRUE(WaitUntil([&] { return VisibleDialogs(shown.program.Id()).empty(); }));
        const std::string used = linker[region].first;
        const std::string expected = "; " + used + " of " + std::to_string(c.capacity) + " bytes (" +
                                     (c.usage != nullptr ? c.usage : linker[region].second + " %)") + " (typed)";
        std::wstring line;
        EXPECT_TRUE(WaitUntil([&] {
            line = regionLine(region);
            return line.size() >= expected.size() && Narrow(line.substr(line.size() - expected.size())) == expected;
        })) << Narrow(line)
            << " / " << expected;
        // The bands are drawn to their capacities now.
        capacities[region] = {shown.map.GetRegions()[region].start, c.capacity, true};
        shown.geometry.reset(new CMemoryMapGeometry(shown.map, shown.metrics, capacities));
    }
    shown.program.Kill(0);
}
