// Dispatch of real messages through the shared window procedure, the message
// loop and centring.
#include "framework/win32/Window.h"

#include "tests/common/WindowProbe.h"
#include "tests/common/Win32Support.h"
#include "tests/framework/win32/RecordingWindow.h"
#include "tests/framework/win32/TestWindows.h"

#include <commctrl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using Framework::Win32::CRect;
using Framework::Win32::CWindow;
using testing::ElementsAre;
using ZentrelTest::CRecordingWindow;

namespace {

// Formats through unsigned long long, so 32-bit and 64-bit builds give the same lower-case text
// without padding, and null gives "0x0". The expected strings below rely on that exact form.
std::string HexText(const void* pointer)
{
    char text[32];
    std::snprintf(text, sizeof(text), "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
    return text;
}

// Every handler answers 0 ("handled"), so the table below only watches the
// cracking of arguments and no default processing has side effects.
struct CrackCase
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // The exact text that the recording window should add to its calls for this message.
    std::string expected;
};

TEST(WindowDispatch, HandlersReceiveCrackedArguments)
{
    CRecordingWindow window;
    // The window's own handle also serves as the "other window" argument. Its value differs from
    // run to run, so the expected texts that contain it are put together here.
    const HWND other = window.hwnd;
    const std::string otherText = HexText(other);
    // The expected texts fix how each argument is widened. The command is the whole wParam, so
    // 40001 (0x9c41) with 1 in the high word is 0x19c41. Sizes and scroll positions are unsigned
    // (65000, 40000), while mouse coordinates keep their sign (-5, -32768).
    const CrackCase cases[] = {
        {WM_COMMAND, MAKEWPARAM(40001, 1), 0x1234, "Command(0x19c41,1,0x1234)"},
        {WM_COMMAND, MAKEWPARAM(40002, 0), 0, "Command(0x9c42,0,0x0)"},
        {WM_SYSCOMMAND, SC_KEYMENU, 0x20, "SysCommand(0xf100,0x20)"},
        {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(300, 65000), "Size(2,300,65000)"},
        {WM_LBUTTONUP, 0, MAKELPARAM(-5, 7), "LeftButtonUp(-5,7)"},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, -3), "LeftButtonDown(10,-3)"},
        {WM_LBUTTONDBLCLK, 0, MAKELPARAM(-32768, 32767), "LeftButtonDblClk(-32768,32767)"},
        {WM_RBUTTONUP, 0, MAKELPARAM(1, 2), "RightButtonUp(1,2)"},
        {WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(-1, -2), "MouseMove(5,-1,-2)"},
        {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), MAKELPARAM(5, 5), "MouseWheel(120)"},
        {WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40000), 0, "VScroll(5,40000)"},
        {WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0, "HScroll(1,0)"},
        {WM_SYSKEYDOWN, VK_MENU, 0, "SysKeyDown(18)"},
        {WM_KEYDOWN, VK_LEFT, 0, "KeyDown(37)"},
        {WM_KEYUP, 'A', 0, "KeyUp(65)"},
        {WM_DESTROY, 0, 0, "Destroy"},
        {WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), reinterpret_cast<LPARAM>(other),
         "Activate(2,1," + otherText + ")"},
        {WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0, "Activate(1,0,0x0)"},
        // Only the low word tells whether the application is active.
        {WM_ACTIVATEAPP, 0x10000, 77, "ActivateApp(0,77)"},
        {WM_ACTIVATEAPP, 1, 0, "ActivateApp(1,0)"},
        {WM_SETCURSOR, reinterpret_cast<WPARAM>(other), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE),
         "SetCursor(" + otherText + ",1,512)"},
        {WM_PAINT, 0, 0, "Paint"},
        {WM_MOUSELEAVE, 0, 0, "MouseLeave"},
    };
    // The names are keys into results and must match those the recording window looks up; a
    // message added to the table needs its handler's name here too.
    for (const char* name : {"Command",          "SysCommand",    "Size",      "LeftButtonUp", "LeftButtonDown",
                             "LeftButtonDblClk", "RightButtonUp", "MouseMove", "MouseWheel",   "VScroll",
                             "HScroll",          "SysKeyDown",    "KeyDown",   "KeyUp",        "Destroy",
                             "Activate",         "ActivateApp",   "SetCursor", "Paint",        "MouseLeave"})
    {
        window.results[name] = 0;
    }

    for (const CrackCase& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // One window serves all cases, so both logs are emptied before each message; otherwise
        // ElementsAre would also see the earlier calls.
        window.calls.clear();
        window.wndProcMessages.clear();
        LRESULT result = SendMessageW(window.hwnd, c.message, c.wParam, c.lParam);
        EXPECT_EQ(result, 0);
        EXPECT_THAT(window.calls, ElementsAre(c.expected));
        // A handler that answers 0 ends the dispatch, so OnWndProc must not have been asked.
        EXPECT_TRUE(window.wndProcMessages.empty());
    }
}

