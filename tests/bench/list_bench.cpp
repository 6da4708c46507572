// proof_list_bench: figures of the symbol lists' commands for
// scripts/benchmark-list.sh, not a test.
//   proof_list_bench --generate FILE [KIND]
//       writes a symbol file: KIND "shuffled" (default) 200,000 symbols whose
//       keys are in no order (the worst case for sorting); "million" the
//       same with 1,000,000; "mangled" 200,000 C++ names; "shared" 65,535
//       symbols that share one 4,095-byte name (a 1 MB file);
//       "shared-mangled" 1,000,000 symbols that share one 965-byte C++ name
//   proof_list_bench FILE [FIGURES]
//       shows FILE's ".symtab" page and prints one RESULT line. FIGURES,
//       comma-separated (default sort,select,copy): "sort" each column
//       ascending then descending (header clicks, list repainted); "sort1"
//       the Name column alone; "selected" the first row selected and
//       focused before the sorts, as a click leaves it; "select" Ctrl+A, then a click after it;
//       "copy" copying every row to the clipboard; "find" F3 to a nearby
//       name, right after Ctrl+A and then from the row found; "demangle" Show Demangled Names on and off; "memory"
//       private bytes after the load, after a search of every name and at the peak after a copy of every row
//   proof_list_bench --relocations FILE
//       shows FILE's "Relocations" table page and prints one RESULT line:
//       the table and its page made and painted, sorts by Type and by
//       Offset (a first click ascending, a second descending), copying
//       every row, a Find of a text no cell holds
//   proof_list_bench --piled FILE
//       writes FILE: 65,534 segments over 65,000 sections piled on one
//       offset; prints the Segment Table's Find of a text no cell holds and
//       the text of a copy of every row
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>
#include <psapi.h>

#include <atomic>
#include <thread>

#include "elf/ElfFile.h"
#include "framework/StdStream.h"
#include "views/win32/ELFSymbolView.h"
#include "views/win32/TablePage.h"
#include "views/Tables.h"
#include "views/SymbolTableModel.h"
#include "views/TableText.h"
#include "views/win32/ListCommands.h"
#include "tests/common/Win32Support.h"

using TestSupport::CounterSeconds;
using TestSupport::PumpMessages;

namespace {

void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
    std::memcpy(&bytes[at], &value, 2);
}
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    std::memcpy(&bytes[at], &value, 4);
}

