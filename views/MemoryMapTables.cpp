/*
 * Builds the tables and lines of text behind a memory map: the sections by size, the symbols of
 * one section, and the summaries of totals and regions. Both tables fix their row order in the
 * constructor, and cell text, sort numbers and address spans are then looked up through that
 * order. The section table keeps only positions into the map and reads the rest on demand, while
 * the symbol table copies its symbols out and goes back to the file for their names. Switching to
 * demangled names changes what is shown, not which row is which.
 */
#include "views/AddressLookup.h"
#include "views/MemoryMapTables.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "elf/MemoryMap.h"
#include "elf/SymbolIndex.h"
#include "views/Demangle.h"
#include "elf/SymbolTable.h"
#include "views/ElfTableModel.h"

const wchar_t* const MemoryMapTitle = L"Memory Map";

namespace {

// The values index SizeColumns, so both lists must keep the same order.
enum SizeColumn
{
    SizeSection,
    SizeKind,
    SizeAddress,
    SizeLoadAddress,
    SizeSize,
    SizeBytes,
    SizeRegion,
    SizeShare,
    SizeSegment
};

const TableColumn SizeColumns[] = {
    {L"Section", SortKind::Text},   {L"Kind", SortKind::Text},
    {L"Address", SortKind::Number}, {L"Load Address", SortKind::Number},
    {L"Size", SortKind::Number},    {L"Size (Bytes)", SortKind::Number},
    {L"Region", SortKind::Number},  {L"Share of Region", SortKind::Number},
    {L"Segment", SortKind::Number},
};

// Takes a share in tenths of a percent, so that no floating point is needed: 667 becomes "66.7%"
// and 5 becomes "0.5%".
void AppendTenths(std::wstring& out, unsigned tenths)
{
    AppendDecimal(out, tenths / 10);
    out += L'.';
    out += static_cast<wchar_t>(L'0' + tenths % 10);
    out += L'%';
}

// A row is an index into m_rows, which holds a position in the map's GetSections; that is in turn
// not the section header index, which is the section's own index field. Keep the three apart when
// adding a method.
class CSectionSizeTable : public CElfTableModel
{
public:
    CSectionSizeTable(const CELF& elf, const CMemoryMap& map)
        : CElfTableModel(elf, SizeColumns)
        , m_map(map)
        , m_rows(map.GetSections().size())
    {
        // Start with the positions 0, 1, 2 and so on, then sort these instead of the sections,
        // which belong to the map. The sort has to be stable to leave sections of equal size in
        // the map's order.
        std::iota(m_rows.begin(), m_rows.end(), 0u);
        const std::vector<MemorySection>& sections = map.GetSections();
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [&sections](unsigned a, unsigned b) { return sections[a].size > sections[b].size; });
    }

    // A row out of range gives 0, which is also a valid position, so a caller has to check the row
    // itself if it needs to tell the two apart.
    unsigned Section(unsigned row) const { return row < m_rows.size() ? m_rows[row] : 0; }

