// The real Zentrel.exe, started as its own process with a file on the command
// line: a hostile file shows its error box with the fixed message or the
// document, within a time bound, and the program then quits with 0 when its
// frame is closed. A process that outlives the bound is killed and fails.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>

#include "framework/Text.h"
#include "tests/common/Fixtures.h"
#include "tests/common/HostileFiles.h"
#include "tests/common/Program.h"
#include "tests/common/WindowProbe.h"

namespace {

constexpr DWORD TimeLimitMilliseconds = 60000;

struct ProgramRun
{
    bool finished = false; // exited by itself within the bound
    DWORD exitCode = 0;
    bool documentShown = false;
    std::string box; // text of the error box, empty when none came
};

bool HasVisibleDocument(HWND frame)
{
    for (HWND client : TestSupport::ChildrenOf(frame, L"MDIClient"))
        for (HWND child : TestSupport::ChildrenOf(client, L"OptionWindow"))
            if (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)
                return true;
    return false;
}

// Starts the program with argument as its command line, answers its error
// box, closes its frame once shown, and waits for it to end.
ProgramRun RunProgram(const std::wstring& argument)
{
    ProgramRun run;
    TestSupport::CProgram program(ZENTREL_EXE, argument);
    if (!program.Started())
    {
        ADD_FAILURE() << "cannot start " << Framework::ToNarrow(ZENTREL_EXE) << ": error " << program.StartError();
        return run;
    }
    const DWORD start = GetTickCount();
    bool closing = false;
    while (GetTickCount() - start < TimeLimitMilliseconds)
    {
        if (program.WaitForExit(50, &run.exitCode))
        {
            run.finished = true;
            break;
        }
        for (HWND window : TestSupport::TopLevelWindows(program.Id()))
        {
            if (!IsWindowVisible(window))
                continue;
            const std::wstring name = TestSupport::ClassOf(window);
            if (name == L"#32770")
            {
                for (HWND child : TestSupport::ChildrenOf(window, L"Static"))
                    run.box += Framework::ToNarrow(TestSupport::TextOf(child));
                PostMessageW(window, WM_COMMAND, IDOK, 0);
            }
            else if (name == L"ZentrelFrame" && !closing)
            {
                run.documentShown = HasVisibleDocument(window);
                PostMessageW(window, WM_CLOSE, 0, 0);
                closing = true;
            }
        }
    }
    if (!run.finished)
    {
        program.Kill(99);
        program.WaitForExit(0, &run.exitCode);
    }
    return run;
}

void ExpectRun(const ProgramRun& run, bool opens, const std::string& message)
{
    ASSERT_TRUE(run.finished) << "no exit within the time bound; killed";
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.documentShown, opens);
    if (opens)
        EXPECT_EQ(run.box, "");
    else if (message.empty())
        EXPECT_TRUE(Proof::IsFixedMessage(run.box)) << "\"" << run.box << "\"";
    else
        EXPECT_EQ(run.box, message);
}

TEST(Process, HostileFilesOnTheCommandLine)
{
    const auto bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath("prog.elf"));
    auto cases = Proof::MakeStructureCases("prog.elf", bytes);
    const auto ident = Proof::MakeIdentCases("prog.elf", bytes);
    cases.insert(cases.end(), ident.begin(), ident.end());
    // One of each kind of damage; the in-process test runs the whole set.
    const char* const chosen[] = {
        "prog.elf-cut-51",
        "prog.elf-cut-53",
        "prog.elf-magic0",
        "prog.elf-class2",
        "prog.elf-data2",
        "prog.elf-shnum-65535",
        "prog.elf-both-counts-65535-at-end",
        "prog.elf-section2-wrap",
        "prog.elf-names-without-nul",
        "prog.elf-symtab-link-FFFFFFFF",
        "prog.elf-st_name-FFFFFFF0",
        "prog.elf-symtab-size-FFFFFFFF",
        "prog.elf-text-nobits-4GiB",
    };
    unsigned found = 0;
    for (const Proof::HostileCase& hostile : cases)
    {
        if (std::find(std::begin(chosen), std::end(chosen), hostile.name) == std::end(chosen))
            continue;
        ++found;
        SCOPED_TRACE(hostile.name);
        const std::string path = Proof::SaveCase(hostile.name, hostile.bytes);
        const ProgramRun run = RunProgram(L"\"" + Framework::ToWide(path) + L"\"");
        if (hostile.outcome == Proof::HostileCase::Either)
            ExpectRun(run, run.documentShown, "");
        else
            ExpectRun(run, hostile.outcome == Proof::HostileCase::Opens, hostile.message);
    }
    EXPECT_EQ(found, std::size(chosen)) << "a chosen case is no longer made";
}

TEST(Process, PathsThatAreNoFile)
{
    const std::string folder = Proof::CaseFolder();
    struct Case
    {
        const char* what;
        std::string argument;
        const char* message; // null: any fixed message
    };
    const Case cases[] = {
        {"empty file", "\"" + Proof::SaveCase("empty.elf", {}) + "\"", Proof::NotElfMessage},
        {"directory", "\"" + folder.substr(0, folder.size() - 1) + "\"", nullptr},
        {"missing file", "\"" + folder + "missing.elf\"", Proof::InvalidHandleMessage},
        // Unquoted blanks: the whole text is one path, which does not exist.
        {"two paths", TestSupport::FixturePath("prog.elf") + " " + TestSupport::FixturePath("hello.o"),
         Proof::InvalidHandleMessage},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExpectRun(RunProgram(Framework::ToWide(c.argument)), false, c.message ? c.message : "");
    }
}

TEST(Process, GoodFilesOpenWithAndWithoutQuotes)
{
    const auto bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath("prog.elf"));
    // A path with a blank in its folder name, quoted as a shell would.
    ExpectRun(RunProgram(L"\"" + Framework::ToWide(Proof::SaveCase("good.elf", bytes)) + L"\""), true, "");
    ExpectRun(RunProgram(Framework::ToWide(TestSupport::FixturePath("hello.o"))), true, "");
    // No argument: an empty frame and no box.
    const ProgramRun empty = RunProgram(L"");
    ASSERT_TRUE(empty.finished);
    EXPECT_EQ(empty.exitCode, 0u);
    EXPECT_FALSE(empty.documentShown);
    EXPECT_EQ(empty.box, "");
}

} // namespace