// Header, ".strtab", ".symtab", ".shstrtab", then the section headers.
void Generate(const std::string& path, const std::string& kind)
{
    const bool sharedMangled = kind == "shared-mangled";
    const bool shared = kind == "shared" || sharedMangled;
    const bool mangled = kind == "mangled";
    const uint32_t count = kind == "million" || sharedMangled ? 1000000 : shared ? 65535 : 200000;
    if (!shared && !mangled && kind != "million" && kind != "shuffled")
        throw std::runtime_error("unknown kind " + kind);
    uint32_t state = 12345;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    std::string strings(1, '\0');
    std::vector<uint8_t> symbols(count * 16u, 0);
    const uint8_t infos[] = {0x12, 0x11, 0x22, 0x10, 0x02, 0x01, 0x16, 0x1A};
    const uint16_t sections[] = {0, 1, 2, 7, 12, 0xFFF1, 0xFFF2};
    if (sharedMangled)
    {
        strings += "_ZN";
        for (int i = 0; i < 80; ++i)
            strings += "10namespace" + std::string(1, static_cast<char>('a' + i % 26));
        strings += std::string("Ev") + '\0';
    }
    else if (shared)
        strings += std::string(4095, 'n') + '\0';
    for (uint32_t i = shared ? 0 : 1; i < count; ++i)
    {
        char name[40];
        // "_Z17...v": a function of no arguments, "a_symbol_0123ABCD()".
        std::snprintf(name, sizeof(name), mangled ? "_Z17%c_symbol_%08Xv" : "%c_symbol_%08X",
                      "abcdefABCDEF_"[next() % 13], next());
        Put32(symbols, i * 16u, shared ? 1u : static_cast<uint32_t>(strings.size()));
        Put32(symbols, i * 16u + 4, next());
        Put32(symbols, i * 16u + 8, next() % 4096);
        symbols[i * 16u + 12] = infos[next() % 8];
        Put16(symbols, i * 16u + 14, sections[next() % 7]);
        if (!shared)
        {
            strings += name;
            strings += '\0';
        }
    }
    const std::string names = std::string("\0.strtab\0.symtab\0.shstrtab\0", 27);
    std::vector<uint8_t> image(52, 0);
    auto append = [&image](const void* data, size_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        image.insert(image.end(), p, p + size);
        while (image.size() % 4 != 0)
            image.push_back(0);
    };
    const uint32_t strtabAt = static_cast<uint32_t>(image.size());
    append(strings.data(), strings.size());
    const uint32_t symtabAt = static_cast<uint32_t>(image.size());
    append(symbols.data(), symbols.size());
    const uint32_t namesAt = static_cast<uint32_t>(image.size());
    append(names.data(), names.size());
    const uint32_t shoff = static_cast<uint32_t>(image.size());
    struct Header
    {
        uint32_t name, type, offset, size, link, entsize;
    };
    const Header headers[] = {
        {0, 0, 0, 0, 0, 0},
        {1, 3, strtabAt, static_cast<uint32_t>(strings.size()), 0, 0},
        {9, 2, symtabAt, static_cast<uint32_t>(symbols.size()), 1, 16},
        {17, 3, namesAt, static_cast<uint32_t>(names.size()), 0, 0},
    };
    for (const Header& h : headers)
    {
        std::vector<uint8_t> record(40, 0);
        Put32(record, 0, h.name);
        Put32(record, 4, h.type);
        Put32(record, 16, h.offset);
        Put32(record, 20, h.size);
        Put32(record, 24, h.link);
        Put32(record, 36, h.entsize);
        image.insert(image.end(), record.begin(), record.end());
    }
    const uint8_t ident[16] = {0x7F, 'E', 'L', 'F', 1, 1, 1};
    std::memcpy(image.data(), ident, 16);
    Put16(image, 16, 1);
    Put16(image, 18, 3);
    Put32(image, 20, 1);
    Put32(image, 32, shoff);
    Put16(image, 40, 52);
    Put16(image, 46, 40);
    Put16(image, 48, 4);
    Put16(image, 50, 3);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path);
    std::fwrite(image.data(), 1, image.size(), file);
    std::fclose(file);
}

// The process's private bytes now (committed private memory, summed over
// the address space: Wine reports no current page file usage), and their
// peak so far.
void PrivateBytes(size_t& now, size_t& peak)
{
    now = 0;
    uintptr_t at = 0x10000;
    MEMORY_BASIC_INFORMATION region = {};
    while (VirtualQuery(reinterpret_cast<void*>(at), &region, sizeof(region)) == sizeof(region))
    {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            now += region.RegionSize;
        const uintptr_t next = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
        if (next <= at)
            break;
        at = next;
    }
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    peak = counters.PeakPagefileUsage;
}

// Ends every message box of this thread (a copy that cannot get its memory
// says so) from a thread of its own, so that the figures go on.
class CBoxCloser
{
public:
    CBoxCloser()
        : m_thread(GetCurrentThreadId())
        , m_worker([this] {
            while (!m_stop)
            {
                EnumThreadWindows(m_thread, &CloseBox, reinterpret_cast<LPARAM>(this));
                Sleep(50);
            }
        })
    {
    }
    ~CBoxCloser()
    {
        m_stop = true;
        m_worker.join();
    }
    int Closed() const { return m_closed; }

private:
    static BOOL CALLBACK CloseBox(HWND window, LPARAM self)
    {
        wchar_t name[16] = L"";
        GetClassNameW(window, name, 16);
        if (std::wstring(name) == L"#32770" && IsWindowVisible(window))
        {
            PostMessageW(window, WM_COMMAND, IDOK, 0);
            ++reinterpret_cast<CBoxCloser*>(self)->m_closed;
        }
        return TRUE;
    }

    DWORD m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_closed{0};
    std::thread m_worker;
};

bool Wants(const std::string& figures, const char* figure)
{
    return ("," + figures + ",").find("," + std::string(figure) + ",") != std::string::npos;
}

