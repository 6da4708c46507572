#include "elf/SymbolIndex.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "elf/ElfConstants.h"

namespace {

// readelf's rule for the symbols that name RELR addresses.
bool NamesAddresses(const CSymbolTable& table, const ELFSYMBOL& symbol)
{
    const uint8_t type = ElfSymbolType(symbol.st_info);
    return (type == ElfSymbolTypeNone || type == ElfSymbolTypeObject || type == ElfSymbolTypeFunction) &&
           symbol.st_shndx != ElfSectionIndexUndefined && symbol.st_shndx < ElfSectionIndexLowReserve &&
           !table.GetNameBytes(symbol).empty();
}

CAddressIndex HoldingIndex(const CSymbolTable& table, bool arm, CWorkSteps& steps)
{
    const unsigned count = table.GetCount();
    std::vector<AddressIndexSpan> spans;
    spans.reserve(count);
    for (unsigned i = 0; i < count; ++i)
    {
        steps.Step();
        const ELFSYMBOL symbol = table.GetSymbol(i);
        // An undefined symbol (the null entry 0 among them) holds no address
        // (at 0 it named the address with a blank), nor a thread-local one.
        if (!HoldsAddresses(symbol))
            continue;
        const SymbolSpan span = GetSymbolSpan(table, symbol, arm);
        AddressIndexSpan entry;
        entry.start = span.start;
        // A span does not wrap past 0xFFFFFFFF; size 0 holds its start.
        entry.end = uint64_t(span.start) + std::max<uint32_t>(span.size, 1);
        entry.rank = (span.marker ? uint64_t(1) << 32 : 0) | span.size;
        entry.id = i;
        spans.push_back(entry);
    }
    return CAddressIndex(std::move(spans), steps);
}

CAddressIndex AtOrBelowIndex(const CSymbolTable& table, CWorkSteps& steps)
{
    std::vector<std::pair<uint32_t, unsigned>> named;
    const unsigned count = table.GetCount();
    for (unsigned i = 1; i < count; ++i)
    {
        steps.Step();
        const ELFSYMBOL symbol = table.GetSymbol(i);
        if (NamesAddresses(table, symbol))
            named.push_back({symbol.st_value, i});
    }
    std::sort(named.begin(), named.end(), [&steps](const auto& a, const auto& b) {
        steps.Step();
        return a.first < b.first;
    });
    // Each symbol from its value to the next greater value among them.
    std::vector<AddressIndexSpan> spans;
    spans.reserve(named.size());
    size_t next = 0;
    for (size_t i = 0; i < named.size(); ++i)
    {
        while (next < named.size() && named[next].first <= named[i].first)
            ++next;
        AddressIndexSpan entry;
        entry.start = named[i].first;
        entry.end = next < named.size() ? named[next].first : uint64_t(1) << 32;
        entry.id = named[i].second;
        spans.push_back(entry);
    }
    return CAddressIndex(std::move(spans), steps);
}

} // namespace

bool IsMappingSymbolName(const char* name, size_t length)
{
    if (length < 2 || name[0] != '$' || std::strchr("atdx", name[1]) == nullptr || name[1] == '\0')
        return false;
    if (length == 2 || name[2] == '.')
        return true;
    return name[1] == 'x' && length > 4 && name[2] == 'r' && name[3] == 'v';
}

bool HoldsAddresses(const ELFSYMBOL& symbol)
{
    return symbol.st_shndx != ElfSectionIndexUndefined && ElfSymbolType(symbol.st_info) != ElfSymbolTypeTls;
}

SymbolSpan GetSymbolSpan(const CSymbolTable& table, const ELFSYMBOL& symbol, bool arm)
{
    SymbolSpan span;
    const uint8_t type = ElfSymbolType(symbol.st_info);
    span.start = symbol.st_value;
    // A Thumb function's address, and a Thumb IFUNC's, has bit 0 set.
    if (arm && (type == ElfSymbolTypeFunction || type == ElfSymbolTypeGnuIndirect))
        span.start &= ~1u;
    span.size = symbol.st_size;
    const CByteRange name = table.GetNameBytes(symbol);
    // A zero-size absolute symbol is a number the linker defined (avr-libc's
    // __DATA_REGION_ORIGIN__ at the start of RAM), and a zero-size untyped
    // one in data a label the linker put there (__data_start): neither is
    // the object at its address. (A label in code names its instructions.)
    bool dataLabel = false;
    if (symbol.st_size == 0 && type == ElfSymbolTypeNone && symbol.st_shndx != ElfSectionIndexUndefined &&
        symbol.st_shndx < ElfSectionIndexLowReserve)
    {
        const ELFSECTIONHEADER* section = table.GetElf().GetSectionHeader(symbol.st_shndx);
        dataLabel = section != nullptr && (section->sh_flags & ElfSectionFlagAlloc) != 0 &&
                    (section->sh_flags & ElfSectionFlagExecute) == 0;
    }
    span.marker = type == ElfSymbolTypeSection || type == ElfSymbolTypeFile ||
                  IsMappingSymbolName(reinterpret_cast<const char*>(name.data), name.size) ||
                  (symbol.st_size == 0 && symbol.st_shndx == ElfSectionIndexAbsolute) || dataLabel;
    return span;
}

CSymbolIndex::CSymbolIndex(const CSymbolTable& table, uint16_t machine, CWorkSteps& steps)
    : m_table(table)
    , m_holding(HoldingIndex(table, machine == ElfMachineArm, steps))
    , m_atOrBelow(AtOrBelowIndex(table, steps))
{
}

bool CSymbolIndex::FindHolding(uint32_t address, uint32_t& index) const
{
    return m_holding.Find(address, index);
}

bool CSymbolIndex::FindAtOrBelow(uint32_t address, uint32_t& index) const
{
    return m_atOrBelow.Find(address, index);
}
