// readelf's names for enumerated values, as the numbers in the file: the one
// table that the test reader (tests/common/Readelf.cpp), the page tests and
// the host comparison tool (tests/tools/compare.cpp, built by the host
// compiler from its own file and Readelf.cpp, with no library) all read.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace TestSupport {

// The first word of the "Type:" line ("EXEC (Executable file)").
inline const std::map<std::string, uint32_t> ReadelfFileTypes = {
    {"NONE", 0}, {"REL", 1}, {"EXEC", 2}, {"DYN", 3}, {"CORE", 4}};

// Keys are the full machine text, with blanks and case: "Intel 80386" gives 3 while "80386" has no
// entry, and "None" is spelled differently from the "NONE" of ReadelfFileTypes. The map sorts by
// name, so a loop meets "ARM" (40) before "PowerPC" (20), and the order written here has no
// effect. As the map is const, operator[] does not compile on it: find gives end() for a name that
// is not listed and at throws std::out_of_range, so an unlisted machine cannot quietly become 0.
// inline lets several source files include this header and share one object.
inline const std::map<std::string, uint32_t> ReadelfMachines = {
    {"None", 0},      {"WE32100", 1},     {"Sparc", 2},      {"Intel 80386", 3}, {"MC68000", 4}, {"MC88000", 5},
    {"Intel MCU", 6}, {"Intel 80860", 7}, {"MIPS R3000", 8}, {"ARM", 40},        {"PowerPC", 20}};

// Processor-specific names for the other machines of the cross-check
// (ARM, MIPS) share values; each name has one.
inline const std::map<std::string, uint32_t> ReadelfSectionTypes = {{"NULL", 0},
                                                                    {"PROGBITS", 1},
                                                                    {"SYMTAB", 2},
                                                                    {"STRTAB", 3},
                                                                    {"RELA", 4},
                                                                    {"HASH", 5},
                                                                    {"DYNAMIC", 6},
                                                                    {"NOTE", 7},
                                                                    {"NOBITS", 8},
                                                                    {"REL", 9},
                                                                    {"SHLIB", 10},
                                                                    {"DYNSYM", 11},
                                                                    {"INIT_ARRAY", 14},
                                                                    {"FINI_ARRAY", 15},
                                                                    {"PREINIT_ARRAY", 16},
                                                                    {"GROUP", 17},
                                                                    {"SYMTAB SECTION INDICES", 18},
                                                                    {"RELR", 19},
                                                                    {"GNU_ATTRIBUTES", 0x6ffffff5},
                                                                    {"GNU_HASH", 0x6ffffff6},
                                                                    {"GNU_LIBLIST", 0x6ffffff7},
                                                                    {"CHECKSUM", 0x6ffffff8},
                                                                    {"VERDEF", 0x6ffffffd},
                                                                    {"VERNEED", 0x6ffffffe},
                                                                    {"VERSYM", 0x6fffffff},
                                                                    {"LLVM_ADDRSIG", 0x6fff4c03},
                                                                    {"GNU_SFRAME", 0x6ffffff4},
                                                                    {"ARM_EXIDX", 0x70000001},
                                                                    {"ARM_PREEMPTMAP", 0x70000002},
                                                                    {"ARM_ATTRIBUTES", 0x70000003},
                                                                    {"ARM_DEBUGOVERLAY", 0x70000004},
                                                                    {"ARM_OVERLAYSECTION", 0x70000005},
                                                                    {"MIPS_LIBLIST", 0x70000000},
                                                                    {"MIPS_MSYM", 0x70000001},
                                                                    {"MIPS_CONFLICT", 0x70000002},
                                                                    {"MIPS_GPTAB", 0x70000003},
                                                                    {"MIPS_UCODE", 0x70000004},
                                                                    {"MIPS_DEBUG", 0x70000005},
                                                                    {"MIPS_REGINFO", 0x70000006},
                                                                    {"MIPS_OPTIONS", 0x7000000d},
                                                                    {"MIPS_DWARF", 0x7000001e},
                                                                    {"MIPS_ABIFLAGS", 0x7000002a},
                                                                    {"MIPS_XHASH", 0x7000002b}};

