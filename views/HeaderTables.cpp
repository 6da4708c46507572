// The Section Table and Segment Table: one row per header, as readelf -S -W
// and readelf -l -W print them.
#include <cstdint>
#include <memory>
#include <vector>

#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "elf/SegmentSections.h"
#include "elf/ElfNames.h"
#include "views/AddressLookup.h"
#include "views/ElfTableModel.h"
#include "views/Tables.h"

namespace {

// The values index SectionColumns, so both must keep the same order: a column added in only one of
// them would put texts under the wrong header and sort them by the wrong kind.
enum SectionColumn
{
    SectionNr,
    SectionName,
    SectionType,
    SectionAddress,
    SectionOffset,
    SectionSize,
    SectionEntrySize,
    SectionFlags,
    SectionLink,
    SectionInfo,
    SectionAlignment
};

const TableColumn SectionColumns[] = {
    {L"Nr", SortKind::Number},         {L"Name", SortKind::Text},        {L"Type", SortKind::Text},
    {L"Address", SortKind::Number},    {L"Offset", SortKind::Number},    {L"Size", SortKind::Number},
    {L"Entry Size", SortKind::Number}, {L"Flags", SortKind::Text},       {L"Link", SortKind::Number},
    {L"Info", SortKind::Number},       {L"Alignment", SortKind::Number},
};

// One row per section header, read from the image at each call rather than copied. AppendCellText
// takes its plain numbers from GetSortNumber, so what a cell shows and what it sorts by cannot
// drift apart.
class CSectionTable : public CElfTableModel
{
public:
    explicit CSectionTable(const CELF& elf)
        : CElfTableModel(elf, SectionColumns)
    {
    }

    unsigned GetRowCount() const override { return m_elf.GetSectionCount(); }

    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        const ELFSECTIONHEADER* section = m_elf.GetSectionHeader(row);
        // A row without a header leaves its cell empty; GetSortNumber answers 0 for it and
        // GetAddressSpan reports no span.
        if (section == nullptr)
            return;
        const ELFHEADER& header = *m_elf.GetHeader();
        switch (column)
        {
        case SectionName:
            AppendWide(out, m_elf.GetSectionName(row));
            break;
        case SectionType:
            // Processor-specific types reuse the same numbers on different machines, so the name
            // depends on e_machine. A type without a name shows its number instead: 0x1234 becomes
            // 0x00001234.
            if (const char* name = SectionTypeName(header.e_machine, section->sh_type))
                AppendWide(out, name, std::char_traits<char>::length(name));
            else
                AppendHex8(out, section->sh_type);
            break;
        case SectionAddress:
        case SectionOffset:
        case SectionSize:
        case SectionEntrySize:
            AppendHex8(out, static_cast<uint32_t>(GetSortNumber(row, column)));
            break;
        case SectionFlags:
            AppendWide(out, SectionFlagLetters(header.e_machine, header.e_ident[ElfIdentOsAbi], section->sh_flags));
            break;
        case SectionNr:
        case SectionLink:
        case SectionInfo:
        case SectionAlignment:
            AppendDecimal(out, GetSortNumber(row, column));
            break;
        default:
            break;
        }
    }

    // Serves both sorting and the text of the numeric columns. A column declared SortKind::Number
    // needs a case here: without one it falls to the default and sorts as 0 in each row, and a
    // cell that takes its text from here shows 0 as well.
    uint64_t GetSortNumber(unsigned row, unsigned column) const override
    {
        const ELFSECTIONHEADER* section = m_elf.GetSectionHeader(row);
        if (section == nullptr)
            return 0;
        switch (column)
        {
        case SectionNr:
            return row;
        case SectionAddress:
            return section->sh_addr;
        case SectionOffset:
            return section->sh_offset;
        case SectionSize:
            return section->sh_size;
        case SectionEntrySize:
            return section->sh_entsize;
        case SectionLink:
            return section->sh_link;
        case SectionInfo:
            return section->sh_info;
        case SectionAlignment:
            return section->sh_addralign;
        default:
            return 0;
        }
    }

    bool HasAddresses() const override { return true; }
    bool GetAddressSpan(unsigned row, AddressSpan& span) const override
    {
        const ELFSECTIONHEADER* section = m_elf.GetSectionHeader(row);
        // A section without the alloc flag takes no memory when the program runs, and its sh_addr
        // is normally 0. Without this test a debug section of 0x500 bytes at address 0 would claim
        // address 0x100.
        if (section == nullptr || (section->sh_flags & ElfSectionFlagAlloc) == 0)
            return false;
        span.start = section->sh_addr;
        span.size = section->sh_size;
        return true;
    }
    bool FindAddressRow(uint32_t address, unsigned rows, unsigned& row, CWorkSteps& steps) const override
    {
        return m_addressRows.Find(*this, address, rows, row, steps);
    }
    // The name given for an address is the text of the Name cell, so both read alike.
    std::wstring GetAddressName(unsigned row) const override { return GetCellText(row, SectionName); }

private:
    CAddressRows m_addressRows;
};

// Paired with SegmentColumns by position, so the two must change together.
enum SegmentColumn
{
    SegmentNr,
    SegmentType,
    SegmentOffset,
    SegmentVirtualAddress,
    SegmentPhysicalAddress,
    SegmentFileSize,
    SegmentMemorySize,
    SegmentFlags,
    SegmentAlignment,
    SegmentSections
};

const TableColumn SegmentColumns[] = {
    {L"Nr", SortKind::Number},
    {L"Type", SortKind::Text},
    {L"Offset", SortKind::Number},
    {L"Virtual Address", SortKind::Number},
    {L"Physical Address", SortKind::Number},
    {L"File Size", SortKind::Number},
    {L"Memory Size", SortKind::Number},
    {L"Flags", SortKind::Text},
    {L"Alignment", SortKind::Number},
    {L"Sections", SortKind::Text},
};

