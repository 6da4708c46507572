// proof_input_bench: the list commands' figures as a user meets them, for
// scripts/benchmark-list.sh, not a test. Zentrel.exe is started with the file
// in its own process and given real mouse and key input (SendInput); each
// figure is the time from the input to the program answering again with the
// result in its controls and nothing left to repaint.
//   proof_input_bench EXE FILE [FIGURES] [PAGE]
//       FIGURES, comma-separated (default sort,select): "sort" clicks on the
//       first two columns' headers, each twice (ascending, descending:
//       sort0_up, sort0_down, sort1_up, ...), "sort1" the first's alone;
//       "sortall" every column so; "select" Ctrl+A, then a click on a row;
//       "copy" Ctrl+A, then Ctrl+C until the clipboard changed and the
//       program answers (its text, read after that, holds the rows);
//       "demangle" Show Demangled Names on and off from the context menu
//       (Shift+F10); "find" Ctrl+F and a text that no row holds, timed
//       from the Enter to the box that says so; "goto" Ctrl+G, timed to
//       the dialog shown (goto_open: the table's index is made before it
//       shows), then an address typed key by key, each key timed to the
//       line under the box naming it (goto_key: the slowest key, goto_keys:
//       all of them). PAGE: the tree item whose list is measured (default
//       "Symbols"; page: from its selection to its page made). Prints one
//       RESULT line.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>
#include <psapi.h>

#include "tests/common/Program.h"
#include "tests/common/Win32Support.h"
#include "tests/common/WindowProbe.h"
#include "views/win32/ListResource.h"

using namespace TestSupport;

namespace {

// Long enough for a million rows; a figure that takes longer reads -1.
constexpr DWORD kPatienceMs = 600000;

bool Wants(const std::string& figures, const char* figure)
{
    return ("," + figures + ",").find("," + std::string(figure) + ",") != std::string::npos;
}

class CBench
{
public:
    CBench(const std::wstring& program, const std::wstring& file)
        : m_program(program, L"\"" + file + L"\"")
    {
    }

    bool Start(const std::wstring& pageItem)
    {
        if (!m_program.Started())
            return false;
        const double start = CounterSeconds();
        if (!WaitUntil(
                [&] {
                    std::vector<HWND> frames = TopLevelWindows(m_program.Id(), L"ZentrelFrame");
                    m_frame = frames.empty() ? nullptr : frames.front();
                    return m_frame != nullptr && IsWindowVisible(m_frame) && FindTree() != nullptr;
                },
                kPatienceMs))
            return Fail("no document shown");
        m_shown = CounterSeconds() - start;
        m_list = ShowList(pageItem);
        if (m_list == nullptr)
            return Fail("no list of that page");
        SetForegroundWindow(m_frame);
        WaitUntil([&] { return GetForegroundWindow() == m_frame; }, 10000);
        m_rows = static_cast<int>(SendMessageW(m_list, LVM_GETITEMCOUNT, 0, 0));
        // The list's focus, from a click on its first row.
        ClickAt(RowPoint(0));
        if (!WaitUntil([&] { return Selected() == 1; }, 60000))
            return Fail("a click on the first row selected nothing");
        return Idle();
    }

    double Shown() const { return m_shown; }
    // Seconds from the page's item selected to the selection handled, its
    // page made.
    double Page() const { return m_page; }
    int Rows() const { return m_rows; }
    HANDLE Process() const { return m_program.Process(); }

    // Seconds from a click on column's header to the arrow of the direction
    // wanted and the list repainted, or, should the arrow not turn so, to a
    // message box; negative when neither comes. arrow: the direction shown
    // then (0 for none). The program answers messages while it sorts (it
    // looks for Esc), so an answer alone does not end the sort.
    double SortClick(int column, bool descending, int click, int& arrow)
    {
        const int wanted = descending ? HDF_SORTDOWN : HDF_SORTUP;
        HWND header = reinterpret_cast<HWND>(SendMessageW(m_list, LVM_GETHEADER, 0, 0));
        RECT area = {};
        GetWindowRect(header, &area);
        int left = area.left;
        for (int i = 0; i < column; ++i)
            left += static_cast<int>(SendMessageW(m_list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
        // Clicks in a row are set apart: never a double click.
        const POINT at = {left + 20 + 15 * (click % 3), (area.top + area.bottom) / 2};
        const double seconds = Timed([&] { ClickAt(at); },
                                     [&] {
                                         const int format = RemoteHeaderFormat(Process(), header, column);
                                         if (format < 0)
                                             return false; // no answer yet
                                         arrow = format & (HDF_SORTUP | HDF_SORTDOWN);
                                         return arrow == wanted || !TopLevelWindows(m_program.Id(), L"#32770").empty();
                                     });
        return seconds;
    }

    double SelectAll()
    {
        return Timed([] { Press({VK_CONTROL, 'A'}); }, [&] { return Selected() == m_rows; });
    }

    double ClickRow(int row)
    {
        const POINT at = RowPoint(row);
        return Timed([&] { ClickAt(at); }, [&] { return Selected() == 1; });
    }

    // Ctrl+C: timed to the clipboard changed and the program answering
    // again; the text is read back after that, so that its way into this
    // process (some 0.3 s for a million relocations under Wine) is not
    // counted. Negative when the clipboard does not hold the rows then.
    double Copy()
    {
        PutClipboardText(L"<before>");
        const DWORD before = GetClipboardSequenceNumber();
        const double seconds = Timed(
            [] {
                Press({VK_CONTROL, 'C'});
            },
            [&] { return GetClipboardSequenceNumber() != before; });
        const std::wstring text = ReadClipboardText();
        const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), L'\n'));
        return lines == static_cast<size_t>(m_rows) ? seconds : -1;
    }

