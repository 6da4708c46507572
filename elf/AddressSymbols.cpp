/*
 * Sorts the named, defined symbols by section key and start, and keeps beside them how far the
 * spans up to each one reach. Find steps back from the last span that starts at or before the
 * address and keeps the best holder; Name turns that answer into text. The two arrays are
 * parallel, so the reach has to be computed after the sort.
 */
#include "elf/AddressSymbols.h"

#include <algorithm>

#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "elf/SymbolIndex.h"

namespace {

void AppendHex(std::string& out, uint32_t value)
{
    static const char Digits[] = "0123456789ABCDEF";
    // Counts the digits without leading zeros, at least one; the limit of 8 also keeps the shift
    // below 32 bits.
    unsigned count = 1;
    while (count < 8 && (value >> (4 * count)) != 0)
        ++count;
    for (unsigned i = count; i-- > 0;)
        out += Digits[(value >> (4 * i)) & 15];
}

} // namespace

CAddressSymbols::CAddressSymbols(const CELF& elf)
    : m_table(elf, CSymbolTable::SymbolTableName)
{
    if (m_table.GetCount() == 0)
        m_table = CSymbolTable(elf, CSymbolTable::DynamicSymbolTableName);
    m_relocatable = elf.GetHeader()->e_type == ElfTypeRelocatable;
    const bool arm = elf.GetHeader()->e_machine == ElfMachineArm;
    // Entry 0 of an ELF symbol table is the reserved null symbol.
    for (unsigned i = 1; i < m_table.GetCount(); ++i)
    {
        ELFSYMBOL symbol;
        if (!m_table.ReadSymbol(i, symbol) || symbol.st_shndx == ElfSectionIndexUndefined)
            continue;
        const uint8_t type = ElfSymbolType(symbol.st_info);
        // A file symbol names no address of its own, nor a symbol without
        // a name (a section's, mostly).
        if (type == ElfSymbolTypeFile || m_table.GetNameBytes(symbol).empty())
            continue;
        const SymbolSpan span = GetSymbolSpan(m_table, symbol, arm);
        m_spans.push_back({m_relocatable ? symbol.st_shndx : 0u, span.start, span.size, i, span.marker});
    }
    std::stable_sort(m_spans.begin(), m_spans.end(),
                     [](const Span& a, const Span& b) { return a.key != b.key ? a.key < b.key : a.start < b.start; });
    m_reach.resize(m_spans.size());
    for (size_t i = 0; i < m_spans.size(); ++i)
    {
        // A symbol of size 0 still holds its own address, so it reaches one byte; 64 bits keep a
        // span at the top of the address space from wrapping.
        const uint64_t end = uint64_t(m_spans[i].start) + std::max<uint32_t>(m_spans[i].size, 1);
        const bool sameKey = i > 0 && m_spans[i - 1].key == m_spans[i].key;
        // The running maximum starts afresh at each key, since spans of another section say
        // nothing about this one.
        m_reach[i] = sameKey ? std::max(m_reach[i - 1], end) : end;
    }
}

bool CAddressSymbols::Find(uint32_t address, unsigned section, unsigned& symbol, uint32_t& offset) const
{
    const uint32_t key = m_relocatable ? section : 0u;
    // The first span past (key, address); those of this key before it start at or before the
    // address, so the subtraction below cannot wrap.
    auto after =
        std::upper_bound(m_spans.begin(), m_spans.end(), std::make_pair(key, address),
                         [](const std::pair<uint32_t, uint32_t>& value, const Span& span) {
                             return value.first != span.key ? value.first < span.key : value.second < span.start;
                         });
    const Span* best = nullptr;
    for (unsigned step = 0; step < MaxLookBack && after != m_spans.begin(); ++step)
    {
        --after;
        const size_t at = static_cast<size_t>(after - m_spans.begin());
        // When the furthest end so far is not past the address, no earlier span of this key can
        // hold it. With spans 0x100 to 0x1FF and 0x110 to 0x11F, both have reach 0x200, so address
        // 0x150 passes the second and finds the first.
        if (after->key != key || m_reach[at] <= address)
            break;
        const Span& span = *after;
        const uint32_t into = address - span.start;
        const bool holds = span.size == 0 ? into == 0 : into < span.size;
        if (!holds)
            continue;
        // Of equal spans the first in the table: the one met last here.
        const bool better = best == nullptr || (best->marker && !span.marker) ||
                            (best->marker == span.marker &&
                             (span.size < best->size || (span.size == best->size && span.index < best->index)));
        if (better)
            best = &span;
    }
    if (best == nullptr)
        return false;
    symbol = best->index;
    offset = address - best->start;
    return true;
}

std::string CAddressSymbols::Name(uint32_t address, unsigned section) const
{
    unsigned symbol = 0;
    uint32_t offset = 0;
    if (!Find(address, section, symbol, offset))
        return std::string();
    ELFSYMBOL entry;
    m_table.ReadSymbol(symbol, entry);
    const CByteRange name = m_table.GetNameBytes(entry);
    std::string text(reinterpret_cast<const char*>(name.data), name.size);
    if (name.cut)
        text += "...";
    if (offset != 0)
    {
        text += " + 0x";
        AppendHex(text, offset);
    }
    return text;
}
