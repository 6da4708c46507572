#include "elf/ElfDynamic.h"

#include "elf/ByteReader.h"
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
    CByteReader entries(m_entries);
    while (entries.GetRemaining() >= ElfDynamicEntrySize)
    {
        const uint32_t tag = entries.Read32();
        entries.Skip(4);
        ++m_count;
        if (tag == ElfDynamicNull)
            break;
    }
}

ElfDynamicEntry CElfDynamic::Read(uint32_t index) const
{
    ElfDynamicEntry entry;
    if (index >= m_count)
        return entry;
    CByteReader at = CByteReader(m_entries).At(uint64_t(index) * ElfDynamicEntrySize);
    entry.tag = at.Read32();
    entry.value = at.Read32();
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
