// Zentrel.exe started as a user starts it, driven from outside through its
// real windows, its menu, the keyboard and the open-file dialog.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Resource.h"
#include "tests/common/Program.h"
#include "tests/common/TempFile.h"
#include "tests/common/WindowProbe.h"
#include "tests/common/ElfBuilder.h"
#include "tests/common/Fixtures.h"

using namespace TestSupport;
using TestSupport::Bytes;
using TestSupport::CElfBuilder;
using TestSupport::CElfImage;

namespace {

std::wstring WindowsPath(const std::string& path)
{
    std::wstring wide = Widen(path);
    for (wchar_t& c : wide)
    {
        if (c == L'/')
            c = L'\\';
    }
    return wide;
}

// One running viewer; ended at the latest when the object goes.
class CViewer
{
public:
    // arguments: the command line after the program's name, as typed.
    explicit CViewer(const std::wstring& arguments)
        : m_program(ZENTREL_EXE, arguments)
    {
    }

    bool Started() const { return m_program.Started(); }
    DWORD Id() const { return m_program.Id(); }

    // The frame window, visible or not; null while there is none.
    HWND Frame() const
    {
        std::vector<HWND> frames = TopLevelWindows(Id(), L"ZentrelFrame");
        return frames.empty() ? nullptr : frames.front();
    }
    HWND WaitForVisibleFrame() const
    {
        HWND frame = nullptr;
        WaitUntil([&] {
            frame = Frame();
            return frame != nullptr && IsWindowVisible(frame);
        });
        return frame;
    }
    HWND Client() const
    {
        std::vector<HWND> clients = ChildrenOf(Frame(), L"MDIClient");
        return clients.empty() ? nullptr : clients.front();
    }
    std::vector<HWND> Documents() const { return ChildrenOf(Client(), L"OptionWindow"); }
    // The one document's caption, or nothing while there is none.
    std::wstring DocumentCaption() const
    {
        std::vector<HWND> documents = Documents();
        return documents.size() == 1 ? TextOf(documents.front()) : std::wstring();
    }
    HWND WaitForDialog() const
    {
        HWND dialog = nullptr;
        WaitUntil([&] {
            std::vector<HWND> dialogs = VisibleDialogs(Id());
            dialog = dialogs.empty() ? nullptr : dialogs.front();
            return dialog != nullptr;
        });
        return dialog;
    }
    bool WaitForExit(DWORD* exitCode) const { return m_program.WaitForExit(20000, exitCode); }
    // Quits through File > Quit and returns the exit code (or ~0 on failure).
    DWORD Quit() const
    {
        PostMessageW(Frame(), WM_COMMAND, ID_FILE_QUIT, 0);
        DWORD exitCode = ~0u;
        if (!WaitForExit(&exitCode))
            return ~0u;
        return exitCode;
    }

private:
    CProgram m_program;
};

// Real key presses, as the keyboard makes them, to the foreground window.
void PressKeys(const std::vector<std::pair<WORD, bool>>& keys)
{
    std::vector<INPUT> inputs;
    for (const auto& key : keys)
    {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key.first;
        input.ki.dwFlags = key.second ? 0 : KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void Focus(HWND frame)
{
    SetForegroundWindow(frame);
    WaitUntil([&] { return GetForegroundWindow() == frame; }, 5000);
}

std::wstring MessageBoxText(HWND box)
{
    return TextOf(GetDlgItem(box, 0xFFFF));
}

// The file name box of the open-file dialog: the edit control in the
// file name combo box (cmb13), or the plain edt1 of the older layout.
HWND FileNameBox(HWND dialog)
{
    if (HWND combo = GetDlgItem(dialog, 0x47C))
    {
        if (lstrcmpiW(ClassOf(combo).c_str(), L"Edit") == 0)
            return combo;
        for (HWND child : DescendantsOf(combo))
        {
            if (lstrcmpiW(ClassOf(child).c_str(), L"Edit") == 0)
                return child;
        }
        return combo;
    }
    return GetDlgItem(dialog, 0x480);
}

// Types path into the dialog's file name box and confirms.
void ChooseInDialog(HWND dialog, const std::wstring& path)
{
    HWND box = FileNameBox(dialog);
    ASSERT_NE(nullptr, box);
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

TEST(ViewerProcess, StartsEmptyWithoutArgumentAndQuitsWithZero)
{
    CViewer viewer(L"");
    ASSERT_TRUE(viewer.Started());
    HWND frame = viewer.WaitForVisibleFrame();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(L"Zentrel", TextOf(frame));
    ASSERT_NE(nullptr, viewer.Client());
    EXPECT_TRUE(ChildrenOf(viewer.Client()).empty());
    EXPECT_TRUE(VisibleDialogs(viewer.Id()).empty());
    EXPECT_EQ(0u, viewer.Quit());
}

TEST(ViewerProcess, QuotesAreRemovedAndSpacesKept)
{
    CTempFolder folder(L"zentrel app tests");
    const std::wstring inner = folder.MakeFolder(L"dir with spaces");
    const std::wstring path = folder.Write(L"dir with spaces\\hello world.elf",
                                           TestSupport::ReadFileBytes(TestSupport::FixturePath("hello.elf")));
    const std::wstring file = path.substr(inner.size()); // "\hello world.elf"
    const std::wstring lines[] = {
        L"\"" + path + L"\"",
        L"\"" + inner + L"\"" + file,
        L"\"" + inner + L"\"\"" + file + L"\"",
    };
    for (const std::wstring& line : lines)
    {
        SCOPED_TRACE(Narrow(line));
        CViewer viewer(line);
        ASSERT_TRUE(viewer.Started());
        ASSERT_NE(nullptr, viewer.WaitForVisibleFrame());
        EXPECT_TRUE(WaitUntil([&] { return viewer.DocumentCaption() == path; })) << Narrow(viewer.DocumentCaption());
        EXPECT_TRUE(VisibleDialogs(viewer.Id()).empty());
        EXPECT_EQ(0u, viewer.Quit());
    }
}

TEST(ViewerProcess, LoadErrorsAreShownBeforeTheFrame)
{
    CTempFolder folder(L"zentrel-process-errors");
    CElfImage wide = CElfBuilder().Build();
    wide.Put8(4, 2);
    CElfImage bigEndian = CElfBuilder().Build();
    bigEndian.Put8(5, 2);
    const std::wstring hello = WindowsPath(TestSupport::FixturePath("hello.elf"));
    const std::wstring prog = WindowsPath(TestSupport::FixturePath("prog.elf"));
    const Bytes hello8 = TestSupport::ReadFileBytes(TestSupport::FixturePath("hello.elf"));
    folder.Write(L"bestfit_a.elf", hello8);
    const wchar_t* const unrepresentable =
        L"This path can't be represented in the system's code page; rename the file or its folder and try again.";
    struct Case
    {
        const char* name;
        std::wstring arguments;
        const wchar_t* message;
    } cases[] = {
        {"two paths", hello + L" " + prog, L"Invalid file handle."},
        {"not ELF", folder.Write(L"readme.txt", Bytes{'E', 'L', 'F', ' ', 'n', 'o', 't', '\n'}),
         L"This file isn't a valid ELF file."},
        {"64-bit", folder.Write(L"wide.elf", wide.bytes),
         L"This ELF file format is not supported. Only 32-bits LSB ordered ELFs are supported."},
        {"big-endian", folder.Write(L"big.elf", bigEndian.bytes),
         L"This ELF file format is not supported. Only 32-bits LSB ordered ELFs are supported."},
        // The narrow command line maps the macron a to a plain a: without the
        // check, the file beside it would open.
        {"best-fit name", L"\"" + folder.Write(L"bestfit_\u0101.elf", hello8) + L"\"", unrepresentable},
        // ... and the Cyrillic letter, which the code page lacks, to '?'.
        {"unmappable name", folder.Write(L"\u0436.elf", hello8), unrepresentable},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        CViewer viewer(test.arguments);
        ASSERT_TRUE(viewer.Started());
        HWND box = viewer.WaitForDialog();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(test.message, MessageBoxText(box));
        // The frame exists, as the box's owner, but is not shown yet.
        HWND frame = viewer.Frame();
        ASSERT_NE(nullptr, frame);
        EXPECT_FALSE(IsWindowVisible(frame));
        EXPECT_EQ(frame, GetWindow(box, GW_OWNER));

        PostMessageW(box, WM_COMMAND, IDOK, 0);
        ASSERT_NE(nullptr, viewer.WaitForVisibleFrame());
        EXPECT_TRUE(viewer.Documents().empty());
        EXPECT_EQ(0u, viewer.Quit());
    }
}

class OpenDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        viewer.reset(new CViewer(L"\"" + hello + L"\""));
        ASSERT_TRUE(viewer->Started());
        frame = viewer->WaitForVisibleFrame();
        ASSERT_NE(nullptr, frame);
        ASSERT_TRUE(WaitUntil([&] { return viewer->DocumentCaption() == hello; }));
    }
    void TearDown() override
    {
        if (viewer && viewer->Frame() != nullptr)
        {
            EXPECT_EQ(0u, viewer->Quit());
        }
    }

    const std::wstring hello = WindowsPath(TestSupport::FixturePath("hello.elf"));
    const std::wstring prog = WindowsPath(TestSupport::FixturePath("prog.elf"));
    std::unique_ptr<CViewer> viewer;
    HWND frame = nullptr;
};

TEST_F(OpenDialogTest, CtrlODoesNothingButTheMenuKeysOpen)
{
    Focus(frame);
    PressKeys({{VK_CONTROL, true}, {'O', true}, {'O', false}, {VK_CONTROL, false}});
    // Nothing may come: give a dialog ample time to appear.
    EXPECT_FALSE(WaitUntil([&] { return !VisibleDialogs(viewer->Id()).empty(); }, 2000));

    // The same keyboard reaches the frame: Alt, F, O opens File > Open.
    Focus(frame);
    PressKeys({{VK_MENU, true}, {VK_MENU, false}, {'F', true}, {'F', false}, {'O', true}, {'O', false}});
    HWND dialog = viewer->WaitForDialog();
    ASSERT_NE(nullptr, dialog);
    EXPECT_FALSE(IsWindowEnabled(frame));
    ChooseInDialog(dialog, prog);
    EXPECT_TRUE(WaitUntil([&] { return viewer->DocumentCaption() == prog; })) << Narrow(viewer->DocumentCaption());
    EXPECT_EQ(1u, viewer->Documents().size());
    EXPECT_TRUE(IsWindowEnabled(frame));
}

TEST_F(OpenDialogTest, CancelKeepsTheOpenDocument)
{
    HWND document = viewer->Documents().front();
    PostMessageW(frame, WM_COMMAND, ID_FILE_OPEN, 0);
    HWND dialog = viewer->WaitForDialog();
    ASSERT_NE(nullptr, dialog);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitUntil([&] { return VisibleDialogs(viewer->Id()).empty() && IsWindowEnabled(frame); }));
    EXPECT_EQ(std::vector<HWND>{document}, viewer->Documents());
    EXPECT_EQ(hello, viewer->DocumentCaption());
}

// The message box the viewer shows once the open-file dialog has closed,
// with its text in place; null when none comes.
HWND WaitForBoxAfter(CViewer& viewer, HWND dialog)
{
    HWND box = nullptr;
    const bool shown = WaitUntil([&] {
        for (HWND candidate : VisibleDialogs(viewer.Id()))
        {
            if (candidate != dialog && IsWindow(candidate))
                box = candidate;
        }
        return box != nullptr && !MessageBoxText(box).empty();
    });
    return shown ? box : nullptr;
}

TEST_F(OpenDialogTest, ChosenFileThatIsRefusedLeavesNoDocument)
{
    CTempFolder folder(L"zentrel-process-open");
    const std::wstring text = folder.Write(L"plain.elf", Bytes{'n', 'o', 'p', 'e'});
    PostMessageW(frame, WM_COMMAND, ID_FILE_OPEN, 0);
    HWND dialog = viewer->WaitForDialog();
    ASSERT_NE(nullptr, dialog);
    ChooseInDialog(dialog, text);

    HWND box = WaitForBoxAfter(*viewer, dialog);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"This file isn't a valid ELF file.", MessageBoxText(box));
    // The document was closed before the file was read.
    EXPECT_TRUE(viewer->Documents().empty());
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitUntil([&] { return VisibleDialogs(viewer->Id()).empty(); }));
    EXPECT_TRUE(viewer->Documents().empty());
}

