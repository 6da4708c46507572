// The real open-file dialog, worked from a second thread the way a user would:
// type into the file-name box, press Open or Cancel.
#include "framework/win32/FileDialog.h"

#include "tests/framework/win32/TestWindows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

using Framework::Win32::CFileDialog;

namespace {

// Drives the real open-file dialog and checks the returned path, the error code and the process's
// current directory. ShowOpenDialog blocks the test thread, so a driver with its own worker thread
// must be started first; it finds the dialog by the test thread's id and runs a list of steps
// against it. Steps set the file-name text and post button presses, and hand results back through
// variables captured from the test. The fixture makes a known folder current before each test, so
// that a directory left changed by the dialog can be detected.
std::wstring CurrentDirectory()
{
    // With no buffer the call returns the size including the terminating null; the second call
    // returns the length without it, hence the resize.
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    std::wstring text(needed, L'\0');
    DWORD length = GetCurrentDirectoryW(needed, &text[0]);
    text.resize(length);
    return text;
}

bool SameDirectory(std::wstring a, std::wstring b)
{
    // Works on the by-value copies, so the caller's strings keep their trailing backslashes.
    // "C:\dir\" and "c:\DIR" compare equal.
    for (std::wstring* text : {&a, &b})
    {
        while (!text->empty() && text->back() == L'\\')
        {
            text->pop_back();
        }
    }
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// Search state for EnumChildWindows, which also visits nested children. This matters because the
// edit may sit inside a combo box; edit stays null when nothing matches.
struct FindEdit
{
    HWND edit = nullptr;

    static BOOL CALLBACK Visit(HWND child, LPARAM param)
    {
        FindEdit* self = reinterpret_cast<FindEdit*>(param);
        wchar_t className[16] = {};
        GetClassNameW(child, className, 16);
        // Accepts an edit whose parent has id 0x47C, or one that has id 0x480 itself. The class
        // check keeps out other controls with those ids.
        if (_wcsicmp(className, L"Edit") == 0 &&
            (GetDlgCtrlID(GetParent(child)) == 0x47C || GetDlgCtrlID(child) == 0x480))
        {
            self->edit = child;
            return FALSE;
        }
        return TRUE;
    }
};

// Works the dialog that the test thread shows: each step gets the dialog
// window and returns once it has done its part.
class CDialogDriver
{
public:
    using Step = std::function<void(HWND dialog)>;

    CDialogDriver(DWORD uiThread, std::vector<Step> steps)
        : uiThread(uiThread)
        , steps(std::move(steps))
        , worker([this] { Run(); })
    {
    }

    ~CDialogDriver()
    {
        // Ends the polling in FindDialog, but a step already running is waited for. The join is
        // required: destroying a joinable std::thread terminates the process.
        finished = true;
        worker.join();
    }

    // Called when the dialog has returned.
    void Finish() { finished = true; }

    HWND owner = nullptr;
    std::atomic<bool> found{false};
    std::vector<std::wstring> directoriesSeen;

    static void TypeAndPress(HWND dialog, const std::wstring& text, int button)
    {
        FindEdit finder;
        EnumChildWindows(dialog, &FindEdit::Visit, reinterpret_cast<LPARAM>(&finder));
        if (finder.edit != nullptr)
        {
            // SendMessageW returns only after the dialog's thread has handled the text, so the
            // press posted below cannot overtake it.
            SendMessageW(finder.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        else
        {
            ADD_FAILURE() << "no file-name box in the dialog";
            // Cancelling closes the dialog, so the blocked test thread gets control back and the
            // test fails instead of hanging.
            button = IDCANCEL;
        }
        Press(dialog, button);
    }

    static void Press(HWND dialog, int button)
    {
        // Posted, not sent, so the worker does not wait while the dialog acts on the button.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
    }

    // Waits until the process's current directory differs from `from`.
    static std::wstring WaitForDirectoryChange(const std::wstring& from)
    {
        // Polls for about 5 seconds (200 times 25 ms). The current directory belongs to the whole
        // process, so this thread sees the dialog's change. On timeout the caller gets `from`
        // back.
        for (int i = 0; i < 200; ++i)
        {
            std::wstring now = CurrentDirectory();
            if (!SameDirectory(now, from))
            {
                return now;
            }
            Sleep(25);
        }
        return from;
    }

private:
    struct Search
    {
        DWORD thread;
        HWND dialog;
    };

    static BOOL CALLBACK Visit(HWND window, LPARAM param)
    {
        Search* search = reinterpret_cast<Search*>(param);
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        // Other dialogs can share this class name, so the window must also belong to the test
        // thread and be visible already.
        if (wcscmp(className, L"#32770") == 0 && GetWindowThreadProcessId(window, nullptr) == search->thread &&
            IsWindowVisible(window))
        {
            search->dialog = window;
            return FALSE;
        }
        return TRUE;
    }

    HWND FindDialog()
    {
        // Gives up after about 20 seconds (800 times 25 ms), or sooner once the dialog has
        // returned.
        for (int i = 0; i < 800 && !finished; ++i)
        {
            Search search = {uiThread, nullptr};
            EnumWindows(&Visit, reinterpret_cast<LPARAM>(&search));
            if (search.dialog != nullptr)
            {
                return search.dialog;
            }
            Sleep(25);
        }
        return nullptr;
    }

    void Run()
    {
        for (const Step& step : steps)
        {
            // Looked up afresh for each step, since the previous one may have closed the dialog.
            // If none turns up, the remaining steps are dropped.
            HWND dialog = FindDialog();
            if (dialog == nullptr)
            {
                return;
            }
            owner = GetWindow(dialog, GW_OWNER);
            found = true;
            // Let the dialog finish what the previous step started.
            Sleep(200);
            step(dialog);
            // A press is only posted, so the dialog needs time to act on it before the next
            // search.
            Sleep(200);
        }
    }

    DWORD uiThread;
    std::vector<Step> steps;
    std::atomic<bool> finished{false};
    // Must stay the last member: members are initialised in declaration order, and the thread at
    // once reads steps, uiThread and finished.
    std::thread worker;
};

class FileDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        base = std::wstring(temp) + L"zentrel-dialog-" + std::to_wstring(GetCurrentProcessId());
        elsewhere = base + L"\\elsewhere";
        chosen = elsewhere + L"\\chosen.elf";
        CreateDirectoryW(base.c_str(), nullptr);
        CreateDirectoryW(elsewhere.c_str(), nullptr);
        HANDLE file = CreateFileW(chosen.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(file);
        ASSERT_TRUE(SetCurrentDirectoryW(base.c_str()));

        owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
    }

    void TearDown() override
    {
        DestroyWindow(owner);
        ZentrelTest::PumpMessages();
    }

    BOOL Run(CFileDialog& dialog, std::vector<CDialogDriver::Step> steps, HWND* seenOwner = nullptr)
    {
        // Started before the blocking call below. Its destructor joins the worker before Run
        // returns, so variables written by the steps are complete when the test reads them.
        CDialogDriver driver(GetCurrentThreadId(), std::move(steps));
        BOOL result = dialog.ShowOpenDialog(owner);
        driver.Finish();
        EXPECT_TRUE(driver.found) << "the dialog never appeared";
        if (seenOwner != nullptr)
        {
            *seenOwner = driver.owner;
        }
        return result;
    }

    std::wstring base;
    std::wstring elsewhere;
    std::wstring chosen;
    HWND owner = nullptr;
};

TEST_F(FileDialogTest, ChosenPathComesBackAndCurrentDirectoryIsKept)
{
    CFileDialog dialog(260);
    std::wstring duringDialog;
    HWND seenOwner = nullptr;
    BOOL result = Run(dialog,
                      {
                          [&](HWND d) { CDialogDriver::TypeAndPress(d, elsewhere, IDOK); },
                          [&](HWND d) {
                              // The bare file name typed next is resolved against the dialog's
                              // folder, so the move must have happened first.
                              duringDialog = CDialogDriver::WaitForDirectoryChange(base);
                              CDialogDriver::TypeAndPress(d, L"chosen.elf", IDOK);
                          },
                      },
                      &seenOwner);

    EXPECT_NE(result, FALSE);
    EXPECT_EQ(_wcsicmp(dialog.GetPath(), chosen.c_str()), 0) << "got " << testing::PrintToString(dialog.GetPath());
    EXPECT_EQ(seenOwner, owner);
    // Browsing really moved the process's directory, and the wrapper put it back.
    EXPECT_TRUE(SameDirectory(duringDialog, elsewhere)) << testing::PrintToString(duringDialog);
    EXPECT_TRUE(SameDirectory(CurrentDirectory(), base)) << testing::PrintToString(CurrentDirectory());
}

TEST_F(FileDialogTest, CancelReturnsZeroAndLeavesTheBufferEmpty)
{
    CFileDialog dialog(260);
    BOOL result = Run(dialog, {[](HWND d) { CDialogDriver::Press(d, IDCANCEL); }});
    EXPECT_EQ(result, FALSE);
    // Zero tells a cancel from an error, as ShowOpenDialog returns FALSE for both.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(dialog.GetPath(), L"");
    EXPECT_TRUE(SameDirectory(CurrentDirectory(), base));
}

TEST_F(FileDialogTest, PathLongerThanTheBufferIsAFailure)
{
    CFileDialog dialog(12);
    // The path ends in "\elsewhere\chosen.elf", 21 characters by itself, so it can never fit in
    // 12.
    BOOL result = Run(dialog, {[&](HWND d) { CDialogDriver::TypeAndPress(d, chosen, IDOK); }});
    EXPECT_EQ(result, FALSE);
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    EXPECT_TRUE(SameDirectory(CurrentDirectory(), base));
}

// A current directory beyond 260 characters does not fit the usual buffer;
// it must come back all the same.
TEST_F(FileDialogTest, LongCurrentDirectoryIsKept)
{
    std::wstring deep = base;
    // Each pass adds 39 characters and creates one level, as CreateDirectoryW makes only the last
    // folder of a path. A base of 50 characters ends at 323 after seven passes. The "\\?\" prefix
    // lifts the usual path length limit.
    while (deep.size() <= 300)
    {
        deep += L"\\a-rather-long-folder-name-for-the-test";
        CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr);
    }
    if (!SetCurrentDirectoryW(deep.c_str()))
    {
        GTEST_SKIP() << "this system refuses a current directory of " << deep.size() << " characters";
    }
    ASSERT_GT(CurrentDirectory().size(), size_t(MAX_PATH));

    CFileDialog dialog(260);
    std::wstring duringDialog;
    BOOL result = Run(dialog, {
                                  [&](HWND d) { CDialogDriver::TypeAndPress(d, elsewhere, IDOK); },
                                  [&](HWND d) {
                                      duringDialog = CDialogDriver::WaitForDirectoryChange(deep);
                                      CDialogDriver::Press(d, IDCANCEL);
                                  },
                              });
    EXPECT_EQ(result, FALSE);
    EXPECT_TRUE(SameDirectory(duringDialog, elsewhere)) << testing::PrintToString(duringDialog);
    EXPECT_TRUE(SameDirectory(CurrentDirectory(), deep)) << testing::PrintToString(CurrentDirectory());
}

TEST(FileDialog, RequestStartsAsDescribed)
{
    // Capacity 0 is the edge case: GetPath must still give an empty, terminated string.
    for (unsigned int capacity : {260u, 1u, 0u})
    {
        SCOPED_TRACE(capacity);
        CFileDialog dialog(capacity);
        EXPECT_STREQ(dialog.GetPath(), L"");
        const OPENFILENAMEW& request = dialog.openFileName;
        EXPECT_EQ(request.lStructSize, 88u);
        EXPECT_EQ(request.lpstrFile, dialog.GetPath());
        EXPECT_EQ(request.nMaxFile, capacity);
        EXPECT_EQ(request.Flags, 0u);
        EXPECT_EQ(request.lpstrFilter, nullptr);
        EXPECT_EQ(request.lpstrInitialDir, nullptr);
        EXPECT_EQ(request.lpstrTitle, nullptr);
        EXPECT_EQ(request.hwndOwner, nullptr);
    }
}

TEST(FileDialog, CapacityBeyond32BitBytesFailsToAllocate)
{
    // At two bytes a character, 0x80000000 needs 0x100000000 bytes, which wraps to 0 in 32 bits;
    // 0xFFFFFFFF wraps to 0xFFFFFFFE. The constructor must throw, not allocate the wrapped size.
    EXPECT_THROW(CFileDialog(0x80000000u), std::bad_alloc);
    EXPECT_THROW(CFileDialog(0xFFFFFFFFu), std::bad_alloc);
}

} // namespace
