/*
 * Ties each ElfTable value to its title, its presence test and its model, through three switches
 * that hold no state. GetTables filters the fixed order of AllTables through HasTable, and
 * MakeTable then builds the model of a chosen value by handing the file to that table's own
 * factory. A new enumerator needs a case in each switch and a place in AllTables, without which
 * GetTables never returns it.
 */
#include "views/Tables.h"

#include "elf/Attributes.h"
#include "elf/Dwarf.h"
#include "elf/Elf.h"
#include "elf/ElfConstants.h"

namespace {

// Takes two types so that one walk can serve a related pair such as SHT_REL and SHT_RELA; a caller
// with a single type passes it twice.
bool HasSectionOfType(const CELF& elf, uint32_t type, uint32_t otherType)
{
    // With an e_shnum of zero the loop never reads a section header and the answer is false.
    const unsigned count = elf.GetHeader()->e_shnum;
    for (unsigned i = 0; i < count; ++i)
    {
        const uint32_t found = elf.GetSectionHeader(i)->sh_type;
        if (found == type || found == otherType)
            return true;
    }
    return false;
}

// Sections are asked first; the program headers count only when no section is a note, so a file
// without section headers can still have the table through a PT_NOTE segment.
bool HasNotes(const CELF& elf)
{
    if (HasSectionOfType(elf, ElfSectionNote, ElfSectionNote))
        return true;
    const unsigned count = elf.GetHeader()->e_phnum;
    for (unsigned i = 0; i < count; ++i)
        if (elf.GetProgramHeader(i)->p_type == ElfSegmentNote)
            return true;
    return false;
}

// readelf -a's order of its blocks: the ELF header first, the section groups
// after the section headers, the versions before the notes, the attributes
// (readelf's machine-specific block) after them, the DWARF tables last.
const ElfTable AllTables[] = {ElfTable::Header,
                              ElfTable::Sections,
                              ElfTable::Groups,
                              ElfTable::Segments,
                              ElfTable::Dynamic,
                              ElfTable::Relocations,
                              ElfTable::VersionDefinitions,
                              ElfTable::VersionNeeds,
                              ElfTable::Notes,
                              ElfTable::Attributes,

                              ElfTable::SourceLines,
                              ElfTable::CompilationUnits};

} // namespace

// A const pointer at namespace scope would be local to this file; the extern declarations in
// views/Tables.h give these their external linkage, so that include must stay.
const wchar_t* const ElfHeaderTitle = L"ELF Header";
const wchar_t* const SectionTableTitle = L"Section Table";
const wchar_t* const SegmentTableTitle = L"Segment Table";
const wchar_t* const DynamicTableTitle = L"Dynamic Section";
const wchar_t* const RelocationTableTitle = L"Relocations";
const wchar_t* const NoteTableTitle = L"Notes";
const wchar_t* const GroupTableTitle = L"Section Groups";
const wchar_t* const VersionDefinitionTableTitle = L"Version Definitions";
const wchar_t* const VersionNeedTableTitle = L"Version Needs";
const wchar_t* const AttributeTableTitle = L"Attributes";
const wchar_t* const SourceLineTableTitle = L"Source Lines";
const wchar_t* const UnitTableTitle = L"Compilation Units";

// Hands out the title constant itself, so there is nothing to free.
const wchar_t* GetTableTitle(ElfTable table)
{
    // No default case: a compiler that checks enum switches can then report an enumerator left
    // out.
    switch (table)
    {
    case ElfTable::Header:
        return ElfHeaderTitle;
    case ElfTable::Sections:
        return SectionTableTitle;
    case ElfTable::Segments:
        return SegmentTableTitle;
    case ElfTable::Dynamic:
        return DynamicTableTitle;
    case ElfTable::Relocations:
        return RelocationTableTitle;
    case ElfTable::Notes:
        return NoteTableTitle;
    case ElfTable::Groups:
        return GroupTableTitle;
    case ElfTable::VersionDefinitions:
        return VersionDefinitionTableTitle;
    case ElfTable::VersionNeeds:
        return VersionNeedTableTitle;
    case ElfTable::Attributes:
        return AttributeTableTitle;
    case ElfTable::SourceLines:
        return SourceLineTableTitle;
    case ElfTable::CompilationUnits:
        return UnitTableTitle;
    }
    // Reached only by a value outside the enumerators; the result is still a string, not null.
    return L"";
}

