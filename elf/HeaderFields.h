// The ELF header as readelf -h -W prints it: one field per line, in its order
// and words, and after them the program interpreter that readelf -l names.
#pragma once

#include <string>
#include <vector>

class CELF;

struct HeaderField
{
    const char* name; // "Magic", "Class", ... as readelf labels the line
    std::string value;
};

// Magic, Class, Data, Version, OS/ABI, ABI Version, Type, Machine, Version,
// Entry point address, Start of program headers, Start of section headers,
// Flags, Size of this header, Size of program headers, Number of program
// headers, Size of section headers, Number of section headers, Section header
// string table index; then "Interpreter" when a PT_INTERP segment's bytes lie
// inside the file (its text up to the first NUL).
std::vector<HeaderField> DecodeHeaderFields(const CELF& elf);

// readelf's Type line: "DYN (Position-Independent Executable file)" when the
// PT_DYNAMIC segment's first DT_FLAGS_1 has DF_1_PIE, "DYN (Shared object
// file)" otherwise.
std::string FileTypeText(const CELF& elf);
