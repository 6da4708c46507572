// One line program of .debug_line (DWARF 2 to 5, 32- and 64-bit), read by
// our own decoder rather than libdwarf's: its rows then cost the 16 bytes of
// a DwarfLineRow, not libdwarf's hundred-odd of each, a program is read
// whether a unit names it or not (as readelf reads the section), counting
// its rows costs a pass over its opcodes, and a name that cannot be read
// (a string section the file lacks) is marked rather than losing the rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "elf/Elf.h"

// The sections a line program reads, as libdwarf sees them (inflated);
// a missing section has no data.
struct DwarfLineSections
{
    CByteRange line;
    CByteRange lineStr; // .debug_line_str
    CByteRange str;     // .debug_str
    bool hasLineStr = false;
    bool hasStr = false;
};

// A row as the program's state machine makes it (flags: DwarfRowFlag).
struct DwarfLineState
{
    uint64_t address = 0;
    uint64_t file = 1;
    uint64_t column = 0;
    uint32_t line = 1;
    uint8_t flags = 0;
};

class CDwarfLineSink
{
public:
    virtual void Row(const DwarfLineState& state) = 0;

protected:
    ~CDwarfLineSink() = default;
};

class CDwarfLineProgram
{
public:
    // Reads the header of the program at offset of sections.line, with its
    // file names when names is set. False (GetProblem) when it cannot be
    // read; GetEnd is still known when its length could be.
    bool Read(const DwarfLineSections& sections, uint64_t offset, bool names);

    // Where the next program starts; 0 when the length was not readable or
    // passes the section.
    uint64_t GetEnd() const { return m_end; }
    unsigned GetVersion() const { return m_version; }
    // Why reading stopped, with where: "The line program at 0x0 ...".
    const std::string& GetProblem() const { return m_problem; }

    // File names as the rows number them: entry i is number i + base (1
    // before DWARF 5, 0 from it), with its directory where the table gives
    // one; one it cannot read is "(file N, unreadable: why)".
    int64_t GetFileBase() const { return m_version >= 5 ? 0 : 1; }
    const std::vector<std::string>& GetFiles() const { return m_files; }

    // Runs the program after Read, giving each row to sink (whatever the
    // sink throws passes through). False when it stopped before its end
    // (GetProblem); the rows before stay given.
    bool Run(CDwarfLineSink& sink);

private:
    DwarfLineSections m_sections;
    uint64_t m_offset = 0;
    uint64_t m_programStart = 0;
    uint64_t m_end = 0;
    unsigned m_version = 0;
    unsigned m_offsetSize = 4;
    unsigned m_minimumInstructionLength = 1;
    unsigned m_maximumOperations = 1;
    bool m_defaultIsStmt = true;
    int m_lineBase = 0;
    unsigned m_lineRange = 1;
    unsigned m_opcodeBase = 1;
    uint8_t m_opcodeLengths[256] = {};
    bool m_names = false;
    std::vector<std::string> m_files;
    std::string m_problem;
};
