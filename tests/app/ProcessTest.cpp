// Zentrel.exe started as a user starts it, driven from outside through its
// real windows, its menu, the keyboard and the open-file dialog.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include "app/Resource.h"
#include "elf/SymbolTable.h"
#include "views/win32/ListResource.h"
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
    HANDLE Process() const { return m_program.Process(); }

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

// A viewer started with hello.elf and showing it; quit at the end.
class ShownViewerTest : public ::testing::Test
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

class OpenDialogTest : public ShownViewerTest
{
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

// Drops paths on the viewer's frame as the shell hands files over.
void DropOn(const CViewer& viewer, const std::vector<std::wstring>& paths)
{
    ASSERT_TRUE(TestSupport::PostDroppedFiles(viewer.Process(), viewer.Frame(), paths));
}

// How a path reaches the viewer.
enum class Way
{
    CommandLine,
    Drop,
    OpenDialog,
};

const char* NameOf(Way way)
{
    switch (way)
    {
    case Way::CommandLine:
        return "command line";
    case Way::Drop:
        return "drop";
    default:
        return "open dialog";
    }
}

// A viewer that was given path one way: on its command line, or dropped or
// chosen in File > Open once it shows hello.elf. Returns the viewer with
// the file's error box, if any, still up.
std::unique_ptr<CViewer> GivePath(Way way, const std::wstring& path, const std::wstring& hello)
{
    if (way == Way::CommandLine)
    {
        std::unique_ptr<CViewer> viewer(new CViewer(L"\"" + path + L"\""));
        EXPECT_TRUE(viewer->Started());
        EXPECT_TRUE(WaitUntil([&] { return viewer->Frame() != nullptr; }));
        return viewer;
    }
    std::unique_ptr<CViewer> viewer(new CViewer(L"\"" + hello + L"\""));
    EXPECT_TRUE(viewer->Started());
    HWND frame = viewer->WaitForVisibleFrame();
    EXPECT_NE(nullptr, frame);
    EXPECT_TRUE(WaitUntil([&] { return viewer->DocumentCaption() == hello; }));
    if (way == Way::Drop)
    {
        DropOn(*viewer, {path});
        return viewer;
    }
    PostMessageW(frame, WM_COMMAND, ID_FILE_OPEN, 0);
    HWND dialog = viewer->WaitForDialog();
    EXPECT_NE(nullptr, dialog);
    if (dialog != nullptr)
    {
        ChooseInDialog(dialog, path);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
    }
    return viewer;
}

const Way kWays[] = {Way::CommandLine, Way::Drop, Way::OpenDialog};

// The tests run in code page 1252, as Wine sets it for an English locale.
void ExpectWesternCodePage()
{
    ASSERT_EQ(1252u, GetACP()) << "the names below are chosen for code page 1252";
}

// Characters beyond Latin-1 that code page 1252 has: the C runtime's "C"
// locale has no byte for them, the system's code page has.
TEST(ViewerProcess, NamesTheCodePageSpellsOpenEveryWay)
{
    ExpectWesternCodePage();
    CTempFolder folder(L"zentrel-process-codepage");
    const Bytes prog = TestSupport::ReadFileBytes(TestSupport::FixturePath("prog.elf"));
    const std::wstring hello = WindowsPath(TestSupport::FixturePath("hello.elf"));
    for (const wchar_t* name : {L"\u20ACuro.elf", L"\u0152uvre.elf"})
    {
        const std::wstring path = folder.Write(name, prog);
        for (Way way : kWays)
        {
            SCOPED_TRACE(Narrow(path) + ", " + NameOf(way));
            std::unique_ptr<CViewer> viewer = GivePath(way, path, hello);
            EXPECT_TRUE(WaitUntil([&] { return viewer->DocumentCaption() == path; }))
                << Narrow(viewer->DocumentCaption());
            EXPECT_EQ(1u, viewer->Documents().size());
            EXPECT_TRUE(VisibleDialogs(viewer->Id()).empty());
            EXPECT_EQ(0u, viewer->Quit());
        }
    }
}

// A character that the code page lacks (the CJK one), or has only a best-fit
// look-alike for (the macron a, which would open the "a" file beside it).
TEST(ViewerProcess, NamesTheCodePageCannotSpellAreRefusedEveryWay)
{
    ExpectWesternCodePage();
    CTempFolder folder(L"zentrel-process-refused");
    const Bytes prog = TestSupport::ReadFileBytes(TestSupport::FixturePath("prog.elf"));
    const std::wstring hello = WindowsPath(TestSupport::FixturePath("hello.elf"));
    folder.Write(L"lookalike_a.elf", prog);
    const wchar_t* const message =
        L"This path can't be represented in the system's code page; rename the file or its folder and try again.";
    for (const wchar_t* name : {L"lookalike_\u0101.elf", L"\u4E2D.elf"})
    {
        const std::wstring path = folder.Write(name, prog);
        for (Way way : kWays)
        {
            SCOPED_TRACE(Narrow(path) + ", " + NameOf(way));
            std::unique_ptr<CViewer> viewer = GivePath(way, path, hello);
            HWND box = viewer->WaitForDialog();
            ASSERT_NE(nullptr, box);
            EXPECT_TRUE(WaitUntil([&] { return !MessageBoxText(box).empty(); }));
            EXPECT_EQ(message, MessageBoxText(box));
            EXPECT_EQ(viewer->Frame(), GetWindow(box, GW_OWNER));
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            ASSERT_NE(nullptr, viewer->WaitForVisibleFrame());
            EXPECT_TRUE(WaitUntil([&] { return VisibleDialogs(viewer->Id()).empty(); }));
            // Nothing opened in its place; a refused drop or choice keeps what was open.
            EXPECT_EQ(way == Way::CommandLine ? std::wstring() : hello, viewer->DocumentCaption());
            EXPECT_EQ(0u, viewer->Quit());
        }
    }
}

// For drops while one of the viewer's modal windows is up.
class ModalDropTest : public ShownViewerTest
{
protected:
    bool Alive() const { return WaitForSingleObject(viewer->Process(), 0) == WAIT_TIMEOUT; }

