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
    DwarfRowProblem = 128
};

struct DwarfLineRow
{
    uint32_t address = 0;
    uint32_t file = 0; // CDwarf::GetFileName, or a problem's index
    uint32_t line = 0;
    uint32_t column = 0;
    uint32_t unit = 0; // index into GetUnits()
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
    uint64_t codeSize = 0;  // bytes its ranges cover
    uint32_t lineCount = 0; // rows of its line program
    // Where reading the unit stopped (the unit as read so far stays); a row
    // past the last unit when the unit headers themselves stopped.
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

    // Every unit in .debug_info order; a unit whose header could not be read
    // ends the list with its problem set, and after the units one without a
    // version (0) for each problem of the file's DWARF as a whole (libdwarf
    // could not start, a compressed section did not inflate).
    const std::vector<DwarfUnit>& GetUnits();
    // Every row of every unit's line program, unit after unit, each program
    // in its own order; a program libdwarf could not read gives one problem
    // row in its place, and each problem unit one row.
    const std::vector<DwarfLineRow>& GetLineRows();
    const std::string& GetFileName(uint32_t file) const { return m_files[file]; }
    const std::string& GetProblem(uint32_t problem) const { return m_problems[problem]; }

    // The source position of address, innermost first as addr2line -i gives
    // it: the line table's file and line with the function holding it, then
    // for each inlined call the function it was inlined into with the call's
    // file and line. Empty when no line row covers the address.
    std::vector<DwarfFrame> FindSource(uint32_t address);
    // The index in GetLineRows of the row whose code holds address (from
    // its address to the next row's), as FindSource finds it; -1 when none.
    int FindLineRow(uint32_t address);

    struct Impl;

private:
    std::vector<DwarfUnit> m_units;
    std::vector<DwarfLineRow> m_rows;
    std::vector<std::string> m_files;
    std::vector<std::string> m_problems;
    std::unique_ptr<Impl> m_impl; // last: its libdwarf handle goes first
};