// A character that the C runtime's locale writes as one byte which the file
// functions (the ANSI code page) read back as another character; empty when
// the two agree on every such byte.
std::wstring MisreadCharacter()
{
    for (unsigned code = 0x80; code <= 0xFF; ++code)
    {
        char byte = 0;
        if (std::wctomb(&byte, static_cast<wchar_t>(code)) != 1)
            continue;
        wchar_t back = 0;
        if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &byte, 1, &back, 1) != 1 || back != code)
            return std::wstring(1, static_cast<wchar_t>(code));
    }
    return std::wstring();
}

TEST_F(OpenDialogTest, PathThatNarrowTextCannotNameIsReportedAndNothingOpens)
{
    CTempFolder folder(L"zentrel-process-unicode");
    std::vector<std::wstring> names = {L"\u03A9mega.elf"};
    const std::wstring misread = MisreadCharacter();
    if (!misread.empty())
        names.push_back(misread + L"prog.elf");
    for (const std::wstring& name : names)
    {
        SCOPED_TRACE(static_cast<unsigned>(name[0]));
        const std::wstring path = folder.Write(name, TestSupport::ReadFileBytes(TestSupport::FixturePath("prog.elf")));
        PostMessageW(frame, WM_COMMAND, ID_FILE_OPEN, 0);
        HWND dialog = viewer->WaitForDialog();
        ASSERT_NE(nullptr, dialog);
        ChooseInDialog(dialog, path);

        HWND box = WaitForBoxAfter(*viewer, dialog);
        ASSERT_NE(nullptr, box);
        EXPECT_NE(std::wstring::npos, MessageBoxText(box).find(L"can't be represented")) << Narrow(MessageBoxText(box));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitUntil([&] { return VisibleDialogs(viewer->Id()).empty(); }));
        // Nothing was opened in its place: the document shown before stays.
        EXPECT_EQ(hello, viewer->DocumentCaption());
    }
}

} // namespace