TEST(WindowDispatch, MessagesBeforeAttachHandleGoToDefWindowProc)
{
    // With false the native window exists but is not yet bound to the object; AttachHandle does
    // that further down.
    CRecordingWindow window(false);
    ASSERT_NE(window.hwnd, nullptr);

    SendMessageW(window.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"unbound"));
    wchar_t text[32] = {};
    // Reads the text that the system stores for the window without sending WM_GETTEXT, so the
    // check does not itself go through the window procedure.
    InternalGetWindowText(window.hwnd, text, 32);
    EXPECT_STREQ(text, L"unbound");
    // DefWindowProcW answers WM_COPY with 0; a bound window would say 1.
    EXPECT_EQ(SendMessageW(window.hwnd, WM_COPY, 0, 0), 0);
    // The recording window has a handler for WM_SIZE, so an empty log afterwards shows that the
    // unbound object was not reached.
    SendMessageW(window.hwnd, WM_SIZE, 0, MAKELPARAM(10, 10));
    EXPECT_TRUE(window.calls.empty());
    EXPECT_TRUE(window.wndProcMessages.empty());

    window.AttachHandle();
    EXPECT_EQ(SendMessageW(window.hwnd, WM_COPY, 0, 0), 1);
    EXPECT_THAT(window.calls, ElementsAre("Copy"));
}

// An object deleted before its window must not be reached by later messages.
TEST(WindowDispatch, WindowOutlivingItsObjectFallsBackToDefWindowProc)
{
    HWND orphan = nullptr;
    {
        CRecordingWindow window;
        // Leaves the native window alive when the object's destructor runs, which is the situation
        // under test.
        window.destroyOnExit = false;
        orphan = window.hwnd;
    }
    ASSERT_TRUE(IsWindow(orphan));
    // The binding is kept in this window property, and destroying the object must have removed it.
    EXPECT_EQ(GetPropW(orphan, L"CWindow::this"), nullptr);
    EXPECT_EQ(SendMessageW(orphan, WM_COPY, 0, 0), 0);
    // No object owns the window any more, so the test has to destroy it.
    DestroyWindow(orphan);
}

// The window procedure remembers recent bindings so that it need not read
// the property for every message. None of these may reach an object that is
// no longer bound to the window.
TEST(WindowBindingCache, WindowsTakingTurnsEachReachTheirOwnObject)
{
    // More windows than the procedure remembers, so entries are also evicted.
    constexpr int Count = 7;
    // Held by pointer so that the objects stay where they are when the vector grows: each window
    // is bound to its object's address.
    std::vector<std::unique_ptr<CRecordingWindow>> windows;
    for (int i = 0; i < Count; ++i)
    {
        windows.emplace_back(new CRecordingWindow);
    }
    std::vector<std::vector<std::string>> expected(Count);
    // Two alternating first, then all of them in turn.
    for (int round = 0; round < 12; ++round)
    {
        // Rounds 0 to 5 pick windows 0, 1, 0, 1, 0, 1; rounds 6 to 11 pick 6, 0, 1, 2, 3, 4.
        // Window 5 gets no command, so its expected list stays empty.
        const int i = round < 6 ? round % 2 : round % Count;
        // The round number is the command, so no two messages are alike and one that reaches the
        // wrong object shows up in that object's list. Round 11 is logged as "Command(0xb,0,0x0)".
        SendMessageW(windows[i]->hwnd, WM_COMMAND, round, 0);
        expected[i].push_back("Command(" + HexText(reinterpret_cast<void*>(round)) + ",0,0x0)");
    }
    for (int i = 0; i < Count; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(windows[i]->calls, expected[i]);
    }
}

// Two objects hold the same handle for a while, and the one attached last must get the messages,
// even though the procedure has just dispatched to the other.
TEST(WindowBindingCache, RebindingAWindowMovesItsMessagesToTheNewObject)
{
    CRecordingWindow first;
    CRecordingWindow second(false);
    const HWND own = second.hwnd;
    // Sent before the rebinding so that the procedure has had the chance to remember the first
    // object for this window.
    EXPECT_EQ(SendMessageW(first.hwnd, WM_COPY, 0, 0), 1);

    second.hwnd = first.hwnd;
    second.AttachHandle();
    EXPECT_EQ(SendMessageW(first.hwnd, WM_COPY, 0, 0), 1);
    // Still the single call from before the rebinding; a stale binding would have added a second
    // one here and none to the other object.
    EXPECT_THAT(first.calls, ElementsAre("Copy"));
    EXPECT_THAT(second.calls, ElementsAre("Copy"));

    // Gives the second object its own window back before the destructors run, since cleanup goes
    // through hwnd and would otherwise act on the first object's window.
    second.hwnd = own;
}