    unsigned GetRowCount() const override { return static_cast<unsigned>(m_rows.size()); }

    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        if (row >= m_rows.size())
            return;
        const MemorySection& section = m_map.GetSections()[m_rows[row]];
        switch (column)
        {
        case SizeSection:
            AppendWide(out, m_elf.GetSectionName(section.index));
            break;
        case SizeKind:
            out += MemoryKindName(section.kind);
            break;
        case SizeAddress:
            AppendHex8(out, section.address);
            break;
        case SizeLoadAddress:
            AppendHex8(out, section.loadAddress);
            break;
        case SizeSize:
            AppendHex8(out, section.size);
            break;
        case SizeBytes:
            AppendDecimal(out, section.size);
            break;
        case SizeRegion:
            // A section outside the regions leaves this cell and its share empty.
            if (section.region != NoRegion)
                out += RegionName(section.region);
            break;
        case SizeShare:
            if (section.region != NoRegion)
                AppendTenths(out, m_map.ShareOfRegion(m_rows[row]));
            break;
        case SizeSegment:
            // A negative segment means that no segment holds the section; the cell stays empty,
            // and GetSortNumber puts such rows last.
            if (section.segment >= 0)
            {
                out += L"Segment ";
                AppendDecimal(out, static_cast<unsigned>(section.segment));
            }
            break;
        default:
            break;
        }
    }

    uint64_t GetSortNumber(unsigned row, unsigned column) const override
    {
        if (row >= m_rows.size())
            return 0;
        const MemorySection& section = m_map.GetSections()[m_rows[row]];
        switch (column)
        {
        case SizeAddress:
            return section.address;
        case SizeLoadAddress:
            return section.loadAddress;
        // The two size columns differ only in notation, hexadecimal and decimal, so they sort by
        // the same number.
        case SizeSize:
        case SizeBytes:
            return section.size;
        case SizeRegion:
            return section.region;
        case SizeShare:
            return m_map.ShareOfRegion(m_rows[row]);
        case SizeSegment:
            // Sections outside every PT_LOAD after the last segment.
            return section.segment < 0 ? uint64_t(1) << 32 : uint64_t(section.segment);
        default:
            return 0;
        }
    }

    bool HasAddresses() const override { return true; }
    bool GetAddressSpan(unsigned row, AddressSpan& span) const override
    {
        if (row >= m_rows.size())
            return false;
        const MemorySection& section = m_map.GetSections()[m_rows[row]];
        span.start = section.address;
        span.size = section.size;
        return true;
    }
    // The second place where a section's bytes lie, at its load address. Only a section with a
    // copy has one; for the others the caller gets false and span is left untouched.
    bool GetCopySpan(unsigned row, AddressSpan& span) const override
    {
        if (row >= m_rows.size() || !m_map.GetSections()[m_rows[row]].HasCopy())
            return false;
        const MemorySection& section = m_map.GetSections()[m_rows[row]];
        span.start = section.loadAddress;
        span.size = section.size;
        return true;
    }
    // At a section's address from the index, else in a load copy, as the
    // picture draws it: the rule's own search of the copies.
    bool FindAddressRow(uint32_t address, unsigned rows, unsigned& row, CWorkSteps& steps) const override
    {
        return m_addressRows.Find(*this, address, rows, row, steps) ||
               CTableModel::FindAddressRow(address, rows, row, steps);
    }
    std::wstring GetAddressName(unsigned row) const override { return GetCellText(row, SizeSection); }

private:
    const CMemoryMap& m_map;
    std::vector<unsigned> m_rows;
    CAddressRows m_addressRows;
};

// The values index SymbolColumns, so both lists must keep the same order.
enum SymbolColumn
{
    SymbolName,
    SymbolAddress,
    SymbolSize,
    SymbolBytes,
    SymbolShare
};

const TableColumn SymbolColumns[] = {
    {L"Name", SortKind::Text},           {L"Address", SortKind::Number},          {L"Size", SortKind::Number},
    {L"Size (Bytes)", SortKind::Number}, {L"Share of Section", SortKind::Number},
};

// The name alone does not decide: a symbol that starts with '$' but has a size or a type is still
// listed. The length is tested before name[0] is read, as the name may be empty.
bool IsMappingSymbol(const ELFSYMBOL& symbol, const char* name, size_t length)
{
    return symbol.st_size == 0 && ElfSymbolType(symbol.st_info) == ElfSymbolTypeNone && length != 0 && name[0] == '$';
}

} // namespace

unsigned SectionOfSizeRow(const CTableModel& table, unsigned row)
{
    // The cast is unchecked, so table must be one made by MakeSectionSizeTable; any other model
    // here is undefined behaviour.
    return static_cast<const CSectionSizeTable&>(table).Section(row);
}

std::unique_ptr<CTableModel> MakeSectionSizeTable(const CELF& elf, const CMemoryMap& map)
{
    return std::unique_ptr<CTableModel>(new CSectionSizeTable(elf, map));
}

// What the table keeps between calls. The vectors indices and entries run in parallel, one element
// per row, and demangledNames joins them while demangled is set, so a change of row order would
// have to move all of them together.
struct CSectionSymbolTable::Impl
{
    Impl(const CELF& elf, const char* name)
        : symbols(elf, name)
        , source(name)
    {
    }
    CSymbolTable symbols;
    // Points to one of the name constants of CSymbolTable, not to a copy.
    const char* source;
    uint32_t sectionSize = 0;
    // Set for ARM files, where bit 0 of a function's value marks Thumb code and is not part of the
    // address.
    bool arm = false;
    // Row -> symbol index, and each row's symbol copied out (16 bytes a row).
    std::vector<unsigned> indices;
    std::vector<ELFSYMBOL> entries;
    bool demangled = false;
    std::vector<std::string> demangledNames; // only while demangled; empty: as in the file
    CAddressRows addressRows;
};

