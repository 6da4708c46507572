/*
 * Decides whether a segment holds a section, and lists a segment's sections without testing the
 * whole table. The constructor sorts sections with file bytes by offset and allocated NOBITS
 * sections by address, and sets the others aside. Find takes candidates from those lists and
 * leaves the decision to SegmentHoldsSection, so its ranges may be wider than the answer but must
 * not be narrower. The CELF is held by reference and must outlive the CSegmentSections object.
 */
#include "elf/SegmentSections.h"

#include <algorithm>

#include "elf/Elf.h"
#include "elf/ElfConstants.h"

bool SegmentHoldsSection(const ELFPROGRAMHEADER& segment, const ELFSECTIONHEADER& section)
{
    const bool tls = (section.sh_flags & ElfSectionFlagTls) != 0;
    const bool alloc = (section.sh_flags & ElfSectionFlagAlloc) != 0;
    const bool nobits = section.sh_type == ElfSectionNoBits;
    const uint32_t type = segment.p_type;

    if (tls ? !(type == ElfSegmentTls || type == ElfSegmentGnuRelro || type == ElfSegmentLoad)
            : (type == ElfSegmentTls || type == ElfSegmentProgramHeaders))
        return false;
    // These segment types refuse sections that are not allocated. Others, such as NOTE, can still
    // hold one by its file range alone, since the address test below is skipped for it.
    if (!alloc && (type == ElfSegmentLoad || type == ElfSegmentDynamic || type == ElfSegmentGnuEhFrame ||
                   type == ElfSegmentGnuStack || type == ElfSegmentGnuRelro || type == ElfSegmentGnuSframe ||
                   (type >= ElfSegmentGnuMbindLow && type <= ElfSegmentGnuMbindHigh)))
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
        // Cannot wrap after the test above. For a segment of 0x100 file bytes at 0x1000, a section
        // at 0x10F0 fits with size 0x10 but not 0x11, and an empty one at 0x1100 is refused
        // because 0x100 > 0xFF. With no file bytes, an empty section at 0x1000 is accepted.
        const uint64_t into = section.sh_offset - segment.p_offset;
        if (into > fileSize - 1 || into + size > fileSize)
            return false;
    }
    if (alloc)
    {
        if (section.sh_addr < segment.p_vaddr)
            return false;
        // The only range test for an allocated NOBITS section, which may therefore lie past the
        // segment's file bytes, as .bss does.
        const uint64_t into = section.sh_addr - segment.p_vaddr;
        if (into > memorySize - 1 || into + size > memorySize)
            return false;
    }
    // No empty section at either edge of a DYNAMIC or NOTE segment.
    if ((type == ElfSegmentDynamic || type == ElfSegmentNote) && section.sh_size == 0 && memorySize != 0)
    {
        // A section without file bytes passes the file half, and one that is not allocated passes
        // the memory half. The strict comparison is what refuses the starting edge.
        const bool insideFile =
            nobits || (section.sh_offset > segment.p_offset && section.sh_offset - segment.p_offset < fileSize);
        const bool insideMemory =
            !alloc || (section.sh_addr > segment.p_vaddr && section.sh_addr - segment.p_vaddr < memorySize);
        if (!insideFile || !insideMemory)
            return false;
    }
    return true;
}

CSegmentSections::CSegmentSections(const CELF& elf)
    : m_elf(elf)
{
    const unsigned count = elf.GetHeader()->e_shnum;
    for (unsigned i = 1; i < count; ++i)
    {
        const ELFSECTIONHEADER& section = *elf.GetSectionHeader(i);
        if (section.sh_type != ElfSectionNoBits)
            m_byOffset.push_back({section.sh_offset, i});
        else if ((section.sh_flags & ElfSectionFlagAlloc) != 0)
            m_byAddress.push_back({section.sh_addr, i});
        else
            m_unplaced.push_back(i);
    }
    // Find's binary searches need both lists in this order.
    std::sort(m_byOffset.begin(), m_byOffset.end());
    std::sort(m_byAddress.begin(), m_byAddress.end());
}

std::vector<unsigned> CSegmentSections::Find(const ELFPROGRAMHEADER& segment, unsigned limit, bool& more) const
{
    more = false;
    std::vector<unsigned> held;
    unsigned checks = 0;
    // A section held starts inside the segment's file range (or, without
    // file bytes, its memory range), ends included.
    const auto check = [&](unsigned index) {
        // One counter serves all three lists. more is set only when a further candidate turns up,
        // so exactly MaxChecks candidates still count as a complete search.
        if (checks == MaxChecks)
        {
            more = true;
            return false;
        }
        ++checks;
        if (SegmentHoldsSection(segment, *m_elf.GetSectionHeader(index)))
            held.push_back(index);
        return true;
    };
    const auto range = [&](const std::vector<Keyed>& keyed, uint64_t first, uint64_t size) {
        // Index 0 sorts before any section stored at the first key and ~0u after any at the last,
        // so both ends are included. Offset 0x1000 with size 0x200 gives keys 0x1000 to 0x1200.
        const auto begin = std::lower_bound(keyed.begin(), keyed.end(), Keyed{first, 0});
        const auto end = std::upper_bound(begin, keyed.end(), Keyed{first + size, ~0u});
        for (auto it = begin; it != end; ++it)
            if (!check(it->index))
                return false;
        return true;
    };
    // Once the checks run out, range returns false and the remaining lists are skipped.
    if (range(m_byOffset, segment.p_offset, segment.p_filesz) && range(m_byAddress, segment.p_vaddr, segment.p_memsz))
        for (unsigned index : m_unplaced)
            if (!check(index))
                break;
    // Candidates arrive by offset, then by address. Sorting before the cut makes limit keep the
    // lowest indices among those found.
    std::sort(held.begin(), held.end());
    if (held.size() > limit)
    {
        held.resize(limit);
        more = true;
    }
    return held;
}