    // The modal window that comes up, set up, other than the ones given.
    HWND WaitForModal(const std::vector<HWND>& before = {}) const
    {
        HWND found = nullptr;
        WaitUntil([&] {
            found = nullptr;
            for (HWND dialog : VisibleDialogs(viewer->Id()))
            {
                if (std::find(before.begin(), before.end(), dialog) == before.end() && ModalWindowIsSetUp(dialog))
                    found = dialog;
            }
            return found != nullptr;
        });
        return found;
    }

    // Drops prog.elf while modal is up, then closes modal with command: both
    // are posted to the viewer's one thread, so the drop comes first.
    void DropThenClose(HWND modal, WPARAM command)
    {
        DropOn(*viewer, {prog});
        PostMessageW(modal, WM_COMMAND, command, 0);
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(modal) || !IsWindowVisible(modal); }));
    }
};

// The drop is checked to open prog.elf when nothing modal is up; under each
// of these modal windows it opens nothing, and what the window was shown for
// carries on.
TEST_F(ModalDropTest, DropWhileADialogOrMessageBoxIsUpOpensNothing)
{
    CTempFolder folder(L"zentrel-process-modal");
    const std::wstring notElf = folder.Write(L"notes.elf", Bytes{'n', 'o', 't', '\n'});
    const std::wstring refused = folder.Write(L"\u03A9mega.elf", Bytes{'n', 'o', 't', '\n'});
    struct Case
    {
        const char* name;
        std::function<void()> open;
        WPARAM close;
        std::wstring caption; // the document's once the window is closed
    } cases[] = {
        {"About box", [&] { PostMessageW(frame, WM_COMMAND, ID_HELP_ABOUT, 0); }, IDOK, hello},
        {"open-file dialog", [&] { PostMessageW(frame, WM_COMMAND, ID_FILE_OPEN, 0); }, IDCANCEL, hello},
        // Load's own error box, shown once the document has been closed.
        {"load error box", [&] { DropOn(*viewer, {notElf}); }, IDOK, L""},
        {"refusal box", [&] { DropOn(*viewer, {refused}); }, IDOK, hello},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        if (viewer->DocumentCaption() != hello)
        {
            DropOn(*viewer, {hello});
            ASSERT_TRUE(WaitUntil([&] { return viewer->DocumentCaption() == hello; }));
        }
        test.open();
        HWND modal = WaitForModal();
        ASSERT_NE(nullptr, modal);
        EXPECT_EQ(frame, GetWindow(modal, GW_OWNER));
        EXPECT_FALSE(IsWindowEnabled(frame));
        DropThenClose(modal, test.close);
        EXPECT_TRUE(WaitUntil([&] { return VisibleDialogs(viewer->Id()).empty() && IsWindowEnabled(frame); }));
        ASSERT_TRUE(Alive());
        EXPECT_EQ(test.caption, viewer->DocumentCaption());
        EXPECT_EQ(test.caption.empty() ? 0u : 1u, viewer->Documents().size());

        // Once it is closed, the same drop opens.
        DropOn(*viewer, {prog});
        EXPECT_TRUE(WaitUntil([&] { return viewer->DocumentCaption() == prog; })) << Narrow(viewer->DocumentCaption());
        DropOn(*viewer, {hello});
        EXPECT_TRUE(WaitUntil([&] { return viewer->DocumentCaption() == hello; }));
    }
}

