// The DWARF of one ELF image, read with libdwarf: the rows of every unit's
// line program, the compilation units and the source position of an address
// with its inline chain. Nothing is read until it is first asked for, and
// what libdwarf allocated is released with the object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/core/noncopyable.hpp>

class CELF;

// A row of a line program, or a problem row saying where decoding stopped
// (DwarfRowProblem: file then names the problem, GetProblem).
enum DwarfRowFlag : uint8_t
{
    DwarfRowStatement = 1,
    DwarfRowEndSequence = 2,
    DwarfRowPrologueEnd = 4,
    DwarfRowEpilogueBegin = 8,
    DwarfRowBasicBlock = 16,
    // The address passes 32 bits or the column 16: GetRowAddress and
    // GetRowColumn give them whole.
    DwarfRowWide = 32,
    DwarfRowLastOfProgram = 64, // no span reaches the next program's row
    DwarfRowProblem = 128
};

// 16 bytes: a file of ten million rows holds them in 160 MB.
struct DwarfLineRow
{
    uint32_t address = 0; // its low 32 bits
    uint32_t line = 0;
    uint32_t file = 0;   // CDwarf::GetFileName, or a problem's index
    uint16_t column = 0; // its low 16 bits
    uint8_t flags = 0;
};

// [start, end)
struct DwarfRange
{
    uint64_t start = 0;
    uint64_t end = 0;
};

struct DwarfUnit
{
    uint64_t offset = 0; // of its header in .debug_info
    std::string name;
    std::string directory;
    std::string producer;
    bool hasLanguage = false;
    uint32_t language = 0;
    unsigned version = 0;
    std::vector<DwarfRange> ranges;
    uint64_t codeSize = 0; // bytes its ranges cover, each byte once
    // Rows of its line program (counted, not kept); none when the unit has
    // no program or its section could not be read.
    bool hasLineCount = false;
    uint64_t lineCount = 0;
    // The name was there but could not be read (the table then names the
    // unit by its offset).
    bool nameUnreadable = false;
    // Where reading the unit stopped, or what of it could not be read (the
    // unit as read so far stays); a row past the last unit when the unit
    // headers themselves stopped.
    std::string problem;
};

// One place of a source position: the function (innermost first) and the
// file and line the code there comes from.
struct DwarfFrame
{
    std::string function; // as in the file (a mangled name where it has one)
    std::string file;     // as the line table records it
    uint32_t line = 0;
};

class CDwarf : private boost::noncopyable
{
public:
    // elf must outlive the object. Does no work.
    explicit CDwarf(const CELF& elf);
    ~CDwarf();

    // The file has .debug_line (or .zdebug_line); .debug_info.
    static bool HasLines(const CELF& elf);
    static bool HasUnits(const CELF& elf);
    // "DW_LANG_C11" for a DW_AT_language value, as llvm-dwarfdump writes it.
    static std::string LanguageName(uint32_t language);

    // Every unit in .debug_info order, read from its entry (the line
    // programs are counted, not read); a unit whose header could not be
    // read ends the list with its problem set, and after the units one
    // without a version (0) for each problem of the file's DWARF as a whole
    // (libdwarf could not start, a compressed section did not inflate).
    // Reading that runs out of memory leaves one such unit saying so.
    const std::vector<DwarfUnit>& GetUnits();
    // Most units read (some hundred bytes each, and libdwarf's hold of
    // them): a row after them says where reading stopped.
    static constexpr size_t MaxUnits = 1u << 18;
    // Every row of every line program of .debug_line in section order (and
    // of those units name elsewhere), each program once however many units
    // share it; a program that stops gives the rows before and one problem
    // row, and each problem of the file's DWARF as a whole one row. Reading
    // that runs out of memory keeps no rows but one saying so.
    const std::vector<DwarfLineRow>& GetLineRows();
    // Most rows read (256 MiB of them): the programs past it are left out,
    // and a row says where reading stopped.
    static constexpr uint64_t MaxLineRows = 1u << 24;
    const std::string& GetFileName(uint32_t file) const;
    const std::string& GetProblem(uint32_t problem) const;
    // Index into GetUnits() of the (first) unit naming the row's program,
    // or NoUnit.
    static constexpr uint32_t NoUnit = 0xFFFFFFFF;
    uint32_t GetRowUnit(size_t row) const;
    // The whole address and column of a row.
    uint64_t GetRowAddress(size_t row) const;
    uint64_t GetRowColumn(size_t row) const;

    // The source position of address, innermost first as addr2line -i gives
    // it: the line table's file and line with the function holding it, then
    // for each inlined call the function it was inlined into with the call's
    // file and line. Empty when no line row covers the address, and for an
    // address outside the executable sections: the line program of a
    // function the linker discarded starts at 0, over what lies there (a
    // firmware's vector table).
    std::vector<DwarfFrame> FindSource(uint32_t address);
    // The index in GetLineRows of the row whose code holds address (from
    // its address to the next row's), as FindSource finds it; -1 when none.
    int FindLineRow(uint32_t address);

    struct Impl;

private:
    // Inside an allocated executable section.
    bool InCode(uint32_t address);

    std::vector<DwarfUnit> m_units;
    const CELF& m_elf;
    bool m_codeFound = false;
    std::vector<DwarfRange> m_code; // the executable sections, by start
    std::unique_ptr<Impl> m_impl;   // last: its libdwarf handle goes first
};
