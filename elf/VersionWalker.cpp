#include "elf/VersionWalker.h"

#include "elf/Elf.h"
#include "elf/ElfConstants.h"

CVersionWalker::CVersionWalker(const CByteRange& bytes, VersionSection kind, uint32_t info, const VersionStopRule& rule)
    : m_bytes(bytes)
    , m_kind(kind)
    , m_rule(rule)
    , m_entrySize(kind == VersionSection::Definitions ? ElfVersionDefinitionSize : ElfVersionNeedSize)
    , m_auxSize(kind == VersionSection::Definitions ? ElfVersionDefinitionAuxSize : ElfVersionNeedAuxSize)
    , m_info(info)
    , m_budget(m_bytes.GetSize() / (rule.budgetPerAuxiliary ? m_auxSize : m_entrySize))
{
}

bool CVersionWalker::NextEntry(VersionEntry& entry)
{
    if (m_ended)
        return false;
    uint64_t at = 0;
    if (m_started)
    {
        const uint32_t next = m_entry.next;
        if (m_rule.shortStepEnds ? next < m_entrySize : next == 0)
        {
            m_ended = true;
            return false;
        }
        at = m_entry.offset + next;
    }
    if ((m_rule.counted && m_entries >= m_info) || m_budget == 0 || !m_bytes.Fits(at, m_entrySize))
    {
        m_ended = true;
        return false;
    }
    --m_budget;
    ++m_entries;
    m_started = true;
    CByteReader record = m_bytes.At(at);
    VersionEntry read;
    read.offset = at;
    if (m_kind == VersionSection::Definitions)
    {
        record.Skip(2); // vd_version
        read.flags = record.Read16();
        read.index = record.Read16();
        read.count = record.Read16();
        read.hash = record.Read32();
        read.auxOffset = at + record.Read32();
        read.next = record.Read32();
    }
    else
    {
        record.Skip(2); // vn_version
        read.count = record.Read16();
        read.file = record.Read32();
        read.auxOffset = at + record.Read32();
        read.next = record.Read32();
    }
    m_entry = read;
    m_auxRead = 0;
    entry = read;
    return true;
}

bool CVersionWalker::NextAux(VersionAux& aux)
{
    if (!m_started)
        return false;
    uint64_t at = m_entry.auxOffset;
    if (m_auxRead > 0)
    {
        const uint32_t step = m_aux.next;
        const bool lastMayBeZero =
            m_kind == VersionSection::Definitions && m_auxRead + 1u == m_entry.count && step == 0;
        if (m_rule.shortStepEnds ? step < m_auxSize && !lastMayBeZero : step == 0)
            return false;
        at = m_aux.offset + step;
    }
    if (m_rule.counted && m_auxRead >= m_entry.count && !(m_auxRead == 0 && m_kind == VersionSection::Definitions))
        return false;
    if (!m_bytes.Fits(at, m_auxSize))
        return false;
    const bool free = m_kind == VersionSection::Definitions && m_auxRead == 0;
    if (!free)
    {
        if (m_budget == 0)
            return false;
        --m_budget;
    }
    CByteReader record = m_bytes.At(at);
    VersionAux read;
    read.offset = at;
    if (m_kind == VersionSection::Definitions)
    {
        read.name = record.Read32();
        read.next = record.Read32();
    }
    else
    {
        read.hash = record.Read32();
        read.flags = record.Read16();
        read.other = record.Read16();
        read.name = record.Read32();
        read.next = record.Read32();
    }
    ++m_auxRead;
    m_aux = read;
    aux = read;
    return true;
}
