// proof_bench: figures for scripts/benchmark.sh, not a test.
//   proof_bench --generate DIR   writes the large generated files into DIR
//   proof_bench [--leave-lists] FILE
//                                measures FILE and prints one RESULT line:
//     load      Load in the real frame until the "Header" page is painted
//     symbols   building the symbol page alone (CELFSymbolView)
//     bare      beside it, turn by turn: the page made, shown and painted,
//               and a bare ordinary list of the same rows and texts (made
//               before the clock starts) filled, shown and painted, under a
//               parent that answers nothing; the best of three each (one
//               each with --leave-lists)
//     paint     one paint of the hex view of FILE's largest section, and of
//               its first KiB (the two must cost the same)
//     memory    the process's peak working set, and its private bytes at the
//               end, once the closed pages' lists are gone (Wine's "peak"
//               private bytes are the current figure, so no peak is read)
// Run one file per process: the peak figure only ever grows. --leave-lists
// does not wait for the closed pages' lists to be freed (minutes for a
// million rows under Wine): as when the program quits, the process end frees
// them, and both count in the private bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>
#include <psapi.h>

#include "app/Zentrel.h"
#include "app/ZentrelFrame.h"
#include "elf/ElfFile.h"
#include "framework/StdStream.h"
#include "views/SymbolTableModel.h"
#include "views/win32/ELFSymbolView.h"
#include "views/win32/MemoryView.h"
#include "views/win32/RetiredLists.h"
#include "tests/common/Win32Support.h"
#include "elf/SymbolTable.h"

using TestSupport::CounterSeconds;
using TestSupport::PumpMessages;

