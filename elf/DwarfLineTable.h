// The rows of every line program of a file, decoded by CDwarfLineProgram:
// each program once, however many units name it, in the order of their
// offsets; the file names they use, interned; the problems that stopped
// them; and which row's code holds an address.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/core/noncopyable.hpp>

#include "elf/Dwarf.h"
#include "elf/DwarfLineProgram.h"

class CDwarfLineTable : private boost::noncopyable
{
public:
    struct Count
    {
        bool counted = false; // the program could be read up to its end
        uint64_t rows = 0;
        std::string problem;
    };

    // The rows of a unit's program at offset, counted, not kept (Read uses
    // the count again).
    const Count& CountUnitProgram(const DwarfLineSections& sections, uint64_t offset);

    // Reads the programs of sections.line (when loaded) and those at the
    // offsets of unitOf, each with the first unit naming it, then a row for
    // each of general. Past CDwarf::MaxLineRows rows reading stops, with a
    // row saying where; out of memory, no rows are kept but one saying so
    // (what even that throws goes on to the caller, the table then empty).
    void Read(const DwarfLineSections& sections, bool loaded, const std::unordered_map<uint64_t, uint32_t>& unitOf,
              const std::vector<std::string>& general);

    const std::vector<DwarfLineRow>& GetRows() const { return m_rows; }
    const std::string& GetFileName(uint32_t file) const { return m_files[file]; }
    const std::string& GetProblem(uint32_t problem) const { return m_problems[problem]; }
    // See CDwarf.
    uint32_t GetRowUnit(size_t row) const;
    uint64_t GetRowAddress(size_t row) const;
    uint64_t GetRowColumn(size_t row) const;

    // The row of the span starting last at or before address that covers
    // it (of sequences that overlap, as code the linker dropped left at
    // address 0, the nearest); -1.
    int FindRow(uint32_t address);

    // File `number` of a unit's program at offset, as its calls name files.
    const std::string& GetProgramFileName(uint64_t offset, uint64_t number);

private:
    // A program's file numbers as the table's files.
    struct ProgramFiles
    {
        int64_t base = 1;
        std::vector<uint32_t> files;
    };
    struct Program
    {
        uint32_t firstRow;
        uint32_t unit;
    };
    struct WideRow
    {
        uint32_t row;
        uint64_t address;
        uint64_t column;
    };
    class CRowSink;

    Count CountProgram(uint64_t offset);
    void ReadPrograms(const std::unordered_map<uint64_t, uint32_t>& unitOf, const std::vector<std::string>& general);
    void Fail();
    void Release();
    uint32_t Intern(const std::string& name);
    uint32_t FileOf(ProgramFiles& files, const CDwarfLineProgram* program, uint64_t number);
    void AddProblemRow(const std::string& text);
    bool IsSpan(size_t row) const;
    void BuildSpans();

    DwarfLineSections m_sections;
    bool m_loaded = false;
    uint64_t m_readingAt = 0; // the program being read
    std::vector<DwarfLineRow> m_rows;
    std::vector<Program> m_programs; // by first row
    std::vector<WideRow> m_wide;     // by row
    std::vector<std::string> m_files;
    std::vector<std::string> m_problems;
    std::unordered_map<std::string, uint32_t> m_fileIndex;
    std::map<uint64_t, Count> m_counts;              // of units' programs
    std::map<uint64_t, ProgramFiles> m_programFiles; // of units' programs
    bool m_spansBuilt = false;
    std::vector<uint32_t> m_spanRows;  // rows that are spans, by address
    std::vector<uint32_t> m_blockEnds; // the highest end of each SpanBlock of them
};
