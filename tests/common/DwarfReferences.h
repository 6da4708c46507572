// The reference tools' answers for the fixtures with DWARF (built beside them
// by tests/fixtures/dwarf-references.sh): llvm-dwarfdump's line tables and
// unit DIEs, and addr2line -a -f -i -C -s for addresses in functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// A file with DWARF and the name its references go by.
struct DwarfReference
{
    std::string file; // full path of the file
    std::string name; // NAME of NAME.debug-line, NAME.debug-info, NAME.addr2line
};
// Every file of ZENTREL_DWARF_REFERENCES.
std::vector<DwarfReference> DwarfReferences();
// The objects (ZENTREL_DWARF_OBJECTS), which have .debug-line and
// .debug-info only.
std::vector<DwarfReference> DwarfObjectReferences();
// The files of a list of FILE=NAME pairs, comma-separated.
std::vector<DwarfReference> ReferencesOf(const std::string& pairs);

struct DumpLineRow
{
    uint64_t address = 0;
    uint32_t line = 0;
    uint32_t column = 0;
    std::string file; // the name with its directory where the table gives one
    bool statement = false;
    std::string flags; // the names after is_stmt, as printed
};

struct DumpLineTable
{
    unsigned version = 0;
    std::vector<DumpLineRow> rows;
};

// llvm-dwarfdump --debug-line: every table in section order.
std::vector<DumpLineTable> ReadDumpLineTables(const std::string& name);

struct DumpUnit
{
    unsigned version = 0;
    std::string name, directory, producer, language;
    std::vector<std::pair<uint64_t, uint64_t>> ranges; // [start, end)
};

// llvm-dwarfdump --debug-info --recurse-depth=0: every compile unit.
std::vector<DumpUnit> ReadDumpUnits(const std::string& name);

struct Addr2lineFrame
{
    std::string function; // "??" when unknown
    std::string file;     // "??" when unknown
    std::string line;     // "?" when unknown; discriminators left out
};

struct Addr2lineAnswer
{
    uint32_t address = 0;
    std::vector<Addr2lineFrame> frames;
};

// NAME.addr2line, or with symbolizer NAME.symbolizer (the same form).
std::vector<Addr2lineAnswer> ReadAddr2line(const std::string& name, bool symbolizer = false);

} // namespace TestSupport
