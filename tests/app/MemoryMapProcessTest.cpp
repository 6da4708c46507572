// The memory map of the Cortex-M4 test firmware in Zentrel.exe started as
// its own process, driven with the real mouse and keyboard: hovering a block
// shows its tooltip, a click selects its row in "Sections by Size", Enter
// shows its section page; the frame resized through other sizes lays the
// page out as when resized straight to the last.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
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

TEST(MemoryMapProcess, HoverClickAndEnterOnABlock)
{
    const std::string path = FixturePath("cortex-m4.elf");
    CProgram program(ZENTREL_EXE, L"\"" + WindowsPath(path) + L"\"");
    ASSERT_TRUE(program.Started());
    HWND tree = nullptr;
    HWND frame = WaitForFrameWithTree(program.Id(), &tree);
    ASSERT_NE(nullptr, frame);
    HTREEITEM item = RemoteTopLevelItem(program.Process(), tree, L"Memory Map");
    ASSERT_NE(nullptr, item);
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    HWND page = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (page = VisibleDescendant(frame, L"CMemoryMapPage")) != nullptr; }));
    HWND canvas = VisibleDescendant(page, L"CMemoryMapCanvas");
    ASSERT_NE(nullptr, canvas);
    std::vector<HWND> lists = ChildrenOf(page, WC_LISTVIEWW);
    ASSERT_EQ(2u, lists.size());
    HWND sectionList = lists[0];

    // Where .text lies, by the same geometry at the canvas's width and the
    // program's font.
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    CELF elf(bytes.data(), bytes.size());
    const CMemoryMap map(elf);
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
    const CMemoryMapGeometry geometry(map, place);
    unsigned text = 0;
    for (unsigned s = 0; s < map.GetSections().size(); ++s)
        if (elf.GetSectionName(map.GetSections()[s].index) == ".text")
            text = s;
    BlockRef block;
    ASSERT_TRUE(geometry.BlockOfSection(text, block));
    const BlockSpan& span = geometry.GetSpan(block);
    const MemoryBand& band = geometry.GetBands()[block.region];
    POINT where = {(span.left + span.right) / 2, (band.top + band.bottom) / 2};
    ClientToScreen(canvas, &where);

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
    const std::string path = FixturePath("cortex-m4.elf");
    CProgram program(ZENTREL_EXE, L"\"" + WindowsPath(path) + L"\"");
    ASSERT_TRUE(program.Started());
    HWND tree = nullptr;
    HWND frame = WaitForFrameWithTree(program.Id(), &tree);
    ASSERT_NE(nullptr, frame);
    HTREEITEM item = RemoteTopLevelItem(program.Process(), tree, L"Memory Map");
    ASSERT_NE(nullptr, item);
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    HWND page = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (page = VisibleDescendant(frame, L"CMemoryMapPage")) != nullptr; }));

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
    // The picture takes its share of the height.
    EXPECT_GT(height(straightFull, L"CMemoryMapCanvas"), height(straightMiddle, L"CMemoryMapCanvas"));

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
    program.Kill(0);
}

} // namespace