// A message that arrives for the value of a destroyed window's handle, as it
// would once the system hands that value to a new window, finds no object.
TEST(WindowBindingCache, DestroyedWindowsHandleReachesNoObject)
{
    CRecordingWindow window;
    // Kept for a direct call of the window procedure below: SendMessageW cannot deliver to a
    // handle that is no longer a window.
    const HWND gone = window.hwnd;
    EXPECT_EQ(SendMessageW(gone, WM_COPY, 0, 0), 1);
    window.Destroy();
    ASSERT_FALSE(IsWindow(gone));
    // Destroying the window may itself have been recorded, so the log is emptied to leave just
    // what the direct call adds.
    window.calls.clear();

    // DefWindowProcW answers WM_COPY with 0.
    EXPECT_EQ(CWindow::WindowProcedure(gone, WM_COPY, 0, 0), 0);
    EXPECT_TRUE(window.calls.empty());
}

// An object deleted while its window lives on; a new, unbound object then
// takes the same address. A remembered binding would reach the new object.
TEST(WindowBindingCache, ObjectDeletedWhileBoundIsNeverReached)
{
    // Raw storage with placement new makes the second object take the first one's address for
    // certain, which the heap would not promise.
    alignas(CRecordingWindow) unsigned char storage[sizeof(CRecordingWindow)];
    CRecordingWindow* first = new (storage) CRecordingWindow;
    first->destroyOnExit = false;
    const HWND orphan = first->hwnd;
    // Sent twice, so that the second message can already use a binding remembered from the first.
    EXPECT_EQ(SendMessageW(orphan, WM_COPY, 0, 0), 1);
    EXPECT_EQ(SendMessageW(orphan, WM_COPY, 0, 0), 1);
    // Objects made by placement new need an explicit destructor call; the storage itself is an
    // array on the stack and is not freed.
    first->~CRecordingWindow();

    CRecordingWindow* second = new (storage) CRecordingWindow(false);
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(storage));
    // The object now at this address would have answered 1, so 0 shows that DefWindowProcW took
    // the message.
    EXPECT_EQ(SendMessageW(orphan, WM_COPY, 0, 0), 0);
    EXPECT_TRUE(second->calls.empty());
    second->~CRecordingWindow();
    DestroyWindow(orphan);
}

// Windows sends WM_NCCREATE and WM_CREATE while the window is still being created, before there is
// a returned handle to attach, so the object sees neither.
TEST(WindowDispatch, CreationMessagesNeverReachHandlers)
{
    CRecordingWindow window;
    EXPECT_TRUE(window.calls.empty());
    EXPECT_FALSE(window.SawWndProc(WM_NCCREATE));
    EXPECT_FALSE(window.SawWndProc(WM_CREATE));
}

// WM_SYSCOMMAND with SC_CLOSE shows whether DefWindowProcW ran: only it turns
// the command into WM_CLOSE, whose default processing destroys the window.
TEST(WindowDispatch, HandlerAndOnWndProcResultsDecideDefaultProcessing)
{
    struct Case
    {
        int handlerResult;
        int wndProcResult;
        bool reachesWndProc;
        bool reachesDefWindowProc;
    };
    // A handler's 0 stops the message at once. Any other value, -7 as well as 1, passes it to
    // OnWndProc, whose 0 stops it in turn and whose non-zero value lets DefWindowProcW run.
    const Case cases[] = {
        {0, 1, false, false},
        {1, 0, true, false},
        {1, 1, true, true},
        {-7, 42, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "handler " << c.handlerResult << ", OnWndProc " << c.wndProcResult);
        // A new window for each case, because the cases that reach DefWindowProcW destroy theirs.
        CRecordingWindow window;
        window.results["SysCommand"] = c.handlerResult;
        window.wndProcResult = c.wndProcResult;
        LRESULT result = SendMessageW(window.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(window.SawWndProc(WM_SYSCOMMAND), c.reachesWndProc);
        // WM_CLOSE passes through the same procedure and is logged by OnWndProc, so seeing it
        // proves that default processing of SC_CLOSE took place.
        EXPECT_EQ(window.SawWndProc(WM_CLOSE), c.reachesDefWindowProc);
        EXPECT_EQ(IsWindow(window.hwnd) == FALSE, c.reachesDefWindowProc);
    }
}

// The answer is 0 on both paths, so the log of OnWndProc is what tells a handled message from one
// passed on.
TEST(WindowDispatch, SizeHandledOrPassedOn)
{
    CRecordingWindow window;
    window.results["Size"] = 0;
    EXPECT_EQ(SendMessageW(window.hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(4, 5)), 0);
    EXPECT_FALSE(window.SawWndProc(WM_SIZE));

    window.results["Size"] = 1;
    window.wndProcResult = 0;
    EXPECT_EQ(SendMessageW(window.hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(4, 5)), 0);
    EXPECT_TRUE(window.SawWndProc(WM_SIZE));
}

// A message without a handler goes to OnWndProc; its non-zero result is not the
// answer, DefWindowProcW's is.
TEST(WindowDispatch, OnWndProcResultDecidesDefWindowProc)
{
    CRecordingWindow window;
    window.SetText(L"abcde");

    window.wndProcResult = 99;
    // 5 is the length of "abcde" as DefWindowProcW reports it; the 99 from OnWndProc merely lets
    // the message through.
    EXPECT_EQ(SendMessageW(window.hwnd, WM_GETTEXTLENGTH, 0, 0), 5);

    window.wndProcResult = 0;
    EXPECT_EQ(SendMessageW(window.hwnd, WM_GETTEXTLENGTH, 0, 0), 0);
    // With OnWndProc still answering 0 this is stopped before DefWindowProcW, which would have
    // stored the new text.
    SendMessageW(window.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"changed"));
    wchar_t text[32] = {};
    // WM_GETTEXT would be stopped in the same way at this point, so the text is read without a
    // message.
    InternalGetWindowText(window.hwnd, text, 32);
    EXPECT_STREQ(text, L"abcde");
    EXPECT_TRUE(window.SawWndProc(WM_SETTEXT));
}

