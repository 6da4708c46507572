// The memory map page's lists and texts: "Sections by Size", the symbols
// that fill one section, the Berkeley line and the regions' totals. Both
// tables read the file through the CELF they were made from, which must
// outlive them, as must the map.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "views/TableModel.h"

class CELF;
class CMemoryMap;

extern const wchar_t* const MemoryMapTitle; // "Memory Map"

// One row per allocated section, largest first (equal sizes in header
// order): Section, Kind, Address, Load Address, Size, Size (Bytes), Region,
// Share of Region, Segment. A row's number is the section's place in the
// map's GetSections.
std::unique_ptr<CTableModel> MakeSectionSizeTable(const CELF& elf, const CMemoryMap& map);
// The map's section of a row of that table.
unsigned SectionOfSizeRow(const CTableModel& table, unsigned row);

// The symbols defined in one section (".symtab", else ".dynsym"; neither
// section nor file symbols, nor the zero-sized mapping symbols "$t", "$d"),
// largest first: Name, Address, Size, Size (Bytes), Share of Section. Names
// can be shown demangled.
class CSectionSymbolTable : public CTableModel
{
public:
    // section: a section header index.
    CSectionSymbolTable(const CELF& elf, unsigned section);
    ~CSectionSymbolTable() override;

    unsigned GetColumnCount() const override;
    const wchar_t* GetColumnHeader(unsigned column) const override;
    SortKind GetSortKind(unsigned column) const override;
    unsigned GetRowCount() const override;
    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override;
    uint64_t GetSortNumber(unsigned row, unsigned column) const override;
    bool HasAddresses() const override { return true; }
    bool GetAddressSpan(unsigned row, AddressSpan& span) const override;
    // Through an index of the rows' spans (views/AddressLookup.h).
    bool FindAddressRow(uint32_t address, unsigned rows, unsigned& row, CWorkSteps& steps) const override;
    std::wstring GetAddressName(unsigned row) const override;
    using CTableModel::SetDemangled;
    bool SetDemangled(bool demangled, CWorkSteps& steps) override;
    bool HasDemangledNames() const override { return true; }

    // Bytes of the section that no listed symbol covers.
    uint64_t GetUnaccountedBytes() const { return m_unaccounted; }
    // The symbol table the rows come from: ".symtab", ".dynsym" or none.
    const char* GetSourceName() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    uint64_t m_unaccounted = 0;
};

// The numbers size -B prints in columns, each after its name:
// "text 4316   data 200   bss 6424   dec 10940   hex 2abc".
std::wstring BerkeleyLine(const CMemoryMap& map);
// One line per region: "Region 1  0x08000000 - 0x080012C7: 4808 bytes
// loaded here, 4608 bytes run here".
std::wstring RegionLine(const CMemoryMap& map, unsigned region);
// "Region N", 1-based.
std::wstring RegionName(unsigned region);