int Measure(const std::string& path, const std::string& figures)
{
    size_t before = 0;
    size_t beforePeak = 0;
    size_t peak = 0;
    PrivateBytes(before, beforePeak);
    Framework::CStdStream stream(path, "rb");
    CElfFile file(stream);
    HWND host = CreateWindowExW(0, L"STATIC", L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    double start = CounterSeconds();
    std::unique_ptr<CELFSymbolView> page(new CELFSymbolView(host, &file));
    EnableWindow(page->hwnd, TRUE);
    ShowWindow(page->hwnd, SW_SHOW);
    PumpMessages();
    const double fill = CounterSeconds() - start;
    HWND list = FindWindowExW(page->hwnd, nullptr, L"SysListView32", nullptr);
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    CListCommands& commands = *page->GetCommands();
    const CBoxCloser boxes;

    std::string result = "RESULT rows=" + std::to_string(rows);
    char field[96];
    std::snprintf(field, sizeof(field), " fill=%.4f", fill);
    result += field;
    auto selected = [list] { return static_cast<int>(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0)); };

    if (Wants(figures, "memory"))
    {
        size_t now = 0;
        PrivateBytes(now, peak);
        std::snprintf(field, sizeof(field), " private_loaded=%zu", now - before);
        result += field;
        start = CounterSeconds();
        const int found = FindRow(page->GetTable(), commands.GetOrder(), 0, false, L"absent", false);
        const double search = CounterSeconds() - start;
        PrivateBytes(now, peak);
        std::snprintf(field, sizeof(field), " search_all=%.4f found=%d private_found=%zu", search, found, now - before);
        result += field;
        commands.SelectAll();
        start = CounterSeconds();
        const bool copied = commands.CopySelection();
        const double copy = CounterSeconds() - start;
        PrivateBytes(now, peak);
        std::snprintf(field, sizeof(field), " copy_all=%.4f copied=%d private_peak_copy=%zu boxes=%d", copy,
                      copied ? 1 : 0, peak - beforePeak, boxes.Closed());
        result += field;
    }
    const char* columns[] = {"name", "address", "size", "type", "binding", "section"};
    if (Wants(figures, "selected"))
    {
        // As a click on the first row leaves it: selected and focused.
        LVITEMW item = {};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
    }
    const int sorted = Wants(figures, "sort") ? 6 : Wants(figures, "sort1") ? 1 : 0;
    for (int column = 0; column < sorted; ++column)
    {
        for (const char* direction : {"up", "down"})
        {
            start = CounterSeconds();
            commands.SortByColumn(column);
            UpdateWindow(list);
            const double seconds = CounterSeconds() - start;
            std::snprintf(field, sizeof(field), " sort_%s_%s=%.4f", columns[column], direction, seconds);
            result += field;
        }
    }
    if (sorted > 0)
    {
        // The list shows what the commands think it shows: every 997th row,
        // every cell, and its lParam.
        int wrong = 0;
        wchar_t cell[512];
        for (int row = 0; row < rows; row += 997)
        {
            const unsigned model = commands.ModelRow(row);
            LVITEMW item = {};
            item.mask = LVIF_PARAM;
            item.iItem = row;
            SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            wrong += item.lParam != static_cast<LPARAM>(model) ? 1 : 0;
            for (unsigned column = 0; column < 6; ++column)
            {
                LVITEMW text = {};
                text.iSubItem = static_cast<int>(column);
                text.pszText = cell;
                text.cchTextMax = 512;
                SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&text));
                wrong += page->GetTable().GetCellText(model, column) != cell ? 1 : 0;
            }
        }
        std::snprintf(field, sizeof(field), " sorted_cells_wrong=%d", wrong);
        result += field;
    }
    if (Wants(figures, "select"))
    {
        start = CounterSeconds();
        commands.SelectAll();
        UpdateWindow(list);
        std::snprintf(field, sizeof(field), " select_all=%.4f", CounterSeconds() - start);
        result += field;
        // A click on the second row shown: the button's release is waiting
        // already, so the list's drag check ends at once.
        RECT r = {};
        r.left = LVIR_LABEL;
        SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
        const LPARAM at = MAKELPARAM(r.left + 5, (r.top + r.bottom) / 2);
        start = CounterSeconds();
        PostMessageW(list, WM_LBUTTONUP, 0, at);
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
        UpdateWindow(list);
        std::snprintf(field, sizeof(field), " click_after_all=%.4f left_selected=%d", CounterSeconds() - start,
                      selected());
        result += field;
        commands.SelectAll();
        start = CounterSeconds();
        SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
        UpdateWindow(list);
        std::snprintf(field, sizeof(field), " down_after_all=%.4f left_selected=%d", CounterSeconds() - start,
                      selected());
        result += field;
    }
    if (Wants(figures, "copy"))
    {
        commands.SelectAll();
        start = CounterSeconds();
        const bool copied = commands.CopySelection();
        std::snprintf(field, sizeof(field), " copy_all=%.4f copied=%d", CounterSeconds() - start, copied ? 1 : 0);
        result += field;
    }
    if (Wants(figures, "find"))
    {
        // From the middle row to the next of about one name in thirteen:
        // first right after Ctrl+A (every row to deselect), then ten times
        // from the row found.
        LVITEMW item = {};
        item.stateMask = LVIS_FOCUSED;
        item.state = LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(rows / 2), reinterpret_cast<LPARAM>(&item));
        commands.SelectAll();
        commands.SetFindText(L"a_symbol_", true);
        start = CounterSeconds();
        commands.FindNext(false);
        UpdateWindow(list);
        std::snprintf(field, sizeof(field), " f3_after_select_all=%.4f", CounterSeconds() - start);
        result += field;
        double slowest = 0;
        for (int i = 0; i < 10; ++i)
        {
            start = CounterSeconds();
            commands.FindNext(false);
            UpdateWindow(list);
            const double seconds = CounterSeconds() - start;
            slowest = seconds > slowest ? seconds : slowest;
        }
        std::snprintf(field, sizeof(field), " f3_slowest_of_10=%.4f focused=%d", slowest,
                      static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)));
        result += field;
    }
    if (Wants(figures, "demangle"))
    {
        for (bool on : {true, false})
        {
            start = CounterSeconds();
            const bool switched = commands.SetDemangled(on);
            UpdateWindow(list);
            std::snprintf(field, sizeof(field), " demangle_%s=%.4f switched=%d", on ? "on" : "off",
                          CounterSeconds() - start, switched ? 1 : 0);
            result += field;
        }
    }
    std::printf("%s\n", result.c_str());
    std::fflush(stdout);

    page.reset();
    DestroyWindow(host);
    return 0;
}