// Unlike most handlers, this one's value is the answer whatever it is: 0, 1234 and -1 all come
// back unchanged, and none of them sends the message on to OnWndProc.
TEST(WindowDispatch, NotifyResultIsReturnedWithoutDefaultProcessing)
{
    CRecordingWindow window;
    NMHDR header = {window.hwnd, 12, NM_CLICK};

    EXPECT_EQ(SendMessageW(window.hwnd, WM_NOTIFY, 12, reinterpret_cast<LPARAM>(&header)), 0);
    EXPECT_THAT(window.calls, ElementsAre("Notify(12," + HexText(&header) + ")"));

    window.results["Notify"] = 1234;
    EXPECT_EQ(SendMessageW(window.hwnd, WM_NOTIFY, 12, reinterpret_cast<LPARAM>(&header)), 1234);
    window.results["Notify"] = -1;
    EXPECT_EQ(SendMessageW(window.hwnd, WM_NOTIFY, 12, reinterpret_cast<LPARAM>(&header)), -1);
    EXPECT_FALSE(window.SawWndProc(WM_NOTIFY));
}

TEST(WindowDispatch, TimerAlwaysZeroAndCopyAlwaysOne)
{
    CRecordingWindow window;
    // Zero, one and another value cover each way a handler's result could leak into the answer.
    for (int handlerResult : {0, 1, 7})
    {
        SCOPED_TRACE(handlerResult);
        window.results["Timer"] = handlerResult;
        window.results["Copy"] = handlerResult;
        EXPECT_EQ(SendMessageW(window.hwnd, WM_TIMER, 5, 0), 0);
        EXPECT_EQ(SendMessageW(window.hwnd, WM_COPY, 0, 0), 1);
    }
    EXPECT_FALSE(window.SawWndProc(WM_TIMER));
    EXPECT_FALSE(window.SawWndProc(WM_COPY));
    EXPECT_EQ(window.calls.front(), "Timer(5)");
}

// DefWindowProcW answers WM_CTLCOLORSTATIC with the 3D-face brush and sets the
// device context's background colour to match.
TEST(WindowDispatch, CtlColorStaticZeroGoesStraightToDefWindowProc)
{
    CRecordingWindow window;
    HDC dc = CreateCompatibleDC(nullptr);
    const COLORREF marker = RGB(1, 2, 3);

    SetBkColor(dc, marker);
    // Asks DefWindowProcW directly for the reference brush. That call also changes the background
    // colour, hence the marker is set again before the dispatched message.
    LRESULT expected = DefWindowProcW(window.hwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0);
    ASSERT_NE(expected, 0);
    SetBkColor(dc, marker);
    // If OnWndProc were asked, this 0 would end the message and the answer would be 0 instead of
    // the brush.
    window.wndProcResult = 0;
    EXPECT_EQ(SendMessageW(window.hwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0), expected);
    EXPECT_NE(GetBkColor(dc), marker);
    EXPECT_FALSE(window.SawWndProc(WM_CTLCOLORSTATIC));

    // The handler returns an int, so the brush handle is narrowed to one. Windows handles have 32
    // significant bits, so it survives this in a 64-bit build.
    const int brush = static_cast<int>(reinterpret_cast<intptr_t>(GetStockObject(BLACK_BRUSH)));
    window.results["CtlColorStatic"] = brush;
    SetBkColor(dc, marker);
    EXPECT_EQ(SendMessageW(window.hwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0), brush);
    // The marker is still there, so DefWindowProcW did not run after the handler supplied a brush.
    EXPECT_EQ(GetBkColor(dc), marker);
    EXPECT_FALSE(window.SawWndProc(WM_CTLCOLORSTATIC));
    DeleteDC(dc);
}

