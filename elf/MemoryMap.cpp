/*
 * Builds a picture of memory use from an ELF file's section and program headers. The constructor
 * does the work in order: it sorts the loadable segments, records each allocated section with its
 * run and load address, turns non-empty sections into blocks, merges the sorted blocks into
 * regions, and finally links sections back to regions and adds up their bytes. Later steps rely on
 * earlier ones, since blocks refer to sections by position and regions depend on block order.
 * Afterwards the map is only read.
 */
#include "elf/MemoryMap.h"

#include <algorithm>

#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "elf/SegmentSections.h"

namespace {

const uint64_t AddressSpaceEnd = uint64_t(1) << 32;
// PT_LOADs looked at below a section's address.
const unsigned MaxLoadCandidates = 64;

uint64_t BlockEnd(uint32_t start, uint32_t size)
{
    // Widening before the addition keeps the carry: 0xFFFFFFF0 plus 0x20 is 0x100000010, which is
    // then cut to 0x100000000.
    return std::min(uint64_t(start) + size, AddressSpaceEnd);
}

} // namespace

bool IsAllocated(const ELFSECTIONHEADER& section)
{
    // BFD makes no section of an SHT_NULL header, so size counts none.
    return section.sh_type != ElfSectionNull && (section.sh_flags & ElfSectionFlagAlloc) != 0;
}

MemoryKind KindOf(const ELFSECTIONHEADER& section)
{
    if ((section.sh_flags & ElfSectionFlagExecute) != 0)
        return MemoryKind::Code;
    if (section.sh_type == ElfSectionNoBits)
        return MemoryKind::ZeroFilled;
    return (section.sh_flags & ElfSectionFlagWrite) != 0 ? MemoryKind::Data : MemoryKind::ReadOnlyData;
}

const wchar_t* MemoryKindName(MemoryKind kind)
{
    switch (kind)
    {
    case MemoryKind::Code:
        return L"Code";
    case MemoryKind::ReadOnlyData:
        return L"Read-only data";
    case MemoryKind::Data:
        return L"Initialized data";
    case MemoryKind::ZeroFilled:
        return L"Zero-initialized";
    }
    return L"";
}

int FindLoadSegment(const CELF& elf, const std::vector<unsigned>& loads, unsigned section)
{
    const ELFSECTIONHEADER* header = elf.GetSectionHeader(section);
    if (header == nullptr)
        return -1;
    const uint32_t address = header->sh_addr;
    // Finds the first segment that starts above the section. The walk goes backwards from there,
    // so loads must be sorted by p_vaddr or holders would be missed.
    auto above = std::upper_bound(loads.begin(), loads.end(), address, [&elf](uint32_t value, unsigned load) {
        return value < elf.GetProgramHeader(load)->p_vaddr;
    });
    int found = -1;
    unsigned looked = 0;
    for (auto it = above; it != loads.begin() && looked < MaxLoadCandidates; ++looked)
    {
        --it;
        // The walk meets segments by address, but the lowest program header index wins. If 5 and
        // then 2 both hold the section, the result is 2, so the loop cannot stop at the first
        // match.
        if (SegmentHoldsSection(*elf.GetProgramHeader(*it), *header) && (found < 0 || *it < unsigned(found)))
            found = static_cast<int>(*it);
    }
    return found;
}

bool CMemoryMap::HasAllocatedBytes(const CELF& elf)
{
    const unsigned count = elf.GetSectionCount();
    // Index 0 is skipped because ELF reserves the first section header.
    for (unsigned i = 1; i < count; ++i)
    {
        const ELFSECTIONHEADER* section = elf.GetSectionHeader(i);
        if (IsAllocated(*section) && section->sh_size != 0)
            return true;
    }
    return false;
}

