#include "elf/ElfNotes.h"

#include <cstring>

#include "elf/ByteReader.h"

namespace {

// alignment must be a power of two, or the mask is wrong. For example 17 aligned to 4 is (17 + 3)
// & ~3 = 20.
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
    const CByteReader reader(bytes);
    uint64_t at = 0;
    // Sizes are added in 64 bits: namesz and descsz near 0xFFFFFFFF must not
    // wrap into a short step.
    while (reader.Fits(at, ElfNoteHeaderSize))
    {
        CByteReader note = reader.At(at);
        const uint32_t nameSize = note.Read32();
        const uint64_t descOffset = AlignUp(at + ElfNoteHeaderSize + nameSize, m_alignment == 8 ? 8 : 4);
        const uint64_t descEnd = descOffset + note.Read32();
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
    CByteReader header = CByteReader(m_bytes).At(offset);
    const uint32_t nameSize = header.Read32();
    const uint32_t descSize = header.Read32();
    const uint32_t type = header.Read32();
    if (!header.Good())
        return note;
    note.type = type;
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

bool ElfGnuProperty::GetWord(uint32_t& value) const
{
    if (data.size != 4)
        return false;
    value = CByteReader(data).Read32();
    return true;
}

bool CElfGnuProperties::Next(ElfGnuProperty& property)
{
    if (!m_whole || m_at >= m_bytes.size)
        return false;
    if (m_bytes.size - m_at < 8)
    {
        m_whole = false;
        return false;
    }
    CByteReader header = CByteReader(m_bytes).At(m_at);
    property.type = header.Read32();
    const uint32_t size = header.Read32();
    m_at += 8;
    if (size > m_bytes.size - m_at)
    {
        m_whole = false;
        return false;
    }
    property.data.data = size != 0 ? m_bytes.data + m_at : nullptr;
    property.data.size = size;
    // Each property's data is padded to 4 bytes in a 32-bit file.
    const uint64_t padded = (static_cast<uint64_t>(size) + 3) & ~3ull;
    m_at = padded > m_bytes.size - m_at ? m_bytes.size : m_at + static_cast<uint32_t>(padded);
    return true;
}

bool ReadAbiTag(CByteRange descriptor, ElfAbiTag& tag)
{
    if (descriptor.size < 16)
        return false;
    CByteReader reader(descriptor);
    tag.os = reader.Read32();
    tag.major = reader.Read32();
    tag.minor = reader.Read32();
    tag.patch = reader.Read32();
    return true;
}