// Here non-zero means handled, the reverse of WM_SIZE or WM_SYSCOMMAND: 5 becomes the answer 1,
// and 0 passes the message on to OnWndProc.
TEST(WindowDispatch, DrawItemNonZeroAnswersOne)
{
    CRecordingWindow window;
    DRAWITEMSTRUCT item = {};
    item.CtlID = 31;

    window.results["DrawItem"] = 5;
    EXPECT_EQ(SendMessageW(window.hwnd, WM_DRAWITEM, 31, reinterpret_cast<LPARAM>(&item)), 1);
    EXPECT_FALSE(window.SawWndProc(WM_DRAWITEM));

    window.results["DrawItem"] = 0;
    window.wndProcResult = 0;
    EXPECT_EQ(SendMessageW(window.hwnd, WM_DRAWITEM, 31, reinterpret_cast<LPARAM>(&item)), 0);
    EXPECT_TRUE(window.SawWndProc(WM_DRAWITEM));
    EXPECT_THAT(window.calls, ElementsAre("DrawItem(31,31)", "DrawItem(31,31)"));
}

// The class brush is white: DefWindowProcW's erase paints the green test
// bitmap white, a handled erase leaves it green.
TEST(WindowDispatch, EraseBackgroundNonZeroIsTheResult)
{
    CRecordingWindow window;
    TestSupport::CMemoryCanvas canvas(8, 8);
    const HDC dc = canvas.Dc();
    const COLORREF green = RGB(0, 255, 0);
    auto fillGreen = [&] { canvas.Fill(green); };

    fillGreen();
    // Comes back as 3, not reduced to 1 as for WM_DRAWITEM.
    window.results["EraseBkgnd"] = 3;
    EXPECT_EQ(SendMessageW(window.hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 3);
    EXPECT_EQ(GetPixel(dc, 2, 2), green);
    EXPECT_FALSE(window.SawWndProc(WM_ERASEBKGND));

    window.results["EraseBkgnd"] = 0;
    EXPECT_NE(SendMessageW(window.hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0);
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 255, 255));
    EXPECT_TRUE(window.SawWndProc(WM_ERASEBKGND));

    fillGreen();
    // The handler still answers 0 and passes the message on, but now OnWndProc stops it, so
    // nothing is painted and the answer is 0.
    window.wndProcResult = 0;
    EXPECT_EQ(SendMessageW(window.hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 0);
    EXPECT_EQ(GetPixel(dc, 2, 2), green);
}

// A handler's 0 would end most other messages; these two must reach OnWndProc all the same.
TEST(WindowDispatch, FocusMessagesAlwaysGetDefaultProcessing)
{
    for (UINT message : {UINT(WM_SETFOCUS), UINT(WM_KILLFOCUS)})
    {
        SCOPED_TRACE(message);
        CRecordingWindow window;
        window.results["SetFocus"] = 0;
        window.results["KillFocus"] = 0;
        window.wndProcResult = 0;
        SendMessageW(window.hwnd, message, 0, 0);
        EXPECT_EQ(window.calls.size(), 1u);
        EXPECT_TRUE(window.SawWndProc(message));
    }
}

TEST(WindowDispatch, PostedWheelTowardUserArrivesAsUnsignedPattern)
{
    CRecordingWindow window;
    // -120 as a 16-bit word is 0xFF88, or 65536 - 120 = 65416, and that unsigned value is what the
    // handler gets.
    const short towardUser = -WHEEL_DELTA;
    ASSERT_TRUE(
        PostMessageW(window.hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(towardUser)), MAKELPARAM(20, 20)));
    // A posted message waits in the thread's queue until it is pumped, unlike the sent ones
    // elsewhere.
    ZentrelTest::PumpMessages();
    EXPECT_THAT(window.calls, ElementsAre("MouseWheel(65416)"));
}

TEST(MessageLoop, EndsWhenItsWindowIsDestroyedFromAPostedMessage)
{
    const UINT destroyNow = WM_APP + 1;
    const UINT later = WM_APP + 2;
    CRecordingWindow window;
    CRecordingWindow bystander;
    // Destroys the window from inside its own message, so the loop has to notice this once the
    // dispatch returns.
    window.onWndProc = [&](UINT message) {
        if (message == destroyNow)
        {
            window.Destroy();
        }
    };
    PostQuitMessage(0);
    PostMessageW(window.hwnd, destroyNow, 0, 0);
    PostMessageW(bystander.hwnd, later, 0, 0);

    CWindow::RunMessageLoop(&window);

    EXPECT_FALSE(IsWindow(window.hwnd));
    EXPECT_TRUE(IsWindow(bystander.hwnd));
    // The loop stopped right after the destroying message: the next one waits.
    MSG message;
    // The filter takes just the bystander's message, and PM_REMOVE clears it from the queue.
    EXPECT_TRUE(PeekMessageW(&message, bystander.hwnd, later, later, PM_REMOVE));
    EXPECT_FALSE(bystander.SawWndProc(later));
}

