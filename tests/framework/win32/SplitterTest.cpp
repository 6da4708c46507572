// The splitter bar: where it lies at each height before and after a drag,
// and a drag through a real window's mouse capture, under Wine.
#include <gtest/gtest.h>

#include <vector>

#include <windows.h>

#include "framework/win32/Splitter.h"

using Framework::Win32::CSplitter;

namespace {

constexpr int kThickness = 6;
constexpr int kLeast = 40;

// The room below the bar for an owner of height: most is height - 200.
int Place(CSplitter& bar, int height)
{
    return bar.Place(height, kLeast, height - 200);
}

TEST(Splitter, UntilDraggedTheBarTakesItsShareOfTheHeight)
{
    CSplitter bar(kThickness, 9, 20);
    EXPECT_EQ(0, bar.GetPlace());
    const struct
    {
        int height;
        int place;
    } cases[] = {
        {1000, 450},             // 9/20 of it
        {400, 180},  {300, 100}, // 135 wanted, at most 300 - 200
        {220, 40},               // room for 20 only: the least wins
        {1000, 450},             // the same as before whatever came between
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.place, Place(bar, c.height)) << c.height;
        EXPECT_EQ(c.place, bar.GetPlace()) << c.height;
    }
}

HWND MakeOwner();

// What the pane above needs, when less than the share, places the bar
// until it is dragged; then the drag does.
TEST(Splitter, UntilDraggedTheBarTakesNoMoreThanThePaneNeeds)
{
    const HWND owner = MakeOwner();
    ASSERT_NE(nullptr, owner);
    CSplitter bar(kThickness, 9, 20);
    const struct
    {
        int height, enough, place;
    } cases[] = {
        {1000, 300, 300}, // less than 450
        {1000, 600, 450}, // the share is less
        {1000, 10, 40},   // the least still wins
        {400, 150, 150},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.place, bar.Place(c.height, kLeast, c.height - 200, c.enough)) << c.height << " " << c.enough;
    ASSERT_EQ(300, bar.Place(1000, kLeast, 800, 300));
    ASSERT_TRUE(bar.OnLeftButtonDown(owner, 302));
    EXPECT_TRUE(bar.OnMouseMove(402));
    EXPECT_TRUE(bar.OnLeftButtonUp());
    EXPECT_EQ(400, bar.Place(1000, kLeast, 800, 300));
    DestroyWindow(owner);
}

HWND MakeOwner()
{
    return CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 1000, nullptr, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

TEST(Splitter, ADraggedBarStaysWhereItWasPutThroughEverySize)
{
    const HWND owner = MakeOwner();
    ASSERT_NE(nullptr, owner);
    CSplitter bar(kThickness, 9, 20);
    ASSERT_EQ(450, Place(bar, 1000));
    // Beside the bar: not taken.
    EXPECT_FALSE(bar.OnLeftButtonDown(owner, 449));
    EXPECT_FALSE(bar.OnLeftButtonDown(owner, 450 + kThickness));
    EXPECT_FALSE(bar.OnMouseMove(500));
    EXPECT_FALSE(bar.OnLeftButtonUp());
    // Taken 2 pixels into the bar, moved 100 down: the mouse holds it there.
    EXPECT_TRUE(bar.OnLeftButtonDown(owner, 452));
    EXPECT_EQ(owner, GetCapture());
    EXPECT_TRUE(bar.OnMouseMove(552));
    EXPECT_EQ(550, Place(bar, 1000));
    // No move, no new layout.
    EXPECT_FALSE(bar.OnMouseMove(552));
    EXPECT_TRUE(bar.OnLeftButtonUp());
    EXPECT_EQ(nullptr, GetCapture());
    // Too little room for it, then room again: back where it was put.
    EXPECT_EQ(100, Place(bar, 300));
    EXPECT_EQ(kLeast, Place(bar, 100));
    EXPECT_EQ(550, Place(bar, 1000));
    EXPECT_EQ(550, Place(bar, 2000));

    // Dragged past the room there is: it stops at the end of the room, and
    // stays there when the room grows.
    EXPECT_TRUE(bar.OnLeftButtonDown(owner, 551));
    EXPECT_TRUE(bar.OnMouseMove(951));
    EXPECT_EQ(800, Place(bar, 1000));
    EXPECT_TRUE(bar.OnLeftButtonUp());
    EXPECT_EQ(800, Place(bar, 2000));
    DestroyWindow(owner);
}

} // namespace
