// The dynamic section: the entries of the first SHT_DYNAMIC section up to and
// including the first DT_NULL, and the strings they name in the table its
// sh_link gives.
#pragma once

#include <cstdint>
#include <string>

#include "elf/Elf.h"

struct ElfDynamicEntry
{
    uint32_t tag = 0;
    uint32_t value = 0;
};

class CElfDynamic
{
public:
    explicit CElfDynamic(const CELF& elf);

    // Whole entries up to and including the first DT_NULL (all of them when
    // there is none).
    uint32_t GetCount() const { return m_count; }
    // Entry index (below GetCount); zeros past it.
    ElfDynamicEntry Read(uint32_t index) const;

    // True when offset starts inside the string table's bytes in the file.
    bool HasString(uint32_t offset) const;
    // The string at offset by CELF::GetString's rule.
    std::string GetString(uint32_t offset) const;

private:
    const CELF& m_elf;
    CByteRange m_entries;
    unsigned m_strings = 0;
    uint32_t m_count = 0;
};