TEST(MessageLoop, QuitDoesNotEndItButATimerDestroyingTheWindowDoes)
{
    CRecordingWindow window;
    // Counts timer ticks. The first two post WM_QUIT again and the third destroys the window, so
    // the loop outlives three quits and the count ends at 3.
    int quitsSeen = 0;
    window.onTimer = [&](WPARAM id) {
        if (id == 1)
        {
            // Each round of the loop fetches WM_QUIT before the timer.
            if (++quitsSeen < 3)
            {
                PostQuitMessage(0);
                return;
            }
            window.Destroy();
        }
    };
    PostQuitMessage(0);
    SetTimer(window.hwnd, 1, 20, nullptr);

    CWindow::RunMessageLoop(&window);

    EXPECT_FALSE(IsWindow(window.hwnd));
    EXPECT_EQ(quitsSeen, 3);
}

// The handle is stale rather than null, and nothing is posted to wake the loop, so it must check
// the window before it waits for a message.
TEST(MessageLoop, ReturnsAtOnceForAWindowThatIsGone)
{
    CRecordingWindow window;
    window.Destroy();
    CWindow::RunMessageLoop(&window);
    EXPECT_FALSE(IsWindow(window.hwnd));
}

// Screen size as Center reads it: the whole screen, not the work area.
SIZE ScreenSize()
{
    HDC screen = GetDC(nullptr);
    SIZE size = {GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES)};
    ReleaseDC(nullptr, screen);
    return size;
}

TEST(WindowCenter, OnTheScreenWithTruncatingDivision)
{
    const SIZE screen = ScreenSize();
    struct Case
    {
        int width;
        int height;
    };
    // Odd sizes check truncation toward zero; the last is bigger than the screen.
    const Case cases[] = {{301, 201}, {screen.cx, screen.cy}, {screen.cx + 101, screen.cy + 51}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        CRecordingWindow window(true, WS_POPUP);
        window.SetSize(c.width, c.height);
        RECT before;
        // Confirms that the system accepted the requested size, the oversized one included;
        // otherwise the centring sums below would start from a wrong width.
        GetWindowRect(window.hwnd, &before);
        ASSERT_EQ(before.right - before.left, c.width);
        ASSERT_EQ(before.bottom - before.top, c.height);

        window.Center(nullptr);

        RECT after;
        GetWindowRect(window.hwnd, &after);
        // On a screen 1920 wide, a width of 301 gives 1619 / 2 = 809.
        EXPECT_EQ(after.left, (screen.cx - c.width) / 2);
        EXPECT_EQ(after.top, (screen.cy - c.height) / 2);
        EXPECT_EQ(after.right - after.left, c.width);
    }
    // -101 / 2 truncates to -50, not -51.
    EXPECT_EQ((screen.cx - (screen.cx + 101)) / 2, -50);
}

TEST(WindowCenter, OverTheParentClientArea)
{
    CRecordingWindow parent(true, WS_OVERLAPPEDWINDOW, RECT{100, 80, 600, 480});
    CRecordingWindow window(true, WS_POPUP, *CRect(0, 0, 121, 61).Get());
    RECT client;
    GetClientRect(parent.hwnd, &client);
    // The client area's corner in screen coordinates, which leaves out the parent's border and
    // caption. GetClientRect starts at 0, so its right and bottom are the width and height.
    POINT origin = {0, 0};
    ClientToScreen(parent.hwnd, &origin);

    window.Center(parent.hwnd);

    RECT after;
    GetWindowRect(window.hwnd, &after);
    EXPECT_EQ(after.left, origin.x + (client.right - 121) / 2);
    EXPECT_EQ(after.top, origin.y + (client.bottom - 61) / 2);
}

