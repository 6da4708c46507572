// proof_watch: what a user waits for, for scripts/benchmark.sh; not a test.
//   proof_watch PROGRAM FILE
// Starts PROGRAM (the real Zentrel.exe) with FILE as its command line, as a
// user would, and prints one RESULT line:
//   shown  process start until the frame and its document window are visible
//          and the frame answers a message (its message loop runs)
//   quit   File > Quit posted to the frame until the process has ended
// An error box, or no document within the bound, is a failure (exit 1).
//   proof_watch --rounds COUNT PROGRAM BIG SMALL
// Starts PROGRAM with SMALL, then drops BIG and SMALL on it in turn, COUNT
// rounds, each as soon as the one before is shown, and prints one RESULT
// line: the rounds done, their time, an error box's text if one came, and
// the process's working set, private bytes and peak working set after the
// last round.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <windows.h>

#include <psapi.h>

#include "tests/common/Program.h"
#include "tests/common/Win32Support.h"
#include "tests/common/WindowProbe.h"

using TestSupport::CounterSeconds;
using TestSupport::Widen;

namespace {

constexpr double TimeLimitSeconds = 1200;

std::vector<HWND> Documents(HWND frame)
{
    std::vector<HWND> documents;
    for (HWND client : TestSupport::ChildrenOf(frame, L"MDIClient"))
        for (HWND child : TestSupport::ChildrenOf(client, L"OptionWindow"))
            documents.push_back(child);
    return documents;
}

bool DocumentShown(HWND frame)
{
    for (HWND document : Documents(frame))
        if (IsWindowVisible(document))
            return true;
    return false;
}

// The one document's caption once it is shown; empty before.
std::wstring DocumentCaption(HWND frame)
{
    const std::vector<HWND> documents = Documents(frame);
    return documents.size() == 1 && IsWindowVisible(documents.front()) ? TestSupport::TextOf(documents.front())
                                                                       : std::wstring();
}

HWND VisibleFrame(DWORD process)
{
    for (HWND window : TestSupport::TopLevelWindows(process, L"ZentrelFrame"))
        if (IsWindowVisible(window))
            return window;
    return nullptr;
}

// Until frame shows path and answers a message; false on an error box, the
// process's end or the time limit, with the box's text in error.
bool WaitForDocument(const TestSupport::CProgram& program, const std::wstring& path, std::wstring& error)
{
    const double start = CounterSeconds();
    while (CounterSeconds() - start < TimeLimitSeconds && !program.WaitForExit(5))
    {
        const std::vector<HWND> boxes = TestSupport::VisibleDialogs(program.Id());
        if (!boxes.empty())
        {
            for (HWND text : TestSupport::ChildrenOf(boxes.front(), L"Static"))
                error += TestSupport::TextOf(text);
            return false;
        }
        HWND frame = VisibleFrame(program.Id());
        DWORD_PTR answer = 0;
        if (frame != nullptr && DocumentCaption(frame) == path &&
            SendMessageTimeoutW(frame, WM_NULL, 0, 0, SMTO_NORMAL, 100, &answer) != 0)
            return true;
    }
    error = L"no document";
    return false;
}

int Rounds(int count, const std::wstring& programPath, const std::wstring& big, const std::wstring& small)
{
    TestSupport::CProgram program(programPath, L"\"" + small + L"\"");
    std::wstring error;
    if (!program.Started() || !WaitForDocument(program, small, error))
    {
        std::fprintf(stderr, "proof_watch: the program did not show %ls\n", small.c_str());
        return 1;
    }
    const double start = CounterSeconds();
    int done = 0;
    for (; done < count && error.empty(); ++done)
    {
        for (const std::wstring& path : {big, small})
        {
            if (!TestSupport::PostDroppedFiles(program.Process(), VisibleFrame(program.Id()), {path}) ||
                !WaitForDocument(program, path, error))
                break;
        }
    }
    if (!error.empty())
        --done;
    const double seconds = CounterSeconds() - start;
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(program.Process(), &memory, sizeof(memory));
    std::string box;
    for (wchar_t c : error)
        box += c == L' ' ? '_' : (c >= 0x21 && c < 0x7F ? static_cast<char>(c) : '?');
    std::printf("RESULT rounds=%d seconds=%.2f working_set=%lu private=%lu peak_ws=%lu box=%s\n", done, seconds,
                static_cast<unsigned long>(memory.WorkingSetSize), static_cast<unsigned long>(memory.PagefileUsage),
                static_cast<unsigned long>(memory.PeakWorkingSetSize), box.empty() ? "none" : box.c_str());
    program.Kill(0);
    return error.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::string(argv[1]) == "--rounds")
        return Rounds(std::atoi(argv[2]), Widen(argv[3]), Widen(argv[4]), Widen(argv[5]));
    if (argc != 3)
    {
        std::fprintf(stderr,
                     "usage: proof_watch PROGRAM FILE\n"
                     "       proof_watch --rounds COUNT PROGRAM BIG SMALL\n");
        return 2;
    }
    const double start = CounterSeconds();
    TestSupport::CProgram program(Widen(argv[1]), L"\"" + Widen(argv[2]) + L"\"");
    if (!program.Started())
    {
        std::fprintf(stderr, "proof_watch: cannot start %s: error %lu\n", argv[1], program.StartError());
        return 1;
    }

    // Polled: the program is not ours to hook. A few milliseconds of delay
    // against seconds of loading.
    HWND frame = nullptr;
    double shown = -1;
    while (CounterSeconds() - start < TimeLimitSeconds)
    {
        if (program.WaitForExit(5))
            break;
        HWND shownFrame = nullptr;
        bool box = false;
        for (HWND window : TestSupport::TopLevelWindows(program.Id()))
        {
            if (!IsWindowVisible(window))
                continue;
            const std::wstring name = TestSupport::ClassOf(window);
            if (name == L"ZentrelFrame")
                shownFrame = window;
            else if (name == L"#32770")
                box = true;
        }
        if (box)
        {
            std::fprintf(stderr, "proof_watch: %s showed an error box\n", argv[2]);
            break;
        }
        DWORD_PTR answer = 0;
        if (shownFrame != nullptr && DocumentShown(shownFrame) &&
            SendMessageTimeoutW(shownFrame, WM_NULL, 0, 0, SMTO_NORMAL, 100, &answer) != 0)
        {
            shown = CounterSeconds() - start;
            frame = shownFrame;
            break;
        }
    }

    double quit = -1;
    if (frame != nullptr)
    {
        const double quitStart = CounterSeconds();
        PostMessageW(frame, WM_COMMAND, 40002, 0);
        if (program.WaitForExit(static_cast<DWORD>(TimeLimitSeconds * 1000)))
            quit = CounterSeconds() - quitStart;
    }
    if (quit < 0)
        program.Kill(99);
    DWORD exitCode = 0;
    program.WaitForExit(0, &exitCode);
    if (shown < 0 || quit < 0 || exitCode != 0)
    {
        std::fprintf(stderr, "proof_watch: no figures for %s (exit code %lu)\n", argv[2], exitCode);
        return 1;
    }
    std::printf("RESULT shown=%.4f quit=%.4f\n", shown, quit);
    return 0;
}
