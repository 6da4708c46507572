// proof_watch: what a user waits for, for scripts/benchmark.sh; not a test.
//   proof_watch PROGRAM FILE
// Starts PROGRAM (the real Zentrel.exe) with FILE as its command line, as a
// user would, and prints one RESULT line:
//   shown  process start until the frame and its document window are visible
//          and the frame answers a message (its message loop runs)
//   quit   File > Quit posted to the frame until the process has ended
// An error box, or no document within the bound, is a failure (exit 1).
#include <cstdio>
#include <string>

#include <windows.h>

#include "tests/common/Program.h"
#include "tests/common/Win32Support.h"
#include "tests/common/WindowProbe.h"

using TestSupport::CounterSeconds;
using TestSupport::Widen;

namespace {

constexpr double TimeLimitSeconds = 1200;

bool DocumentShown(HWND frame)
{
    for (HWND client : TestSupport::ChildrenOf(frame, L"MDIClient"))
        for (HWND child : TestSupport::ChildrenOf(client, L"OptionWindow"))
            if (IsWindowVisible(child))
                return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: proof_watch PROGRAM FILE\n");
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
