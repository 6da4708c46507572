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

#include "tests/common/Win32Support.h"

using TestSupport::CounterSeconds;

namespace {

constexpr double TimeLimitSeconds = 1200;

struct Search
{
    DWORD process;
    HWND frame;
    bool box;
};

BOOL CALLBACK LookAtWindow(HWND window, LPARAM parameter)
{
    Search& search = *reinterpret_cast<Search*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.process || !IsWindowVisible(window))
        return TRUE;
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring(name) == L"ZentrelFrame")
        search.frame = window;
    else if (std::wstring(name) == L"#32770")
        search.box = true;
    return TRUE;
}

bool DocumentShown(HWND frame)
{
    const HWND client = FindWindowExW(frame, nullptr, L"MDIClient", nullptr);
    for (HWND child = client ? GetWindow(client, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT))
    {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (std::wstring(name) == L"OptionWindow" && IsWindowVisible(child))
            return true;
    }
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
    std::string commandLine = std::string("\"") + argv[1] + "\" \"" + argv[2] + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    const double start = CounterSeconds();
    if (!CreateProcessA(argv[1], &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    {
        std::fprintf(stderr, "proof_watch: cannot start %s: error %lu\n", argv[1], GetLastError());
        return 1;
    }

    // Polled: the program is not ours to hook. A few milliseconds of delay
    // against seconds of loading.
    HWND frame = nullptr;
    double shown = -1;
    while (CounterSeconds() - start < TimeLimitSeconds)
    {
        if (WaitForSingleObject(process.hProcess, 5) == WAIT_OBJECT_0)
            break;
        Search search = {process.dwProcessId, nullptr, false};
        EnumWindows(&LookAtWindow, reinterpret_cast<LPARAM>(&search));
        if (search.box)
        {
            std::fprintf(stderr, "proof_watch: %s showed an error box\n", argv[2]);
            break;
        }
        DWORD_PTR answer = 0;
        if (search.frame != nullptr && DocumentShown(search.frame) &&
            SendMessageTimeoutW(search.frame, WM_NULL, 0, 0, SMTO_NORMAL, 100, &answer) != 0)
        {
            shown = CounterSeconds() - start;
            frame = search.frame;
            break;
        }
    }

    double quit = -1;
    if (frame != nullptr)
    {
        const double quitStart = CounterSeconds();
        PostMessageW(frame, WM_COMMAND, 40002, 0);
        if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(TimeLimitSeconds * 1000)) == WAIT_OBJECT_0)
            quit = CounterSeconds() - quitStart;
    }
    if (quit < 0)
    {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (shown < 0 || quit < 0 || exitCode != 0)
    {
        std::fprintf(stderr, "proof_watch: no figures for %s (exit code %lu)\n", argv[2], exitCode);
        return 1;
    }
    std::printf("RESULT shown=%.4f quit=%.4f\n", shown, quit);
    return 0;
}