// The letters of the "Flg" column. readelf folds operating-system, processor
// and unknown bits into o, p and x, which have no single value.
inline const std::map<char, uint32_t> ReadelfSectionFlagLetters = {
    {'W', 0x1},   {'A', 0x2},      {'X', 0x4},       {'M', 0x10},       {'S', 0x20},
    {'I', 0x40},  {'L', 0x80},     {'O', 0x100},     {'G', 0x200},      {'T', 0x400},
    {'C', 0x800}, {'R', 0x200000}, {'D', 0x1000000}, {'E', 0x80000000}, {'y', 0x20000000}};

// These names are looked up apart from ReadelfSectionTypes because the same word can stand for
// another number there: "NOTE" is 4 here and 7 for a section, "DYNAMIC" is 2 here and 6 there. The
// map works from name to number only. 0x70000001 is reached from "EXIDX", "ARM_EXIDX" and
// "RTPROC", and 0x70000003 from "ABIFLAGS" and "MIPS_ABIFLAGS", so a number cannot be turned back
// into one name without knowing the machine. The longest key has 13 characters, which keeps every
// key below the 14 at which readelf cuts the column.
inline const std::map<std::string, uint32_t> ReadelfSegmentTypes = {{"NULL", 0},
                                                                    {"LOAD", 1},
                                                                    {"DYNAMIC", 2},
                                                                    {"INTERP", 3},
                                                                    {"NOTE", 4},
                                                                    {"SHLIB", 5},
                                                                    {"PHDR", 6},
                                                                    {"TLS", 7},
                                                                    {"GNU_EH_FRAME", 0x6474e550},
                                                                    {"GNU_STACK", 0x6474e551},
                                                                    {"GNU_RELRO", 0x6474e552},
                                                                    {"GNU_PROPERTY", 0x6474e553},
                                                                    {"GNU_SFRAME", 0x6474e554},
                                                                    {"EXIDX", 0x70000001},
                                                                    {"ARM_EXIDX", 0x70000001},
                                                                    {"REGINFO", 0x70000000},
                                                                    {"RTPROC", 0x70000001},
                                                                    {"OPTIONS", 0x70000002},
                                                                    {"ABIFLAGS", 0x70000003},
                                                                    {"MIPS_ABIFLAGS", 0x70000003}};

// The numbers are the low four bits of a symbol's st_info byte, so an entry must lie between 0 and
// 15; the high four bits are the binding, from ReadelfBindings. For example, st_info 0x12 splits
// into binding 1 and type 2, which are "GLOBAL" and "FUNC". "COMMON" is a type and is not the
// "COM" of ReadelfSpecialIndices, which names a section index. Texts that carry their own number,
// such as "<OS specific>: 10", have no key here, so a lookup by the whole text finds nothing and
// the number has to be read from the text.
inline const std::map<std::string, uint32_t> ReadelfSymbolTypes = {
    {"NOTYPE", 0}, {"OBJECT", 1}, {"FUNC", 2}, {"SECTION", 3}, {"FILE", 4}, {"COMMON", 5}, {"TLS", 6}, {"IFUNC", 10}};

// The numbers are the high four bits of st_info, already shifted down: "UNIQUE" with type "OBJECT"
// is stored as 10 * 16 + 1, or 0xA1. "UNIQUE" here and "IFUNC" in ReadelfSymbolTypes are both 10,
// which is no clash because they sit in different halves of the byte, but it means that a bare 10
// says nothing until it is known which half it came from. Like the types, an entry must fit in
// four bits; a larger one would spill out of the byte when the two halves are put together.
inline const std::map<std::string, uint32_t> ReadelfBindings = {
    {"LOCAL", 0}, {"GLOBAL", 1}, {"WEAK", 2}, {"UNIQUE", 10}};

// The "Ndx" column's names; other indices are printed in decimal.
inline const std::map<std::string, uint32_t> ReadelfSpecialIndices = {
    {"UND", 0}, {"ABS", 0xfff1}, {"COM", 0xfff2}, {"ANSI_COM", 0xff00}, {"SCOM", 0xff03}, {"SUND", 0xff04}};

} // namespace TestSupport
