// Two builds of one program side by side: what each section and each
// function or object symbol costs in the old file and in the new one, and
// the totals GNU size counts for both. Neither file is kept referenced
// beyond the objects passed in: rows hold indexes into the two files, whose
// CELF must outlive the comparison.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "elf/MemoryMap.h"
#include "elf/SymbolTable.h"

class CELF;

enum class ChangeStatus : uint8_t
{
    Added,   // only in the new file
    Removed, // only in the old file
    Grown,
    Shrunk,
    Same // the same size (it may have moved)
};

const wchar_t* ChangeStatusName(ChangeStatus status); // "Added", "Removed", ...

// The change of a size that exists in either file or both: the new size
// less the old one, with a missing side counting as 0.
ChangeStatus StatusOfChange(bool inOld, uint64_t oldSize, bool inNew, uint64_t newSize);

constexpr uint32_t NotInFile = ~0u;

struct SectionChange
{
    // Section header indexes, or NotInFile.
    uint32_t oldIndex = NotInFile;
    uint32_t newIndex = NotInFile;
    uint32_t oldSize = 0;
    uint32_t newSize = 0;
    ChangeStatus status = ChangeStatus::Same;

    bool InOld() const { return oldIndex != NotInFile; }
    bool InNew() const { return newIndex != NotInFile; }
    int64_t Change() const { return int64_t(newSize) - int64_t(oldSize); }
};

// How a symbol of one file found its counterpart in the other.
enum class SymbolMatch : uint8_t
{
    None,   // only in one file
    ByName, // the only symbol of its name and type in each file
    ByFile, // a local symbol that shares its name, paired by its STT_FILE symbol
    InOrder // one of several sharing a name and file, paired by table order
};

// One row: 9 bytes of indexes and how they were paired; every other field
// is read from the symbol tables when it is asked for.
#pragma pack(push, 1)
struct SymbolChange
{
    uint32_t oldIndex = NotInFile; // symbol table indexes, or NotInFile
    uint32_t newIndex = NotInFile;
    SymbolMatch match = SymbolMatch::None;

    bool InOld() const { return oldIndex != NotInFile; }
    bool InNew() const { return newIndex != NotInFile; }
};
#pragma pack(pop)

// Region totals of both files, paired by the addresses they cover.
struct RegionChange
{
    uint32_t oldRegion = NotInFile; // indexes into each CMemoryMap::GetRegions
    uint32_t newRegion = NotInFile;
    uint64_t oldLoaded = 0, newLoaded = 0;
    uint64_t oldRuns = 0, newRuns = 0;
};

class CBuildComparison
{
public:
    // Reads the section headers, the memory maps and the symbol tables
    // (".symtab", else ".dynsym", chosen for each file alone) of both files.
    // Work is bounded by the files' own tables: hashing by name, then one
    // sort of each file's keys.
    CBuildComparison(const CELF& oldFile, const CELF& newFile);

    const CELF& GetOld() const { return *m_old; }
    const CELF& GetNew() const { return *m_new; }

    const BerkeleyTotals& GetOldTotals() const { return m_oldMap.GetTotals(); }
    const BerkeleyTotals& GetNewTotals() const { return m_newMap.GetTotals(); }
    const CMemoryMap& GetOldMap() const { return m_oldMap; }
    const CMemoryMap& GetNewMap() const { return m_newMap; }
    const std::vector<RegionChange>& GetRegions() const { return m_regions; }

    // One row per section name of either file, in the new file's header
    // order, then the removed ones in the old file's. Names that several
    // sections share pair up in header order.
    const std::vector<SectionChange>& GetSections() const { return m_sections; }
    // The section's name, read in whichever file has it (the new first).
    std::string GetSectionName(const SectionChange& change) const;
    // The section's header in whichever file has it (the new first).
    const ELFSECTIONHEADER* GetSectionHeader(const SectionChange& change) const;

    // One row per function or object symbol of either file: the new file's
    // in table order, then the removed ones in the old file's.
    const std::vector<SymbolChange>& GetSymbols() const { return m_symbols; }
    const CSymbolTable& GetOldSymbols() const { return m_oldSymbols; }
    const CSymbolTable& GetNewSymbols() const { return m_newSymbols; }
    // The symbol's entry in whichever file has it (the new first).
    ELFSYMBOL GetSymbol(const SymbolChange& change) const;
    // Its name bytes, from the same file.
    CByteRange GetSymbolName(const SymbolChange& change) const;
    // The name of the section it is defined in, from the same file; empty
    // for an undefined or absolute symbol.
    std::string GetSymbolSectionName(const SymbolChange& change) const;
    uint32_t GetOldSize(const SymbolChange& change) const;
    uint32_t GetNewSize(const SymbolChange& change) const;
    int64_t GetChange(const SymbolChange& change) const
    {
        return int64_t(GetNewSize(change)) - int64_t(GetOldSize(change));
    }
    ChangeStatus GetStatus(const SymbolChange& change) const;

    // Symbols that carry a size: functions and objects.
    static bool IsCompared(const ELFSYMBOL& symbol);

private:
    void CompareSections();
    void CompareSymbols();
    void CompareRegions();

    const CELF* m_old;
    const CELF* m_new;
    CMemoryMap m_oldMap;
    CMemoryMap m_newMap;
    CSymbolTable m_oldSymbols;
    CSymbolTable m_newSymbols;
    std::vector<SectionChange> m_sections;
    std::vector<SymbolChange> m_symbols;
    std::vector<RegionChange> m_regions;
};
