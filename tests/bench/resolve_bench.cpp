// proof_resolve_bench: Resolve Addresses as a user meets it, for
// scripts/benchmark.sh, not a test. Zentrel.exe is started with FILE, its
// first symbol list focused with a click, Ctrl+Shift+G pressed, and a log of
// COUNT addresses spread over FILE's functions put on the clipboard; the
// figure is the time from Ctrl+V to the dialog's list holding every row and
// the program answering with nothing left to paint. The first paste reads
// the DWARF; the same text pasted again (after the box was emptied) gives
// the figure with the addresses known.
//   proof_resolve_bench EXE FILE [COUNT]
// Prints one RESULT line.
//   proof_resolve_bench --print-addresses FILE [COUNT]
// Prints the log's addresses, one a line, for addr2line.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>

#include "elf/Elf.h"
#include "elf/SymbolTable.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Program.h"
#include "tests/common/Win32Support.h"
#include "tests/common/WindowProbe.h"
#include "views/ElfDocument.h"
#include "views/ResolvedAddresses.h"
#include "views/win32/ListResource.h"

using namespace TestSupport;

namespace {

constexpr DWORD kPatienceMs = 600000;

int Fail(const char* why)
{
    std::fprintf(stderr, "proof_resolve_bench: %s\n", why);
    return 1;
}

bool Answers(HWND window)
{
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, 0, kPatienceMs, &answer) != 0;
}

// count addresses, a backtrace line each, spread over the function symbols.
std::wstring MakeLog(const CELF& elf, size_t count)
{
    CSymbolTable table(elf, CSymbolTable::SymbolTableName);
    if (table.GetCount() <= 1)
        table = CSymbolTable(elf, CSymbolTable::DynamicSymbolTableName);
    std::vector<std::pair<uint32_t, uint32_t>> functions;
    for (unsigned i = 1; i < table.GetCount(); ++i)
    {
        const ELFSYMBOL symbol = table.GetSymbol(i);
        if ((symbol.st_info & 0xF) == 2 && symbol.st_shndx != 0 && symbol.st_size > 0)
            functions.push_back({symbol.st_value, symbol.st_size});
    }
    std::wstring log;
    for (size_t i = 0; i < count && !functions.empty(); ++i)
    {
        const auto& function = functions[i % functions.size()];
        const uint32_t address = function.first + static_cast<uint32_t>((i / functions.size() * 7) % function.second);
        wchar_t line[64];
        swprintf(line, 64, L"#%u  0x%08x in ?? ()\r\n", static_cast<unsigned>(i), address);
        log += line;
    }
    return log;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4)
    {
        std::fprintf(stderr, "usage: proof_resolve_bench EXE FILE [COUNT]\n");
        return 2;
    }
    const size_t count = argc == 4 ? std::strtoul(argv[3], nullptr, 10) : 10000;
    const std::vector<uint8_t> bytes = ReadFileBytes(argv[2]);
    CELF elf(bytes.data(), bytes.size());
    const std::wstring log = MakeLog(elf, count);
    if (std::string(argv[1]) == "--print-addresses")
    {
        for (const PastedAddress& address : FindPastedAddresses(log, nullptr).addresses)
            std::printf("0x%08x\n", address.address);
        return 0;
    }
    CElfDocument document(elf);
    CUnwatchedSteps steps;
    const CResolvedAddressTable expected(document.GetAddressResolver(), log, steps);

    CProgram program(Widen(argv[1]), L"\"" + Widen(argv[2]) + L"\"");
    if (!program.Started())
        return Fail("not started");
    HWND tree = nullptr;
    HWND frame = WaitForFrameWithTree(program.Id(), &tree);
    if (frame == nullptr)
        return Fail("no document shown");
    HTREEITEM item = RemoteTopLevelItem(program.Process(), tree, L"Symbols");
    if (item == nullptr)
        item = RemoteTopLevelItem(program.Process(), tree, L"Dynamic Symbols");
    if (item == nullptr)
        return Fail("no symbol list");
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item), 0, kPatienceMs, &answer);
    HWND symbols = nullptr;
    if (!WaitUntil(
            [&] {
                symbols = VisibleDescendant(frame, WC_LISTVIEWW);
                return symbols != nullptr && SendMessageW(symbols, LVM_GETITEMCOUNT, 0, 0) > 0;
            },
            kPatienceMs))
        return Fail("no symbol rows");
    SetForegroundWindow(frame);
    WaitUntil([&] { return GetForegroundWindow() == frame; }, 10000);
    const RECT row = RemoteListRowRect(program.Process(), symbols, 0);
    ClickAt({row.left + 20, (row.top + row.bottom) / 2});
    Answers(symbols);
    Press({VK_CONTROL, VK_SHIFT, 'G'});
    HWND dialog = nullptr;
    if (!WaitUntil(
            [&] {
                const std::vector<HWND> dialogs = VisibleDialogs(program.Id());
                dialog = dialogs.empty() ? nullptr : dialogs.front();
                return dialog != nullptr && TextOf(dialog) == L"Resolve Addresses";
            },
            kPatienceMs))
        return Fail("no Resolve Addresses dialog");
    HWND edit = GetDlgItem(dialog, IDC_RESOLVE_TEXT);
    HWND list = GetDlgItem(dialog, IDC_RESOLVE_LIST);
    const DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
    if (!WaitUntil([&] { return FocusOf(thread) == edit; }, kPatienceMs) || !PutClipboardText(log))
        return Fail("no text box to paste into");
    const LRESULT rows = static_cast<LRESULT>(expected.GetRowCount());
    double seconds[2] = {};
    for (double& figure : seconds)
    {
        Answers(dialog);
        const double start = CounterSeconds();
        Press({VK_CONTROL, 'V'});
        if (!WaitUntil([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == rows; }, kPatienceMs))
            return Fail("the list never held every row");
        RedrawWindow(dialog, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        Answers(list);
        figure = CounterSeconds() - start;
        // Emptied for the second paste.
        Press({VK_CONTROL, 'A'});
        Press({VK_DELETE});
        if (!WaitUntil([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 0; }, kPatienceMs))
            return Fail("the list kept its rows");
    }
    std::printf("RESULT addresses=%zu rows=%ld first=%.3f again=%.3f characters=%zu\n", expected.GetAddressCount(),
                static_cast<long>(rows), seconds[0], seconds[1], log.size());
    program.Kill(0);
    return 0;
}
