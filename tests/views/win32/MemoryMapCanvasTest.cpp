// The picture of the memory map as a real window on the Cortex-M4 test
// firmware, on its own with an owner that records what it is told: painted
// into a memory canvas, it shows each kind's colour where its block lies;
// clicks and keys choose blocks and tell the owner.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Win32Support.h"
#include "tests/views/win32/WindowTestSupport.h"
#include "views/MemoryMapGeometry.h"
#include "views/win32/MemoryMapCanvas.h"

namespace {

uint32_t Rgb(COLORREF colour)
{
    return (uint32_t(GetRValue(colour)) << 16) | (uint32_t(GetGValue(colour)) << 8) | GetBValue(colour);
}

class MemoryMapCanvasTest : public testing::Test, protected CMemoryMapCanvasOwner
{
protected:
    MemoryMapCanvasTest()
        : bytes(TestSupport::ReadFileBytes(TestSupport::FixturePath("cortex-m4.elf")))
        , elf(bytes.data(), bytes.size())
        , map(elf)
        , capacities(map.GetRegions().size())
    {
    }

    void SetUp() override
    {
        parent.reset(new ViewsTest::CParentWindow(900, 320));
        canvas.reset(new CMemoryMapCanvas(parent->hwnd, *this, elf, map, capacities));
        SetWindowPos(canvas->hwnd, nullptr, 10, 10, 880, 300, SWP_NOZORDER);
        TestSupport::PumpMessages();
    }
    void TearDown() override
    {
        canvas->Destroy();
        canvas.reset();
    }

    // The map's section named name.
    unsigned SectionNamed(const std::string& name) const
    {
        const std::vector<MemorySection>& sections = map.GetSections();
        for (unsigned s = 0; s < sections.size(); ++s)
            if (elf.GetSectionName(sections[s].index) == name)
                return s;
        ADD_FAILURE() << name;
        return 0;
    }

    void OnBlockChosen(unsigned section) override
    {
        chosen.push_back(section);
        canvas->SelectSection(section);
    }
    void OnBlockOpened() override { ++opened; }
    HWND GetNextTabStop() const override { return parent->hwnd; }
    void OnSetCapacity(unsigned region) override { capacityAsked.push_back(region); }

    std::vector<uint8_t> bytes;
    CELF elf;
    CMemoryMap map;
    std::vector<RegionCapacity> capacities;
    std::vector<unsigned> capacityAsked;
    std::unique_ptr<ViewsTest::CParentWindow> parent;
    std::unique_ptr<CMemoryMapCanvas> canvas;
    std::vector<unsigned> chosen;
    int opened = 0;
};

TEST_F(MemoryMapCanvasTest, EachKindsBlockCarriesItsColourWhereItLies)
{
    RECT client = {};
    GetClientRect(canvas->hwnd, &client);
    TestSupport::CMemoryCanvas memory(client.right, client.bottom);
    memory.Fill(RGB(200, 0, 0));
    PaintMemoryMap(*canvas, memory.Dc(), client);

    struct Expect
    {
        const char* section;
        MemoryKind kind;
    } expects[] = {{".text", MemoryKind::Code},
                   {".bss", MemoryKind::ZeroFilled},
                   {"._user_heap_stack", MemoryKind::ZeroFilled},
                   {".data", MemoryKind::Data},
                   {".rodata", MemoryKind::ReadOnlyData}};
    for (const Expect& e : expects)
    {
        SCOPED_TRACE(e.section);
        const unsigned section = SectionNamed(e.section);
        ASSERT_EQ(e.kind, map.GetSections()[section].kind);
        // The block at its address: a pixel inside its frame, below its
        // label lines and above the copies' stripe.
        BlockRef ref;
        ASSERT_TRUE(map.GetRegions().size() == 2);
        const std::vector<MemoryBlock>& blocks = map.GetRegions()[map.GetSections()[section].region].blocks;
        bool found = false;
        for (unsigned b = 0; b < blocks.size() && !found; ++b)
            if (blocks[b].section == section && !blocks[b].copy)
            {
                ref = {map.GetSections()[section].region, b};
                found = true;
            }
        ASSERT_TRUE(found);
        const RECT box = MemoryMapBlockRect(*canvas, ref);
        ASSERT_GT(box.right - box.left, 2);
        const int x = box.right - 2;
        const int y = (box.top + box.bottom) / 2;
        EXPECT_EQ(MemoryKindColour(e.kind), memory.Pixel(x, y)) << x << "," << y;
        // Outside every band: the window's colour.
        EXPECT_EQ(Rgb(GetSysColor(COLOR_WINDOW)), memory.Pixel(x, box.bottom + 2));
    }
    // The copy of .data at its load address: the kind's colour above its
    // hatched stripe, in flash.
    const unsigned data = SectionNamed(".data");
    const std::vector<MemoryBlock>& flash = map.GetRegions()[0].blocks;
    bool copy = false;
    for (unsigned b = 0; b < flash.size(); ++b)
        if (flash[b].section == data && flash[b].copy)
        {
            const RECT box = MemoryMapBlockRect(*canvas, {0, b});
            EXPECT_EQ(MemoryKindColour(MemoryKind::Data), memory.Pixel(box.right - 2, box.top + 3));
            copy = true;
        }
    EXPECT_TRUE(copy);
}

// A click chooses the block under it, Left and Right the blocks around the
// selected one in address order (a copy among them), Enter opens it; the
// owner hears of each, and a click beside every block chooses nothing.
TEST_F(MemoryMapCanvasTest, ClicksAndKeysChooseBlocksAndTellTheOwner)
{
    const unsigned text = SectionNamed(".text");
    BlockRef block;
    ASSERT_TRUE(canvas->Geometry().BlockOfSection(text, block));
    const RECT box = MemoryMapBlockRect(*canvas, block);
    SendMessageW(canvas->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((box.left + box.right) / 2, box.top + 2));
    SendMessageW(canvas->hwnd, WM_LBUTTONUP, 0, MAKELPARAM((box.left + box.right) / 2, box.top + 2));
    ASSERT_EQ(std::vector<unsigned>{text}, chosen);
    BlockRef selected;
    ASSERT_TRUE(MemoryMapSelectedBlock(*canvas, selected));
    EXPECT_TRUE(selected == block);

    // Right goes to the next block in address order, Left back.
    SendMessageW(canvas->hwnd, WM_KEYDOWN, VK_RIGHT, 0);
    const BlockRef next = canvas->Geometry().Neighbour(block, true);
    ASSERT_TRUE(MemoryMapSelectedBlock(*canvas, selected));
    EXPECT_TRUE(selected == next);
    ASSERT_EQ(2u, chosen.size());
    EXPECT_EQ(canvas->Geometry().GetBlock(next).section, chosen[1]);
    SendMessageW(canvas->hwnd, WM_KEYDOWN, VK_LEFT, 0);
    ASSERT_TRUE(MemoryMapSelectedBlock(*canvas, selected));
    EXPECT_TRUE(selected == block);

    EXPECT_EQ(0, opened);
    SendMessageW(canvas->hwnd, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(1, opened);

    // Below every band: nothing chosen, the selection kept.
    const size_t before = chosen.size();
    SendMessageW(canvas->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 295));
    EXPECT_EQ(before, chosen.size());
    EXPECT_TRUE(MemoryMapSelectedBlock(*canvas, selected));
}

} // namespace
