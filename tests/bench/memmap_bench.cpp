// proof_memmap_bench: figures of the "Memory Map" page for
// scripts/benchmark-memory-map.sh, not a test. Builds its files in memory:
// 65,535 allocated sections in 64 regions, the same count without
// allocated sections, and one section holding 1,000,000 symbols. Prints
// one RESULT line: the page made and painted on screen, a paint into a
// memory bitmap (slowest of ten), the symbol list of the million filled and
// painted, and the item's test on the file without allocated sections.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>

#include "elf/Elf.h"
#include "elf/MemoryMap.h"
#include "tests/common/ElfBuilder.h"
#include "tests/common/Win32Support.h"
#include "views/win32/MemoryMapPage.h"
#include "views/win32/NameDisplay.h"

using TestSupport::CElfBuilder;
using TestSupport::CounterSeconds;
using TestSupport::PumpMessages;

namespace {

// Sections of type NoBits take no bytes in the file, so the sizes set below describe memory only
// and the images stay small.
const uint32_t NoBits = 8, SymbolTable = 2, StringTable = 3;

// Both variants have the same names, addresses and sizes; only sh_flags differs.
TestSupport::Bytes ManySections(bool allocated)
{
    CElfBuilder builder;
    builder.Header().e_type = 2;
    for (unsigned i = 0; i < 65533; ++i)
    {
        const unsigned index = builder.AddSection("s" + std::to_string(i), NoBits);
        // 64 regions of 1,024 sections, 1 MiB apart.
        builder.Section(index).sh_flags = allocated ? 3 : 0;
        // Section 1025 lands at 0x100040. A region's 1,024 slots of 0x40 bytes span 64 KiB, which
        // leaves a wide gap before the next region's start.
        builder.Section(index).sh_addr = (i / 1024) * 0x100000 + (i % 1024) * 0x40;
        // Sizes run from 0x10 to 0x40, so the largest fills its slot exactly and no section
        // overlaps the next.
        builder.Section(index).sh_size = 0x10 + (i % 7) * 8;
    }
    return builder.Build().bytes;
}

TestSupport::Bytes MillionSymbols()
{
    const unsigned count = 1000000;
    CElfBuilder builder;
    builder.Header().e_type = 2;
    const unsigned text = builder.AddSection(".text", NoBits);
    builder.Section(text).sh_flags = 6;
    builder.Section(text).sh_addr = 0x10000;
    builder.Section(text).sh_size = 16 * count;
    TestSupport::CStringTable names;
    // Entry 0 stays zeroed, as ELF reserves it for the null symbol; the real ones start at 1.
    std::vector<ELFSYMBOL> symbols(count + 1);
    for (unsigned i = 1; i <= count; ++i)
    {
        ELFSYMBOL& symbol = symbols[i];
        symbol.st_name = names.Add("function_" + std::to_string(i));
        // One symbol per 16-byte slot: symbol 1 at 0x10000, symbol 2 at 0x10010.
        symbol.st_value = 0x10000 + 16 * (i - 1);
        // Sizes vary from 4 to 15, so a symbol ends before the next slot; symbol 1 gets 4 + 11 =
        // 15. For large i the unsigned product wraps, which changes the sequence but not the
        // range.
        symbol.st_size = 4 + (i * 7919) % 12;
        // Global binding in the high four bits, function type in the low four.
        symbol.st_info = 0x12;
        symbol.st_shndx = static_cast<uint16_t>(text);
    }
    // The bytes are taken after the loop, once every name is in; the index returned here becomes
    // the symbol table's sh_link.
    const unsigned strtab = builder.AddSection(".strtab", StringTable, names.GetBytes());
    const unsigned symtab = builder.AddSection(".symtab", SymbolTable, TestSupport::ToBytes(symbols));
    builder.Section(symtab).sh_link = strtab;
    builder.Section(symtab).sh_entsize = 16;
    return builder.Build().bytes;
}

// The window is created visible because UpdateWindow on a child paints nothing while its parent is
// hidden.
HWND MakeParent()
{
    const wchar_t name[] = L"MemoryMapBenchParent";
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = name;
    RegisterClassW(&wc);
    HWND parent = CreateWindowW(name, L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 760, nullptr, nullptr,
                                wc.hInstance, nullptr);
    return parent;
}

} // namespace

int main()
{
    HWND parent = MakeParent();
    CNameDisplay names;

    const TestSupport::Bytes many = ManySections(true);
    CELF manyElf(many.data(), many.size());
    // The clock starts after the ELF object is built, so the figure covers the page alone.
    double start = CounterSeconds();
    std::unique_ptr<CMemoryMapPage> page(new CMemoryMapPage(parent, manyElf, &names, nullptr));
    page->Enable(true);
    page->Show(SW_SHOW);
    // UpdateWindow sends WM_PAINT directly, so the painting falls inside the timed span without a
    // message loop.
    UpdateWindow(page->GetCanvas());
    UpdateWindow(page->hwnd);
    const double shown = CounterSeconds() - start;
    RECT client = {};
    GetClientRect(page->GetCanvas(), &client);
    TestSupport::CMemoryCanvas canvas(client.right, client.bottom);
    double paint = 0;
    for (int i = 0; i < 10; ++i)
    {
        start = CounterSeconds();
        PaintMemoryMap(*GetMemoryMapCanvas(*page), canvas.Dc(), client);
        // GDI batches drawing calls; the flush makes them finish before the clock is read.
        GdiFlush();
        paint = std::max(paint, CounterSeconds() - start);
    }
    // Read now, since the page is destroyed on the next line.
    const size_t regions = page->GetMap().GetRegions().size();
    page.reset();
    PumpMessages();

    const TestSupport::Bytes none = ManySections(false);
    CELF noneElf(none.data(), none.size());
    start = CounterSeconds();
    const bool item = CMemoryMap::HasAllocatedBytes(noneElf);
    const double test = CounterSeconds() - start;

    const TestSupport::Bytes million = MillionSymbols();
    CELF millionElf(million.data(), million.size());
    page.reset(new CMemoryMapPage(parent, millionElf, &names, nullptr));
    page->Enable(true);
    page->Show(SW_SHOW);
    // Painted before the clock starts, so the next figure holds only the selection and the list's
    // own painting.
    UpdateWindow(page->hwnd);
    start = CounterSeconds();
    page->SelectSection(0);
    UpdateWindow(page->GetSymbolList());
    const double symbols = CounterSeconds() - start;
    const unsigned rows = static_cast<unsigned>(SendMessageW(page->GetSymbolList(), LVM_GETITEMCOUNT, 0, 0));
    // The million rows' list is left to the process's end.
    page.release();

    printf("RESULT sections=%u regions=%u shown=%.3f paint=%.4f symbols=%.3f rows=%u no_alloc_test=%.5f item=%d\n",
           static_cast<unsigned>(manyElf.GetHeader()->e_shnum), static_cast<unsigned>(regions), shown, paint, symbols,
           rows, test, item ? 1 : 0);
    // ExitProcess skips the C runtime's normal exit, so a RESULT line still buffered for a pipe
    // could be lost without this.
    fflush(stdout);
    ExitProcess(0);
}
