#include "elf/SegmentSections.h"

bool SegmentHoldsSection(const ELFPROGRAMHEADER& segment, const ELFSECTIONHEADER& section)
{
    const bool tls = (section.sh_flags & ElfSectionFlagTls) != 0;
    const bool alloc = (section.sh_flags & ElfSectionFlagAlloc) != 0;
    const bool nobits = section.sh_type == ElfSectionNoBits;
    const uint32_t type = segment.p_type;

    if (tls ? !(type == ElfSegmentTls || type == ElfSegmentGnuRelro || type == ElfSegmentLoad)
            : (type == ElfSegmentTls || type == ElfSegmentProgramHeaders))
        return false;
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