namespace {

// ---- generated files -------------------------------------------------------

struct OutSection
{
    std::string name;
    uint32_t type;
    uint32_t size;
    std::function<void(std::vector<uint8_t>& chunk, uint32_t offset)> fill; // null: zeros
    uint32_t link = 0, info = 0, entsize = 0, flags = 0;
};

void Put16(uint8_t* at, uint16_t value)
{
    std::memcpy(at, &value, 2);
}
void Put32(uint8_t* at, uint32_t value)
{
    std::memcpy(at, &value, 4);
}

// Header, the sections' bytes in order, the name table, the section headers.
void WriteElf(const std::string& path, std::vector<OutSection> sections)
{
    std::string names(1, '\0');
    std::vector<uint32_t> nameOffsets;
    sections.insert(sections.begin(), OutSection{"", 0, 0, nullptr});
    sections.push_back(OutSection{".shstrtab", 3, 0, nullptr});
    for (OutSection& section : sections)
    {
        nameOffsets.push_back(section.name.empty() ? 0 : static_cast<uint32_t>(names.size()));
        if (!section.name.empty())
            names += section.name + '\0';
    }
    sections.back().size = static_cast<uint32_t>(names.size());
    sections.back().fill = [&names](std::vector<uint8_t>& chunk, uint32_t offset) {
        std::memcpy(chunk.data(), names.data() + offset, chunk.size());
    };

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("cannot write " + path);
    std::vector<uint32_t> offsets;
    uint64_t at = 52;
    std::vector<uint8_t> header(52, 0);
    std::fwrite(header.data(), 1, header.size(), file);
    for (const OutSection& section : sections)
    {
        offsets.push_back(static_cast<uint32_t>(at));
        if (section.type == 8)
            continue;
        for (uint32_t done = 0; done < section.size;)
        {
            std::vector<uint8_t> chunk(std::min<uint32_t>(section.size - done, 1u << 20), 0);
            if (section.fill)
                section.fill(chunk, done);
            std::fwrite(chunk.data(), 1, chunk.size(), file);
            done += static_cast<uint32_t>(chunk.size());
        }
        at += section.size;
        for (; at % 4 != 0; ++at)
            std::fputc(0, file);
    }
    const uint32_t shoff = static_cast<uint32_t>(at);
    for (std::size_t i = 0; i < sections.size(); ++i)
    {
        uint8_t record[40] = {};
        const OutSection& s = sections[i];
        Put32(record + 0, nameOffsets[i]);
        Put32(record + 4, s.type);
        Put32(record + 8, s.flags);
        Put32(record + 16, i == 0 ? 0 : offsets[i]);
        Put32(record + 20, s.size);
        Put32(record + 24, s.link);
        Put32(record + 28, s.info);
        Put32(record + 32, 1);
        Put32(record + 36, s.entsize);
        std::fwrite(record, 1, sizeof(record), file);
    }
    const uint8_t ident[16] = {0x7F, 'E', 'L', 'F', 1, 1, 1};
    std::memcpy(header.data(), ident, 16);
    Put16(&header[16], 1); // relocatable
    Put16(&header[18], 3); // 386
    Put32(&header[20], 1);
    Put32(&header[32], shoff);
    Put16(&header[40], 52);
    Put16(&header[42], 32);
    Put16(&header[46], 40);
    Put16(&header[48], static_cast<uint16_t>(sections.size()));
    Put16(&header[50], static_cast<uint16_t>(sections.size() - 1));
    std::fseek(file, 0, SEEK_SET);
    std::fwrite(header.data(), 1, header.size(), file);
    std::fclose(file);
}

void FillPattern(std::vector<uint8_t>& chunk, uint32_t offset)
{
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<uint8_t>((offset + i) * 7u);
}

// A relocatable file with a .symtab of count entries and their names.
// changed: the same table as another build would have it: every seventh
// symbol 8 bytes larger, every thirteenth 4 smaller, every hundredth under
// another name (one gone, one come).
void GenerateSymbols(const std::string& path, uint32_t count, bool changed = false)
{
    std::string strings(1, '\0');
    std::vector<uint8_t> symbols(count * 16u, 0);
    for (uint32_t i = 1; i < count; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), changed && i % 100 == 0 ? "other_%06u" : "symbol_%06u",
                      static_cast<unsigned>(i));
        Put32(&symbols[i * 16], static_cast<uint32_t>(strings.size()));
        Put32(&symbols[i * 16 + 4], i * 16);
        Put32(&symbols[i * 16 + 8], !changed ? 16 : i % 7 == 0 ? 24 : i % 13 == 0 ? 12 : 16);
        symbols[i * 16 + 12] = static_cast<uint8_t>(i % 3 == 0 ? 0x12 : 0x11);
        Put16(&symbols[i * 16 + 14], 1);
        strings += name;
        strings += '\0';
    }
    auto copy = [](const std::vector<uint8_t>& bytes) {
        return [&bytes](std::vector<uint8_t>& chunk, uint32_t offset) {
            std::memcpy(chunk.data(), bytes.data() + offset, chunk.size());
        };
    };
    const std::vector<uint8_t> stringBytes(strings.begin(), strings.end());
    std::vector<OutSection> withSymbols = {
        {".text", 1, 1024, &FillPattern},
        {CSymbolTable::SymbolTableName, 2, static_cast<uint32_t>(symbols.size()), copy(symbols)},
        {".strtab", 3, static_cast<uint32_t>(stringBytes.size()), copy(stringBytes)},
    };
    withSymbols[1].link = 3;
    withSymbols[1].info = 1;
    withSymbols[1].entsize = 16;
    WriteElf(path, withSymbols);
}

void Generate(const std::string& folder)
{
    // 200,000 symbols, a quarter of that to show how the cost grows, and a
    // million.
    GenerateSymbols(folder + "/symbols-1000000.elf", 1000000);
    GenerateSymbols(folder + "/symbols-200000.elf", 200000);
    // The other build, for the comparison of builds.
    GenerateSymbols(folder + "/symbols-200000-changed.elf", 200000, true);
    GenerateSymbols(folder + "/symbols-50000.elf", 50000);

    // One section of 256 MiB, and one of 1 KiB.
    WriteElf(folder + "/progbits-256MiB.elf",
             {{".small", 1, 1024, &FillPattern}, {".large", 1, 256u << 20, &FillPattern}});

    // 65,535 section headers: 65,533 small sections, the null one and the names.
    std::vector<OutSection> many;
    for (unsigned i = 1; i < 65534; ++i)
        many.push_back({".s" + std::to_string(i), 1, 16, &FillPattern});
    WriteElf(folder + "/sections-65535.elf", many);
}

// ---- measurement -------------------------------------------------------------

// Mean of several paints into an off-screen bitmap of the view's client size.
double PaintSeconds(CMemoryViewPtr& view, const uint8_t* data, uint32_t size)
{
    view.SetData(data, size);
    RECT client;
    GetClientRect(view.hwnd, &client);
    TestSupport::CMemoryCanvas canvas(client.right, client.bottom);
    const HDC memory = canvas.Dc();
    Framework::Win32::CCustomDrawn& drawn = view;
    drawn.Paint(memory); // warm-up
    constexpr int Rounds = 20;
    const double start = CounterSeconds();
    for (int i = 0; i < Rounds; ++i)
        drawn.Paint(memory);
    return (CounterSeconds() - start) / Rounds;
}

