// Notes of an SHT_NOTE section or a PT_NOTE segment, read in place: each
// note's header, owner and descriptor lie whole inside the run of bytes
// given; the first note that does not ends the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "elf/Elf.h"

struct ElfNote
{
    uint32_t type = 0;
    // The namesz bytes up to the first NUL.
    std::string owner;
    CByteRange descriptor;
};

class CElfNotes
{
public:
    // bytes: the section's or segment's bytes in the file; alignment its
    // sh_addralign or p_align. Notes are padded to 4 bytes, or to 8 when the
    // alignment says 8; any other alignment above 4 reads as no notes.
    CElfNotes(CByteRange bytes, uint32_t alignment);

    // Offsets, inside the bytes, of every whole note.
    const std::vector<uint32_t>& GetOffsets() const { return m_offsets; }
    // The note at one of those offsets.
    ElfNote Read(uint32_t offset) const;

private:
    CByteRange m_bytes;
    uint32_t m_alignment = 4;
    std::vector<uint32_t> m_offsets;
};

// The bytes in the file of program header index: its p_offset and p_filesz
// cut at the end of the file; empty past the end or for no such header.
CByteRange GetSegmentBytes(const CELF& elf, unsigned index);
