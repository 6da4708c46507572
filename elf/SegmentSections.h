// Which sections a segment holds, by the rule readelf's "Section to Segment
// mapping" applies: allocated sections inside the segment's file and memory
// ranges, TLS sections only in TLS, LOAD and GNU_RELRO segments (a .tbss in
// TLS alone), none in PHDR, and empty sections at a segment's end only in an
// empty segment.
#pragma once

#include <cstdint>
#include <vector>

#include "elf/ElfTypes.h"

class CELF;

bool SegmentHoldsSection(const ELFPROGRAMHEADER& segment, const ELFSECTIONHEADER& section);

// The sections of every segment of a file, through an index of the sections
// by file offset (and by address for those without file bytes), so that a
// segment costs the sections near it rather than all of them: 65,535
// segments over 65,535 sections would otherwise cost 4e9 checks for a sort
// or a copy. Sections in a row whose placement is the same (offset,
// address, size, and the type and flags the rule reads) are one run of it,
// checked once for all of them: headers past the end of a file read as
// zeros, and hundreds of equal headers must not cost every segment hundreds
// of checks.
class CSegmentSections
{
public:
    // At most this many runs of sections near one segment are checked:
    // sections piled on one offset must not make every segment look at all
    // of them.
    static constexpr unsigned MaxChecks = 1024;

    explicit CSegmentSections(const CELF& elf);

    // The sections (not section 0, which readelf leaves out) that segment
    // holds, in index order, at most limit of them. more is true when more
    // are held, or when the search stopped after MaxChecks runs.
    std::vector<unsigned> Find(const ELFPROGRAMHEADER& segment, unsigned limit, bool& more) const;

private:
    // Sections first to first + count - 1, of one placement.
    struct Run
    {
        uint64_t key;
        unsigned first;
        unsigned count;
    };

    const CELF& m_elf;
    // With file bytes: allocated, and not.
    std::vector<Run> m_byOffset;
    std::vector<Run> m_unallocatedByOffset;
    std::vector<Run> m_byAddress;
    // SHT_NOBITS without SHF_ALLOC: neither key places them (key 0).
    std::vector<Run> m_unplaced;
};
