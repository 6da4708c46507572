// The list pages over the ELF structures: which of them a file has, their
// tree item texts (in the order the tree shows them) and their tables. Each
// table reads the file through the CELF it was made from, which must outlive
// it, and makes a cell's text only when it is asked for.
#pragma once

#include <memory>
#include <vector>

#include "views/TableModel.h"

class CDwarf;
class CELF;

enum class ElfTable
{
    Header,
    Sections,
    Segments,
    Dynamic,
    Relocations,
    Notes,
    Groups,
    VersionDefinitions,
    VersionNeeds,
    Attributes,
    SourceLines,
    CompilationUnits
};

extern const wchar_t* const ElfHeaderTitle;              // "ELF Header"
extern const wchar_t* const SectionTableTitle;           // "Section Table"
extern const wchar_t* const SegmentTableTitle;           // "Segment Table"
extern const wchar_t* const DynamicTableTitle;           // "Dynamic Section"
extern const wchar_t* const RelocationTableTitle;        // "Relocations"
extern const wchar_t* const NoteTableTitle;              // "Notes"
extern const wchar_t* const GroupTableTitle;             // "Section Groups"
extern const wchar_t* const VersionDefinitionTableTitle; // "Version Definitions"
extern const wchar_t* const VersionNeedTableTitle;       // "Version Needs"
extern const wchar_t* const AttributeTableTitle;         // "Attributes"
extern const wchar_t* const SourceLineTableTitle;        // "Source Lines"
extern const wchar_t* const UnitTableTitle;              // "Compilation Units"

const wchar_t* GetTableTitle(ElfTable table);
// Source Lines and Compilation Units.
bool IsDwarfTable(ElfTable table);

// Always (every file has its header); section headers exist; program headers exist; an SHT_DYNAMIC section
// exists; an SHT_REL, SHT_RELA or SHT_RELR section exists; an SHT_NOTE section, or
// without one a PT_NOTE segment, exists; an SHT_GROUP, SHT_GNU_verdef,
// SHT_GNU_verneed section exists; a section of build attributes that
// readelf -A decodes for the file's machine exists (HasAttributes);
// .debug_line exists; .debug_info exists.
bool HasTable(const CELF& elf, ElfTable table);
// The tables the file has, in tree order.
std::vector<ElfTable> GetTables(const CELF& elf);
// The table (also when HasTable is false: it then has no rows). The DWARF
// tables read through dwarf, which must outlive them, or without it through
// a CDwarf of their own.
std::unique_ptr<CTableModel> MakeTable(const CELF& elf, ElfTable table, CDwarf* dwarf = nullptr);

// The models, one per table (MakeTable calls these).
std::unique_ptr<CTableModel> MakeElfHeaderTable(const CELF& elf);
std::unique_ptr<CTableModel> MakeSectionTable(const CELF& elf);
std::unique_ptr<CTableModel> MakeSegmentTable(const CELF& elf);
std::unique_ptr<CTableModel> MakeDynamicTable(const CELF& elf);
std::unique_ptr<CTableModel> MakeRelocationTable(const CELF& elf);
std::unique_ptr<CTableModel> MakeNoteTable(const CELF& elf);
std::unique_ptr<CTableModel> MakeSectionGroupTable(const CELF& elf);
std::unique_ptr<CTableModel> MakeVersionDefinitionTable(const CELF& elf);
std::unique_ptr<CTableModel> MakeVersionNeedTable(const CELF& elf);
std::unique_ptr<CTableModel> MakeAttributeTable(const CELF& elf);
std::unique_ptr<CTableModel> MakeSourceLineTable(const CELF& elf, CDwarf* dwarf);
std::unique_ptr<CTableModel> MakeCompilationUnitTable(const CELF& elf, CDwarf* dwarf);