TEST(WindowOperations, ActOnTheNativeWindow)
{
    CRecordingWindow parent(true, WS_OVERLAPPEDWINDOW);
    CRecordingWindow child(true, WS_CHILD, *CRect(10, 20, 110, 70).Get(), parent.hwnd);

    EXPECT_EQ(child.GetParent(), parent.hwnd);
    RECT placed = ZentrelTest::RectInParent(child.hwnd);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.right - placed.left, 100);
    EXPECT_EQ(placed.bottom - placed.top, 50);

    // Must change the size and leave the position alone; SetPosition further down is checked for
    // the reverse.
    child.SetSize(40, 30);
    placed = ZentrelTest::RectInParent(child.hwnd);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.top, 20);
    RECT client = child.GetClientRect();
    // The child has no border or caption, so its client area is as large as the window.
    EXPECT_EQ(client.right, 40);
    EXPECT_EQ(client.bottom, 30);

    child.SetPosition(3, 4);
    placed = ZentrelTest::RectInParent(child.hwnd);
    EXPECT_EQ(placed.left, 3);
    EXPECT_EQ(placed.right - placed.left, 40);

    EXPECT_TRUE(child.SetTextA("narrow"));
    wchar_t text[32] = {};
    InternalGetWindowText(child.hwnd, text, 32);
    EXPECT_STREQ(text, L"narrow");

    child.Enable(false);
    EXPECT_FALSE(IsWindowEnabled(child.hwnd));
    child.Enable(true);
    EXPECT_TRUE(IsWindowEnabled(child.hwnd));
    child.Show(SW_SHOW);
    // IsWindowVisible also depends on the parents, and this parent was created without WS_VISIBLE,
    // so the child's own style bit is read.
    EXPECT_TRUE(GetWindowLongW(child.hwnd, GWL_STYLE) & WS_VISIBLE);
    EXPECT_TRUE(CWindow::IsClassRegistered(CRecordingWindow::ClassName));
    EXPECT_FALSE(CWindow::IsClassRegistered(L"ZentrelNeverRegistered"));
}

TEST(WindowOperations, FailedCreateLeavesNullHandle)
{
    // Adds nothing to CWindow, so the base class itself is tested without the recording.
    struct Plain : CWindow
    {
    } window;
    window.Create(0, L"ZentrelNeverRegistered", L"", WS_POPUP, *CRect(0, 0, 10, 10).Get(), nullptr, nullptr);
    EXPECT_EQ(window.hwnd, nullptr);
    // With a null handle these calls report failure instead of acting on some window.
    EXPECT_FALSE(window.AttachHandle());
    EXPECT_FALSE(window.SetText(L"x"));
}

// Commands kFail run fail(); every command is counted, from any thread.
class CFailingWindow : public CRecordingWindow
{
public:
    static const WPARAM kFail = 7001;
    static const WPARAM kMark = 7002;

    using CRecordingWindow::CRecordingWindow;

    // May throw. While it is empty, kFail is treated like an ordinary command.
    std::function<void()> fail;
    std::atomic<int> failures{0};
    // Lets a watcher's callback see that the commands posted before the mark have been dispatched.
    std::atomic<int> marks{0};

    int OnCommand(WPARAM command, unsigned int code, HWND control) override
    {
        if (command == kMark)
            ++marks;
        if (command == kFail && fail)
        {
            // Counted before the call, since fail() may throw; in that case the command does not
            // reach the base class and is missing from calls.
            ++failures;
            fail();
        }
        return CRecordingWindow::OnCommand(command, code, control);
    }
};

// Has no std::exception base, so a handler for that type does not catch it.
struct NotAStdException
{
};

struct FailureBox
{
    std::wstring text;
    HWND owner = nullptr;
    bool ownerEnabled = true;
};

// Runs send on this thread and reads the one error box it opens, then
// closes it; seen is false when none came.
FailureBox WatchFailure(HWND root, const std::function<LRESULT()>& send, LRESULT* result, bool* seen)
{
    FailureBox box;
    {
        // Message boxes use the system's dialog class #32770. The callback runs while the box is
        // open and the sending call is still blocked, so it must close the box or send() would not
        // return.
        TestSupport::CModalWatcher watcher(L"#32770", [&](HWND window) {
            box.text = TestSupport::TextOf(GetDlgItem(window, 0xFFFF));
            box.owner = GetWindow(window, GW_OWNER);
            // Read while the box is up: a modal box disables its owner and enables it again on
            // closing.
            box.ownerEnabled = IsWindowEnabled(root) != FALSE;
            PostMessageW(window, WM_COMMAND, IDOK, 0);
        });
        *result = send();
        *seen = watcher.Seen();
    }
    return box;
}

