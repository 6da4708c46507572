#include "elf/ElfNotes.h"

#include <cstring>

namespace {

uint32_t Read32(const uint8_t* at)
{
    uint32_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

uint64_t AlignUp(uint64_t value, uint32_t alignment)
{
    return (value + alignment - 1) & ~static_cast<uint64_t>(alignment - 1);
}

} // namespace

CElfNotes::CElfNotes(CByteRange bytes, uint32_t alignment)
    : m_bytes(bytes)
{
    if (alignment == 8)
        m_alignment = 8;
    else if (alignment > 4)
        return;
    uint64_t at = 0;
    // Sizes are added in 64 bits: namesz and descsz near 0xFFFFFFFF must not
    // wrap into a short step.
    while (at + ElfNoteHeaderSize <= bytes.size)
    {
        const uint8_t* note = bytes.data + at;
        const uint64_t descOffset = AlignUp(at + ElfNoteHeaderSize + Read32(note), m_alignment == 8 ? 8 : 4);
        const uint64_t descEnd = descOffset + Read32(note + 4);
        if (descEnd > bytes.size)
            break;
        m_offsets.push_back(static_cast<uint32_t>(at));
        const uint64_t next = AlignUp(descEnd, m_alignment);
        if (next <= at)
            break;
        at = next;
    }
}

ElfNote CElfNotes::Read(uint32_t offset) const
{
    ElfNote note;
    if (offset > m_bytes.size || m_bytes.size - offset < ElfNoteHeaderSize)
        return note;
    const uint8_t* header = m_bytes.data + offset;
    const uint32_t nameSize = Read32(header);
    const uint32_t descSize = Read32(header + 4);
    note.type = Read32(header + 8);
    const uint64_t nameOffset = static_cast<uint64_t>(offset) + ElfNoteHeaderSize;
    const uint64_t descOffset = AlignUp(nameOffset + nameSize, m_alignment == 8 ? 8 : 4);
    if (descOffset + descSize > m_bytes.size)
        return note;
    const char* name = reinterpret_cast<const char*>(m_bytes.data + nameOffset);
    const void* nul = std::memchr(name, 0, nameSize);
    note.owner.assign(name, nul ? static_cast<const char*>(nul) - name : nameSize);
    note.descriptor.size = descSize;
    note.descriptor.data = descSize != 0 ? m_bytes.data + descOffset : nullptr;
    return note;
}

CByteRange GetSegmentBytes(const CELF& elf, unsigned index)
{
    const ELFPROGRAMHEADER* segment = elf.GetProgramHeader(index);
    if (segment == nullptr)
        return CByteRange();
    return elf.GetFileBytes(segment->p_offset, segment->p_filesz);
}