    // Show Demangled Names from the context menu: Shift+F10, then its fourth
    // item; timed from the Enter that chooses it.
    double ToggleDemangled()
    {
        const std::wstring before = RemoteListCellText(Process(), m_list, 1, 0);
        Press({VK_SHIFT, VK_F10});
        if (!WaitUntil([&] { return !TopLevelWindows(m_program.Id(), L"#32768").empty(); }, 10000))
            return -1;
        for (int i = 0; i < 4; ++i)
            Press({VK_DOWN});
        return Timed([] { Press({VK_RETURN}); }, [&] { return RemoteListCellText(Process(), m_list, 1, 0) != before; });
    }

    // Find: Ctrl+F, a text that no row holds, Enter; timed from the Enter to
    // the box that says no row holds it, which is then closed.
    double FindAbsent()
    {
        Press({VK_CONTROL, 'F'});
        HWND dialog = WaitForModalOf(m_program.Id(), L"#32770", 10000);
        if (dialog == nullptr)
            return -1;
        SetDlgItemTextW(dialog, IDC_FIND_TEXT, L"no row holds this");
        HWND box = nullptr;
        const double seconds = Timed([] { Press({VK_RETURN}); },
                                     [&] {
                                         for (HWND window : TopLevelWindows(m_program.Id(), L"#32770"))
                                         {
                                             if (window != dialog && IsWindowVisible(window))
                                                 box = window;
                                         }
                                         return box != nullptr;
                                     });
        if (box != nullptr)
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        WaitForNoModalOf(m_program.Id(), 10000);
        return seconds;
    }

    // Go to Address: Ctrl+G, then address typed a key at a time; each key
    // timed from its press to the line under the box saying what the text
    // names and the dialog answering. keys receives each key's seconds.
    // The dialog is cancelled after.
    double GoTo(const std::wstring& address, std::vector<double>& keys)
    {
        HWND dialog = nullptr;
        const double open = Timed(
            [] {
                Press({VK_CONTROL, 'G'});
            },
            [&] { return (dialog = WaitForModalOf(m_program.Id(), L"#32770", 0)) != nullptr; });
        if (dialog == nullptr)
            return -1;
        HWND line = GetDlgItem(dialog, IDC_GOTO_RESULT);
        for (const wchar_t key : address)
        {
            const std::wstring before = TextOf(line);
            const double start = CounterSeconds();
            TypeText(std::wstring(1, key));
            DWORD_PTR answer = 0;
            if (!WaitUntil([&] { return TextOf(line) != before; }, kPatienceMs) ||
                !SendMessageTimeoutW(dialog, WM_NULL, 0, 0, 0, kPatienceMs, &answer))
                keys.push_back(-1);
            else
                keys.push_back(CounterSeconds() - start);
        }
        Press({VK_ESCAPE});
        WaitForNoModalOf(m_program.Id(), 10000);
        return open;
    }

    // The process's peak working set so far, in bytes.
    size_t PeakWorkingSet() const
    {
        PROCESS_MEMORY_COUNTERS counters = {};
        counters.cb = sizeof(counters);
        GetProcessMemoryInfo(Process(), &counters, sizeof(counters));
        return counters.PeakWorkingSetSize;
    }

private:
    static bool Fail(const char* why)
    {
        std::fprintf(stderr, "proof_input_bench: %s\n", why);
        return false;
    }

    HWND FindTree() const
    {
        for (HWND client : ChildrenOf(m_frame, L"MDIClient"))
        {
            for (HWND child : DescendantsOf(client))
            {
                if (ClassOf(child) == L"SysTreeView32")
                    return child;
            }
        }
        return nullptr;
    }