TEST(WindowGuard, HandlerExceptionIsShownOverTheRootAndTheMessageCountsAsHandled)
{
    CRecordingWindow root(true, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // The failing window is a child, which tells apart an owner taken from the root and one taken
    // from the window that got the message.
    CFailingWindow child(true, WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 100}, root.hwnd);
    struct Case
    {
        const char* name;
        std::function<void()> fail;
        std::string text;
    };
    // Exceptions derived from std::exception show their what() text; anything else, a class or an
    // int, shows the fixed message.
    const Case cases[] = {
        {"runtime_error", [] { throw std::runtime_error("The symbol table is damaged."); },
         "The symbol table is damaged."},
        {"bad_alloc", [] { throw std::bad_alloc(); }, std::bad_alloc().what()},
        {"not a std::exception", [] { throw NotAStdException(); }, Framework::Win32::UnexpectedErrorMessage},
        {"int", [] { throw 42; }, Framework::Win32::UnexpectedErrorMessage},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        child.fail = c.fail;
        // The count runs on across the cases. Exactly one more shows that the failed command was
        // not dispatched a second time.
        const int failures = child.failures.load();
        // Starts at a value other than 0, so the 0 expected below must come from the window
        // procedure.
        LRESULT result = -1;
        bool seen = false;
        const FailureBox box = WatchFailure(
            root.hwnd, [&] { return SendMessageW(child.hwnd, WM_COMMAND, CFailingWindow::kFail, 0); }, &result, &seen);
        ASSERT_TRUE(seen);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(TestSupport::Narrow(box.text), c.text);
        EXPECT_EQ(box.owner, root.hwnd);
        EXPECT_FALSE(box.ownerEnabled);
        EXPECT_TRUE(IsWindowEnabled(root.hwnd));
        EXPECT_EQ(child.failures.load(), failures + 1);

        // The window goes on as before.
        child.calls.clear();
        EXPECT_EQ(SendMessageW(child.hwnd, WM_COPY, 0, 0), 1);
        EXPECT_EQ(SendMessageW(child.hwnd, WM_COMMAND, CFailingWindow::kMark, 0), 0);
        // 0x1b5a is 7002, the mark command.
        EXPECT_THAT(child.calls, ElementsAre("Copy", "Command(0x1b5a,0,0x0)"));
    }
}

TEST(WindowGuard, ExceptionOfAMessageWithoutHandlerIsCaughtToo)
{
    CRecordingWindow window(true, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Throws from OnWndProc rather than from a handler, so the guard has to cover that path of the
    // dispatch as well.
    window.onWndProc = [](UINT message) {
        if (message == WM_USER + 5)
            throw std::length_error("Too many rows.");
    };
    LRESULT result = -1;
    bool seen = false;
    const FailureBox box = WatchFailure(
        window.hwnd, [&] { return SendMessageW(window.hwnd, WM_USER + 5, 0, 0); }, &result, &seen);
    ASSERT_TRUE(seen);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(box.text, L"Too many rows.");
    EXPECT_EQ(box.owner, window.hwnd);
    window.onWndProc = nullptr;
    EXPECT_EQ(SendMessageW(window.hwnd, WM_COPY, 0, 0), 1);
}

// A failure in a message that the box's own loop dispatches (a repaint, a
// timer) opens no second box; once the box is closed, the next one does.
TEST(WindowGuard, SecondFailureWhileTheBoxIsUpOpensNoSecondBox)
{
    CFailingWindow window(true, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    window.fail = [] { throw std::runtime_error("Paint failed."); };
    // Taken on the thread that owns the window, so that the callback can list that thread's
    // dialogs.
    const DWORD thread = GetCurrentThreadId();
    size_t boxesAtOnce = 0;
    bool marked = false;
    {
        TestSupport::CModalWatcher watcher(L"#32770", [&](HWND) {
            // The box's own message loop dispatches this while the first failure is still being
            // shown, which makes the second failure a nested one.
            PostMessageW(window.hwnd, WM_COMMAND, CFailingWindow::kFail, 0);
            // Posted after it: handled once the nested failure has been.
            PostMessageW(window.hwnd, WM_COMMAND, CFailingWindow::kMark, 0);
            marked = TestSupport::WaitUntil([&] { return window.marks.load() > 0; });
            const std::vector<HWND> boxes = TestSupport::VisibleThreadDialogs(thread);
            boxesAtOnce = boxes.size();
            // Closes whatever boxes were found, so that an unexpected second one would fail the
            // test and not leave the blocked call below hanging.
            for (HWND box : boxes)
                PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
        EXPECT_EQ(SendMessageW(window.hwnd, WM_COMMAND, CFailingWindow::kFail, 0), 0);
        EXPECT_TRUE(watcher.Seen());
    }
    EXPECT_TRUE(marked);
    // The command sent below the watcher and the one posted by its callback both ran, yet just one
    // box was visible.
    EXPECT_EQ(window.failures.load(), 2);
    EXPECT_EQ(boxesAtOnce, 1u);

    LRESULT result = -1;
    bool seen = false;
    const FailureBox box = WatchFailure(
        window.hwnd, [&] { return SendMessageW(window.hwnd, WM_COMMAND, CFailingWindow::kFail, 0); }, &result, &seen);
    EXPECT_TRUE(seen);
    EXPECT_EQ(box.text, L"Paint failed.");
    // The third failure got a box again, so the state that held back the nested one was cleared
    // when the first box closed.
    EXPECT_EQ(window.failures.load(), 3);
}

} // namespace