// The symbol list of the document: the tree's items are selected in turn
// until the page shown is the symbol page (the tree's texts cannot be read
// from another process).
HWND ShowSymbolList(HWND document)
{
    std::vector<HWND> trees = ChildrenOf(document, L"SysTreeView32");
    for (HWND child : DescendantsOf(document))
    {
        if (trees.empty() && ClassOf(child) == L"SysTreeView32")
            trees.push_back(child);
    }
    if (trees.empty())
        return nullptr;
    HWND tree = trees.front();
    HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    for (; item != nullptr; item = reinterpret_cast<HTREEITEM>(
                                SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
    {
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        for (HWND child : DescendantsOf(document))
        {
            if (ClassOf(child) == L"CELFSymbolView" && IsWindowVisible(child))
            {
                std::vector<HWND> lists = ChildrenOf(child, L"SysListView32");
                return lists.empty() ? nullptr : lists.front();
            }
        }
    }
    return nullptr;
}

// Ctrl+F on the focused list, then the Find dialog with text typed in.
HWND OpenFind(const CViewer& viewer, const std::wstring& text)
{
    PressKeys({{VK_CONTROL, true}, {'F', true}, {'F', false}, {VK_CONTROL, false}});
    HWND dialog = nullptr;
    WaitUntil([&] {
        std::vector<HWND> dialogs = VisibleDialogs(viewer.Id());
        dialog = dialogs.empty() ? nullptr : dialogs.front();
        return dialog != nullptr && GetDlgItem(dialog, IDC_FIND_TEXT) != nullptr && GetForegroundWindow() == dialog;
    });
    if (dialog != nullptr)
        SendDlgItemMessageW(dialog, IDC_FIND_TEXT, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return dialog;
}

// The symbol list of hello.elf, shown and focused by a click below its rows,
// so that no row is selected; null when that fails.
HWND FocusSymbolList(HWND frame, HWND document)
{
    HWND list = ShowSymbolList(document);
    if (list == nullptr || SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) != 13)
        return nullptr;
    Focus(frame);
    RECT area = {};
    GetWindowRect(list, &area);
    ClickAt(POINT{(area.left + area.right) / 2, area.bottom - 20});
    const DWORD thread = GetWindowThreadProcessId(frame, nullptr);
    if (!WaitUntil([&] { return FocusOf(thread) == list; }))
        return nullptr;
    return SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) == 0 ? list : nullptr;
}

TEST_F(ModalDropTest, DropWhileFindOrItsNotFoundBoxIsUpOpensNothingAndFindWorks)
{
    HWND document = viewer->Documents().front();
    HWND list = FocusSymbolList(frame, document);
    ASSERT_NE(nullptr, list);
    const DWORD thread = GetWindowThreadProcessId(frame, nullptr);

    // Found: one row is selected, and no box comes.
    HWND dialog = OpenFind(*viewer, L"counter");
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(frame, GetWindow(dialog, GW_OWNER));
    EXPECT_FALSE(IsWindowEnabled(frame));
    DropOn(*viewer, {prog});
    PressKeys({{VK_RETURN, true}, {VK_RETURN, false}});
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }));
    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) == 1; }));
    ASSERT_TRUE(Alive());
    EXPECT_TRUE(VisibleDialogs(viewer->Id()).empty());
    EXPECT_EQ(hello, viewer->DocumentCaption());
    EXPECT_EQ(std::vector<HWND>{document}, viewer->Documents());
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(thread) == list; }));

    // Not found: the box says so; a drop under it opens nothing either.
    dialog = OpenFind(*viewer, L"no_such_symbol");
    ASSERT_NE(nullptr, dialog);
    DropOn(*viewer, {prog});
    PressKeys({{VK_RETURN, true}, {VK_RETURN, false}});
    HWND box = WaitForModal({dialog});
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"No symbol name contains \"no_such_symbol\".", MessageBoxText(box));
    EXPECT_EQ(frame, GetWindow(box, GW_OWNER));
    EXPECT_FALSE(IsWindowEnabled(frame));
    DropThenClose(box, IDOK);
    EXPECT_TRUE(WaitUntil([&] { return VisibleDialogs(viewer->Id()).empty() && IsWindowEnabled(frame); }));
    ASSERT_TRUE(Alive());
    EXPECT_EQ(hello, viewer->DocumentCaption());
    EXPECT_EQ(std::vector<HWND>{document}, viewer->Documents());
    EXPECT_EQ(1, SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0));
}

