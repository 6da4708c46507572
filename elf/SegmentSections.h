// Which sections a segment holds, by the rule readelf's "Section to Segment
// mapping" applies: allocated sections inside the segment's file and memory
// ranges, TLS sections only in TLS, LOAD and GNU_RELRO segments (a .tbss in
// TLS alone), none in PHDR, and empty sections at a segment's end only in an
// empty segment.
#pragma once

#include "elf/ElfTypes.h"

bool SegmentHoldsSection(const ELFPROGRAMHEADER& segment, const ELFSECTIONHEADER& section);