CMemoryMap::CMemoryMap(const CELF& elf)
    : m_objectFile(elf.GetHeader()->e_type == ElfTypeRelocatable)
{
    std::vector<unsigned> loads;
    for (unsigned i = 0; i < elf.GetProgramCount(); ++i)
        if (elf.GetProgramHeader(i)->p_type == ElfSegmentLoad)
            loads.push_back(i);
    // Segments with equal addresses keep their program header order.
    std::stable_sort(loads.begin(), loads.end(), [&elf](unsigned a, unsigned b) {
        return elf.GetProgramHeader(a)->p_vaddr < elf.GetProgramHeader(b)->p_vaddr;
    });

    std::vector<MemoryBlock> blocks;
    for (unsigned i = 1; i < elf.GetSectionCount(); ++i)
    {
        const ELFSECTIONHEADER& section = *elf.GetSectionHeader(i);
        if (!IsAllocated(section))
            continue;
        MemorySection entry;
        entry.index = i;
        entry.kind = KindOf(section);
        entry.address = section.sh_addr;
        entry.size = section.sh_size;
        entry.loadAddress = section.sh_addr;
        entry.segment = FindLoadSegment(elf, loads, i);
        if (entry.segment >= 0)
        {
            // Keeps the section's offset within the segment: sh_addr 0x20000010 with p_vaddr
            // 0x20000000 and p_paddr 0x08004000 is loaded at 0x08004010.
            const ELFPROGRAMHEADER& load = *elf.GetProgramHeader(static_cast<unsigned>(entry.segment));
            // Unsigned arithmetic: a load address past 2^32 wraps as the loader's does.
            entry.loadAddress = load.p_paddr + (section.sh_addr - load.p_vaddr);
        }

        // This split differs from KindOf: a read-only SHT_NOBITS section is ZeroFilled there but
        // counts as text here.
        if ((section.sh_flags & ElfSectionFlagExecute) != 0 || (section.sh_flags & ElfSectionFlagWrite) == 0)
            m_totals.text += section.sh_size;
        else if (section.sh_type != ElfSectionNoBits)
            m_totals.data += section.sh_size;
        else
            m_totals.bss += section.sh_size;

        // Position in m_sections, which differs from the header index as soon as an unallocated
        // section has been skipped.
        const unsigned number = static_cast<unsigned>(m_sections.size());
        if (entry.size != 0)
        {
            blocks.push_back({number, false, entry.address, BlockEnd(entry.address, entry.size)});
            // HasCopy compares address, load address, kind and size, so all four must be filled in
            // by now.
            if (entry.HasCopy())
                blocks.push_back({number, true, entry.loadAddress, BlockEnd(entry.loadAddress, entry.size)});
        }
        m_sections.push_back(entry);
    }

    // The order by start lets the loop below compare each block with the last region alone. The
    // other keys settle ties, so the result does not depend on the sort.
    std::sort(blocks.begin(), blocks.end(), [](const MemoryBlock& a, const MemoryBlock& b) {
        if (a.start != b.start)
            return a.start < b.start;
        return a.section != b.section ? a.section < b.section : a.copy < b.copy;
    });
    for (const MemoryBlock& block : blocks)
    {
        if (!m_regions.empty())
        {
            MemoryRegion& last = m_regions.back();
            // An overlapping block counts as gap 0; a plain subtraction would wrap to a huge
            // number.
            const uint64_t gap = block.start > last.end ? block.start - last.end : 0;
            // A region 0x100 bytes long joins across a gap of 0x1000 at most, one of 0x8000 bytes
            // across 0x8000, and one of 0x100000 bytes across no more than 0x10000.
            if (gap <= MaxJoinedGap && gap <= std::max(MinJoinedGap, last.end - last.start))
            {
                // The new block may lie wholly inside the region, so its end must not shorten it.
                last.end = std::max(last.end, block.end);
                last.blocks.push_back(block);
                continue;
            }
        }
        MemoryRegion region;
        region.start = block.start;
        region.end = block.end;
        region.blocks.push_back(block);
        m_regions.push_back(std::move(region));
    }

    // The field starts as 0, which is a valid region index, so it has to be reset before the
    // blocks assign real ones.
    for (MemorySection& section : m_sections)
        section.region = NoRegion;
    for (unsigned r = 0; r < m_regions.size(); ++r)
    {
        MemoryRegion& region = m_regions[r];
        for (const MemoryBlock& block : region.blocks)
        {
            MemorySection& section = m_sections[block.section];
            // A section of 0x100 bytes whose copy falls in the same region adds 0x200 to used, but
            // 0x100 each to runs and loaded.
            region.used += section.size;
            if (block.copy)
            {
                section.copyRegion = r;
                region.loaded += section.size;
                continue;
            }
            section.region = r;
            region.runs += section.size;
            // A section with a copy is counted as loaded by its copy block, so counting it here
            // too would double it.
            if (!section.HasCopy() && section.kind != MemoryKind::ZeroFilled)
                region.loaded += section.size;
        }
    }
    // An empty section belongs to the region its address lies in, if any.
    for (MemorySection& section : m_sections)
    {
        if (section.region != NoRegion)
            continue;
        // Finds the first region starting above the address; the one before it is the only
        // candidate, as regions are sorted and do not overlap. Its end is exclusive, so an empty
        // section exactly at the end stays outside.
        auto after =
            std::upper_bound(m_regions.begin(), m_regions.end(), uint64_t(section.address),
                             [](uint64_t address, const MemoryRegion& region) { return address < region.start; });
        if (after != m_regions.begin() && section.address < (after - 1)->end)
            section.region = static_cast<unsigned>(after - 1 - m_regions.begin());
    }
}

unsigned CMemoryMap::ShareOfRegion(unsigned section) const
{
    if (section >= m_sections.size() || m_sections[section].region == NoRegion)
        return 0;
    const uint64_t used = m_regions[m_sections[section].region].used;
    if (used == 0)
        return 0;
    // Adding half the divisor rounds to nearest: 2 bytes of 3 give (2000 + 1) / 3 = 667, or 66.7
    // percent. The product needs 64 bits, because a size above about 4 MB times 1000 overflows 32.
    return static_cast<unsigned>((uint64_t(m_sections[section].size) * 1000 + used / 2) / used);
}
