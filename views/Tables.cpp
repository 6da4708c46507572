#include "views/Tables.h"

#include "elf/Attributes.h"
#include "elf/Disassembly.h"
#include "elf/Dwarf.h"
#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "views/ElfDocument.h"

namespace {

bool HasSectionOfType(const CELF& elf, uint32_t type, uint32_t otherType)
{
    const unsigned count = elf.GetSectionCount();
    for (unsigned i = 0; i < count; ++i)
    {
        const uint32_t found = elf.GetSectionHeader(i)->sh_type;
        if (found == type || found == otherType)
            return true;
    }
    return false;
}

bool HasNotes(const CELF& elf)
{
    if (HasSectionOfType(elf, ElfSectionNote, ElfSectionNote))
        return true;
    const unsigned count = elf.GetProgramCount();
    for (unsigned i = 0; i < count; ++i)
        if (elf.GetProgramHeader(i)->p_type == ElfSegmentNote)
            return true;
    return false;
}

bool Always(const CELF&)
{
    return true;
}

bool HasSections(const CELF& elf)
{
    return elf.GetSectionCount() != 0;
}

bool HasSegments(const CELF& elf)
{
    return elf.GetProgramCount() != 0;
}

bool HasDynamic(const CELF& elf)
{
    return HasSectionOfType(elf, ElfSectionDynamic, ElfSectionDynamic);
}

bool HasRelocations(const CELF& elf)
{
    return HasSectionOfType(elf, ElfSectionRel, ElfSectionRela) ||
           HasSectionOfType(elf, ElfSectionRelr, ElfSectionRelr);
}

bool HasGroups(const CELF& elf)
{
    return HasSectionOfType(elf, ElfSectionGroup, ElfSectionGroup);
}

bool HasVersionDefinitions(const CELF& elf)
{
    return HasSectionOfType(elf, ElfSectionVersionDefinitions, ElfSectionVersionDefinitions);
}

bool HasVersionNeeds(const CELF& elf)
{
    return HasSectionOfType(elf, ElfSectionVersionNeeds, ElfSectionVersionNeeds);
}

// A maker of a table that reads the file alone.
template <std::unique_ptr<CTableModel> (*Make)(const CELF&)>
std::unique_ptr<CTableModel> FromFile(const TableSource& source)
{
    return Make(source.elf);
}

// A maker of a DWARF table.
template <std::unique_ptr<CTableModel> (*Make)(const CELF&, CDwarf*)>
std::unique_ptr<CTableModel> FromDwarf(const TableSource& source)
{
    return Make(source.elf, source.GetDwarf());
}

// The Disassembly table, with the line table's DWARF when the file has one.
std::unique_ptr<CTableModel> FromDisassembly(const TableSource& source)
{
    return MakeDisassemblyTable(source.elf, CDwarf::HasLines(source.elf) ? source.GetDwarf() : nullptr);
}

} // namespace

const wchar_t* const SectionTableTitle = L"Section Table";

const std::vector<TableRow>& GetTableRegistry()
{
    // readelf -a's order of its blocks: the ELF header first, the section
    // groups after the section headers, the versions before the notes, the
    // attributes (readelf's machine-specific block) after them, the DWARF
    // tables last.
    static const std::vector<TableRow> rows = {
        {ElfTable::Header, L"ELF Header", &Always, &FromFile<MakeElfHeaderTable>},
        {ElfTable::Sections, SectionTableTitle, &HasSections, &FromFile<MakeSectionTable>},
        {ElfTable::Groups, L"Section Groups", &HasGroups, &FromFile<MakeSectionGroupTable>},
        {ElfTable::Segments, L"Segment Table", &HasSegments, &FromFile<MakeSegmentTable>},
        {ElfTable::Dynamic, L"Dynamic Section", &HasDynamic, &FromFile<MakeDynamicTable>},
        {ElfTable::Relocations, L"Relocations", &HasRelocations,
         [](const TableSource& source) { return MakeRelocationTable(source.elf, source.document); }},
        {ElfTable::VersionDefinitions, L"Version Definitions", &HasVersionDefinitions,
         &FromFile<MakeVersionDefinitionTable>},
        {ElfTable::VersionNeeds, L"Version Needs", &HasVersionNeeds, &FromFile<MakeVersionNeedTable>},
        // An SHT_NOTE section, or without one a PT_NOTE segment.
        {ElfTable::Notes, L"Notes", &HasNotes, &FromFile<MakeNoteTable>},
        // A section of build attributes that readelf -A decodes for the
        // file's machine.
        {ElfTable::Attributes, L"Attributes", &HasAttributes, &FromFile<MakeAttributeTable>},
        {ElfTable::SourceLines, L"Source Lines", &CDwarf::HasLines, &FromDwarf<MakeSourceLineTable>},
        {ElfTable::CompilationUnits, L"Compilation Units", &CDwarf::HasUnits, &FromDwarf<MakeCompilationUnitTable>},
        // An executable section with bytes; its Source column reads the
        // document's line table.
        {ElfTable::Disassembly, L"Disassembly", &CDisassembly::HasCode, &FromDisassembly},
    };
    return rows;
}

CDwarf* TableSource::GetDwarf() const
{
    return document != nullptr ? &document->GetDwarf() : dwarf;
}

const TableRow& GetTableRow(ElfTable table)
{
    for (const TableRow& row : GetTableRegistry())
        if (row.id == table)
            return row;
    // Every id has its row (the registry's test reads them all).
    return GetTableRegistry().front();
}

std::vector<const TableRow*> GetTableRows(const CELF& elf)
{
    std::vector<const TableRow*> rows;
    for (const TableRow& row : GetTableRegistry())
        if (row.has(elf))
            rows.push_back(&row);
    return rows;
}

std::unique_ptr<CTableModel> MakeTable(const TableRow& table, CElfDocument& document)
{
    return table.make(TableSource{document.GetImage(), &document, nullptr});
}

const wchar_t* GetTableTitle(ElfTable table)
{
    return GetTableRow(table).title;
}

bool HasTable(const CELF& elf, ElfTable table)
{
    return GetTableRow(table).has(elf);
}

std::vector<ElfTable> GetTables(const CELF& elf)
{
    std::vector<ElfTable> tables;
    for (const TableRow* row : GetTableRows(elf))
        tables.push_back(row->id);
    return tables;
}

std::unique_ptr<CTableModel> MakeTable(const CELF& elf, ElfTable table, CDwarf* dwarf)
{
    return GetTableRow(table).make(TableSource{elf, nullptr, dwarf});
}
