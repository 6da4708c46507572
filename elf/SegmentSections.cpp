#include "elf/SegmentSections.h"

#include <algorithm>
#include <cstddef>

#include "elf/Elf.h"
#include "elf/ElfConstants.h"

namespace {

bool HoldsAllocatedOnly(uint32_t type)
{
    return type == ElfSegmentLoad || type == ElfSegmentDynamic || type == ElfSegmentGnuEhFrame ||
           type == ElfSegmentGnuStack || type == ElfSegmentGnuRelro || type == ElfSegmentGnuSframe ||
           (type >= ElfSegmentGnuMbindLow && type <= ElfSegmentGnuMbindHigh);
}

} // namespace

bool SegmentHoldsSection(const ELFPROGRAMHEADER& segment, const ELFSECTIONHEADER& section)
{
    const bool tls = (section.sh_flags & ElfSectionFlagTls) != 0;
    const bool alloc = (section.sh_flags & ElfSectionFlagAlloc) != 0;
    const bool nobits = section.sh_type == ElfSectionNoBits;
    const uint32_t type = segment.p_type;

    if (tls ? !(type == ElfSegmentTls || type == ElfSegmentGnuRelro || type == ElfSegmentLoad)
            : (type == ElfSegmentTls || type == ElfSegmentProgramHeaders))
        return false;
    if (!alloc && HoldsAllocatedOnly(type))
        return false;

    // A .tbss occupies memory only in the TLS template, and is listed there
    // alone.
    if (tls && nobits && type != ElfSegmentTls)
        return false;
    const uint64_t size = section.sh_size;
    // In 64 bits: "size - 1" of an empty segment is then larger than any
    // offset, and no sum wraps.
    const uint64_t fileSize = segment.p_filesz;
    const uint64_t memorySize = segment.p_memsz;
    if (!nobits)
    {
        if (section.sh_offset < segment.p_offset)
            return false;
        const uint64_t into = section.sh_offset - segment.p_offset;
        if (into > fileSize - 1 || into + size > fileSize)
            return false;
    }
    if (alloc)
    {
        if (section.sh_addr < segment.p_vaddr)
            return false;
        const uint64_t into = section.sh_addr - segment.p_vaddr;
        if (into > memorySize - 1 || into + size > memorySize)
            return false;
    }
    // No empty section at either edge of a DYNAMIC or NOTE segment.
    if ((type == ElfSegmentDynamic || type == ElfSegmentNote) && section.sh_size == 0 && memorySize != 0)
    {
        const bool insideFile =
            nobits || (section.sh_offset > segment.p_offset && section.sh_offset - segment.p_offset < fileSize);
        const bool insideMemory =
            !alloc || (section.sh_addr > segment.p_vaddr && section.sh_addr - segment.p_vaddr < memorySize);
        if (!insideFile || !insideMemory)
            return false;
    }
    return true;
}

namespace {

// What SegmentHoldsSection reads of a section, besides the key it is found by.
bool SamePlacement(const ELFSECTIONHEADER& a, const ELFSECTIONHEADER& b)
{
    const uint32_t flags = ElfSectionFlagAlloc | ElfSectionFlagTls;
    return a.sh_offset == b.sh_offset && a.sh_addr == b.sh_addr && a.sh_size == b.sh_size &&
           (a.sh_type == ElfSectionNoBits) == (b.sh_type == ElfSectionNoBits) &&
           (a.sh_flags & flags) == (b.sh_flags & flags);
}

} // namespace

CSegmentSections::CSegmentSections(const CELF& elf)
    : m_elf(elf)
{
    // Sections in a row of one placement are one run: a hostile table
    // repeats one header, and those past the end of the file all read as
    // zeros. Runs are sorted, not sections, which keeps the sort cheap for
    // piles.
    const unsigned count = elf.GetSectionCount();
    for (unsigned i = 1; i < count; ++i)
    {
        const ELFSECTIONHEADER& section = *elf.GetSectionHeader(i);
        std::vector<Run>* runs = &m_unplaced;
        uint64_t key = 0;
        if (section.sh_type != ElfSectionNoBits)
        {
            runs = (section.sh_flags & ElfSectionFlagAlloc) != 0 ? &m_byOffset : &m_unallocatedByOffset;
            key = section.sh_offset;
        }
        else if ((section.sh_flags & ElfSectionFlagAlloc) != 0)
        {
            runs = &m_byAddress;
            key = section.sh_addr;
        }
        if (i > 1 && SamePlacement(section, *elf.GetSectionHeader(i - 1)))
            ++runs->back().count;
        else
            runs->push_back({key, i, 1});
    }
    // Linkers lay sections out in index order: the runs are mostly sorted
    // already, and looking costs less than sorting.
    const auto before = [](const Run& a, const Run& b) {
        return a.key < b.key || (a.key == b.key && a.first < b.first);
    };
    for (std::vector<Run>* runs : {&m_byOffset, &m_unallocatedByOffset, &m_byAddress, &m_unplaced})
        if (!std::is_sorted(runs->begin(), runs->end(), before))
            std::sort(runs->begin(), runs->end(), before);
}

std::vector<unsigned> CSegmentSections::Find(const ELFPROGRAMHEADER& segment, unsigned limit, bool& more) const
{
    more = false;
    std::vector<unsigned> held;
    unsigned checks = 0;
    // The lowest indices of a run are the ones that can be shown; what is
    // gathered is cut back to the limit as it grows, so that the work and
    // the memory follow the runs checked, not the sections in them.
    const auto check = [&](const Run& run) {
        if (checks == MaxChecks)
        {
            more = true;
            return false;
        }
        ++checks;
        if (!SegmentHoldsSection(segment, *m_elf.GetSectionHeader(run.first)))
            return true;
        const unsigned taken = run.count < limit ? run.count : limit;
        if (taken < run.count)
            more = true;
        for (unsigned n = 0; n < taken; ++n)
            held.push_back(run.first + n);
        if (held.size() > 2 * static_cast<std::size_t>(limit) + 64)
        {
            std::sort(held.begin(), held.end());
            held.resize(limit);
            more = true;
        }
        return true;
    };
    // A section held starts inside the segment's file range (or, without
    // file bytes, its memory range), ends included.
    const auto range = [&](const std::vector<Run>& runs, uint64_t first, uint64_t size) {
        const auto begin = std::lower_bound(runs.begin(), runs.end(), first,
                                            [](const Run& run, uint64_t key) { return run.key < key; });
        const auto end = std::upper_bound(begin, runs.end(), first + size,
                                          [](uint64_t key, const Run& run) { return key < run.key; });
        for (auto it = begin; it != end; ++it)
            if (!check(*it))
                return false;
        return true;
    };
    // Segments of the loaded image hold no section that is not loaded: a
    // LOAD segment costs nothing for the debug sections inside its range.
    const bool allocatedOnly = HoldsAllocatedOnly(segment.p_type);
    if (range(m_byOffset, segment.p_offset, segment.p_filesz) &&
        (allocatedOnly || range(m_unallocatedByOffset, segment.p_offset, segment.p_filesz)) &&
        range(m_byAddress, segment.p_vaddr, segment.p_memsz) && !allocatedOnly)
        for (const Run& run : m_unplaced)
            if (!check(run))
                break;
    std::sort(held.begin(), held.end());
    if (held.size() > limit)
    {
        held.resize(limit);
        more = true;
    }
    return held;
}
