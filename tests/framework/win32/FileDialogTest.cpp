// The real open-file dialog, worked from a second thread the way a user would:
// type into the file-name box, press Open or Cancel.
#include "framework/win32/FileDialog.h"

#include "tests/common/TempFile.h"
#include "tests/common/WindowProbe.h"
#include "tests/framework/win32/TestWindows.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

using Framework::Win32::CFileDialog;

namespace {

std::wstring CurrentDirectory()
{
    DWORD needed = GetCurrentDirectoryW(0, nullptr);
    std::wstring text(needed, L'\0');
    DWORD length = GetCurrentDirectoryW(needed, &text[0]);
    text.resize(length);
    return text;
}

bool SameDirectory(std::wstring a, std::wstring b)
{
    for (std::wstring* text : {&a, &b})
    {
        while (!text->empty() && text->back() == L'\\')
        {
            text->pop_back();
        }
    }
    return _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// The file-name box: the combo box's edit (id 0x47C) or the plain edit (0x480).
HWND FileNameBox(HWND dialog)
{
    for (HWND child : TestSupport::DescendantsOf(dialog))
    {
        if (TestSupport::ClassOf(child) == L"Edit" &&
            (GetDlgCtrlID(GetParent(child)) == 0x47C || GetDlgCtrlID(child) == 0x480))
            return child;
    }
    return nullptr;
}

// Set up: shown, with its file-name box and the texts of its controls.
bool DialogIsSetUp(HWND dialog)
{
    return FileNameBox(dialog) != nullptr && TestSupport::ModalWindowIsSetUp(dialog);
}

void Press(HWND dialog, int button)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

// Types text into the file-name box, waits until the box shows it, and
// presses button (Cancel where there is no box).
void TypeAndPress(HWND dialog, const std::wstring& text, int button)
{
    const HWND box = FileNameBox(dialog);
    if (box == nullptr)
    {
        ADD_FAILURE() << "no file-name box in the dialog";
        Press(dialog, IDCANCEL);
        return;
    }
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return TestSupport::TextOf(box) == text; }, 10000));
    Press(dialog, button);
}

// Browsing: types a folder into the file-name box and presses Open, then
// waits until the dialog has moved there (the process's current directory
// differs from `from`) and answers messages again. Returns the directory
// then current, or `from` when the dialog never moved.
std::wstring Browse(HWND dialog, const std::wstring& folder, const std::wstring& from)
{
    TypeAndPress(dialog, folder, IDOK);
    std::wstring now = from;
    TestSupport::WaitUntil(
        [&] {
            now = CurrentDirectory();
            return !SameDirectory(now, from);
        },
        10000);
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer);
    return now;
}

class FileDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        base = folder.Path();
        elsewhere = folder.MakeFolder(L"elsewhere");
        chosen = folder.Write(L"elsewhere\\chosen.elf", {});
        ASSERT_TRUE(SetCurrentDirectoryW(base.c_str()));

        owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
    }

    void TearDown() override
    {
        DestroyWindow(owner);
        ZentrelTest::PumpMessages();
        // Out of the folder, so that it can go.
        SetCurrentDirectoryW(std::filesystem::temp_directory_path().c_str());
    }

    CTempFolder folder{L"zentrel-dialog"};

    // Shows the dialog; act works it, like a user, once it is set up.
    BOOL Run(CFileDialog& dialog, const std::function<void(HWND)>& act, HWND* seenOwner = nullptr)
    {
        HWND dialogOwner = nullptr;
        BOOL result = FALSE;
        {
            TestSupport::CModalWatcher watcher(
                L"#32770",
                [&](HWND d) {
                    dialogOwner = GetWindow(d, GW_OWNER);
                    act(d);
                },
                DialogIsSetUp);
            result = dialog.ShowOpenDialog(owner);
            EXPECT_TRUE(watcher.Seen()) << "the dialog never appeared";
        }
        if (seenOwner != nullptr)
        {
            *seenOwner = dialogOwner;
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
    BOOL result = Run(
        dialog,
        [&](HWND d) {
            duringDialog = Browse(d, elsewhere, base);
            TypeAndPress(d, L"chosen.elf", IDOK);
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
    BOOL result = Run(dialog, [](HWND d) { Press(d, IDCANCEL); });
    EXPECT_EQ(result, FALSE);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(dialog.GetPath(), L"");
    EXPECT_TRUE(SameDirectory(CurrentDirectory(), base));
}

TEST_F(FileDialogTest, PathLongerThanTheBufferIsAFailure)
{
    CFileDialog dialog(12);
    BOOL result = Run(dialog, [&](HWND d) { TypeAndPress(d, chosen, IDOK); });
    EXPECT_EQ(result, FALSE);
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    EXPECT_TRUE(SameDirectory(CurrentDirectory(), base));
}

// A current directory beyond 260 characters does not fit the usual buffer;
// it must come back all the same.
TEST_F(FileDialogTest, LongCurrentDirectoryIsKept)
{
    std::wstring deep = base;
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
    BOOL result = Run(dialog, [&](HWND d) {
        duringDialog = Browse(d, elsewhere, deep);
        Press(d, IDCANCEL);
    });
    EXPECT_EQ(result, FALSE);
    EXPECT_TRUE(SameDirectory(duringDialog, elsewhere)) << testing::PrintToString(duringDialog);
    EXPECT_TRUE(SameDirectory(CurrentDirectory(), deep)) << testing::PrintToString(CurrentDirectory());
}

TEST(FileDialog, RequestStartsAsDescribed)
{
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
    EXPECT_THROW(CFileDialog(0x80000000u), std::bad_alloc);
    EXPECT_THROW(CFileDialog(0xFFFFFFFFu), std::bad_alloc);
}

} // namespace