CSectionSymbolTable::CSectionSymbolTable(const CELF& elf, unsigned section)
{
    const char* source = CSymbolTable::SymbolTableName;
    // A symbol table with no entries counts the same as a missing one, and the dynamic symbols are
    // used instead.
    if (CSymbolTable(elf, source).GetCount() == 0)
        source = CSymbolTable::DynamicSymbolTableName;
    m_impl.reset(new Impl(elf, source));
    Impl& impl = *m_impl;
    const ELFSECTIONHEADER* header = elf.GetSectionHeader(section);
    // With no such section the table stays empty, and both the section size and the unaccounted
    // bytes stay 0.
    if (header == nullptr)
        return;
    impl.sectionSize = header->sh_size;
    impl.arm = elf.GetHeader()->e_machine == ElfMachineArm;
    // Symbol values are offsets into the section in a relocatable file,
    // addresses elsewhere.
    const uint64_t base = elf.GetHeader()->e_type == ElfTypeRelocatable ? 0 : header->sh_addr;

    const unsigned count = impl.symbols.GetCount();
    // Section indices past SHN_LORESERVE are not in st_shndx but in the
    // table's SHT_SYMTAB_SHNDX section, for symbols of SHN_XINDEX.
    for (unsigned i = 0; i < count; ++i)
    {
        const ELFSYMBOL symbol = impl.symbols.GetSymbol(i);
        const uint8_t type = ElfSymbolType(symbol.st_info);
        // Reserved indices such as SHN_ABS (0xfff1) are no section numbers. Without this test an
        // absolute symbol could be taken for one of section 0xfff1 in a file with that many
        // sections. SHN_XINDEX is let through, because GetSectionIndex finds the real number for
        // it.
        const bool reserved =
            symbol.st_shndx >= ElfSectionIndexLowReserve && symbol.st_shndx != ElfSectionIndexExtended;
        if (reserved || impl.symbols.GetSectionIndex(i, symbol) != section || type == ElfSymbolTypeSection ||
            type == ElfSymbolTypeFile)
            continue;
        const char* name = nullptr;
        size_t length = 0;
        impl.symbols.GetNameBytes(i, name, length);
        if (IsMappingSymbol(symbol, name, length))
            continue;
        impl.indices.push_back(i);
        impl.entries.push_back(symbol);
    }
    // Sort a list of positions first and then apply it to both vectors, so that a symbol and its
    // index in the file end up in the same row.
    std::vector<unsigned> order(impl.indices.size());
    std::iota(order.begin(), order.end(), 0u);
    const std::vector<ELFSYMBOL>& entries = impl.entries;
    // Symbols of equal size follow by value, and those that share the value too, such as aliases,
    // keep the order of the symbol table.
    std::stable_sort(order.begin(), order.end(), [&entries](unsigned a, unsigned b) {
        if (entries[a].st_size != entries[b].st_size)
            return entries[a].st_size > entries[b].st_size;
        return entries[a].st_value < entries[b].st_value;
    });
    std::vector<unsigned> indices(order.size());
    std::vector<ELFSYMBOL> sorted(order.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        indices[i] = impl.indices[order[i]];
        sorted[i] = entries[order[i]];
    }
    impl.indices.swap(indices);
    impl.entries.swap(sorted);

    // The bytes the symbols cover, each cut to the section, overlaps once.
    std::vector<std::pair<uint64_t, uint64_t>> covered;
    covered.reserve(impl.entries.size());
    for (const ELFSYMBOL& symbol : impl.entries)
    {
        uint64_t value = symbol.st_value;
        // Clear the Thumb bit, or a function at offset 0x100 would seem to start at 0x101 and
        // leave its first byte uncovered.
        if (impl.arm && ElfSymbolType(symbol.st_info) == ElfSymbolTypeFunction)
            value &= ~uint64_t(1);
        // A symbol that starts before the section is left out of the count; the subtraction below
        // would wrap around for it.
        if (value < base)
            continue;
        const uint64_t start = value - base;
        // The sum is made in 64 bits, so a huge st_size cannot wrap and slip under the section's
        // end. Symbols without a size, or starting past the end, give an empty piece and are
        // dropped.
        const uint64_t end = std::min<uint64_t>(start + symbol.st_size, impl.sectionSize);
        if (start < end)
            covered.push_back({start, end});
    }
    // Sorted by start, the pieces can be merged in one pass that remembers only how far the cover
    // has reached.
    std::sort(covered.begin(), covered.end());
    uint64_t total = 0;
    uint64_t reached = 0;
    for (const auto& piece : covered)
    {
        // Count only what lies beyond the bytes already reached. In a section of 0x20 bytes, the
        // pieces 0 to 0x10 and 8 to 0x18 add 0x10 and then 8, which leaves 8 bytes unaccounted
        // for.
        const uint64_t start = std::max(piece.first, reached);
        if (piece.second > start)
        {
            total += piece.second - start;
            reached = piece.second;
        }
    }
    // Cannot go below zero: no piece ends past the section and no byte is counted twice.
    m_unaccounted = impl.sectionSize - total;
}

