// readelf's words for the ELF header's enumerated fields: the machine, the
// OS/ABI byte and the machine's e_flags bits.
#pragma once

#include <cstdint>
#include <string>

// readelf's name of the machine ("ARM", "Intel 80386"); "<unknown>: 0x%x"
// for a value it does not name.
std::string MachineName(uint16_t machine);
// readelf's name of the OS/ABI byte, which from 64 on depends on the machine;
// "<unknown: %x>" for a value it does not name.
std::string OsAbiName(uint16_t machine, uint8_t osabi);
// What readelf writes after "0x%x" on the Flags line: the flags decoded for
// ARM, AVR, MIPS and RISC-V (", Version5 EABI, hard-float ABI"), and for
// Blackfin, PowerPC, SPARC V9, S/390, OpenRISC, VAX, Visium, RL78, RX,
// TI C6000, Z80, LoongArch and M32R; empty for flags 0 and for the other
// machines.
std::string MachineFlagsText(uint16_t machine, uint32_t flags);