// One row per program header, built on the same split as the section table: GetSortNumber supplies
// the numbers, AppendCellText their format. The Sections column is the costly one, as m_sections
// has to find which sections lie in the segment each time a cell is written.
class CSegmentTable : public CElfTableModel
{
public:
    explicit CSegmentTable(const CELF& elf)
        : CElfTableModel(elf, SegmentColumns)
        , m_sections(elf)
    {
    }

    unsigned GetRowCount() const override { return m_elf.GetProgramCount(); }

    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        const ELFPROGRAMHEADER* segment = m_elf.GetProgramHeader(row);
        if (segment == nullptr)
            return;
        switch (column)
        {
        case SegmentNr:
            AppendDecimal(out, row);
            break;
        case SegmentType:
            if (const char* name = SegmentTypeName(m_elf.GetHeader()->e_machine, segment->p_type))
                AppendWide(out, name, std::char_traits<char>::length(name));
            else
                AppendHex8(out, segment->p_type);
            break;
        case SegmentOffset:
        case SegmentVirtualAddress:
        case SegmentPhysicalAddress:
        case SegmentFileSize:
        case SegmentMemorySize:
            AppendHex8(out, static_cast<uint32_t>(GetSortNumber(row, column)));
            break;
        case SegmentFlags:
            // Each flag keeps its own place, with a blank where it is not set, so the letters line
            // up down the column: a segment that can be read and executed but not written shows "R
            // E".
            out += (segment->p_flags & ElfSegmentFlagRead) ? L'R' : L' ';
            out += (segment->p_flags & ElfSegmentFlagWrite) ? L'W' : L' ';
            out += (segment->p_flags & ElfSegmentFlagExecute) ? L'E' : L' ';
            break;
        case SegmentAlignment:
            // Written as short hexadecimal, unlike the decimal alignment of the section table:
            // 4096 is "0x1000" here and "4096" there. Sorting still uses the number.
            AppendHexShort(out, segment->p_align);
            break;
        case SegmentSections:
            AppendSections(*segment, out);
            break;
        default:
            break;
        }
    }

    uint64_t GetSortNumber(unsigned row, unsigned column) const override
    {
        const ELFPROGRAMHEADER* segment = m_elf.GetProgramHeader(row);
        if (segment == nullptr)
            return 0;
        switch (column)
        {
        case SegmentNr:
            return row;
        case SegmentOffset:
            return segment->p_offset;
        case SegmentVirtualAddress:
            return segment->p_vaddr;
        case SegmentPhysicalAddress:
            return segment->p_paddr;
        case SegmentFileSize:
            return segment->p_filesz;
        case SegmentMemorySize:
            return segment->p_memsz;
        case SegmentAlignment:
            return segment->p_align;
        default:
            return 0;
        }
    }

    bool HasAddresses() const override { return true; }
    // Each segment with a header has a span, whatever its type. Segments may overlap, for instance
    // a read-only-after-relocation range inside a loadable one, so more than one row can cover an
    // address.
    bool GetAddressSpan(unsigned row, AddressSpan& span) const override
    {
        const ELFPROGRAMHEADER* segment = m_elf.GetProgramHeader(row);
        if (segment == nullptr)
            return false;
        span.start = segment->p_vaddr;
        // The size in memory, not in the file, so that zero-filled data at the end is covered:
        // with p_vaddr 0x20000, p_filesz 0x100 and p_memsz 0x300 the span reaches up to 0x202FF.
        span.size = segment->p_memsz;
        return true;
    }
    std::wstring GetAddressName(unsigned row) const override
    {
        // ELF gives segments no names, so the row number stands in, the same one the Nr column
        // shows: row 2 is "Segment 2".
        std::wstring name = L"Segment ";
        AppendDecimal(name, row);
        return name;
    }
    bool FindAddressRow(uint32_t address, unsigned rows, unsigned& row, CWorkSteps& steps) const override
    {
        return m_addressRows.Find(*this, address, rows, row, steps);
    }

private:
    // Section 0 is left out, as readelf leaves it out; a cell stays readable
    // and bounded: no real segment holds this many.
    void AppendSections(const ELFPROGRAMHEADER& segment, std::wstring& out) const
    {
        // Set by Find when the list it returns is not the whole of it; the cell then ends in an
        // ellipsis.
        bool more = false;
        const std::vector<unsigned> held = m_sections.Find(segment, MaxSectionsShown, more);
        for (size_t i = 0; i < held.size(); ++i)
        {
            // The blank goes before each name but the first, so the cell has none at either end:
            // two sections give ".text .rodata".
            if (i > 0)
                out += L' ';
            AppendWide(out, m_elf.GetSectionName(held[i]));
        }
        // The ellipsis gets a blank only when a name stands before it.
        if (more)
            out += held.empty() ? L"..." : L" ...";
    }

    // An ELF file can declare tens of thousands of sections, and the text is put together again at
    // each request for the cell, so the limit bounds both its length and the name lookups.
    static constexpr unsigned MaxSectionsShown = 512;
    CAddressRows m_addressRows;
    CSegmentSections m_sections;
};

} // namespace

// The table keeps a reference to elf and reads it for each cell, so elf must outlive the table.
// The same holds for MakeSegmentTable.
std::unique_ptr<CTableModel> MakeSectionTable(const CELF& elf)
{
    return std::make_unique<CSectionTable>(elf);
}

std::unique_ptr<CTableModel> MakeSegmentTable(const CELF& elf)
{
    return std::make_unique<CSegmentTable>(elf);
}
