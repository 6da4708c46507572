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

// One property of an NT_GNU_PROPERTY_TYPE_0 note's descriptor.
struct ElfGnuProperty
{
    uint32_t type = 0;
    CByteRange data;

    // The data as one 32-bit word; false unless it is exactly 4 bytes.
    bool GetWord(uint32_t& value) const;
};

// The properties of a descriptor in order: each an 8-byte header (type,
// size) and its data, padded to 4 bytes (the last one's padding may be
// missing).
class CElfGnuProperties
{
public:
    explicit CElfGnuProperties(CByteRange descriptor)
        : m_bytes(descriptor)
    {
    }

    // The next property; false at the end, and at a header or data that runs
    // past the descriptor, which IsWhole then tells.
    bool Next(ElfGnuProperty& property);
    bool IsWhole() const { return m_whole; }

private:
    CByteRange m_bytes;
    uint32_t m_at = 0;
    bool m_whole = true;
};

// The descriptor of an NT_GNU_ABI_TAG note: false when it is shorter than
// its four words.
struct ElfAbiTag
{
    uint32_t os = 0;
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;
};
bool ReadAbiTag(CByteRange descriptor, ElfAbiTag& tag);

// The bytes in the file of program header index: its p_offset and p_filesz
// cut at the end of the file; empty past the end or for no such header.
CByteRange GetSegmentBytes(const CELF& elf, unsigned index);
