// The Section Table and Segment Table: one row per header, as readelf -S -W
// and readelf -l -W print them.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "elf/SegmentSections.h"
#include "views/ElfNames.h"
#include "views/TableCells.h"
#include "views/Tables.h"

namespace {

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

class CSectionTable : public CElfTableModel
{
public:
    explicit CSectionTable(const CELF& elf)
        : CElfTableModel(elf, SectionColumns)
    {
    }

    unsigned GetRowCount() const override { return m_elf.GetHeader()->e_shnum; }

    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        const ELFSECTIONHEADER* section = m_elf.GetSectionHeader(row);
        if (section == nullptr)
            return;
        const ELFHEADER& header = *m_elf.GetHeader();
        switch (column)
        {
        case SectionName:
            AppendWide(out, m_elf.GetSectionName(row));
            break;
        case SectionType:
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
            out += SectionFlagLetters(header.e_machine, header.e_ident[ElfIdentOsAbi], section->sh_flags);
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
        if (section == nullptr || (section->sh_flags & ElfSectionFlagAlloc) == 0)
            return false;
        span.start = section->sh_addr;
        span.size = section->sh_size;
        return true;
    }
    std::wstring GetAddressName(unsigned row) const override { return GetCellText(row, SectionName); }
};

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

class CSegmentTable : public CElfTableModel
{
public:
    explicit CSegmentTable(const CELF& elf)
        : CElfTableModel(elf, SegmentColumns)
    {
    }

    unsigned GetRowCount() const override { return m_elf.GetHeader()->e_phnum; }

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
            out += (segment->p_flags & ElfSegmentFlagRead) ? L'R' : L' ';
            out += (segment->p_flags & ElfSegmentFlagWrite) ? L'W' : L' ';
            out += (segment->p_flags & ElfSegmentFlagExecute) ? L'E' : L' ';
            break;
        case SegmentAlignment:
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
    bool GetAddressSpan(unsigned row, AddressSpan& span) const override
    {
        const ELFPROGRAMHEADER* segment = m_elf.GetProgramHeader(row);
        if (segment == nullptr)
            return false;
        span.start = segment->p_vaddr;
        span.size = segment->p_memsz;
        return true;
    }
    std::wstring GetAddressName(unsigned row) const override
    {
        std::wstring name = L"Segment ";
        AppendDecimal(name, row);
        return name;
    }

private:
    // The sections whose key (file offset, or address) lies in a range, by
    // binary search, so that a cell costs the sections near its segment
    // rather than all of them: 65,535 segments over 65,535 sections would
    // otherwise cost 4e9 checks for a sort or a copy.
    struct Keyed
    {
        uint64_t key;
        unsigned index;
        bool operator<(const Keyed& other) const { return key < other.key; }
    };

    void BuildIndex() const
    {
        m_indexed = true;
        const unsigned count = m_elf.GetHeader()->e_shnum;
        for (unsigned i = 1; i < count; ++i)
        {
            const ELFSECTIONHEADER& section = *m_elf.GetSectionHeader(i);
            if (section.sh_type != ElfSectionNoBits)
                m_byOffset.push_back({section.sh_offset, i});
            else if ((section.sh_flags & ElfSectionFlagAlloc) != 0)
                m_byAddress.push_back({section.sh_addr, i});
            else
                m_unplaced.push_back(i); // checked against every segment
        }
        std::sort(m_byOffset.begin(), m_byOffset.end());
        std::sort(m_byAddress.begin(), m_byAddress.end());
    }

    using Range = std::pair<std::vector<Keyed>::const_iterator, std::vector<Keyed>::const_iterator>;
    static Range InRange(const std::vector<Keyed>& keyed, uint64_t first, uint64_t last)
    {
        return {std::lower_bound(keyed.begin(), keyed.end(), Keyed{first, 0}),
                std::upper_bound(keyed.begin(), keyed.end(), Keyed{last, 0})};
    }

    // Section 0 is left out, as readelf leaves it out. A section held lies
    // inside the segment's file range (or, without file bytes, its memory
    // range), ends included.
    void AppendSections(const ELFPROGRAMHEADER& segment, std::wstring& out) const
    {
        if (!m_indexed)
            BuildIndex();
        const Range byOffset = InRange(m_byOffset, segment.p_offset, uint64_t(segment.p_offset) + segment.p_filesz);
        const Range byAddress = InRange(m_byAddress, segment.p_vaddr, uint64_t(segment.p_vaddr) + segment.p_memsz);
        const size_t near = m_unplaced.size() + static_cast<size_t>(byOffset.second - byOffset.first) +
                            static_cast<size_t>(byAddress.second - byAddress.first);
        unsigned shown = 0;
        const auto append = [&](unsigned i) {
            if (!SegmentHoldsSection(segment, *m_elf.GetSectionHeader(i)))
                return true;
            if (shown > 0)
                out += L' ';
            // A cell stays readable: no real segment holds this many.
            if (shown == kMaxSectionsShown)
            {
                out += L"...";
                return false;
            }
            ++shown;
            AppendWide(out, m_elf.GetSectionName(i));
            return true;
        };
        if (near <= 4 * kMaxSectionsShown)
        {
            std::vector<unsigned> candidates = m_unplaced;
            for (const Range& range : {byOffset, byAddress})
                for (auto it = range.first; it != range.second; ++it)
                    candidates.push_back(it->index);
            std::sort(candidates.begin(), candidates.end());
            for (unsigned i : candidates)
                if (!append(i))
                    return;
            return;
        }
        // Very many near it (sections piled on one offset): in index order,
        // up to the last one shown rather than sorting them all.
        const unsigned count = m_elf.GetHeader()->e_shnum;
        for (unsigned i = 1; i < count; ++i)
            if (!append(i))
                return;
    }

    static constexpr unsigned kMaxSectionsShown = 512;
    mutable bool m_indexed = false;
    mutable std::vector<Keyed> m_byOffset;
    mutable std::vector<Keyed> m_byAddress;
    mutable std::vector<unsigned> m_unplaced;
};

} // namespace

std::unique_ptr<CTableModel> MakeSectionTable(const CELF& elf)
{
    return std::make_unique<CSectionTable>(elf);
}

std::unique_ptr<CTableModel> MakeSegmentTable(const CELF& elf)
{
    return std::make_unique<CSegmentTable>(elf);
}