CSectionSymbolTable::~CSectionSymbolTable() = default;

const char* CSectionSymbolTable::GetSourceName() const
{
    // An empty name tells that neither table had symbols, even though source still points to the
    // dynamic one.
    return m_impl->symbols.GetCount() != 0 ? m_impl->source : "";
}

unsigned CSectionSymbolTable::GetColumnCount() const
{
    return static_cast<unsigned>(sizeof(SymbolColumns) / sizeof(SymbolColumns[0]));
}

const wchar_t* CSectionSymbolTable::GetColumnHeader(unsigned column) const
{
    return column < GetColumnCount() ? SymbolColumns[column].header : L"";
}

SortKind CSectionSymbolTable::GetSortKind(unsigned column) const
{
    return column < GetColumnCount() ? SymbolColumns[column].sort : SortKind::Text;
}

unsigned CSectionSymbolTable::GetRowCount() const
{
    return static_cast<unsigned>(m_impl->indices.size());
}

void CSectionSymbolTable::AppendCellText(unsigned row, unsigned column, std::wstring& out) const
{
    const Impl& impl = *m_impl;
    if (row >= impl.indices.size())
        return;
    const ELFSYMBOL& symbol = impl.entries[row];
    switch (column)
    {
    case SymbolName:
        // An empty entry means that demangling left the name as it was, so it is read from the
        // file as usual.
        if (impl.demangled && !impl.demangledNames[row].empty())
            AppendWide(out, impl.demangledNames[row]);
        else
        {
            const char* name = nullptr;
            size_t length = 0;
            impl.symbols.GetNameBytes(impl.indices[row], name, length);
            AppendWide(out, name, length);
        }
        break;
    case SymbolAddress:
        AppendHex8(out, symbol.st_value);
        break;
    case SymbolSize:
        AppendHex8(out, symbol.st_size);
        break;
    case SymbolBytes:
        AppendDecimal(out, symbol.st_size);
        break;
    case SymbolShare:
        // A section of size 0 has no share to show, and the test also keeps the division below
        // from failing.
        if (impl.sectionSize != 0)
        {
            // Tenths of a percent, rounded to nearest by adding half the divisor: 2 bytes of 3
            // give (2000 + 1) / 3 = 667, shown as "66.7%". The product needs 64 bits, as sizes
            // from about 4.3 million bytes would overflow 32.
            const uint64_t tenths = (uint64_t(symbol.st_size) * 1000 + impl.sectionSize / 2) / impl.sectionSize;
            AppendDecimal(out, tenths / 10);
            out += L'.';
            out += static_cast<wchar_t>(L'0' + tenths % 10);
            out += L'%';
        }
        break;
    default:
        break;
    }
}

uint64_t CSectionSymbolTable::GetSortNumber(unsigned row, unsigned column) const
{
    const Impl& impl = *m_impl;
    if (row >= impl.indices.size())
        return 0;
    switch (column)
    {
    case SymbolAddress:
        return impl.entries[row].st_value;
    case SymbolSize:
    case SymbolBytes:
    // The share sorts by size, since the rows have the same section size as divisor; this also
    // orders shares that round to the same tenth.
    case SymbolShare:
        return impl.entries[row].st_size;
    default:
        return 0;
    }
}

