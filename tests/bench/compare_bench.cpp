// proof_compare_bench: the comparison of two builds as a user meets it, for
// scripts/benchmark.sh, not a test. Zentrel.exe is started with NEW in its
// own process, its "Compare" page selected, "Choose File..." clicked and
// OLD's path typed into the Open dialog; the figure is the time from the
// Enter to both lists filled and the program answering again with nothing
// left to paint. The process's private bytes before the Enter and after the
// comparison give what it holds for the other build and the comparison.
//   proof_compare_bench EXE NEW OLD
// Prints one RESULT line.
#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>
#include <psapi.h>

#include "tests/common/Program.h"
#include "tests/common/Win32Support.h"
#include "tests/common/WindowProbe.h"

using namespace TestSupport;

namespace {

constexpr DWORD kPatienceMs = 600000;

int Fail(const char* why)
{
    std::fprintf(stderr, "proof_compare_bench: %s\n", why);
    return 1;
}

size_t PrivateBytes(HANDLE process)
{
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters));
    // Wine reports another process's commit charge here, not in PrivateUsage.
    return counters.PagefileUsage;
}

bool Answers(HWND window)
{
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, 0, kPatienceMs, &answer) != 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: proof_compare_bench EXE NEW OLD\n");
        return 2;
    }
    CProgram program(Widen(argv[1]), L"\"" + Widen(argv[2]) + L"\"");
    if (!program.Started())
        return Fail("not started");
    HWND tree = nullptr;
    HWND frame = WaitForFrameWithTree(program.Id(), &tree);
    if (frame == nullptr)
        return Fail("no document shown");
    HTREEITEM item = RemoteTopLevelItem(program.Process(), tree, L"Compare");
    if (item == nullptr)
        return Fail("no Compare item");
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item), 0, kPatienceMs, &answer);
    HWND page = nullptr;
    if (!WaitUntil([&] { return (page = VisibleDescendant(frame, L"CComparePage")) != nullptr; }, kPatienceMs))
        return Fail("no Compare page");
    HWND choose = nullptr;
    for (HWND child : ChildrenOf(page, L"Button"))
        if (TextOf(child) == L"Choose File...")
            choose = child;
    if (choose == nullptr)
        return Fail("no Choose File... button");
    SetForegroundWindow(frame);
    WaitUntil([&] { return GetForegroundWindow() == frame; }, 10000);
    RECT rect = {};
    GetWindowRect(choose, &rect);
    ClickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    if (WaitForModalOf(program.Id(), L"#32770", 20000) == nullptr)
        return Fail("no Open dialog");
    TypeText(Widen(argv[3]));
    Answers(frame);
    const size_t before = PrivateBytes(program.Process());

    const double start = CounterSeconds();
    Press({VK_RETURN});
    std::vector<HWND> lists;
    const bool shown = WaitUntil(
        [&] {
            lists = ChildrenOf(page, WC_LISTVIEWW);
            return lists.size() == 2 && IsWindowVisible(lists[1]) && SendMessageW(lists[1], LVM_GETITEMCOUNT, 0, 0) > 0;
        },
        kPatienceMs);
    if (!shown || !Answers(lists[1]))
        return Fail("no comparison shown");
    RedrawWindow(page, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    Answers(lists[1]);
    const double seconds = CounterSeconds() - start;
    const size_t after = PrivateBytes(program.Process());
    const LRESULT sectionRows = SendMessageW(lists[0], LVM_GETITEMCOUNT, 0, 0);
    const LRESULT symbolRows = SendMessageW(lists[1], LVM_GETITEMCOUNT, 0, 0);
    std::printf("RESULT seconds=%.3f symbol_rows=%ld section_rows=%ld private_before=%zu private_after=%zu\n", seconds,
                static_cast<long>(symbolRows), static_cast<long>(sectionRows), before, after);
    program.Kill(0);
    return 0;
}