// A closed page's list is emptied while the program is idle; each
// measurement starts, and the memory is read, once such lists are gone.
void WaitForRetiredLists(bool leaveLists)
{
    const double start = CounterSeconds();
    while (!leaveLists && FindWindowExW(HWND_MESSAGE, nullptr, WC_LISTVIEWW, nullptr) != nullptr &&
           CounterSeconds() - start < 1200)
    {
        PumpMessages();
        Sleep(1);
    }
}

// The symbol page made, shown and painted, as the document shows it.
double ShownSymbolPageSeconds(HWND parent, CElfFile& file)
{
    const double start = CounterSeconds();
    std::unique_ptr<CELFSymbolView> page(new CELFSymbolView(parent, &file));
    EnableWindow(page->hwnd, TRUE);
    ShowWindow(page->hwnd, SW_SHOW);
    UpdateWindow(page->hwnd);
    const HWND list = FindWindowExW(page->hwnd, nullptr, WC_LISTVIEWW, nullptr);
    if (list != nullptr)
        UpdateWindow(list);
    const double seconds = CounterSeconds() - start;
    page.reset();
    return seconds;
}

// Every text of the table, in one buffer: what the bare list is given.
struct TableTexts
{
    unsigned rows = 0;
    unsigned columns = 0;
    std::vector<std::wstring> headers;
    std::wstring buffer;
    std::vector<size_t> starts; // of each cell, row by row; texts end with their NUL
};

TableTexts TextsOf(const CSymbolTableModel& table)
{
    TableTexts texts;
    texts.rows = table.GetRowCount();
    texts.columns = table.GetColumnCount();
    for (unsigned column = 0; column < texts.columns; ++column)
        texts.headers.push_back(table.GetColumnHeader(column));
    texts.starts.reserve(static_cast<size_t>(texts.rows) * texts.columns);
    for (unsigned row = 0; row < texts.rows; ++row)
        for (unsigned column = 0; column < texts.columns; ++column)
        {
            texts.starts.push_back(texts.buffer.size());
            table.AppendCellText(row, column, texts.buffer);
            texts.buffer.push_back(L'\0');
        }
    return texts;
}

