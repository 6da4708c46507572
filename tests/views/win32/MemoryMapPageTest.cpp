// The memory map page as a real window on the Cortex-M4 test firmware:
// choosing a section fills the symbol list; the splitter; a resized page
// lays out as one made at its size. (The picture's own tests are in
// MemoryMapCanvasTest.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Win32Support.h"
#include "tests/common/WindowProbe.h"
#include "tests/views/win32/WindowTestSupport.h"
#include "views/MemoryMapGeometry.h"
#include "views/MemoryMapTables.h"
#include "views/win32/MemoryMapCanvas.h"
#include "views/win32/MemoryMapPage.h"
#include "views/win32/PageHost.h"
#include "views/win32/NameDisplay.h"

namespace {

class MemoryMapPageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath("cortex-m4.elf"));
        elf.reset(new CELF(bytes.data(), bytes.size()));
        parent.reset(new ViewsTest::CParentWindow(900, 700));
        page.reset(new CMemoryMapPage(parent->hwnd, *elf, &names, &host));
        page->Enable(true);
        page->Show(SW_SHOW);
        page->ArrangeToParent();
        TestSupport::PumpMessages();
    }

    // The map's section named name.
    unsigned SectionNamed(const std::string& name) const
    {
        const std::vector<MemorySection>& sections = page->GetMap().GetSections();
        for (unsigned s = 0; s < sections.size(); ++s)
            if (elf->GetSectionName(sections[s].index) == name)
                return s;
        ADD_FAILURE() << name;
        return 0;
    }

    std::vector<uint8_t> bytes;
    std::unique_ptr<CELF> elf;
    CNameDisplay names;
    std::unique_ptr<ViewsTest::CParentWindow> parent;
    // The sections the page asked its host to show.
    struct CShownSections final : public CPageHost
    {
        void ShowSection(unsigned index) override { shown.push_back(index); }
        void ShowDisassembly(uint32_t address) override { disassembly.push_back(address); }
        std::vector<unsigned> shown;
        std::vector<uint32_t> disassembly;
    } host;
    std::vector<unsigned>& shown = host.shown;
    std::unique_ptr<CMemoryMapPage> page;
};

// The lists answer as every list does: a text longer than the buffer the
// list asks with is cut there and ends with "...".
TEST_F(MemoryMapPageTest, ACellCutToTheListsBufferEndsWithDots)
{
    const HWND list = page->GetSectionList();
    int row = -1;
    for (int r = 0; r < static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) && row < 0; ++r)
        if (TestSupport::ListCellText(list, r, 0) == L".isr_vector")
            row = r;
    ASSERT_GE(row, 0);
    const struct
    {
        int buffer;
        const wchar_t* shown;
    } cases[] = {{8, L".isr..."}, {12, L".isr_vector"}, {11, L".isr_ve..."}};
    for (const auto& c : cases)
    {
        std::vector<wchar_t> buffer(static_cast<size_t>(c.buffer), L'\xFFFF');
        LVITEMW item = {};
        item.iSubItem = 0;
        item.pszText = buffer.data();
        item.cchTextMax = c.buffer;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(std::wstring(c.shown), std::wstring(buffer.data())) << c.buffer;
    }
}

TEST_F(MemoryMapPageTest, ChoosingASectionListsItsSymbolsAndTheRest)
{
    const unsigned data = SectionNamed(".data");
    page->SelectSection(data);
    TestSupport::PumpMessages();
    ASSERT_NE(nullptr, page->GetSymbolTable());
    const int rows = static_cast<int>(SendMessageW(page->GetSymbolList(), LVM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(static_cast<int>(page->GetSymbolTable()->GetRowCount()), rows);
    std::vector<std::wstring> names;
    for (int r = 0; r < rows; ++r)
        names.push_back(TestSupport::ListCellText(page->GetSymbolList(), r, 0));
    // The program's own initialized data is there, largest first.
    EXPECT_NE(std::find(names.begin(), names.end(), L"readings"), names.end());
    for (int r = 1; r < rows; ++r)
        EXPECT_GE(std::stoul(TestSupport::ListCellText(page->GetSymbolList(), r - 1, 3)),
                  std::stoul(TestSupport::ListCellText(page->GetSymbolList(), r, 3)));
    // The row of .data is the one selected in "Sections by Size".
    const int selected = static_cast<int>(SendMessageW(page->GetSectionList(), LVM_GETNEXTITEM, -1, LVNI_SELECTED));
    ASSERT_GE(selected, 0);
    EXPECT_EQ(L".data", TestSupport::ListCellText(page->GetSectionList(), selected, 0));
    // Left and Right move from block to block in address order.
    SendMessageW(page->GetCanvas(), WM_KEYDOWN, VK_LEFT, 0);
    BlockRef block;
    ASSERT_TRUE(MemoryMapSelectedBlock(*GetMemoryMapCanvas(*page), block));
    EXPECT_EQ(0u, block.region); // the copy in flash, last there
    SendMessageW(page->GetCanvas(), WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(page->GetMap().GetSections()[data].index, shown[0]);
}

} // namespace

namespace {

TEST_F(MemoryMapPageTest, DraggingTheSplitterMovesThePictureEdge)
{
    const int split = page->GetSplit();
    const int before = TestSupport::RectInParent(page->GetCanvas()).bottom;
    // Pressed on the bar below the picture, moved 60 pixels down, let go.
    SendMessageW(page->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, split + 2));
    SendMessageW(page->hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, split + 62));
    SendMessageW(page->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(100, split + 62));
    EXPECT_EQ(split + 60, page->GetSplit());
    EXPECT_EQ(before + 60, TestSupport::RectInParent(page->GetCanvas()).bottom);
    // The totals follow, below the bar.
    EXPECT_GT(TestSupport::RectInParent(page->GetTotals()).top, page->GetSplit());
    // A move without the button pressed first moves nothing.
    SendMessageW(page->hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(100, split));
    EXPECT_EQ(split + 60, page->GetSplit());
}

} // namespace

