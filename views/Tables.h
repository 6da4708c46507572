// The list pages over the ELF structures: which of them a file has, their
// tree item texts (in the order the tree shows them) and their tables, one
// row of a registry each. Each table reads the file through the CELF it was
// made from, which must outlive it, and makes a cell's text only when it is
// asked for.
#pragma once

#include <memory>
#include <vector>

#include "views/TableModel.h"

class CDwarf;
class CELF;
class CElfDocument;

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
    CompilationUnits,
    Disassembly
};

// What a table is made from: the file and, in a document, the readers its
// tables share.
struct TableSource
{
    const CELF& elf;
    // The document whose DWARF the DWARF tables read, or null.
    CElfDocument* document = nullptr;
    // Without a document: the DWARF they read (which must outlive them), or
    // null for a CDwarf of their own.
    CDwarf* dwarf = nullptr;

    CDwarf* GetDwarf() const;
};

// One row per table, in tree order: its id, its tree item's text, whether a
// file has it, how its model is made. A table is a decoder in elf/, a model
// here and a row of this registry; the tree and the document read the rows.
struct TableRow
{
    ElfTable id;
    const wchar_t* title;
    bool (*has)(const CELF& elf);
    // Also when has is false: the table then has no rows. Its model reads
    // the file through the CELF it was made from, which must outlive it.
    std::unique_ptr<CTableModel> (*make)(const TableSource& source);
};

// Every row, in tree order.
const std::vector<TableRow>& GetTableRegistry();
const TableRow& GetTableRow(ElfTable table);
// The rows of the tables the file has, in tree order.
std::vector<const TableRow*> GetTableRows(const CELF& elf);
std::unique_ptr<CTableModel> MakeTable(const TableRow& table, CElfDocument& document);

extern const wchar_t* const SectionTableTitle; // "Section Table"

const wchar_t* GetTableTitle(ElfTable table);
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
// document: the document whose index of the symbols names RELR rows, or null.
std::unique_ptr<CTableModel> MakeRelocationTable(const CELF& elf, CElfDocument* document = nullptr);
std::unique_ptr<CTableModel> MakeNoteTable(const CELF& elf);
std::unique_ptr<CTableModel> MakeSectionGroupTable(const CELF& elf);
std::unique_ptr<CTableModel> MakeVersionDefinitionTable(const CELF& elf);
std::unique_ptr<CTableModel> MakeVersionNeedTable(const CELF& elf);
std::unique_ptr<CTableModel> MakeAttributeTable(const CELF& elf);
std::unique_ptr<CTableModel> MakeSourceLineTable(const CELF& elf, CDwarf* dwarf);
std::unique_ptr<CTableModel> MakeCompilationUnitTable(const CELF& elf, CDwarf* dwarf);
// views/DisassemblyTable.h.
std::unique_ptr<CTableModel> MakeDisassemblyTable(const CELF& elf, CDwarf* dwarf);
