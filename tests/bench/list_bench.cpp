// proof_list_bench: figures of the symbol lists' commands for
// scripts/benchmark-list.sh, not a test.
//   proof_list_bench --generate FILE   writes a 200,000-symbol file whose
//                                      keys are in no order (the worst case
//                                      for sorting)
//   proof_list_bench FILE              shows FILE's ".symtab" page and prints
//                                      one RESULT line: each column sorted
//                                      ascending then descending (header
//                                      clicks, list repainted), Ctrl+A, and
//                                      copying every row to the clipboard
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>

#include "elf/ElfFile.h"
#include "framework/StdStream.h"
#include "views/win32/ELFSymbolView.h"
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
void Generate(const std::string& path)
{
    const uint32_t count = 200000;
    uint32_t state = 12345;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    std::string strings(1, '\0');
    std::vector<uint8_t> symbols(count * 16u, 0);
    const uint8_t infos[] = {0x12, 0x11, 0x22, 0x10, 0x02, 0x01, 0x16, 0x1A};
    const uint16_t sections[] = {0, 1, 2, 7, 12, 0xFFF1, 0xFFF2};
    for (uint32_t i = 1; i < count; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "%c_symbol_%08X", "abcdefABCDEF_"[next() % 13], next());
        Put32(symbols, i * 16u, static_cast<uint32_t>(strings.size()));
        Put32(symbols, i * 16u + 4, next());
        Put32(symbols, i * 16u + 8, next() % 4096);
        symbols[i * 16u + 12] = infos[next() % 8];
        Put16(symbols, i * 16u + 14, sections[next() % 7]);
        strings += name;
        strings += '\0';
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

int Measure(const std::string& path)
{
    Framework::CStdStream stream(path, "rb");
    CElfFile file(stream);
    HWND host = CreateWindowExW(0, L"STATIC", L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    std::unique_ptr<CELFSymbolView> page(new CELFSymbolView(host, &file));
    EnableWindow(page->hwnd, TRUE);
    ShowWindow(page->hwnd, SW_SHOW);
    PumpMessages();
    HWND list = FindWindowExW(page->hwnd, nullptr, L"SysListView32", nullptr);
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    CListCommands& commands = *page->GetCommands();

    std::string result = "RESULT rows=" + std::to_string(rows);
    char field[64];
    const char* columns[] = {"name", "address", "size", "type", "binding", "section"};
    for (int column = 0; column < 6; ++column)
    {
        for (const char* direction : {"up", "down"})
        {
            const double start = CounterSeconds();
            commands.SortByColumn(column);
            UpdateWindow(list);
            const double seconds = CounterSeconds() - start;
            std::snprintf(field, sizeof(field), " sort_%s_%s=%.4f", columns[column], direction, seconds);
            result += field;
        }
    }
    double start = CounterSeconds();
    commands.SelectAll();
    UpdateWindow(list);
    std::snprintf(field, sizeof(field), " select_all=%.4f", CounterSeconds() - start);
    result += field;
    start = CounterSeconds();
    const bool copied = commands.CopySelection();
    std::snprintf(field, sizeof(field), " copy_all=%.4f copied=%d", CounterSeconds() - start, copied ? 1 : 0);
    result += field;
    std::printf("%s\n", result.c_str());

    page.reset();
    DestroyWindow(host);
    return copied ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    try
    {
        if (argc == 3 && std::string(argv[1]) == "--generate")
        {
            Generate(argv[2]);
            return 0;
        }
        if (argc == 2)
            return Measure(argv[1]);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "proof_list_bench: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: proof_list_bench --generate FILE | FILE\n");
    return 2;
}