    HWND ShowList(const std::wstring& pageItem)
    {
        HWND tree = FindTree();
        HTREEITEM item = RemoteTopLevelItem(Process(), tree, pageItem);
        if (item == nullptr)
            return nullptr;
        DWORD_PTR answer = 0;
        // The page is made, its rows found, as the item is selected.
        const double start = CounterSeconds();
        SendMessageTimeoutW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item), 0, kPatienceMs, &answer);
        m_page = CounterSeconds() - start;
        for (HWND child : DescendantsOf(GetParent(tree)))
        {
            if (ClassOf(child) == L"SysListView32" && IsWindowVisible(child))
                return child;
        }
        return nullptr;
    }

    // A row's point, the row scrolled into view first (a sort may leave the
    // list scrolled anywhere).
    POINT RowPoint(int row) const
    {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(m_list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE, 0, kPatienceMs, &answer);
        const RECT rect = RemoteListRowRect(Process(), m_list, row);
        return POINT{rect.left + 20, (rect.top + rect.bottom) / 2};
    }

    int Selected() const
    {
        DWORD_PTR count = 0;
        SendMessageTimeoutW(m_list, LVM_GETSELECTEDCOUNT, 0, 0, 0, kPatienceMs, &count);
        return static_cast<int>(count);
    }

    // The program answers, and has painted what its list had to paint (a
    // paint of another process's window is sent to it and waited for).
    bool Idle() const
    {
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(m_list, WM_NULL, 0, 0, 0, kPatienceMs, &answer))
            return false;
        RedrawWindow(m_list, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        return SendMessageTimeoutW(m_list, WM_NULL, 0, 0, 0, kPatienceMs, &answer) != 0;
    }

    template <typename Input, typename Done>
    double Timed(Input input, Done done)
    {
        const double start = CounterSeconds();
        input();
        if (!WaitUntil(done, kPatienceMs) || !Idle())
            return -1;
        return CounterSeconds() - start;
    }

    CProgram m_program;
    HWND m_frame = nullptr;
    HWND m_list = nullptr;
    int m_rows = 0;
    double m_shown = 0;
    double m_page = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5)
    {
        std::fprintf(stderr, "usage: proof_input_bench EXE FILE [FIGURES] [PAGE]\n");
        return 2;
    }
    const std::string figures = argc >= 4 ? argv[3] : "sort,select";
    CBench bench(Widen(argv[1]), Widen(argv[2]));
    if (!bench.Start(argc == 5 ? Widen(argv[4]) : L"Symbols"))
    {
        std::fprintf(stderr, "proof_input_bench: the program did not show the list\n");
        return 1;
    }
    std::string result = "RESULT rows=" + std::to_string(bench.Rows());
    char field[96];
    auto add = [&](const char* name, double seconds) {
        std::snprintf(field, sizeof(field), " %s=%.3f", name, seconds);
        result += field;
        // Progress, for the runs of minutes.
        std::fprintf(stderr, "proof_input_bench:%s\n", field);
    };
    add("shown", bench.Shown());
    add("page", bench.Page());
    const int sorted = Wants(figures, "sortall") ? 6 : Wants(figures, "sort") ? 2 : Wants(figures, "sort1") ? 1 : 0;
    int click = 0;
    for (int column = 0; column < sorted; ++column)
    {
        for (bool descending : {false, true})
        {
            const std::string name = "sort" + std::to_string(column) + (descending ? "_down" : "_up");
            int arrow = 0;
            add(name.c_str(), bench.SortClick(column, descending, click++, arrow));
            result += " " + name + "_shown=" + (arrow == HDF_SORTDOWN ? "down" : arrow == HDF_SORTUP ? "up" : "none");
        }
    }
    if (Wants(figures, "select"))
    {
        add("select_all", bench.SelectAll());
        add("click_after_all", bench.ClickRow(1));
    }
    if (Wants(figures, "copy"))
    {
        bench.SelectAll();
        add("copy_all", bench.Copy());
    }
    if (Wants(figures, "find"))
        add("find_absent", bench.FindAbsent());
    if (Wants(figures, "goto"))
    {
        // An address no row holds: every section's run is searched.
        std::vector<double> keys;
        add("goto_open", bench.GoTo(L"7fffff00", keys));
        double slowest = 0;
        std::string all;
        for (const double key : keys)
        {
            slowest = key < 0 || slowest < 0 ? -1 : std::max(slowest, key);
            std::snprintf(field, sizeof(field), "%s%.3f", all.empty() ? "" : "/", key);
            all += field;
        }
        add("goto_key", slowest);
        result += " goto_keys=" + all;
    }
    if (Wants(figures, "demangle"))
    {
        add("demangle_on", bench.ToggleDemangled());
        add("demangle_off", bench.ToggleDemangled());
    }
    std::snprintf(field, sizeof(field), " peak_ws=%zu", bench.PeakWorkingSet());
    result += field;
    std::printf("%s\n", result.c_str());
    std::fflush(stdout);
    return 0;
}
