#include "elf/ElfDynamic.h"

#include <cstring>

#include "elf/ElfConstants.h"

CElfDynamic::CElfDynamic(const CELF& elf)
    : m_elf(elf)
{
    const unsigned count = elf.GetSectionCount();
    for (unsigned i = 0; i < count; ++i)
    {
        const ELFSECTIONHEADER& section = *elf.GetSectionHeader(i);
        if (section.sh_type != ElfSectionDynamic)
            continue;
        m_entries = elf.GetSectionBytes(i);
        m_strings = section.sh_link;
        break;
    }
    // One pass over the tags, once.
    const uint32_t whole = m_entries.size / ElfDynamicEntrySize;
    while (m_count < whole)
    {
        uint32_t tag;
        std::memcpy(&tag, m_entries.data + static_cast<size_t>(m_count++) * ElfDynamicEntrySize, 4);
        if (tag == ElfDynamicNull)
            break;
    }
}

ElfDynamicEntry CElfDynamic::Read(uint32_t index) const
{
    ElfDynamicEntry entry;
    if (index >= m_count)
        return entry;
    const uint8_t* at = m_entries.data + static_cast<size_t>(index) * ElfDynamicEntrySize;
    std::memcpy(&entry.tag, at, 4);
    std::memcpy(&entry.value, at + 4, 4);
    return entry;
}

bool CElfDynamic::HasString(uint32_t offset) const
{
    return offset < m_elf.GetSectionFileSize(m_strings);
}

std::string CElfDynamic::GetString(uint32_t offset) const
{
    return m_elf.GetString(m_strings, offset);
}