int MeasureRelocations(const std::string& path)
{
    Framework::CStdStream stream(path, "rb");
    CElfFile file(stream);
    HWND host = CreateWindowExW(0, L"STATIC", L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    double start = CounterSeconds();
    std::unique_ptr<CTablePage> page(new CTablePage(host, MakeRelocationTable(file)));
    EnableWindow(page->hwnd, TRUE);
    ShowWindow(page->hwnd, SW_SHOW);
    UpdateWindow(page->GetList());
    PumpMessages();
    const double shown = CounterSeconds() - start;
    CListCommands& commands = *page->GetCommands();
    const CBoxCloser boxes;
    char field[96];
    std::string result = "RESULT rows=" + std::to_string(page->GetTable().GetRowCount());
    std::snprintf(field, sizeof(field), " shown=%.4f", shown);
    result += field;
    // Type, then Offset: each ascending, then descending, repainted.
    const struct
    {
        const char* name;
        int column;
    } sorts[] = {{"type", 3}, {"offset", 1}};
    for (const auto& sort : sorts)
    {
        for (const char* direction : {"up", "down"})
        {
            start = CounterSeconds();
            commands.SortByColumn(sort.column);
            UpdateWindow(page->GetList());
            std::snprintf(field, sizeof(field), " sort_%s_%s=%.4f", sort.name, direction, CounterSeconds() - start);
            result += field;
        }
    }
    commands.SelectAll();
    start = CounterSeconds();
    const bool copied = commands.CopySelection();
    std::snprintf(field, sizeof(field), " copy_all=%.4f copied=%d", CounterSeconds() - start, copied ? 1 : 0);
    result += field;
    // Find of a text no cell holds: every searched cell of every row.
    start = CounterSeconds();
    const int found = FindRow(page->GetTable(), commands.GetOrder(), 0, false, L"absent", false);
    std::snprintf(field, sizeof(field), " find_absent=%.4f found=%d", CounterSeconds() - start, found);
    result += field;
    std::printf("%s\n", result.c_str());
    page.reset();
    DestroyWindow(host);
    return 0;
}

// 65,534 LOAD segments over 65,000 sections piled on one offset, at an
// address none of the segments covers: every segment's Sections cell finds
// every section near it and holds none.
void WritePiled(const std::string& path)
{
    const uint32_t sections = 65000;
    const uint32_t segments = 65534;
    const std::string names("\0p\0.shstrtab\0", 13);
    std::vector<uint8_t> image(52, 0);
    const uint32_t phoff = 52;
    image.resize(phoff + segments * 32u, 0);
    for (uint32_t i = 0; i < segments; ++i)
    {
        const size_t at = phoff + i * 32u;
        Put32(image, at, 1);                      // PT_LOAD
        Put32(image, at + 8, 0x100000 + i * 16u); // p_vaddr: past every section
        Put32(image, at + 16, 16);                // p_filesz
        Put32(image, at + 20, 16);                // p_memsz
        Put32(image, at + 24, 4);                 // PF_R
    }
    const uint32_t namesAt = static_cast<uint32_t>(image.size());
    image.insert(image.end(), names.begin(), names.end());
    while (image.size() % 4 != 0)
        image.push_back(0);
    const uint32_t shoff = static_cast<uint32_t>(image.size());
    image.resize(shoff + (sections + 2) * 40u, 0);
    for (uint32_t i = 1; i <= sections; ++i)
    {
        const size_t at = shoff + i * 40u;
        Put32(image, at, 1);           // "p"
        Put32(image, at + 4, 1);       // SHT_PROGBITS
        Put32(image, at + 8, 2);       // SHF_ALLOC
        Put32(image, at + 12, 0x1000); // sh_addr
        Put32(image, at + 16, 0);      // sh_offset: the piled one
        Put32(image, at + 20, 16);     // sh_size
    }
    const size_t table = shoff + (sections + 1) * 40u;
    Put32(image, table, 3);
    Put32(image, table + 4, 3); // SHT_STRTAB
    Put32(image, table + 16, namesAt);
    Put32(image, table + 20, static_cast<uint32_t>(names.size()));
    const uint8_t ident[] = {0x7F, 'E', 'L', 'F', 1, 1, 1};
    std::memcpy(image.data(), ident, sizeof(ident));
    Put16(image, 16, 2); // executable
    Put16(image, 18, 3);
    Put32(image, 20, 1);
    Put32(image, 28, phoff);
    Put32(image, 32, shoff);
    Put16(image, 40, 52);
    Put16(image, 42, 32);
    Put16(image, 44, static_cast<uint16_t>(segments));
    Put16(image, 46, 40);
    Put16(image, 48, static_cast<uint16_t>(sections + 2));
    Put16(image, 50, static_cast<uint16_t>(sections + 1));
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr || std::fwrite(image.data(), 1, image.size(), out) != image.size() || std::fclose(out) != 0)
        throw std::runtime_error("cannot write " + path);
}

