// A real MDI frame, client and child, and the default procedures they reach.
#include "framework/win32/MDI.h"

#include "tests/framework/win32/TestWindows.h"

#include <gtest/gtest.h>

using namespace Framework::Win32;

namespace {

const wchar_t FrameClass[] = L"ZentrelTestFrame";
const wchar_t ChildClass[] = L"ZentrelTestChild";

// A frame that can be built without its client and can swallow WM_SIZE, so tests can tell the
// default handling from its absence.
class CTestFrame : public CMDIFrame
{
public:
    explicit CTestFrame(bool withClient = true, DWORD visible = 0)
    {
        ZentrelTest::RegisterBoundClass(FrameClass, reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1));
        Create(0, FrameClass, L"frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | visible, *CRect(30, 30, 530, 430).Get(),
               nullptr, nullptr);
        AttachHandle();
        if (withClient)
        {
            CreateClient(nullptr);
        }
    }

    // Destroyed here, while the object is still a whole CTestFrame and its OnSize override can
    // still be called.
    ~CTestFrame() override { Destroy(); }

    int OnSize(unsigned int sizeType, unsigned int width, unsigned int height) override
    {
        return consumeSize ? 0 : CMDIFrame::OnSize(sizeType, width, height);
    }

    // When true, OnSize answers 0, which keeps the message from the default procedure.
    bool consumeSize = false;
};

// A document child created without WS_VISIBLE, so a test has to activate it itself.
class CTestChild : public CMDIChild
{
public:
    explicit CTestChild(HWND client)
    {
        ZentrelTest::RegisterBoundClass(ChildClass, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        Create(ChildClass, L"document",
               WS_CHILD | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX, client, 0);
        AttachHandle();
    }
};

RECT ClientArea(HWND window)
{
    RECT rect;
    GetClientRect(window, &rect);
    return rect;
}

TEST(MDI, ClientIsCreatedAsDescribed)
{
    CTestFrame frame;
    ASSERT_NE(frame.GetClient(), nullptr);
    HWND client = frame.GetClient()->hwnd;
    ASSERT_NE(client, nullptr);

    wchar_t className[32] = {};
    GetClassNameW(client, className, 32);
    EXPECT_STREQ(className, L"MDIClient");
    EXPECT_EQ(GetDlgCtrlID(client), 3244);
    EXPECT_EQ(GetParent(client), frame.hwnd);
    // Shown, inside a frame that is still hidden.
    const LONG style = GetWindowLongW(client, GWL_STYLE);
    // The style bit is read because IsWindowVisible also looks at the parents and would answer
    // false inside the hidden frame.
    EXPECT_EQ(style & (WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE), WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE);
}

TEST(MDI, FrameDefaultSizeHandlingFitsTheClient)
{
    CTestFrame frame;
    HWND client = frame.GetClient()->hwnd;
    RECT initial = ZentrelTest::RectInParent(client);
    // The client keeps its creation size of 600 by 600 until the frame handles a WM_SIZE.
    EXPECT_EQ(initial.right - initial.left, 600);
    EXPECT_EQ(initial.bottom - initial.top, 600);

    // The frame starts at 500 by 400, so the first size grows it and the second shrinks it.
    for (SIZE size : {SIZE{640, 480}, SIZE{300, 250}})
    {
        frame.SetSize(size.cx, size.cy);
        RECT frameClient = ClientArea(frame.hwnd);
        RECT placed = ZentrelTest::RectInParent(client);
        EXPECT_EQ(placed.left, 0);
        EXPECT_EQ(placed.top, 0);
        EXPECT_EQ(placed.right, frameClient.right);
        EXPECT_EQ(placed.bottom, frameClient.bottom);
    }
}

TEST(MDI, ConsumedSizeReachesNoDefaultProcedure)
{
    CTestFrame frame;
    frame.consumeSize = true;
    frame.SetSize(300, 250);
    RECT placed = ZentrelTest::RectInParent(frame.GetClient()->hwnd);
    // Still the creation width: the frame was resized, but the default procedure that fits the
    // client never saw it.
    EXPECT_EQ(placed.right - placed.left, 600);
}

TEST(MDI, ChildIsManagedThroughTheClient)
{
    CTestFrame frame;
    HWND client = frame.GetClient()->hwnd;
    // Declared after the frame, so this object is gone before the frame destroys its windows.
    CTestChild child(client);
    ASSERT_NE(child.hwnd, nullptr);
    EXPECT_EQ(GetParent(child.hwnd), client);

    // Created hidden, so the client has not activated it yet.
    SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child.hwnd), 0);
    // Starts as TRUE so that the FALSE checked below must have been written by the message.
    BOOL maximised = TRUE;
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised))),
              child.hwnd);
    EXPECT_FALSE(maximised);

    // DefMDIChildProcW's WM_SIZE of a maximised child puts its title into the
    // frame's caption.
    SendMessageW(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child.hwnd), 0);
    EXPECT_TRUE(IsZoomed(child.hwnd));
    SendMessageW(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised));
    EXPECT_TRUE(maximised);
    wchar_t caption[64] = {};
    // Reads the stored caption directly, without sending WM_GETTEXT to the frame.
    InternalGetWindowText(frame.hwnd, caption, 64);
    EXPECT_STREQ(caption, L"frame - [document]");
    RECT placed = ZentrelTest::RectInParent(child.hwnd);
    RECT clientArea = ClientArea(client);
    // The borders of a maximised child may lie outside the client area, so the edges are compared
    // as bounds, not for equality.
    EXPECT_LE(placed.left, 0);
    EXPECT_GE(placed.right, clientArea.right);

    frame.GetClient()->DestroyChild(child.hwnd);
    EXPECT_FALSE(IsWindow(child.hwnd));
    EXPECT_EQ(SendMessageW(client, WM_MDIGETACTIVE, 0, 0), 0);
}

// DefMDIChildProcW turns SC_CLOSE into WM_MDIDESTROY through the client.
TEST(MDI, ChildCloseGoesThroughDefMDIChildProc)
{
    CTestFrame frame;
    CTestChild child(frame.GetClient()->hwnd);
    // SendMessageW returns only after the message is handled, so the window can be checked at once
    // without pumping messages.
    SendMessageW(child.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(child.hwnd));
}

// DefFrameProcW hands the focus on to the client; DefWindowProcW alone would not.
TEST(MDI, FrameFocusGoesToTheClient)
{
    CTestFrame frame(true, WS_VISIBLE);
    SetForegroundWindow(frame.hwnd);
    // Sent directly, so the handler runs even if the system did not give the frame the focus.
    SendMessageW(frame.hwnd, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(GetFocus(), frame.GetClient()->hwnd);
}

// With no client the frame must still get default handling for text, size and close: the text is
// stored with its 12 characters, WM_SIZE has nothing to fit, and SC_CLOSE destroys the window.
TEST(MDI, FrameWithoutClientStillAnswers)
{
    CTestFrame frame(false);
    EXPECT_EQ(frame.GetClient(), nullptr);
    frame.SetText(L"twelve chars");
    EXPECT_EQ(SendMessageW(frame.hwnd, WM_GETTEXTLENGTH, 0, 0), 12);
    SendMessageW(frame.hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 100));
    SendMessageW(frame.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(frame.hwnd));
}

} // namespace