namespace {

struct Size
{
    int width;
    int height;
};

// A page in a parent of a size, laid out as the document does on each
// resize.
struct SizedPage
{
    SizedPage(const CELF& elf, CNameDisplay& names, Size size)
        : parent(new ViewsTest::CParentWindow(size.width, size.height))
        , page(new CMemoryMapPage(parent->hwnd, elf, &names, nullptr))
    {
        page->Enable(true);
        page->Show(SW_SHOW);
        Resize(size);
    }

    void Resize(Size size)
    {
        parent->SetClientSize(size.width, size.height);
        page->ArrangeToParent();
        TestSupport::PumpMessages();
    }

    std::unique_ptr<ViewsTest::CParentWindow> parent;
    std::unique_ptr<CMemoryMapPage> page;
};

// Whatever sizes a page went through, and whatever size it was made at, it
// lies out at a size as one made at that size: the picture's height, the
// lists and their column headers.
TEST_F(MemoryMapPageTest, ThePageLaysOutTheSameWhateverSizesItWentThrough)
{
    struct Case
    {
        const char* name;
        Size made;
        std::vector<Size> sizes; // the last is the one compared
    } cases[] = {
        {"tiny and back", {900, 700}, {{100, 100}, {900, 700}}},
        {"nothing at all and back", {900, 700}, {{0, 0}, {900, 700}}},
        {"one pixel and back", {900, 700}, {{1, 1}, {900, 700}}},
        {"made tiny, then grown", {100, 100}, {{900, 700}}},
        {"made low, then grown", {900, 60}, {{900, 700}}},
        {"made narrow, then grown", {20, 700}, {{900, 700}}},
        {"grown by steps", {300, 200}, {{500, 400}, {700, 600}, {1100, 850}}},
        {"shrunk by steps", {1100, 850}, {{700, 500}, {400, 300}, {200, 150}, {640, 480}}},
        {"low and back to another size", {900, 700}, {{900, 90}, {640, 480}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SizedPage gone(*elf, names, c.made);
        for (Size size : c.sizes)
            gone.Resize(size);
        SizedPage straight(*elf, names, c.sizes.back());
        const std::vector<TestSupport::ChildPlace> expected = TestSupport::ReadChildPlaces(straight.page->hwnd);
        const std::vector<TestSupport::ChildPlace> places = TestSupport::ReadChildPlaces(gone.page->hwnd);
        EXPECT_TRUE(expected == places) << "after:\n"
                                        << TestSupport::DescribePlaces(places) << "straight:\n"
                                        << TestSupport::DescribePlaces(expected);
        for (const TestSupport::ChildPlace& place : places)
            EXPECT_TRUE(place.className != WC_LISTVIEWW || place.header) << TestSupport::DescribePlaces(places);
    }
}

// Until the bar is dragged the picture takes the height its regions need
// when its share is more, so that at 800 by 600 the lists show more than two
// and a half rows; at a height whose share is less, the share.
TEST(MemoryMapPageHeights, ThePictureTakesWhatItsRegionsNeed)
{
    const struct
    {
        const char* file;
        int width, height;
        bool share; // the share of the height is less than the need
    } cases[] = {
        {"cortex-m4.elf", 800, 600, false},
        {"avr.elf", 800, 600, false},
        {"avr.elf", 900, 330, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.height));
        const std::vector<uint8_t> bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath(c.file));
        const CELF elf(bytes.data(), bytes.size());
        CNameDisplay names;
        SizedPage shown(elf, names, {c.width, c.height});
        const CMemoryMapPage& page = *shown.page;
        const int need = GetMemoryMapCanvas(page)->Geometry().GetContentHeight();
        RECT client = {};
        GetClientRect(page.GetCanvas(), &client);
        if (c.share)
        {
            EXPECT_LT(client.bottom, need);
            EXPECT_EQ(page.GetSplit(), c.height * 9 / 20);
            continue;
        }
        EXPECT_EQ(client.bottom, need);
        HWND list = page.GetSectionList();
        RECT listClient = {}, header = {}, row = {};
        GetClientRect(list, &listClient);
        GetWindowRect(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)), &header);
        row.left = LVIR_BOUNDS;
        ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
        const int rows2 = 2 * (listClient.bottom - (header.bottom - header.top)) / (row.bottom - row.top);
        EXPECT_GT(rows2, 5) << "rows shown, twice: " << rows2;
    }
}

// A bar dragged stays where it was put when the page goes through a size
// too small for it and back.
TEST_F(MemoryMapPageTest, TheDraggedSplitterComesBackAfterATinySize)
{
    const int split = page->GetSplit();
    SendMessageW(page->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, split + 2));
    SendMessageW(page->hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, split + 82));
    SendMessageW(page->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(100, split + 82));
    ASSERT_EQ(split + 80, page->GetSplit());
    const std::vector<TestSupport::ChildPlace> dragged = TestSupport::ReadChildPlaces(page->hwnd);
    for (Size size : {Size{100, 100}, Size{900, 200}, Size{900, 700}})
    {
        parent->SetClientSize(size.width, size.height);
        page->ArrangeToParent();
        TestSupport::PumpMessages();
    }
    EXPECT_EQ(split + 80, page->GetSplit());
    const std::vector<TestSupport::ChildPlace> back = TestSupport::ReadChildPlaces(page->hwnd);
    EXPECT_TRUE(dragged == back) << "back:\n"
                                 << TestSupport::DescribePlaces(back) << "dragged:\n"
                                 << TestSupport::DescribePlaces(dragged);
}

} // namespace
