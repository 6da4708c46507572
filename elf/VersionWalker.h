// The one walker of SHT_GNU_verdef and SHT_GNU_verneed sections: their
// entries (vd_next, vn_next) and each entry's auxiliary chain (vda_next,
// vna_next), read through the byte cursor. Every step moves forward (offsets
// are 64-bit, steps unsigned) and stays inside the section, and the records
// read are bounded by a budget from the section's size, so that chains that
// run over the same bytes again cost no more than the section holds.
// Where a walk stops is its user's rule: the version pages stop as
// readelf -V does, the Version column as readelf's symbol versions do.
#pragma once

#include <cstdint>

#include "elf/ByteReader.h"

enum class VersionSection
{
    Definitions, // Elf32_Verdef, then Elf32_Verdaux records
    Needs        // Elf32_Verneed, then Elf32_Vernaux records
};

struct VersionStopRule
{
    // At most sh_info entries, and of an entry at most vd_cnt / vn_cnt
    // auxiliary entries; otherwise the chains alone decide.
    bool counted;
    // A step shorter than its record ends its chain (a definition's last
    // auxiliary step may be 0, as readelf -V reads it); otherwise a step of
    // 0 alone does.
    bool shortStepEnds;
    // The budget: a record per auxiliary record's size of the section
    // (entries and auxiliary entries), or per entry's size (what a walk of
    // the entries and one name each needs).
    bool budgetPerAuxiliary;

    // readelf -V -W's listing: the version pages.
    static VersionStopRule Listing() { return {true, true, true}; }
    // readelf's lookup of a symbol's version: the Version column.
    static VersionStopRule Lookup() { return {false, false, false}; }
};

// vd_* or vn_* of an entry; flags, index and hash are a definition's.
struct VersionEntry
{
    uint64_t offset = 0;
    uint16_t flags = 0;
    uint16_t index = 0;
    uint16_t count = 0;
    uint32_t hash = 0;
    uint32_t file = 0;      // a need's vn_file
    uint64_t auxOffset = 0; // offset + vd_aux / vn_aux
    uint32_t next = 0;
};

// vda_* or vna_* of an auxiliary entry; hash, flags and other are a need's.
struct VersionAux
{
    uint64_t offset = 0;
    uint32_t hash = 0;
    uint16_t flags = 0;
    uint16_t other = 0;
    uint32_t name = 0;
    uint32_t next = 0;
};

class CVersionWalker
{
public:
    // info: the section's sh_info (the entries, for a counted rule).
    CVersionWalker(const CByteRange& bytes, VersionSection kind, uint32_t info, const VersionStopRule& rule);

    // The next entry; false when the walk has ended.
    bool NextEntry(VersionEntry& entry);
    // The next auxiliary entry of the entry NextEntry gave last; false at the
    // end of its chain. A definition's first one (its name) is part of the
    // definition and costs no budget.
    bool NextAux(VersionAux& aux);
    // Ends the walk: NextEntry gives no more.
    void End() { m_ended = true; }

private:
    CByteReader m_bytes;
    VersionSection m_kind;
    VersionStopRule m_rule;
    uint32_t m_entrySize;
    uint32_t m_auxSize;
    uint32_t m_info;
    uint64_t m_budget;
    uint32_t m_entries = 0;
    bool m_ended = false;
    bool m_started = false;
    VersionEntry m_entry;
    // The auxiliary chain of m_entry: how many were read, the last one.
    unsigned m_auxRead = 0;
    VersionAux m_aux;
};