// A bare ordinary list of the same rows and texts, as the page's list is
// made (under the window that answers its notifications with nothing, full
// row select, drawing off while it fills, in a hidden child that is shown
// once full) but through SendMessageW, with no check of what it kept.
double ShownBareListSeconds(HWND parent, const TableTexts& texts)
{
    const double start = CounterSeconds();
    RECT area = {};
    GetClientRect(parent, &area);
    const HWND holder = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_CLIPCHILDREN, 0, 0, area.right, area.bottom,
                                        parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    const HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 10, 10,
                                      area.right - 20, area.bottom - 20, ListNotificationWindow(), nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    SetParent(list, holder);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    for (unsigned column = 0; column < texts.columns; ++column)
    {
        LVCOLUMNW header = LVCOLUMNW();
        header.mask = LVCF_TEXT | LVCF_WIDTH;
        header.cx = (area.right - 20) / (column == 0 ? 3 : 4);
        header.pszText = const_cast<wchar_t*>(texts.headers[column].c_str());
        SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&header));
    }
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (unsigned row = 0; row < texts.rows; ++row)
    {
        LVITEMW item = LVITEMW();
        item.mask = LVIF_PARAM;
        item.iItem = static_cast<int>(row);
        item.lParam = static_cast<LPARAM>(row);
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    for (unsigned row = 0; row < texts.rows; ++row)
        for (unsigned column = 0; column < texts.columns; ++column)
        {
            LVITEMW item = LVITEMW();
            item.iSubItem = static_cast<int>(column);
            item.pszText = const_cast<wchar_t*>(&texts.buffer[texts.starts[size_t(row) * texts.columns + column]]);
            SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ShowWindow(holder, SW_SHOW);
    UpdateWindow(holder);
    UpdateWindow(list);
    const double seconds = CounterSeconds() - start;
    RetireList(list);
    DestroyWindow(holder);
    return seconds;
}

int Measure(const std::string& path, bool leaveLists)
{
    // The whole program's path: the real frame, Load, first paint.
    CZentrelFrame frame{std::string()};
    frame.Show(SW_SHOW);
    PumpMessages();
    const double loadStart = CounterSeconds();
    frame.Load(path);
    RedrawWindow(frame.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const double load = CounterSeconds() - loadStart;
    const bool opened = frame.GetDocument() != nullptr;
    // The document's own teardown, as when another file is opened.
    const double closeStart = CounterSeconds();
    frame.CloseDocument();
    const double close = CounterSeconds() - closeStart;
    PumpMessages();
    WaitForRetiredLists(leaveLists);

    // The pages alone, over the same file.
    Framework::CStdStream stream(path, "rb");
    CElfFile file(stream);
    HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    const double symbolStart = CounterSeconds();
    std::unique_ptr<CELFSymbolView> symbolPage(new CELFSymbolView(parent, &file));
    const double symbols = CounterSeconds() - symbolStart;
    const HWND list = FindWindowExW(symbolPage->hwnd, nullptr, L"SysListView32", nullptr);
    const long rows = list ? static_cast<long>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
    symbolPage.reset();

    unsigned largest = 0;
    for (unsigned i = 1; i < file.GetHeader()->e_shnum; ++i)
        if (file.GetSectionFileSize(i) > file.GetSectionFileSize(largest))
            largest = i;
    const uint32_t largeSize = file.GetSectionFileSize(largest);
    // Small enough that 1 KiB fills every row: both sizes draw the same cells.
    const RECT rect = {0, 0, 640, 400};
    CMemoryViewPtr view(parent, rect);
    // Alternating, best of three each, so that neither gains from going first.
    double paintLarge = 1e9, paintSmall = 1e9;
    for (int round = 0; round < 3; ++round)
    {
        paintSmall =
            std::min(paintSmall, PaintSeconds(view, file.GetSectionData(largest), std::min<uint32_t>(largeSize, 1024)));
        paintLarge = std::min(paintLarge, PaintSeconds(view, file.GetSectionData(largest), largeSize));
    }
    DestroyWindow(view.hwnd);
    DestroyWindow(parent);
    WaitForRetiredLists(leaveLists);

    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));

    // After the memory figures, which the texts made for the bare list would
    // raise: the page and the bare list turn by turn.
    double shownPage = -1, shownBare = -1;
    if (rows > 0)
    {
        const TableTexts texts = TextsOf(CSymbolTableModel(file, CSymbolTable::SymbolTableName));
        HWND area = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                    nullptr, GetModuleHandleW(nullptr), nullptr);
        PumpMessages();
        shownPage = shownBare = 1e9;
        for (int round = 0; round < (leaveLists ? 1 : 3); ++round)
        {
            shownPage = std::min(shownPage, ShownSymbolPageSeconds(area, file));
            WaitForRetiredLists(leaveLists);
            shownBare = std::min(shownBare, ShownBareListSeconds(area, texts));
            WaitForRetiredLists(leaveLists);
        }
        DestroyWindow(area);
    }
    std::printf(
        "RESULT file=%s size=%lu opened=%d load=%.4f close=%.4f symbols=%.4f rows=%ld section=%u"
        " paint_large=%.6f paint_large_bytes=%lu paint_small=%.6f peak_ws=%lu private_end=%lu"
        " shown_page=%.4f shown_bare=%.4f\n",
        path.c_str(), static_cast<unsigned long>(file.GetFileDataLength()), opened ? 1 : 0, load, close, symbols, rows,
        largest, paintLarge, static_cast<unsigned long>(largeSize), paintSmall,
        static_cast<unsigned long>(memory.PeakWorkingSetSize), static_cast<unsigned long>(memory.PeakPagefileUsage),
        shownPage, shownBare);
    return opened ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--generate")
    {
        Generate(argv[2]);
        return 0;
    }
    const bool leaveLists = argc == 3 && std::string(argv[1]) == "--leave-lists";
    if (argc != 2 && !leaveLists)
    {
        std::fprintf(stderr, "usage: proof_bench --generate DIR | proof_bench [--leave-lists] FILE\n");
        return 2;
    }
    try
    {
        return Measure(argv[argc - 1], leaveLists);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "proof_bench: %s\n", error.what());
        return 1;
    }
}
