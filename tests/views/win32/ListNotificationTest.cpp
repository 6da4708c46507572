// The window symbol lists are created under (views/win32/RetiredLists.h):
// which of a list's notifications reach its page, and that none comes back
// to the list, whose header's notifications it forwards there.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "views/win32/RetiredLists.h"
#include "tests/views/win32/WindowTestSupport.h"

namespace {

// The notification codes a window was sent, through its replaced procedure.
struct CRecorder
{
    // Installed in place of the window's own procedure. It notes the code of each WM_NOTIFY and
    // then hands every message on, so the window still behaves as it did.
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        CRecorder* self = reinterpret_cast<CRecorder*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_NOTIFY)
            self->codes.push_back(reinterpret_cast<const NMHDR*>(lParam)->code);
        return CallWindowProcW(self->previous, window, message, wParam, lParam);
    }
    void Attach(HWND window)
    {
        // The pointer is stored before the procedure is replaced, because Procedure uses it on the
        // very first message it gets.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CRecorder::Procedure)));
    }
    // Must run while the recorder still exists: until then the window's messages reach it through
    // the stored pointer.
    void Detach(HWND window) { SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous)); }

    WNDPROC previous = nullptr;
    std::vector<UINT> codes;
};

TEST(ListNotificationWindow, PassesOnlyTheCommandsNotificationsOnAndOnlyToThePage)
{
    ViewsTest::CParentWindow page(400, 300);
    const HWND notified = ListNotificationWindow();
    ASSERT_NE(nullptr, notified);
    const HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_REPORT, 0, 0, 300, 200, notified, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, list);
    // From here GetParent gives the page, although the list was created under the notification
    // window.
    SetParent(list, page.hwnd);
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT;
    column.pszText = const_cast<wchar_t*>(L"Name");
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    ASSERT_NE(nullptr, header);

    CRecorder toPage;
    CRecorder toList;
    toPage.Attach(page.hwnd);
    toList.Attach(list);
    struct Case
    {
        const char* what;
        // The sender matters as well as the code: NM_RCLICK is expected on the page when it comes
        // from the list, but not when it comes from the header.
        HWND from;
        UINT code;
        bool toPage;
    } cases[] = {
        {"header click", list, LVN_COLUMNCLICK, true},
        {"key", list, LVN_KEYDOWN, true},
        {"right click", list, NM_RCLICK, true},
        {"a row changed", list, LVN_ITEMCHANGED, false},
        {"a row inserted", list, LVN_INSERTITEM, false},
        {"a plain click", list, NM_CLICK, false},
        // What the list forwards of its header's as it handles them: sent
        // back to the list, each would be handled again.
        {"header's item click", header, HDN_ITEMCLICKW, false},
        {"header's item changed", header, HDN_ITEMCHANGEDW, false},
        {"header's right click", header, NM_RCLICK, false},
    };
    // A check that returns early in this loop would skip the Detach calls below and leave both
    // windows pointing at recorders that are gone.
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        toPage.codes.clear();
        toList.codes.clear();
        // NMLISTVIEW starts with an NMHDR, which is all the recorders read, so one structure
        // serves the header's codes too.
        NMLISTVIEW notification = {};
        notification.hdr.hwndFrom = test.from;
        notification.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(test.from));
        notification.hdr.code = test.code;
        notification.iItem = -1;
        // SendMessageW returns only after the message is handled, so both recorders are complete
        // when compared.
        EXPECT_EQ(0,
                  SendMessageW(notified, WM_NOTIFY, notification.hdr.idFrom, reinterpret_cast<LPARAM>(&notification)));
        // Comparing whole vectors also catches a second delivery: LVN_KEYDOWN must leave exactly
        // one entry, NM_CLICK none.
        EXPECT_EQ(test.toPage ? std::vector<UINT>{test.code} : std::vector<UINT>(), toPage.codes);
        EXPECT_TRUE(toList.codes.empty());
    }
    // Both are detached before the windows go, since destroying a window sends it further
    // messages.
    toList.Detach(list);
    toPage.Detach(page.hwnd);
    DestroyWindow(list);
}

} // namespace
