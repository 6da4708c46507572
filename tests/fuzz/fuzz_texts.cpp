// Arbitrary bytes as an ELF file, then the texts the pages would show: the
// header form, the forms and in-file bytes (as the hex view reads them) of a
// bounded set of sections, the forms of a bounded set of segments and the
// symbol listing up to a bounded number of entries, with the versions of the
// dynamic ones. The sets are the first
// entries, the last ones and those the header names, and the header-table
// counts are kept in proportion to the input (BoundedTables.h), so that the
// cost follows the input's length and not the counts it claims.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "elf/ElfFile.h"
#include "elf/SymbolVersions.h"
#include "framework/PtrStream.h"
#include "framework/Text.h"
#include "tests/fuzz/BoundedTables.h"
#include "views/ElfTexts.h"
#include "views/HexGeometry.h"
#include "views/SymbolTableModel.h"
#include "views/TableText.h"
#include "elf/SymbolTable.h"

namespace {

volatile size_t g_sink;

void Consume(const std::wstring& text)
{
    g_sink = g_sink + text.size();
}

template <class Texts>
void ConsumeAll(const Texts& texts)
{
    for (const std::wstring& text : texts)
        Consume(text);
}

// What the hex view does with a block: every byte formatted twice, and the
// geometry of a window over it.
// Bytes formatted per input, across all sections: a few rows of the view.
// Each byte costs two strings, and every byte takes the same path, so more
// rows would only slow the fuzzer.
uint32_t g_budget;
const uint32_t ByteBudget = 128;

// Header-table entries and symbols explored from the start of their table.
const unsigned FirstHeaders = 16;
const unsigned FirstSymbols = 32;
// Entries of a dynamic table given to the lists' commands: sorting and
// searching cost grows with the table, and the paths do not.
const unsigned MaxRows = 64;
const unsigned LastIndices = 3;

// The first entries of a table and its last ones, each once, ascending.
std::vector<unsigned> Ends(unsigned count, unsigned first = FirstHeaders)
{
    std::vector<unsigned> indices;
    const unsigned last = count > LastIndices ? count - LastIndices : 0;
    for (unsigned i = 0; i < first && i < count; ++i)
        indices.push_back(i);
    for (unsigned i = last > first ? last : first; i < count; ++i)
        indices.push_back(i);
    return indices;
}

void DumpLikeTheHexView(const uint8_t* data, uint32_t size, uint32_t seed)
{
    const uint32_t limit = size < g_budget ? size : g_budget;
    g_budget -= limit;
    for (uint32_t i = 0; i < limit; ++i)
    {
        Consume(Framework::FormatHex(data[i], 2));
        if (data[i] >= 0x20 && data[i] <= 0x7F)
            Consume(Framework::ToWide(std::string(1, static_cast<char>(data[i]))));
    }
    if (size > limit)
        g_sink = g_sink + data[size - 1]; // the last byte the view could ask for
    const CHexGeometry g(static_cast<int>(seed % 20), static_cast<int>((seed >> 5) % 30),
                         static_cast<int>(seed >> 10) % 5000 - 100, static_cast<int>(seed >> 3) % 5000 - 100);
    g_sink = g_sink + g.TotalLines(size) + static_cast<size_t>(g.ScrollMax(size));
    int x = 0, y = 0;
    uint64_t address = 0;
    g_sink = g_sink + g.CaretPosition(seed, g.FirstAddress(g.ScrollMax(size)), x, y);
    g_sink = g_sink + g.HitTest(static_cast<int>(seed % 700), static_cast<int>(seed % 500), g.FirstAddress(1), address);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<CElfFile> file;
    try
    {
        const std::vector<uint8_t> bytes = FuzzInput::BoundTables(data, size);
        Framework::CPtrStream stream(bytes.empty() ? data : bytes.data(), bytes.size());
        file.reset(new CElfFile(stream));
    }
    catch (const std::exception&)
    {
        return 0;
    }
    const CELF& elf = *file;
    const ELFHEADER& header = *elf.GetHeader();
    ConsumeAll(GetHeaderTexts(header));

    g_budget = ByteBudget;
    std::vector<unsigned> sections = Ends(elf.GetSectionCount());
    if (elf.GetSectionNameIndex() < elf.GetSectionCount())
        sections.push_back(elf.GetSectionNameIndex());
    const int symtab = elf.FindSectionIndex(CSymbolTable::SymbolTableName);
    if (symtab >= 0)
    {
        sections.push_back(static_cast<unsigned>(symtab));
        const unsigned link = elf.GetSectionHeader(static_cast<unsigned>(symtab))->sh_link;
        if (link < elf.GetSectionCount())
            sections.push_back(link);
    }
    std::sort(sections.begin(), sections.end());
    sections.erase(std::unique(sections.begin(), sections.end()), sections.end());
    for (unsigned i : sections)
    {
        const ELFSECTIONHEADER* section = elf.GetSectionHeader(i);
        ConsumeAll(GetSectionTexts(*section));
        Consume(Framework::ToWide(elf.GetSectionName(i)));
        const CByteRange bytes = elf.GetSectionBytes(i);
        if (section->sh_type != ElfSectionNoBits)
            DumpLikeTheHexView(bytes.data, bytes.size, section->sh_size ^ section->sh_offset);
    }
    for (unsigned i : Ends(elf.GetProgramCount()))
        ConsumeAll(GetSegmentTexts(*elf.GetProgramHeader(i)));

    const CSymbolTable symbols(elf);
    for (unsigned i : Ends(symbols.GetCount(), FirstSymbols))
        ConsumeAll(GetSymbolTexts(symbols, i));

    // The dynamic table, and what the lists' commands read from a table:
    // the keys of every entry, one order, a search and a copied row.
    const CSymbolTable dynamic(elf, CSymbolTable::DynamicSymbolTableName);
    // The versions of the dynamic table's first and last entries, and one
    // past its end; reading the chains costs the version sections' bytes.
    const int dynsym = elf.FindSectionIndex(CSymbolTable::DynamicSymbolTableName);
    if (dynsym >= 0)
    {
        const CSymbolVersions versions(elf, static_cast<unsigned>(dynsym));
        for (unsigned i : Ends(dynamic.GetCount() + 1, FirstSymbols))
            g_sink = g_sink + versions.GetSuffix(i).size();
    }
    if (dynamic.GetCount() <= MaxRows)
    {
        CSymbolTableModel rows(elf, CSymbolTable::DynamicSymbolTableName);
        rows.SetDemangled((size & 64) != 0);
        const std::vector<unsigned> order = rows.SortedRows(static_cast<unsigned>(size % 6), (size & 8) != 0);
        const int found =
            FindRow(rows, order, static_cast<int>(size % 7) - 1, (size & 16) != 0, L"a", (size & 32) != 0);
        if (!order.empty())
            Consume(CopiedText(rows, {order.front()}, (size & 128) != 0));
        Consume(std::to_wstring(found));
    }
    return 0;
}
