// readelf's names for enumerated values whose meaning depends on the file's
// machine: section and segment types, dynamic tags, relocation types, and the
// section flag letters of "readelf -S -W". Null where readelf has no name of
// its own (it then prints a range and a number, which the tables replace by
// the value in hexadecimal or decimal).
#pragma once

#include <cstdint>
#include <string>

const char* SectionTypeName(uint16_t machine, uint32_t type);
const char* SegmentTypeName(uint16_t machine, uint32_t type);
const char* DynamicTagName(uint16_t machine, uint32_t tag);
// Relocation types of Intel 386, ARM, MIPS, RISC-V, AVR, x86-64 and Xtensa;
// null for every other machine.
const char* RelocationTypeName(uint16_t machine, uint32_t type);

// The letters readelf writes in the "Flg" column: one per known bit in bit
// order; the first unknown bit of the OS range writes 'o' and hides the rest
// of that range, the processor range likewise with 'p' (hiding SHF_EXCLUDE
// too), and any other unknown bit writes 'x'.
std::string SectionFlagLetters(uint16_t machine, uint8_t osabi, uint32_t flags);