// A popup menu disables nothing; its loop runs all the same.
TEST_F(ModalDropTest, DropWhileTheListsContextMenuIsUpOpensNothing)
{
    HWND document = viewer->Documents().front();
    HWND list = FocusSymbolList(frame, document);
    ASSERT_NE(nullptr, list);
    PressKeys({{VK_SHIFT, true}, {VK_F10, true}, {VK_F10, false}, {VK_SHIFT, false}});
    HWND menu = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (HWND window : TopLevelWindows(viewer->Id(), L"#32768"))
        {
            if (IsWindowVisible(window))
                menu = window;
        }
        return menu != nullptr;
    }));
    DropOn(*viewer, {prog});
    // Keys come after posted messages: the drop is handled first.
    PressKeys({{VK_ESCAPE, true}, {VK_ESCAPE, false}});
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(menu) || !IsWindowVisible(menu); }));
    ASSERT_TRUE(Alive());
    EXPECT_EQ(hello, viewer->DocumentCaption());
    EXPECT_EQ(std::vector<HWND>{document}, viewer->Documents());
}

// Big and small files dropped one after another, each as soon as the one
// before is shown: the closed documents' lists are retired, and loads free
// them beyond their bound, so no load runs out of memory or reports one.
TEST(ViewerProcess, BigAndSmallFilesDroppedInTurnAllOpen)
{
    CTempFolder folder(L"zentrel-process-rounds");
    TestSupport::CStringTable names;
    const uint32_t name = names.Add("a_symbol_of_the_big_file");
    // More rows than retired lists may keep while another file loads.
    const unsigned count = 60000;
    Bytes entries(count * 16u, 0);
    for (unsigned i = 1; i < count; ++i)
    {
        std::memcpy(&entries[i * 16u], &name, sizeof(name));
        std::memcpy(&entries[i * 16u + 4], &i, sizeof(i));
        entries[i * 16u + 12] = 0x12;
    }
    CElfBuilder builder;
    const unsigned strtab = builder.AddSection(".strtab", 3, names.GetBytes());
    const unsigned symtab = builder.AddSection(CSymbolTable::SymbolTableName, 2, entries);
    builder.Section(symtab).sh_link = strtab;
    const std::wstring big = folder.Write(L"big.elf", builder.Build().bytes);
    const std::wstring small = WindowsPath(TestSupport::FixturePath("hello.elf"));

    CViewer viewer(L"\"" + small + L"\"");
    ASSERT_TRUE(viewer.Started());
    ASSERT_NE(nullptr, viewer.WaitForVisibleFrame());
    ASSERT_TRUE(WaitUntil([&] { return viewer.DocumentCaption() == small; }));
    for (int round = 0; round < 15; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const std::wstring& path : {big, small})
        {
            DropOn(viewer, {path});
            ASSERT_TRUE(WaitUntil(
                [&] { return viewer.DocumentCaption() == path || !VisibleDialogs(viewer.Id()).empty(); }, 60000));
            ASSERT_TRUE(VisibleDialogs(viewer.Id()).empty()) << TextOf(VisibleDialogs(viewer.Id()).front());
        }
    }
    EXPECT_EQ(small, viewer.DocumentCaption());
    EXPECT_EQ(1u, viewer.Documents().size());
    EXPECT_EQ(0u, viewer.Quit());
}

} // namespace
