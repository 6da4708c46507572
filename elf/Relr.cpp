/*
 * Expands packed relative relocations into addresses on demand, and turns addresses into text
 * built from symbol names. The CRelrSection constructor walks the words once, noting for each the
 * running address count and the bitmap base. GetAddress binary-searches those notes and reads the
 * one word it needs again, and Read wraps that address in a relocation record. CSymbolicAddresses
 * sorts the usable symbols by value once, and Name depends on that order for its two searches.
 */
#include "elf/Relr.h"

#include <algorithm>
#include <cstdio>

namespace {

// Keeps the count and each address index within 32 bits. The running count is 64-bit because the
// last word read may carry it up to 31 past this limit before it is clamped.
constexpr uint64_t MaxAddresses = 0xFFFFFFFEu;
// The addresses one bitmap word stands for: bits 1 to 31, one word each.
constexpr uint32_t BitmapSpan = 31 * ElfRelrEntrySize;

uint32_t Read32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

unsigned BitCount(uint32_t bits)
{
    unsigned count = 0;
    // Each step clears the lowest set bit, so the loop runs once per set bit: 1100 becomes 1000,
    // then 0, giving 2.
    for (; bits != 0; bits &= bits - 1)
        ++count;
    return count;
}

} // namespace

CRelrSection::CRelrSection(const CELF& elf, unsigned section)
    : m_section(section)
    , m_type(RelativeRelocationType(elf.GetHeader()->e_machine))
{
    const ELFSECTIONHEADER* header = elf.GetSectionHeader(section);
    // Returning here leaves m_count at 0, so GetAddress and Read stop at their range check and
    // never touch m_words.
    if (header == nullptr || header->sh_type != ElfSectionRelr)
        return;
    m_words = elf.GetSectionBytes(section);
    const uint32_t words = m_words.size / ElfRelrEntrySize;
    m_index.reserve(words);
    uint64_t count = 0;
    // A bitmap before any address word counts from address 0, as readelf's.
    uint32_t base = 0;
    for (uint32_t i = 0; i < words && count < MaxAddresses; ++i)
    {
        const uint32_t word = Read32(m_words.data + static_cast<size_t>(i) * ElfRelrEntrySize);
        // Stored before count moves on, so it is the index of this word's own first address. A
        // bitmap with no bits set shares its index with the word after it.
        m_index.push_back({static_cast<uint32_t>(count), base});
        if ((word & 1) == 0)
        {
            ++count;
            // Words 0x1000, 0x7 give three addresses: 0x1000 itself, then bits 1 and 2 of the
            // bitmap for 0x1004 and 0x1008. The base after that bitmap is 0x1004 + 124 = 0x1080,
            // whatever bits were set.
            base = word + ElfRelrEntrySize;
        }
        else
        {
            count += BitCount(word >> 1);
            base += BitmapSpan;
        }
    }
    m_count = static_cast<uint32_t>(std::min(count, MaxAddresses));
}

uint32_t CRelrSection::GetAddress(uint32_t index) const
{
    if (index >= m_count)
        return 0;
    // Finds the first word that starts past index; the one before it holds the address. Among
    // words with equal first this picks the last, which skips empty bitmaps. Stepping back is
    // valid because the first word has first 0 and index is below m_count.
    const auto after = std::upper_bound(m_index.begin(), m_index.end(), index,
                                        [](uint32_t i, const Word& word) { return i < word.first; });
    const size_t at = static_cast<size_t>(after - m_index.begin()) - 1;
    const uint32_t word = Read32(m_words.data + at * ElfRelrEntrySize);
    if ((word & 1) == 0)
        return word;
    // The (index - first)th set bit of bits 1 to 31.
    uint32_t left = index - m_index[at].first;
    uint32_t address = m_index[at].base;
    for (uint32_t bits = word >> 1; bits != 0; bits >>= 1, address += ElfRelrEntrySize)
    {
        // left drops only on set bits, as && stops at a clear one. For word 0xB the bits are 101:
        // with left 1, the first set bit lowers it to 0, the clear bit only moves the address, and
        // the third returns base + 8.
        if ((bits & 1) != 0 && left-- == 0)
            return address;
    }
    return 0;
}

ElfRelocation CRelrSection::Read(uint32_t index) const
{
    ElfRelocation relocation;
    relocation.kind = ElfRelocationKind::Relr;
    if (index < m_count)
    {
        relocation.offset = GetAddress(index);
        relocation.type = m_type;
    }
    return relocation;
}

uint32_t RelativeRelocationType(uint16_t machine)
{
    switch (machine)
    {
    case ElfMachine386:
    case ElfMachineX8664:
        return 8; // R_386_RELATIVE, R_X86_64_RELATIVE
    case ElfMachineArm:
        return 23; // R_ARM_RELATIVE
    case ElfMachineMips:
    case ElfMachineRiscV:
    case ElfMachineLoongArch:
        return 3; // R_MIPS_REL32, R_RISCV_RELATIVE, R_LARCH_RELATIVE
    case ElfMachineXtensa:
        return 5; // R_XTENSA_RELATIVE
    case ElfMachineSparc:
    case ElfMachinePowerPc:
        return 22; // R_SPARC_RELATIVE, R_PPC_RELATIVE
    default:
        return 0;
    }
}

CSymbolicAddresses::CSymbolicAddresses(const CELF& elf)
    : m_table(elf)
{
    // Also taken when ".symtab" exists but yields no entries.
    if (m_table.GetCount() == 0)
        m_table = CSymbolTable(elf, CSymbolTable::DynamicSymbolTableName);
    const unsigned count = m_table.GetCount();
    // Entry 0 of an ELF symbol table is the reserved null symbol.
    for (unsigned i = 1; i < count; ++i)
    {
        const ELFSYMBOL symbol = m_table.GetSymbol(i);
        const uint8_t type = ElfSymbolType(symbol.st_info);
        // Indices from the reserved range up, such as absolute and common symbols, name no
        // ordinary section, so their values are not used as places in one.
        if ((type != ElfSymbolTypeNone && type != ElfSymbolTypeObject && type != ElfSymbolTypeFunction) ||
            symbol.st_shndx == ElfSectionIndexUndefined || symbol.st_shndx >= ElfSectionIndexLowReserve ||
            m_table.GetNameBytes(symbol).empty())
            continue;
        m_sorted.push_back({symbol.st_value, i});
    }
    // Of several symbols at one address, the first in the table names it.
    std::stable_sort(m_sorted.begin(), m_sorted.end(),
                     [](const Symbol& a, const Symbol& b) { return a.value < b.value; });
}

std::string CSymbolicAddresses::Name(uint32_t address) const
{
    auto after = std::upper_bound(m_sorted.begin(), m_sorted.end(), address,
                                  [](uint32_t value, const Symbol& symbol) { return value < symbol.value; });
    if (after == m_sorted.begin())
        return std::string();
    // With symbols at 0x1000, 0x1000 and 0x2000, address 0x1010 puts after on the third and value
    // at 0x1000. The search below then goes back to the first of the pair, and the result is its
    // name with " + 0x10".
    const uint32_t value = (after - 1)->value;
    // The first of the symbols at that value.
    const auto first = std::lower_bound(m_sorted.begin(), after, value,
                                        [](const Symbol& symbol, uint32_t v) { return symbol.value < v; });
    std::string name = m_table.GetName(first->index);
    if (address != value)
    {
        // The longest text is 5 characters, 8 hex digits and the NUL, 14 bytes in all.
        char offset[16];
        std::snprintf(offset, sizeof offset, " + 0x%x", address - value);
        name += offset;
    }
    return name;
}
