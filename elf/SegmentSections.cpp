#include "elf/SegmentSections.h"

namespace {

const uint32_t SegmentLoad = 1;
const uint32_t SegmentDynamic = 2;
const uint32_t SegmentNote = 4;
const uint32_t SegmentPhdr = 6;
const uint32_t SegmentTls = 7;
const uint32_t SegmentGnuEhFrame = 0x6474E550;
const uint32_t SegmentGnuStack = 0x6474E551;
const uint32_t SegmentGnuRelro = 0x6474E552;
const uint32_t SegmentGnuSframe = 0x6474E554;
const uint32_t SegmentGnuMbindLow = 0x6474E555;
const uint32_t SegmentGnuMbindHigh = SegmentGnuMbindLow + 0xFFF;
const uint32_t FlagAlloc = 0x2;
const uint32_t FlagTls = 0x400;

} // namespace

bool SegmentHoldsSection(const ELFPROGRAMHEADER& segment, const ELFSECTIONHEADER& section)
{
    const bool tls = (section.sh_flags & FlagTls) != 0;
    const bool alloc = (section.sh_flags & FlagAlloc) != 0;
    const bool nobits = section.sh_type == ElfSectionNoBits;
    const uint32_t type = segment.p_type;

    if (tls ? !(type == SegmentTls || type == SegmentGnuRelro || type == SegmentLoad)
            : (type == SegmentTls || type == SegmentPhdr))
        return false;
    if (!alloc && (type == SegmentLoad || type == SegmentDynamic || type == SegmentGnuEhFrame ||
                   type == SegmentGnuStack || type == SegmentGnuRelro || type == SegmentGnuSframe ||
                   (type >= SegmentGnuMbindLow && type <= SegmentGnuMbindHigh)))
        return false;

    // A .tbss occupies memory only in the TLS template, and is listed there
    // alone.
    if (tls && nobits && type != SegmentTls)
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
    if ((type == SegmentDynamic || type == SegmentNote) && section.sh_size == 0 && memorySize != 0)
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