bool CSectionSymbolTable::GetAddressSpan(unsigned row, AddressSpan& span) const
{
    const Impl& impl = *m_impl;
    if (row >= impl.indices.size() || !HoldsAddresses(impl.entries[row]))
        return false;
    span.start = impl.entries[row].st_value;
    const uint8_t type = ElfSymbolType(impl.entries[row].st_info);
    // The span starts at the real code address, so 0x08000101 becomes 0x08000100 and a lookup of
    // the first byte finds the function. The Address column still shows the value with its bit.
    if (impl.arm && (type == ElfSymbolTypeFunction || type == ElfSymbolTypeGnuIndirect))
        span.start &= ~1u;
    span.size = impl.entries[row].st_size;
    return true;
}

bool CSectionSymbolTable::FindAddressRow(uint32_t address, unsigned rows, unsigned& row, CWorkSteps& steps) const
{
    return m_impl->addressRows.Find(*this, address, rows, row, steps);
}

std::wstring CSectionSymbolTable::GetAddressName(unsigned row) const
{
    return GetCellText(row, SymbolName);
}

// Returns whether the views have to be redrawn, and false when the state asked for is already set.
bool CSectionSymbolTable::SetDemangled(bool demangled, CWorkSteps& steps)
{
    Impl& impl = *m_impl;
    if (demangled == impl.demangled)
        return false;
    if (!demangled)
    {
        impl.demangled = false;
        // Swapping with an empty vector gives the memory back, which clear() need not do.
        std::vector<std::string>().swap(impl.demangledNames);
        return true;
    }
    // The names are collected in a local vector and swapped in at the end, so an exception on the
    // way leaves the table as it was.
    std::vector<std::string> names(impl.indices.size());
    bool changed = false;
    for (size_t row = 0; row < impl.indices.size(); ++row)
    {
        steps.Step();
        const std::string name = impl.symbols.GetName(impl.indices[row]);
        if (!IsMangledName(name))
            continue;
        std::string shown = DemangleName(name);
        if (shown != name)
        {
            names[row].swap(shown);
            changed = true;
        }
    }
    impl.demangledNames.swap(names);
    impl.demangled = true;
    return changed;
}

std::wstring RegionName(unsigned region)
{
    // Widened before adding 1, so that the largest region number does not wrap to 0.
    std::wstring text = L"Region ";
    AppendDecimal(text, uint64_t(region) + 1);
    return text;
}

std::wstring BerkeleyLine(const CMemoryMap& map)
{
    const BerkeleyTotals& totals = map.GetTotals();
    std::wstring text = L"text ";
    AppendDecimal(text, totals.text);
    text += L"   data ";
    AppendDecimal(text, totals.data);
    text += L"   bss ";
    AppendDecimal(text, totals.bss);
    text += L"   dec ";
    AppendDecimal(text, totals.Total());
    text += L"   hex ";
    // size prints the sum in lower-case hexadecimal without a prefix.
    const uint64_t total = totals.Total();
    // The high half is written without leading zeros and the low half is then filled up to 8
    // digits, or its zeros would be lost: 0x100000abc gives "1" and "00000abc". Totals below 4 GiB
    // get no padding.
    if (total >> 32)
        AppendHexLower(text, static_cast<uint32_t>(total >> 32));
    std::wstring low;
    AppendHexLower(low, static_cast<uint32_t>(total));
    if (total >> 32)
        text.append(8 - low.size(), L'0');
    text += low;
    return text;
}

std::wstring RegionLine(const CMemoryMap& map, unsigned region)
{
    if (region >= map.GetRegions().size())
        return std::wstring();
    const MemoryRegion& r = map.GetRegions()[region];
    std::wstring text = RegionName(region);
    text += L"  ";
    AppendHex8(text, static_cast<uint32_t>(r.start));
    text += L" - ";
    // The end is exclusive but shown as the last byte: 0x080012C8 is printed as 0x080012C7.
    AppendHex8(text, static_cast<uint32_t>(r.end - 1));
    text += L": ";
    AppendDecimal(text, r.loaded);
    text += L" bytes loaded here, ";
    AppendDecimal(text, r.runs);
    text += L" bytes run here";
    return text;
}
