// llvm-objdump -d's listing of a file, kept beside the fixture as
// NAME.objdump: every instruction and data line by section and address,
// with the symbol it names after a target ("<main+0x1c>") and its comment
// apart from the operands.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace TestSupport {

struct ObjdumpLine
{
    uint32_t address = 0;
    std::string bytes;    // "04 e0 2d e5", as it prints them
    std::string mnemonic; // "<unknown>" where it decodes nothing
    std::string operands; // without the symbol and the comment
    std::string symbol;   // inside the first "<...>" of the operands or the comment
    std::string comment;  // after "@" (ARM) or "#" (x86)
    std::string function; // the label of the block that holds the line ("memcpy")
    uint32_t functionAddress = 0;
};

struct ObjdumpListing
{
    // Section name -> address -> line.
    std::map<std::string, std::map<uint32_t, ObjdumpLine>> sections;
    // The lines in one map, for files whose sections do not overlap.
    const ObjdumpLine* Find(const std::string& section, uint32_t address) const;
    size_t LineCount() const;
};

// Throws std::runtime_error when the file cannot be read or holds no line.
ObjdumpListing ReadObjdumpListing(const std::string& path);

// The FILE=NAME pairs of ZENTREL_DISASSEMBLY_REFERENCES.
struct DisassemblyReference
{
    std::string file;
    std::string name;
};
std::vector<DisassemblyReference> DisassemblyReferences();

} // namespace TestSupport