// These are the two values for which MakeTable uses its dwarf argument.
bool IsDwarfTable(ElfTable table)
{
    return table == ElfTable::SourceLines || table == ElfTable::CompilationUnits;
}

bool HasTable(const CELF& elf, ElfTable table)
{
    switch (table)
    {
    case ElfTable::Header:
        return true;
    case ElfTable::Sections:
        return elf.GetHeader()->e_shnum != 0;
    case ElfTable::Segments:
        return elf.GetHeader()->e_phnum != 0;
    case ElfTable::Dynamic:
        // Judged by sections alone: a PT_DYNAMIC segment without an SHT_DYNAMIC section gives
        // false, unlike notes, which fall back to segments.
        return HasSectionOfType(elf, ElfSectionDynamic, ElfSectionDynamic);
    case ElfTable::Relocations:
        // Three types in two walks; the second runs only when the first finds neither SHT_REL nor
        // SHT_RELA.
        return HasSectionOfType(elf, ElfSectionRel, ElfSectionRela) ||
               HasSectionOfType(elf, ElfSectionRelr, ElfSectionRelr);
    case ElfTable::Notes:
        return HasNotes(elf);
    case ElfTable::Groups:
        return HasSectionOfType(elf, ElfSectionGroup, ElfSectionGroup);
    case ElfTable::VersionDefinitions:
        return HasSectionOfType(elf, ElfSectionVersionDefinitions, ElfSectionVersionDefinitions);
    case ElfTable::VersionNeeds:
        return HasSectionOfType(elf, ElfSectionVersionNeeds, ElfSectionVersionNeeds);
    case ElfTable::Attributes:
        return HasAttributes(elf);
    case ElfTable::SourceLines:
        return CDwarf::HasLines(elf);
    case ElfTable::CompilationUnits:
        return CDwarf::HasUnits(elf);
    }
    return false;
}

// The result follows AllTables, not the enum's declaration: Groups comes before Segments here
// though it is declared after Notes. It is never empty, as Header always passes.
std::vector<ElfTable> GetTables(const CELF& elf)
{
    std::vector<ElfTable> tables;
    for (ElfTable table : AllTables)
        if (HasTable(elf, table))
            tables.push_back(table);
    return tables;
}

// Does not ask HasTable itself. The caller owns the result, which is null only for a value outside
// the enumerators.
std::unique_ptr<CTableModel> MakeTable(const CELF& elf, ElfTable table, CDwarf* dwarf)
{
    switch (table)
    {
    case ElfTable::Header:
        return MakeElfHeaderTable(elf);
    case ElfTable::Sections:
        return MakeSectionTable(elf);
    case ElfTable::Segments:
        return MakeSegmentTable(elf);
    case ElfTable::Dynamic:
        return MakeDynamicTable(elf);
    case ElfTable::Relocations:
        return MakeRelocationTable(elf);
    case ElfTable::Notes:
        return MakeNoteTable(elf);
    case ElfTable::Groups:
        return MakeSectionGroupTable(elf);
    case ElfTable::VersionDefinitions:
        return MakeVersionDefinitionTable(elf);
    case ElfTable::VersionNeeds:
        return MakeVersionNeedTable(elf);
    case ElfTable::Attributes:
        return MakeAttributeTable(elf);
    case ElfTable::SourceLines:
        return MakeSourceLineTable(elf, dwarf);
    case ElfTable::CompilationUnits:
        return MakeCompilationUnitTable(elf, dwarf);
    }
    return nullptr;
}