// The Segment Table of WritePiled's file: Find of a text no cell holds, and a
// copy of every row.
int MeasurePiled(const std::string& path)
{
    WritePiled(path);
    Framework::CStdStream stream(path, "rb");
    CElfFile file(stream);
    const std::unique_ptr<CTableModel> table = MakeSegmentTable(file);
    char field[96];
    std::string result = "RESULT rows=" + std::to_string(table->GetRowCount());
    double start = CounterSeconds();
    const int found = FindRow(*table, std::vector<unsigned>(), 0, false, L"absent", false);
    std::snprintf(field, sizeof(field), " find_absent=%.4f found=%d", CounterSeconds() - start, found);
    result += field;
    std::vector<unsigned> rows(table->GetRowCount());
    for (unsigned i = 0; i < rows.size(); ++i)
        rows[i] = i;
    start = CounterSeconds();
    const uint64_t length = CopiedTextLength(*table, rows, false);
    std::wstring text(static_cast<size_t>(length), L'\0');
    WriteCopiedText(*table, rows, false, &text[0]);
    std::snprintf(field, sizeof(field), " copy_text=%.4f", CounterSeconds() - start);
    result += field;
    std::printf("%s\n", result.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--generate")
        {
            Generate(argv[2], argc == 4 ? argv[3] : "shuffled");
            return 0;
        }
        if (argc == 3 && std::string(argv[1]) == "--relocations")
            return MeasureRelocations(argv[2]);
        if (argc == 3 && std::string(argv[1]) == "--piled")
            return MeasurePiled(argv[2]);
        if (argc == 2 || argc == 3)
            return Measure(argv[1], argc == 3 ? argv[2] : "sort,select,copy");
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "proof_list_bench: %s\n", error.what());
        return 1;
    }
    std::fprintf(
        stderr,
        "usage: proof_list_bench --generate FILE [KIND] | FILE [FIGURES] | --relocations FILE | --piled FILE\n");
    return 2;
}
