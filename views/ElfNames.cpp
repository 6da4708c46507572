// Name tables made from readelf's own output (binutils 2.40) over byte-built
// files holding every value of each range, one file per machine; see
// scripts/readelf-names/. Each machine lists only where it differs from the
// generic names (a null name: readelf names the value for other machines
// only).
#include "views/ElfNames.h"

#include <algorithm>
#include <iterator>

#include "elf/ElfConstants.h"

namespace {

// One number and its name. The tables of these are searched by halving, so their entries must stay
// in ascending order of value.
struct NamedValue
{
    // Unsigned, which matters for the order: 0x80000000 comes after 0x7FFFFFFF, as SectionTypes36
    // and SectionTypes87 have it.
    uint32_t value;
    // Null is a real answer, not a gap: it says that this machine has no name for the value
    // although the generic table has one.
    const char* name;
};

// Ties one machine to its own table. The length is stored beside the pointer because an array
// loses its size when it is kept as a pointer.
struct MachineNames
{
    // The e_machine number of the ELF header. The same number ends the name of the table, so 40
    // goes with SectionTypes40.
    uint16_t machine;
    const NamedValue* names;
    std::size_t count;
};

// Used when the machine's own table has no entry. Two names stand for two values each: VERDEF for
// 0x6FFFFFFC and 0x6FFFFFFD, VERSYM for 0x6FFFFFF0 and 0x6FFFFFFF, so a name can't be turned back
// into its number. Values between the entries, such as 0xC and 0xD, have no name.
const NamedValue GenericSectionTypes[] = {
    {0x0, "NULL"},
    {0x1, "PROGBITS"},
    {0x2, "SYMTAB"},
    {0x3, "STRTAB"},
    {0x4, "RELA"},
    {0x5, "HASH"},
    {0x6, "DYNAMIC"},
    {0x7, "NOTE"},
    {0x8, "NOBITS"},
    {0x9, "REL"},
    {0xA, "SHLIB"},
    {0xB, "DYNSYM"},
    {0xE, "INIT_ARRAY"},
    {0xF, "FINI_ARRAY"},
    {0x10, "PREINIT_ARRAY"},
    {0x11, "GROUP"},
    {0x12, "SYMTAB SECTION INDICES"},
    {0x13, "RELR"},
    {0x6FFFFFF0, "VERSYM"},
    {0x6FFFFFF5, "GNU_ATTRIBUTES"},
    {0x6FFFFFF6, "GNU_HASH"},
    {0x6FFFFFF7, "GNU_LIBLIST"},
    {0x6FFFFFFC, "VERDEF"},
    {0x6FFFFFFD, "VERDEF"},
    {0x6FFFFFFE, "VERNEED"},
    {0x6FFFFFFF, "VERSYM"},
    {0x7FFFFFFF, "FILTER"},
};

// MIPS. The numbers 0x7000000A, 0x7000000E and 0x7000000F are absent, and the generic table has
// nothing for them either, so they end without a name. The entries run from left to right, three
// to a line; a new one has to go in at its numeric place.
const NamedValue SectionTypes8[] = {
    {0x70000000, "MIPS_LIBLIST"},   {0x70000001, "MIPS_MSYM"},        {0x70000002, "MIPS_CONFLICT"},
    {0x70000003, "MIPS_GPTAB"},     {0x70000004, "MIPS_UCODE"},       {0x70000005, "MIPS_DEBUG"},
    {0x70000006, "MIPS_REGINFO"},   {0x70000007, "MIPS_PACKAGE"},     {0x70000008, "MIPS_PACKSYM"},
    {0x70000009, "MIPS_RELD"},      {0x7000000B, "MIPS_IFACE"},       {0x7000000C, "MIPS_CONTENT"},
    {0x7000000D, "MIPS_OPTIONS"},   {0x70000010, "MIPS_SHDR"},        {0x70000011, "MIPS_FDESC"},
    {0x70000012, "MIPS_EXTSYM"},    {0x70000013, "MIPS_DENSE"},       {0x70000014, "MIPS_PDESC"},
    {0x70000015, "MIPS_LOCSYM"},    {0x70000016, "MIPS_AUXSYM"},      {0x70000017, "MIPS_OPTSYM"},
    {0x70000018, "MIPS_LOCSTR"},    {0x70000019, "MIPS_LINE"},        {0x7000001A, "MIPS_RFDESC"},
    {0x7000001B, "MIPS_DELTASYM"},  {0x7000001C, "MIPS_DELTAINST"},   {0x7000001D, "MIPS_DELTACLASS"},
    {0x7000001E, "MIPS_DWARF"},     {0x7000001F, "MIPS_DELTADECL"},   {0x70000020, "MIPS_SYMBOL_LIB"},
    {0x70000021, "MIPS_EVENTS"},    {0x70000022, "MIPS_TRANSLATE"},   {0x70000023, "MIPS_PIXIE"},
    {0x70000024, "MIPS_XLATE"},     {0x70000025, "MIPS_XLATE_DEBUG"}, {0x70000026, "MIPS_WHIRL"},
    {0x70000027, "MIPS_EH_REGION"}, {0x70000028, "MIPS_XLATE_OLD"},   {0x70000029, "MIPS_PDR_EXCEPTION"},
    {0x7000002A, "MIPS_ABIFLAGS"},  {0x7000002B, "MIPS_XHASH"},
};

// PA-RISC. The numbers jump from 0x70000004 to 0x70000008; the three between have no name.
const NamedValue SectionTypes15[] = {
    {0x70000000, "PARISC_EXT"},   {0x70000001, "PARISC_UNWIND"}, {0x70000002, "PARISC_DOC"},
    {0x70000003, "PARISC_ANNOT"}, {0x70000004, "PARISC_DLKM"},   {0x70000008, "PARISC_SYMEXTN"},
    {0x70000009, "PARISC_STUBS"},
};

// The same four entries as SectionTypes87. The two machine numbers are looked up separately, so a
// change to one table does not reach the other.
const NamedValue SectionTypes36[] = {
    {0x70000000, "V850 Small Common"},
    {0x70000001, "V850 Tiny Common"},
    {0x70000002, "V850 Zero Common"},
    {0x80000000, "RENESAS IOP"},
};

// ARM. The numbers start at 0x70000001; 0x70000000 has no name here.
const NamedValue SectionTypes40[] = {
    {0x70000001, "ARM_EXIDX"},        {0x70000002, "ARM_PREEMPTMAP"},     {0x70000003, "ARM_ATTRIBUTES"},
    {0x70000004, "ARM_DEBUGOVERLAY"}, {0x70000005, "ARM_OVERLAYSECTION"},
};

// IA-64, and the one table with a null name. For 0x6FFFFFF5 the generic answer would be
// "GNU_ATTRIBUTES"; the null entry stops the search before it gets there. Removing the entry would
// bring the generic name back for this machine.
const NamedValue SectionTypes50[] = {
    {0x60000000, "VMS_TRACE"},    {0x60000001, "VMS_TIE_SIGNATURES"},
    {0x60000002, "VMS_DEBUG"},    {0x60000003, "VMS_DEBUG_STR"},
    {0x60000004, "VMS_LINKAGES"}, {0x60000005, "VMS_SYMBOL_VECTOR"},
    {0x60000006, "VMS_FIXUP"},    {0x6FFFFFF5, nullptr},
    {0x70000000, "IA_64_EXT"},    {0x70000001, "IA_64_UNWIND"},
};

// x86-64. One entry is enough, since all other values go on to the generic table. The same
// 0x70000001 is "ARM_EXIDX" for machine 40 and "MIPS_MSYM" for machine 8.
const NamedValue SectionTypes62[] = {
    {0x70000001, "X86_64_UNWIND"},
};

// Machine 87 needs its own row in MachineSectionTypes, as a row holds a single machine number.
const NamedValue SectionTypes87[] = {
    {0x70000000, "V850 Small Common"},
    {0x70000001, "V850 Tiny Common"},
    {0x70000002, "V850 Zero Common"},
    {0x80000000, "RENESAS IOP"},
};

// MSP430. Its 0x70000003 stands for attributes, as it does on ARM, C6000 and RISC-V, but each of
// them has its own wording.
const NamedValue SectionTypes105[] = {
    {0x70000003, "MSP430_ATTRIBUTES"},
};

// C6000. The values match the first three of ARM, but the names carry another prefix, so the table
// can't be shared.
const NamedValue SectionTypes140[] = {
    {0x70000001, "C6000_UNWIND"},
    {0x70000002, "C6000_PREEMPTMAP"},
    {0x70000003, "C6000_ATTRIBUTES"},
};

// RISC-V. Segment type 0x70000003 has the same name, but it is a separate number range with its
// own table, SegmentTypes243.
const NamedValue SectionTypes243[] = {
    {0x70000003, "RISCV_ATTRIBUTES"},
};

// The machines that add to or change the generic section names. A machine missing here, such as 3,
// gets the generic names alone. Lookup reads the rows from the front, so their order is free, but
// a machine may have just one row: a second would not be reached.
const MachineNames MachineSectionTypes[] = {
    {8, SectionTypes8, std::size(SectionTypes8)},       {15, SectionTypes15, std::size(SectionTypes15)},
    {36, SectionTypes36, std::size(SectionTypes36)},    {40, SectionTypes40, std::size(SectionTypes40)},
    {50, SectionTypes50, std::size(SectionTypes50)},    {62, SectionTypes62, std::size(SectionTypes62)},
    {87, SectionTypes87, std::size(SectionTypes87)},    {105, SectionTypes105, std::size(SectionTypes105)},
    {140, SectionTypes140, std::size(SectionTypes140)}, {243, SectionTypes243, std::size(SectionTypes243)},
};

// The small numbers come first, then the system-specific ones from 0x6474E550 on. 0x65A41BE6 is
// greater than 0x65A3DBE7 and so belongs last, though the digits look alike.
const NamedValue GenericSegmentTypes[] = {
    {0x0, "NULL"},
    {0x1, "LOAD"},
    {0x2, "DYNAMIC"},
    {0x3, "INTERP"},
    {0x4, "NOTE"},
    {0x5, "SHLIB"},
    {0x6, "PHDR"},
    {0x7, "TLS"},
    {0x6474E550, "GNU_EH_FRAME"},
    {0x6474E551, "GNU_STACK"},
    {0x6474E552, "GNU_RELRO"},
    {0x6474E553, "GNU_PROPERTY"},
    {0x6474E554, "GNU_SFRAME"},
    {0x65A3DBE6, "OPENBSD_RANDOMIZE"},
    {0x65A3DBE7, "OPENBSD_WXNEEDED"},
    {0x65A41BE6, "OPENBSD_BOOTDATA"},
};

// MIPS. These reuse numbers that mean something else as section types: 0x70000000 is "REGINFO"
// here and "MIPS_LIBLIST" there, so the two kinds must not share a table.
const NamedValue SegmentTypes8[] = {
    {0x70000000, "REGINFO"},
    {0x70000001, "RTPROC"},
    {0x70000002, "OPTIONS"},
    {0x70000003, "ABIFLAGS"},
};

// PA-RISC. The value 0x70000001 has the same name as the section type with that number; its
// neighbours do not.
const NamedValue SegmentTypes15[] = {
    {0x70000000, "PARISC_ARCHEXT"},
    {0x70000001, "PARISC_UNWIND"},
    {0x70000002, "PARISC_WEAKORDER"},
};

// ARM. The name is "EXIDX" without the prefix that the section type "ARM_EXIDX" has.
const NamedValue SegmentTypes40[] = {
    {0x70000001, "EXIDX"},
};

// IA-64. Unlike the section table of this machine, it adds names and hides none of the generic
// ones.
const NamedValue SegmentTypes50[] = {
    {0x70000000, "IA_64_ARCHEXT"},
    {0x70000001, "IA_64_UNWIND"},
};

// C6000. Just 0x70000000 is named; 0x70000001, which ARM and IA-64 do name, stays without one
// here.
const NamedValue SegmentTypes140[] = {
    {0x70000000, "C6000_PHATTR"},
};

// RISC-V. The single entry is found by the same search as in the long tables; a table of one needs
// no special case.
const NamedValue SegmentTypes243[] = {
    {0x70000003, "RISCV_ATTRIBUTES"},
};

// A shorter list than the one for sections: machine 62, for example, has a section table but no
// row here, so its segments use the generic names alone.
const MachineNames MachineSegmentTypes[] = {
    {8, SegmentTypes8, std::size(SegmentTypes8)},       {15, SegmentTypes15, std::size(SegmentTypes15)},
    {40, SegmentTypes40, std::size(SegmentTypes40)},    {50, SegmentTypes50, std::size(SegmentTypes50)},
    {140, SegmentTypes140, std::size(SegmentTypes140)}, {243, SegmentTypes243, std::size(SegmentTypes243)},
};

// Names for the tag column and also for the value of a PLTREL entry, which is a tag number itself.
// There is no 0x1F, and from 0x25 the numbers jump to the range at 0x6FFFFDF4. The last three lie
// in the processor range but are named here, so they hold for machines without a table of their
// own too.
const NamedValue GenericDynamicTags[] = {
    {0x0, "NULL"},
    {0x1, "NEEDED"},
    {0x2, "PLTRELSZ"},
    {0x3, "PLTGOT"},
    {0x4, "HASH"},
    {0x5, "STRTAB"},
    {0x6, "SYMTAB"},
    {0x7, "RELA"},
    {0x8, "RELASZ"},
    {0x9, "RELAENT"},
    {0xA, "STRSZ"},
    {0xB, "SYMENT"},
    {0xC, "INIT"},
    {0xD, "FINI"},
    {0xE, "SONAME"},
    {0xF, "RPATH"},
    {0x10, "SYMBOLIC"},
    {0x11, "REL"},
    {0x12, "RELSZ"},
    {0x13, "RELENT"},
    {0x14, "PLTREL"},
    {0x15, "DEBUG"},
    {0x16, "TEXTREL"},
    {0x17, "JMPREL"},
    {0x18, "BIND_NOW"},
    {0x19, "INIT_ARRAY"},
    {0x1A, "FINI_ARRAY"},
    {0x1B, "INIT_ARRAYSZ"},
    {0x1C, "FINI_ARRAYSZ"},
    {0x1D, "RUNPATH"},
    {0x1E, "FLAGS"},
    {0x20, "PREINIT_ARRAY"},
    {0x21, "PREINIT_ARRAYSZ"},
    {0x22, "SYMTAB_SHNDX"},
    {0x23, "RELRSZ"},
    {0x24, "RELR"},
    {0x25, "RELRENT"},
    {0x6FFFFDF4, "GNU_FLAGS_1"},
    {0x6FFFFDF5, "GNU_PRELINKED"},
    {0x6FFFFDF6, "GNU_CONFLICTSZ"},
    {0x6FFFFDF7, "GNU_LIBLISTSZ"},
    {0x6FFFFDF8, "CHECKSUM"},
    {0x6FFFFDF9, "PLTPADSZ"},
    {0x6FFFFDFA, "MOVEENT"},
    {0x6FFFFDFB, "MOVESZ"},
    {0x6FFFFDFC, "FEATURE"},
    {0x6FFFFDFD, "POSFLAG_1"},
    {0x6FFFFDFE, "SYMINSZ"},
    {0x6FFFFDFF, "SYMINENT"},
    {0x6FFFFE00, "ADDRRNGLO"},
    {0x6FFFFEF5, "GNU_HASH"},
    {0x6FFFFEF6, "TLSDESC_PLT"},
    {0x6FFFFEF7, "TLSDESC_GOT"},
    {0x6FFFFEF8, "GNU_CONFLICT"},
    {0x6FFFFEF9, "GNU_LIBLIST"},
    {0x6FFFFEFA, "CONFIG"},
    {0x6FFFFEFB, "DEPAUDIT"},
    {0x6FFFFEFC, "AUDIT"},
    {0x6FFFFEFD, "PLTPAD"},
    {0x6FFFFEFE, "MOVETAB"},
    {0x6FFFFEFF, "SYMINFO"},
    {0x6FFFFFF0, "VERSYM"},
    {0x6FFFFFF9, "RELACOUNT"},
    {0x6FFFFFFA, "RELCOUNT"},
    {0x6FFFFFFB, "FLAGS_1"},
    {0x6FFFFFFC, "VERDEF"},
    {0x6FFFFFFD, "VERDEFNUM"},
    {0x6FFFFFFE, "VERNEED"},
    {0x6FFFFFFF, "VERNEEDNUM"},
    {0x7FFFFFFD, "AUXILIARY"},
    {0x7FFFFFFE, "USED"},
    {0x7FFFFFFF, "FILTER"},
};

// MIPS. Unnamed in between are 0x7000000C to 0x7000000F, 0x70000015, 0x7000001F and 0x70000033. A
// name here does not decide how the value is written: the dynamic section view chooses that by tag
// and shows an address where it has no other rule.
const NamedValue DynamicTags8[] = {
    {0x70000001, "MIPS_RLD_VERSION"},
    {0x70000002, "MIPS_TIME_STAMP"},
    {0x70000003, "MIPS_ICHECKSUM"},
    {0x70000004, "MIPS_IVERSION"},
    {0x70000005, "MIPS_FLAGS"},
    {0x70000006, "MIPS_BASE_ADDRESS"},
    {0x70000007, "MIPS_MSYM"},
    {0x70000008, "MIPS_CONFLICT"},
    {0x70000009, "MIPS_LIBLIST"},
    {0x7000000A, "MIPS_LOCAL_GOTNO"},
    {0x7000000B, "MIPS_CONFLICTNO"},
    {0x70000010, "MIPS_LIBLISTNO"},
    {0x70000011, "MIPS_SYMTABNO"},
    {0x70000012, "MIPS_UNREFEXTNO"},
    {0x70000013, "MIPS_GOTSYM"},
    {0x70000014, "MIPS_HIPAGENO"},
    {0x70000016, "MIPS_RLD_MAP"},
    {0x70000017, "MIPS_DELTA_CLASS"},
    {0x70000018, "MIPS_DELTA_CLASS_NO"},
    {0x70000019, "MIPS_DELTA_INSTANCE"},
    {0x7000001A, "MIPS_DELTA_INSTANCE_NO"},
    {0x7000001B, "MIPS_DELTA_RELOC"},
    {0x7000001C, "MIPS_DELTA_RELOC_NO"},
    {0x7000001D, "MIPS_DELTA_SYM"},
    {0x7000001E, "MIPS_DELTA_SYM_NO"},
    {0x70000020, "MIPS_DELTA_CLASSSYM"},
    {0x70000021, "MIPS_DELTA_CLASSSYM_NO"},
    {0x70000022, "MIPS_CXX_FLAGS"},
    {0x70000023, "MIPS_PIXIE_INIT"},
    {0x70000024, "MIPS_SYMBOL_LIB"},
    {0x70000025, "MIPS_LOCALPAGE_GOTIDX"},
    {0x70000026, "MIPS_LOCAL_GOTIDX"},
    {0x70000027, "MIPS_HIDDEN_GOTIDX"},
    {0x70000028, "MIPS_PROTECTED_GOTIDX"},
    {0x70000029, "MIPS_OPTIONS"},
    {0x7000002A, "MIPS_INTERFACE"},
    {0x7000002B, "MIPS_DYNSTR_ALIGN"},
    {0x7000002C, "MIPS_INTERFACE_SIZE"},
    {0x7000002D, "MIPS_RLD_TEXT_RESOLVE_ADDR"},
    {0x7000002E, "MIPS_PERF_SUFFIX"},
    {0x7000002F, "MIPS_COMPACT_SIZE"},
    {0x70000030, "MIPS_GP_VALUE"},
    {0x70000031, "MIPS_AUX_DYNAMIC"},
    {0x70000032, "MIPS_PLTGOT"},
    {0x70000034, "MIPS_RWPLT"},
    {0x70000035, "MIPS_RLD_MAP_REL"},
    {0x70000036, "MIPS_XHASH"},
};

// PA-RISC. Unlike the MIPS tags, these start at 0x60000000, and all sixteen numbers up to
// 0x6000000F have a name.
const NamedValue DynamicTags15[] = {
    {0x60000000, "HP_LOAD_MAP"},    {0x60000001, "HP_DLD_FLAGS"},   {0x60000002, "HP_DLD_HOOK"},
    {0x60000003, "HP_UX10_INIT"},   {0x60000004, "HP_UX10_INITSZ"}, {0x60000005, "HP_PREINIT"},
    {0x60000006, "HP_PREINITSZ"},   {0x60000007, "HP_NEEDED"},      {0x60000008, "HP_TIME_STAMP"},
    {0x60000009, "HP_CHECKSUM"},    {0x6000000A, "HP_GST_SIZE"},    {0x6000000B, "HP_GST_VERSION"},
    {0x6000000C, "HP_GST_HASHVAL"}, {0x6000000D, "HP_GST_EPLTREL"}, {0x6000000E, "HP_GST_EPLTRELSZ"},
    {0x6000000F, "HP_FILTERED"},
};

// PowerPC. This machine has a table for dynamic tags alone; its section and segment types use the
// generic names, and its relocations get none.
const NamedValue DynamicTags20[] = {
    {0x70000000, "PPC_GOT"},
    {0x70000001, "PPC_OPT"},
};

// IA-64. Both 0x6000000D and 0x6000000F have other names on machine 15, which is why such values
// can't go into the generic table.
const NamedValue DynamicTags50[] = {
    {0x6000000D, "VMS_SUBTYPE"},
    {0x6000000F, "VMS_IMGIOCNT"},
    {0x70000000, "IA_64_PLT_RESERVE"},
};

// C6000. Its 0x70000002 has the same name as its section type 0x70000002, while 0x70000001 differs
// between the two.
const NamedValue DynamicTags140[] = {
    {0x70000000, "C6000_DSBT_BASE"},
    {0x70000001, "C6000_DSBT_SIZE"},
    {0x70000002, "C6000_PREEMPTMAP"},
    {0x70000003, "C6000_DSBT_INDEX"},
};

// RISC-V. 0x70000001 is "MIPS_RLD_VERSION" for machine 8 and "PPC_OPT" for machine 20.
const NamedValue DynamicTags243[] = {
    {0x70000001, "RISCV_VARIANT_CC"},
};

// For a machine without a row, a processor tag such as 0x70000001 has no name at all, and the
// caller has to show the number.
const MachineNames MachineDynamicTags[] = {
    {8, DynamicTags8, std::size(DynamicTags8)},       {15, DynamicTags15, std::size(DynamicTags15)},
    {20, DynamicTags20, std::size(DynamicTags20)},    {50, DynamicTags50, std::size(DynamicTags50)},
    {140, DynamicTags140, std::size(DynamicTags140)}, {243, DynamicTags243, std::size(DynamicTags243)},
};

// 32-bit x86. The numbers 0xC and 0xD are missing, and after 0x2B comes 0xC8. For relocations
// there is no generic table behind, so a missing number means no name.
const NamedValue Relocations3[] = {
    {0x0, "R_386_NONE"},
    {0x1, "R_386_32"},
    {0x2, "R_386_PC32"},
    {0x3, "R_386_GOT32"},
    {0x4, "R_386_PLT32"},
    {0x5, "R_386_COPY"},
    {0x6, "R_386_GLOB_DAT"},
    {0x7, "R_386_JUMP_SLOT"},
    {0x8, "R_386_RELATIVE"},
    {0x9, "R_386_GOTOFF"},
    {0xA, "R_386_GOTPC"},
    {0xB, "R_386_32PLT"},
    {0xE, "R_386_TLS_TPOFF"},
    {0xF, "R_386_TLS_IE"},
    {0x10, "R_386_TLS_GOTIE"},
    {0x11, "R_386_TLS_LE"},
    {0x12, "R_386_TLS_GD"},
    {0x13, "R_386_TLS_LDM"},
    {0x14, "R_386_16"},
    {0x15, "R_386_PC16"},
    {0x16, "R_386_8"},
    {0x17, "R_386_PC8"},
    {0x18, "R_386_TLS_GD_32"},
    {0x19, "R_386_TLS_GD_PUSH"},
    {0x1A, "R_386_TLS_GD_CALL"},
    {0x1B, "R_386_TLS_GD_POP"},
    {0x1C, "R_386_TLS_LDM_32"},
    {0x1D, "R_386_TLS_LDM_PUSH"},
    {0x1E, "R_386_TLS_LDM_CALL"},
    {0x1F, "R_386_TLS_LDM_POP"},
    {0x20, "R_386_TLS_LDO_32"},
    {0x21, "R_386_TLS_IE_32"},
    {0x22, "R_386_TLS_LE_32"},
    {0x23, "R_386_TLS_DTPMOD32"},
    {0x24, "R_386_TLS_DTPOFF32"},
    {0x25, "R_386_TLS_TPOFF32"},
    {0x26, "R_386_SIZE32"},
    {0x27, "R_386_TLS_GOTDESC"},
    {0x28, "R_386_TLS_DESC_CALL"},
    {0x29, "R_386_TLS_DESC"},
    {0x2A, "R_386_IRELATIVE"},
    {0x2B, "R_386_GOT32X"},
    {0xC8, "R_386_USED_BY_INTEL_200"},
    {0xFA, "R_386_GNU_VTINHERIT"},
    {0xFB, "R_386_GNU_VTENTRY"},
};

// ARM. It has four gaps: 0x70 to 0x7F, 0x82 to 0x83, 0x8B to 0x9F and 0xA8 to 0xF8. The two GNU_VT
// entries stand in the opposite order from x86: here 0x64 is VTENTRY and 0x65 VTINHERIT.
const NamedValue Relocations40[] = {
    {0x0, "R_ARM_NONE"},
    {0x1, "R_ARM_PC24"},
    {0x2, "R_ARM_ABS32"},
    {0x3, "R_ARM_REL32"},
    {0x4, "R_ARM_LDR_PC_G0"},
    {0x5, "R_ARM_ABS16"},
    {0x6, "R_ARM_ABS12"},
    {0x7, "R_ARM_THM_ABS5"},
    {0x8, "R_ARM_ABS8"},
    {0x9, "R_ARM_SBREL32"},
    {0xA, "R_ARM_THM_CALL"},
    {0xB, "R_ARM_THM_PC8"},
    {0xC, "R_ARM_BREL_ADJ"},
    {0xD, "R_ARM_TLS_DESC"},
    {0xE, "R_ARM_THM_SWI8"},
    {0xF, "R_ARM_XPC25"},
    {0x10, "R_ARM_THM_XPC22"},
    {0x11, "R_ARM_TLS_DTPMOD32"},
    {0x12, "R_ARM_TLS_DTPOFF32"},
    {0x13, "R_ARM_TLS_TPOFF32"},
    {0x14, "R_ARM_COPY"},
    {0x15, "R_ARM_GLOB_DAT"},
    {0x16, "R_ARM_JUMP_SLOT"},
    {0x17, "R_ARM_RELATIVE"},
    {0x18, "R_ARM_GOTOFF32"},
    {0x19, "R_ARM_BASE_PREL"},
    {0x1A, "R_ARM_GOT_BREL"},
    {0x1B, "R_ARM_PLT32"},
    {0x1C, "R_ARM_CALL"},
    {0x1D, "R_ARM_JUMP24"},
    {0x1E, "R_ARM_THM_JUMP24"},
    {0x1F, "R_ARM_BASE_ABS"},
    {0x20, "R_ARM_ALU_PCREL7_0"},
    {0x21, "R_ARM_ALU_PCREL15_8"},
    {0x22, "R_ARM_ALU_PCREL23_15"},
    {0x23, "R_ARM_LDR_SBREL_11_0"},
    {0x24, "R_ARM_ALU_SBREL_19_12"},
    {0x25, "R_ARM_ALU_SBREL_27_20"},
    {0x26, "R_ARM_TARGET1"},
    {0x27, "R_ARM_SBREL31"},
    {0x28, "R_ARM_V4BX"},
    {0x29, "R_ARM_TARGET2"},
    {0x2A, "R_ARM_PREL31"},
    {0x2B, "R_ARM_MOVW_ABS_NC"},
    {0x2C, "R_ARM_MOVT_ABS"},
    {0x2D, "R_ARM_MOVW_PREL_NC"},
    {0x2E, "R_ARM_MOVT_PREL"},
    {0x2F, "R_ARM_THM_MOVW_ABS_NC"},
    {0x30, "R_ARM_THM_MOVT_ABS"},
    {0x31, "R_ARM_THM_MOVW_PREL_NC"},
    {0x32, "R_ARM_THM_MOVT_PREL"},
    {0x33, "R_ARM_THM_JUMP19"},
    {0x34, "R_ARM_THM_JUMP6"},
    {0x35, "R_ARM_THM_ALU_PREL_11_0"},
    {0x36, "R_ARM_THM_PC12"},
    {0x37, "R_ARM_ABS32_NOI"},
    {0x38, "R_ARM_REL32_NOI"},
    {0x39, "R_ARM_ALU_PC_G0_NC"},
    {0x3A, "R_ARM_ALU_PC_G0"},
    {0x3B, "R_ARM_ALU_PC_G1_NC"},
    {0x3C, "R_ARM_ALU_PC_G1"},
    {0x3D, "R_ARM_ALU_PC_G2"},
    {0x3E, "R_ARM_LDR_PC_G1"},
    {0x3F, "R_ARM_LDR_PC_G2"},
    {0x40, "R_ARM_LDRS_PC_G0"},
    {0x41, "R_ARM_LDRS_PC_G1"},
    {0x42, "R_ARM_LDRS_PC_G2"},
    {0x43, "R_ARM_LDC_PC_G0"},
    {0x44, "R_ARM_LDC_PC_G1"},
    {0x45, "R_ARM_LDC_PC_G2"},
    {0x46, "R_ARM_ALU_SB_G0_NC"},
    {0x47, "R_ARM_ALU_SB_G0"},
    {0x48, "R_ARM_ALU_SB_G1_NC"},
    {0x49, "R_ARM_ALU_SB_G1"},
    {0x4A, "R_ARM_ALU_SB_G2"},
    {0x4B, "R_ARM_LDR_SB_G0"},
    {0x4C, "R_ARM_LDR_SB_G1"},
    {0x4D, "R_ARM_LDR_SB_G2"},
    {0x4E, "R_ARM_LDRS_SB_G0"},
    {0x4F, "R_ARM_LDRS_SB_G1"},
    {0x50, "R_ARM_LDRS_SB_G2"},
    {0x51, "R_ARM_LDC_SB_G0"},
    {0x52, "R_ARM_LDC_SB_G1"},
    {0x53, "R_ARM_LDC_SB_G2"},
    {0x54, "R_ARM_MOVW_BREL_NC"},
    {0x55, "R_ARM_MOVT_BREL"},
    {0x56, "R_ARM_MOVW_BREL"},
    {0x57, "R_ARM_THM_MOVW_BREL_NC"},
    {0x58, "R_ARM_THM_MOVT_BREL"},
    {0x59, "R_ARM_THM_MOVW_BREL"},
    {0x5A, "R_ARM_TLS_GOTDESC"},
    {0x5B, "R_ARM_TLS_CALL"},
    {0x5C, "R_ARM_TLS_DESCSEQ"},
    {0x5D, "R_ARM_THM_TLS_CALL"},
    {0x5E, "R_ARM_PLT32_ABS"},
    {0x5F, "R_ARM_GOT_ABS"},
    {0x60, "R_ARM_GOT_PREL"},
    {0x61, "R_ARM_GOT_BREL12"},
    {0x62, "R_ARM_GOTOFF12"},
    {0x63, "R_ARM_GOTRELAX"},
    {0x64, "R_ARM_GNU_VTENTRY"},
    {0x65, "R_ARM_GNU_VTINHERIT"},
    {0x66, "R_ARM_THM_JUMP11"},
    {0x67, "R_ARM_THM_JUMP8"},
    {0x68, "R_ARM_TLS_GD32"},
    {0x69, "R_ARM_TLS_LDM32"},
    {0x6A, "R_ARM_TLS_LDO32"},
    {0x6B, "R_ARM_TLS_IE32"},
    {0x6C, "R_ARM_TLS_LE32"},
    {0x6D, "R_ARM_TLS_LDO12"},
    {0x6E, "R_ARM_TLS_LE12"},
    {0x6F, "R_ARM_TLS_IE12GP"},
    {0x80, "R_ARM_ME_TOO"},
    {0x81, "R_ARM_THM_TLS_DESCSEQ"},
    {0x84, "R_ARM_THM_ALU_ABS_G0_NC"},
    {0x85, "R_ARM_THM_ALU_ABS_G1_NC"},
    {0x86, "R_ARM_THM_ALU_ABS_G2_NC"},
    {0x87, "R_ARM_THM_ALU_ABS_G3_NC"},
    {0x88, "R_ARM_THM_BF16"},
    {0x89, "R_ARM_THM_BF12"},
    {0x8A, "R_ARM_THM_BF18"},
    {0xA0, "R_ARM_IRELATIVE"},
    {0xA1, "R_ARM_GOTFUNCDESC"},
    {0xA2, "R_ARM_GOTOFFFUNCDESC"},
    {0xA3, "R_ARM_FUNCDESC"},
    {0xA4, "R_ARM_FUNCDESC_VALUE"},
    {0xA5, "R_ARM_TLS_GD32_FDPIC"},
    {0xA6, "R_ARM_TLS_LDM32_FDPIC"},
    {0xA7, "R_ARM_TLS_IE32_FDPIC"},
    {0xF9, "R_ARM_RXPC25"},
    {0xFA, "R_ARM_RSBREL32"},
    {0xFB, "R_ARM_THM_RPC22"},
    {0xFC, "R_ARM_RREL32"},
    {0xFD, "R_ARM_RABS32"},
    {0xFE, "R_ARM_RPC24"},
    {0xFF, "R_ARM_RBASE"},
};

// MIPS, with three families of names in one number range: R_MIPS, R_MIPS16 and R_MICROMIPS. They
// are not three clean blocks: R_MIPS_COPY at 0x7E follows the R_MIPS16 names, and R_MIPS_PC32 at
// 0xF8 follows the R_MICROMIPS ones. New entries go by number, not by family.
const NamedValue Relocations8[] = {
    {0x0, "R_MIPS_NONE"},
    {0x1, "R_MIPS_16"},
    {0x2, "R_MIPS_32"},
    {0x3, "R_MIPS_REL32"},
    {0x4, "R_MIPS_26"},
    {0x5, "R_MIPS_HI16"},
    {0x6, "R_MIPS_LO16"},
    {0x7, "R_MIPS_GPREL16"},
    {0x8, "R_MIPS_LITERAL"},
    {0x9, "R_MIPS_GOT16"},
    {0xA, "R_MIPS_PC16"},
    {0xB, "R_MIPS_CALL16"},
    {0xC, "R_MIPS_GPREL32"},
    {0xD, "R_MIPS_UNUSED1"},
    {0xE, "R_MIPS_UNUSED2"},
    {0xF, "R_MIPS_UNUSED3"},
    {0x10, "R_MIPS_SHIFT5"},
    {0x11, "R_MIPS_SHIFT6"},
    {0x12, "R_MIPS_64"},
    {0x13, "R_MIPS_GOT_DISP"},
    {0x14, "R_MIPS_GOT_PAGE"},
    {0x15, "R_MIPS_GOT_OFST"},
    {0x16, "R_MIPS_GOT_HI16"},
    {0x17, "R_MIPS_GOT_LO16"},
    {0x18, "R_MIPS_SUB"},
    {0x19, "R_MIPS_INSERT_A"},
    {0x1A, "R_MIPS_INSERT_B"},
    {0x1B, "R_MIPS_DELETE"},
    {0x1C, "R_MIPS_HIGHER"},
    {0x1D, "R_MIPS_HIGHEST"},
    {0x1E, "R_MIPS_CALL_HI16"},
    {0x1F, "R_MIPS_CALL_LO16"},
    {0x20, "R_MIPS_SCN_DISP"},
    {0x21, "R_MIPS_REL16"},
    {0x22, "R_MIPS_ADD_IMMEDIATE"},
    {0x23, "R_MIPS_PJUMP"},
    {0x24, "R_MIPS_RELGOT"},
    {0x25, "R_MIPS_JALR"},
    {0x26, "R_MIPS_TLS_DTPMOD32"},
    {0x27, "R_MIPS_TLS_DTPREL32"},
    {0x28, "R_MIPS_TLS_DTPMOD64"},
    {0x29, "R_MIPS_TLS_DTPREL64"},
    {0x2A, "R_MIPS_TLS_GD"},
    {0x2B, "R_MIPS_TLS_LDM"},
    {0x2C, "R_MIPS_TLS_DTPREL_HI16"},
    {0x2D, "R_MIPS_TLS_DTPREL_LO16"},
    {0x2E, "R_MIPS_TLS_GOTTPREL"},
    {0x2F, "R_MIPS_TLS_TPREL32"},
    {0x30, "R_MIPS_TLS_TPREL64"},
    {0x31, "R_MIPS_TLS_TPREL_HI16"},
    {0x32, "R_MIPS_TLS_TPREL_LO16"},
    {0x33, "R_MIPS_GLOB_DAT"},
    {0x3C, "R_MIPS_PC21_S2"},
    {0x3D, "R_MIPS_PC26_S2"},
    {0x3E, "R_MIPS_PC18_S3"},
    {0x3F, "R_MIPS_PC19_S2"},
    {0x40, "R_MIPS_PCHI16"},
    {0x41, "R_MIPS_PCLO16"},
    {0x64, "R_MIPS16_26"},
    {0x65, "R_MIPS16_GPREL"},
    {0x66, "R_MIPS16_GOT16"},
    {0x67, "R_MIPS16_CALL16"},
    {0x68, "R_MIPS16_HI16"},
    {0x69, "R_MIPS16_LO16"},
    {0x6A, "R_MIPS16_TLS_GD"},
    {0x6B, "R_MIPS16_TLS_LDM"},
    {0x6C, "R_MIPS16_TLS_DTPREL_HI16"},
    {0x6D, "R_MIPS16_TLS_DTPREL_LO16"},
    {0x6E, "R_MIPS16_TLS_GOTTPREL"},
    {0x6F, "R_MIPS16_TLS_TPREL_HI16"},
    {0x70, "R_MIPS16_TLS_TPREL_LO16"},
    {0x71, "R_MIPS16_PC16_S1"},
    {0x7E, "R_MIPS_COPY"},
    {0x7F, "R_MIPS_JUMP_SLOT"},
    {0x85, "R_MICROMIPS_26_S1"},
    {0x86, "R_MICROMIPS_HI16"},
    {0x87, "R_MICROMIPS_LO16"},
    {0x88, "R_MICROMIPS_GPREL16"},
    {0x89, "R_MICROMIPS_LITERAL"},
    {0x8A, "R_MICROMIPS_GOT16"},
    {0x8B, "R_MICROMIPS_PC7_S1"},
    {0x8C, "R_MICROMIPS_PC10_S1"},
    {0x8D, "R_MICROMIPS_PC16_S1"},
    {0x8E, "R_MICROMIPS_CALL16"},
    {0x91, "R_MICROMIPS_GOT_DISP"},
    {0x92, "R_MICROMIPS_GOT_PAGE"},
    {0x93, "R_MICROMIPS_GOT_OFST"},
    {0x94, "R_MICROMIPS_GOT_HI16"},
    {0x95, "R_MICROMIPS_GOT_LO16"},
    {0x96, "R_MICROMIPS_SUB"},
    {0x97, "R_MICROMIPS_HIGHER"},
    {0x98, "R_MICROMIPS_HIGHEST"},
    {0x99, "R_MICROMIPS_CALL_HI16"},
    {0x9A, "R_MICROMIPS_CALL_LO16"},
    {0x9B, "R_MICROMIPS_SCN_DISP"},
    {0x9C, "R_MICROMIPS_JALR"},
    {0x9D, "R_MICROMIPS_HI0_LO16"},
    {0xA2, "R_MICROMIPS_TLS_GD"},
    {0xA3, "R_MICROMIPS_TLS_LDM"},
    {0xA4, "R_MICROMIPS_TLS_DTPREL_HI16"},
    {0xA5, "R_MICROMIPS_TLS_DTPREL_LO16"},
    {0xA6, "R_MICROMIPS_TLS_GOTTPREL"},
    {0xA9, "R_MICROMIPS_TLS_TPREL_HI16"},
    {0xAA, "R_MICROMIPS_TLS_TPREL_LO16"},
    {0xAC, "R_MICROMIPS_GPREL7_S2"},
    {0xAD, "R_MICROMIPS_PC23_S2"},
    {0xF8, "R_MIPS_PC32"},
    {0xF9, "R_MIPS_EH"},
    {0xFA, "R_MIPS_GNU_REL16_S2"},
    {0xFD, "R_MIPS_GNU_VTINHERIT"},
    {0xFE, "R_MIPS_GNU_VTENTRY"},
};

// RISC-V. Missing are 0xC to 0xF, 0x29 and 0x2A. Three entries share a line, so the order to keep
// runs across the lines, not down the columns.
const NamedValue Relocations243[] = {
    {0x0, "R_RISCV_NONE"},          {0x1, "R_RISCV_32"},           {0x2, "R_RISCV_64"},
    {0x3, "R_RISCV_RELATIVE"},      {0x4, "R_RISCV_COPY"},         {0x5, "R_RISCV_JUMP_SLOT"},
    {0x6, "R_RISCV_TLS_DTPMOD32"},  {0x7, "R_RISCV_TLS_DTPMOD64"}, {0x8, "R_RISCV_TLS_DTPREL32"},
    {0x9, "R_RISCV_TLS_DTPREL64"},  {0xA, "R_RISCV_TLS_TPREL32"},  {0xB, "R_RISCV_TLS_TPREL64"},
    {0x10, "R_RISCV_BRANCH"},       {0x11, "R_RISCV_JAL"},         {0x12, "R_RISCV_CALL"},
    {0x13, "R_RISCV_CALL_PLT"},     {0x14, "R_RISCV_GOT_HI20"},    {0x15, "R_RISCV_TLS_GOT_HI20"},
    {0x16, "R_RISCV_TLS_GD_HI20"},  {0x17, "R_RISCV_PCREL_HI20"},  {0x18, "R_RISCV_PCREL_LO12_I"},
    {0x19, "R_RISCV_PCREL_LO12_S"}, {0x1A, "R_RISCV_HI20"},        {0x1B, "R_RISCV_LO12_I"},
    {0x1C, "R_RISCV_LO12_S"},       {0x1D, "R_RISCV_TPREL_HI20"},  {0x1E, "R_RISCV_TPREL_LO12_I"},
    {0x1F, "R_RISCV_TPREL_LO12_S"}, {0x20, "R_RISCV_TPREL_ADD"},   {0x21, "R_RISCV_ADD8"},
    {0x22, "R_RISCV_ADD16"},        {0x23, "R_RISCV_ADD32"},       {0x24, "R_RISCV_ADD64"},
    {0x25, "R_RISCV_SUB8"},         {0x26, "R_RISCV_SUB16"},       {0x27, "R_RISCV_SUB32"},
    {0x28, "R_RISCV_SUB64"},        {0x2B, "R_RISCV_ALIGN"},       {0x2C, "R_RISCV_RVC_BRANCH"},
    {0x2D, "R_RISCV_RVC_JUMP"},     {0x2E, "R_RISCV_RVC_LUI"},     {0x2F, "R_RISCV_GPREL_I"},
    {0x30, "R_RISCV_GPREL_S"},      {0x31, "R_RISCV_TPREL_I"},     {0x32, "R_RISCV_TPREL_S"},
    {0x33, "R_RISCV_RELAX"},        {0x34, "R_RISCV_SUB6"},        {0x35, "R_RISCV_SET6"},
    {0x36, "R_RISCV_SET8"},         {0x37, "R_RISCV_SET16"},       {0x38, "R_RISCV_SET32"},
    {0x39, "R_RISCV_32_PCREL"},     {0x3A, "R_RISCV_IRELATIVE"},
};

// AVR. The numbers run from 0x0 to 0x24 without a gap, yet the table is searched by value like the
// others, so position and number need not agree.
const NamedValue Relocations83[] = {
    {0x0, "R_AVR_NONE"},
    {0x1, "R_AVR_32"},
    {0x2, "R_AVR_7_PCREL"},
    {0x3, "R_AVR_13_PCREL"},
    {0x4, "R_AVR_16"},
    {0x5, "R_AVR_16_PM"},
    {0x6, "R_AVR_LO8_LDI"},
    {0x7, "R_AVR_HI8_LDI"},
    {0x8, "R_AVR_HH8_LDI"},
    {0x9, "R_AVR_LO8_LDI_NEG"},
    {0xA, "R_AVR_HI8_LDI_NEG"},
    {0xB, "R_AVR_HH8_LDI_NEG"},
    {0xC, "R_AVR_LO8_LDI_PM"},
    {0xD, "R_AVR_HI8_LDI_PM"},
    {0xE, "R_AVR_HH8_LDI_PM"},
    {0xF, "R_AVR_LO8_LDI_PM_NEG"},
    {0x10, "R_AVR_HI8_LDI_PM_NEG"},
    {0x11, "R_AVR_HH8_LDI_PM_NEG"},
    {0x12, "R_AVR_CALL"},
    {0x13, "R_AVR_LDI"},
    {0x14, "R_AVR_6"},
    {0x15, "R_AVR_6_ADIW"},
    {0x16, "R_AVR_MS8_LDI"},
    {0x17, "R_AVR_MS8_LDI_NEG"},
    {0x18, "R_AVR_LO8_LDI_GS"},
    {0x19, "R_AVR_HI8_LDI_GS"},
    {0x1A, "R_AVR_8"},
    {0x1B, "R_AVR_8_LO8"},
    {0x1C, "R_AVR_8_HI8"},
    {0x1D, "R_AVR_8_HLO8"},
    {0x1E, "R_AVR_DIFF8"},
    {0x1F, "R_AVR_DIFF16"},
    {0x20, "R_AVR_DIFF32"},
    {0x21, "R_AVR_LDS_STS_16"},
    {0x22, "R_AVR_PORT6"},
    {0x23, "R_AVR_PORT5"},
    {0x24, "R_AVR_32_PCREL"},
};

// x86-64. Without gaps up to 0x2A, then the two GNU_VT entries at 0xFA and 0xFB, the same numbers
// as on 32-bit x86. The other numbers can't be shared: 0xA is "R_X86_64_32" here and "R_386_GOTPC"
// there.
const NamedValue Relocations62[] = {
    {0x0, "R_X86_64_NONE"},
    {0x1, "R_X86_64_64"},
    {0x2, "R_X86_64_PC32"},
    {0x3, "R_X86_64_GOT32"},
    {0x4, "R_X86_64_PLT32"},
    {0x5, "R_X86_64_COPY"},
    {0x6, "R_X86_64_GLOB_DAT"},
    {0x7, "R_X86_64_JUMP_SLOT"},
    {0x8, "R_X86_64_RELATIVE"},
    {0x9, "R_X86_64_GOTPCREL"},
    {0xA, "R_X86_64_32"},
    {0xB, "R_X86_64_32S"},
    {0xC, "R_X86_64_16"},
    {0xD, "R_X86_64_PC16"},
    {0xE, "R_X86_64_8"},
    {0xF, "R_X86_64_PC8"},
    {0x10, "R_X86_64_DTPMOD64"},
    {0x11, "R_X86_64_DTPOFF64"},
    {0x12, "R_X86_64_TPOFF64"},
    {0x13, "R_X86_64_TLSGD"},
    {0x14, "R_X86_64_TLSLD"},
    {0x15, "R_X86_64_DTPOFF32"},
    {0x16, "R_X86_64_GOTTPOFF"},
    {0x17, "R_X86_64_TPOFF32"},
    {0x18, "R_X86_64_PC64"},
    {0x19, "R_X86_64_GOTOFF64"},
    {0x1A, "R_X86_64_GOTPC32"},
    {0x1B, "R_X86_64_GOT64"},
    {0x1C, "R_X86_64_GOTPCREL64"},
    {0x1D, "R_X86_64_GOTPC64"},
    {0x1E, "R_X86_64_GOTPLT64"},
    {0x1F, "R_X86_64_PLTOFF64"},
    {0x20, "R_X86_64_SIZE32"},
    {0x21, "R_X86_64_SIZE64"},
    {0x22, "R_X86_64_GOTPC32_TLSDESC"},
    {0x23, "R_X86_64_TLSDESC_CALL"},
    {0x24, "R_X86_64_TLSDESC"},
    {0x25, "R_X86_64_IRELATIVE"},
    {0x26, "R_X86_64_RELATIVE64"},
    {0x27, "R_X86_64_PC32_BND"},
    {0x28, "R_X86_64_PLT32_BND"},
    {0x29, "R_X86_64_GOTPCRELX"},
    {0x2A, "R_X86_64_REX_GOTPCRELX"},
    {0xFA, "R_X86_64_GNU_VTINHERIT"},
    {0xFB, "R_X86_64_GNU_VTENTRY"},
};

// Xtensa. 0x7 and 0xD are missing; from 0xE to 0x3E there is no gap. The slot names count from 0
// while the numbers start elsewhere: SLOT0_OP is 0x14, SLOT0_ALT is 0x23.
const NamedValue Relocations94[] = {
    {0x0, "R_XTENSA_NONE"},         {0x1, "R_XTENSA_32"},
    {0x2, "R_XTENSA_RTLD"},         {0x3, "R_XTENSA_GLOB_DAT"},
    {0x4, "R_XTENSA_JMP_SLOT"},     {0x5, "R_XTENSA_RELATIVE"},
    {0x6, "R_XTENSA_PLT"},          {0x8, "R_XTENSA_OP0"},
    {0x9, "R_XTENSA_OP1"},          {0xA, "R_XTENSA_OP2"},
    {0xB, "R_XTENSA_ASM_EXPAND"},   {0xC, "R_XTENSA_ASM_SIMPLIFY"},
    {0xE, "R_XTENSA_32_PCREL"},     {0xF, "R_XTENSA_GNU_VTINHERIT"},
    {0x10, "R_XTENSA_GNU_VTENTRY"}, {0x11, "R_XTENSA_DIFF8"},
    {0x12, "R_XTENSA_DIFF16"},      {0x13, "R_XTENSA_DIFF32"},
    {0x14, "R_XTENSA_SLOT0_OP"},    {0x15, "R_XTENSA_SLOT1_OP"},
    {0x16, "R_XTENSA_SLOT2_OP"},    {0x17, "R_XTENSA_SLOT3_OP"},
    {0x18, "R_XTENSA_SLOT4_OP"},    {0x19, "R_XTENSA_SLOT5_OP"},
    {0x1A, "R_XTENSA_SLOT6_OP"},    {0x1B, "R_XTENSA_SLOT7_OP"},
    {0x1C, "R_XTENSA_SLOT8_OP"},    {0x1D, "R_XTENSA_SLOT9_OP"},
    {0x1E, "R_XTENSA_SLOT10_OP"},   {0x1F, "R_XTENSA_SLOT11_OP"},
    {0x20, "R_XTENSA_SLOT12_OP"},   {0x21, "R_XTENSA_SLOT13_OP"},
    {0x22, "R_XTENSA_SLOT14_OP"},   {0x23, "R_XTENSA_SLOT0_ALT"},
    {0x24, "R_XTENSA_SLOT1_ALT"},   {0x25, "R_XTENSA_SLOT2_ALT"},
    {0x26, "R_XTENSA_SLOT3_ALT"},   {0x27, "R_XTENSA_SLOT4_ALT"},
    {0x28, "R_XTENSA_SLOT5_ALT"},   {0x29, "R_XTENSA_SLOT6_ALT"},
    {0x2A, "R_XTENSA_SLOT7_ALT"},   {0x2B, "R_XTENSA_SLOT8_ALT"},
    {0x2C, "R_XTENSA_SLOT9_ALT"},   {0x2D, "R_XTENSA_SLOT10_ALT"},
    {0x2E, "R_XTENSA_SLOT11_ALT"},  {0x2F, "R_XTENSA_SLOT12_ALT"},
    {0x30, "R_XTENSA_SLOT13_ALT"},  {0x31, "R_XTENSA_SLOT14_ALT"},
    {0x32, "R_XTENSA_TLSDESC_FN"},  {0x33, "R_XTENSA_TLSDESC_ARG"},
    {0x34, "R_XTENSA_TLS_DTPOFF"},  {0x35, "R_XTENSA_TLS_TPOFF"},
    {0x36, "R_XTENSA_TLS_FUNC"},    {0x37, "R_XTENSA_TLS_ARG"},
    {0x38, "R_XTENSA_TLS_CALL"},    {0x39, "R_XTENSA_PDIFF8"},
    {0x3A, "R_XTENSA_PDIFF16"},     {0x3B, "R_XTENSA_PDIFF32"},
    {0x3C, "R_XTENSA_NDIFF8"},      {0x3D, "R_XTENSA_NDIFF16"},
    {0x3E, "R_XTENSA_NDIFF32"},
};

// All machines whose relocations have names. The rows are not sorted by machine, which does no
// harm because RelocationTypeName tries one after the other; the entries inside each table are
// what must be sorted.
const MachineNames MachineRelocations[] = {
    {3, Relocations3, std::size(Relocations3)},    {40, Relocations40, std::size(Relocations40)},
    {8, Relocations8, std::size(Relocations8)},    {243, Relocations243, std::size(Relocations243)},
    {83, Relocations83, std::size(Relocations83)}, {62, Relocations62, std::size(Relocations62)},
    {94, Relocations94, std::size(Relocations94)},
};

// Tables are sorted by value.
const NamedValue* Find(const NamedValue* names, std::size_t count, uint32_t value)
{
    // One past the last entry; what the search gives back when all values are smaller.
    const NamedValue* end = names + count;
    // Finds the first entry whose value is not below the wanted one, by halving the range. In a
    // table out of order it could miss a value that is there. The two parameters of the comparison
    // differ in type because lower_bound compares an entry with the bare number.
    const NamedValue* found =
        std::lower_bound(names, end, value, [](const NamedValue& entry, uint32_t v) { return entry.value < v; });
    // The entry found may be a greater one: 0xC in the generic section types stops at 0xE,
    // "INIT_ARRAY", so the value is compared again. The test against end comes first, since end
    // must not be read; 0x80000000 gets there in that table.
    return found != end && found->value == value ? found : nullptr;
}

// Machine names go before generic ones. Taking the arrays by reference lets the compiler supply
// both lengths, so a caller can't pass a wrong one. The result is a string literal that stays
// valid for the whole run and must not be freed, or null if there is no name.
template <std::size_t MachineCount, std::size_t GenericCount>
const char* Lookup(const MachineNames (&machines)[MachineCount], const NamedValue (&generic)[GenericCount],
                   uint16_t machine, uint32_t value)
{
    for (const MachineNames& entry : machines)
    {
        if (entry.machine != machine)
            continue;
        // Tests for an entry, not for a name: for machine 50 and section type 0x6FFFFFF5 the entry
        // is there with a null name, and null is returned. For machine 40 there is no such entry,
        // and the generic table answers "GNU_ATTRIBUTES".
        if (const NamedValue* found = Find(entry.names, entry.count, value))
            return found->name;
        // The machine has its row behind it, so the rest of the list is skipped and the generic
        // table comes next.
        break;
    }
    const NamedValue* found = Find(generic, GenericCount, value);
    return found ? found->name : nullptr;
}

} // namespace

// Null stands for a type without a name, and the caller must handle it before using the text.
// Machine 8 with 0x70000006 gives "MIPS_REGINFO", machine 3 with the same type gives null, and
// type 0x1 is "PROGBITS" for both.
const char* SectionTypeName(uint16_t machine, uint32_t type)
{
    return Lookup(MachineSectionTypes, GenericSectionTypes, machine, type);
}

// Takes the type from a program header. A section type passed by mistake would often get a name
// too, but a wrong one: 0x2 is "DYNAMIC" here and "SYMTAB" for sections.
const char* SegmentTypeName(uint16_t machine, uint32_t type)
{
    return Lookup(MachineSegmentTypes, GenericSegmentTypes, machine, type);
}

// The dynamic section view calls it for the tag and, for a PLTREL entry, for the value; in both
// places it writes a number when the result is null.
const char* DynamicTagName(uint16_t machine, uint32_t tag)
{
    return Lookup(MachineDynamicTags, GenericDynamicTags, machine, tag);
}

// Does not use Lookup, because relocation numbers have no meaning common to all machines: type 1
// is "R_386_32" for machine 3, "R_ARM_PC24" for 40 and "R_X86_64_64" for 62. A machine without a
// table gets null for all types, even for 0.
const char* RelocationTypeName(uint16_t machine, uint32_t type)
{
    for (const MachineNames& entry : MachineRelocations)
    {
        if (entry.machine == machine)
        {
            const NamedValue* found = Find(entry.names, entry.count, type);
            // Returns in either case, as a machine has one table and nothing comes after it.
            return found ? found->name : nullptr;
        }
    }
    return nullptr;
}

// Turns the flag bits into letters, from the lowest bit to the highest: 0x3 gives "WA", 0x6 gives
// "AX", 0x30 gives "MS". The meaning of the high bits depends on the machine and on osabi, so the
// same flags can give other letters for another file. With no flags the result is empty.
std::wstring SectionFlagLetters(uint16_t machine, uint8_t osabi, uint32_t flags)
{
    // The index is the bit number. The 0 at bit 3 marks a bit without a letter, which goes on to
    // the tests below instead of adding a null character to the text.
    static const wchar_t Known[12] = {L'W', L'A', L'X', 0, L'M', L'S', L'I', L'L', L'O', L'G', L'T', L'C'};
    std::wstring letters;
    while (flags != 0)
    {
        // Isolates the lowest set bit. For 0x6 the complement plus one is 0xFFFFFFFA, and the AND
        // leaves 0x2. The arithmetic is unsigned, so it is well defined for 0x80000000 too.
        const uint32_t flag = flags & (~flags + 1);
        // Taking the bit out before the tests makes the loop end after at most 32 rounds,
        // whichever branch is taken.
        flags &= ~flag;
        unsigned bit = 0;
        // Ends because exactly one bit is set: 0x10 reaches 1 after four shifts, so bit is 4 and
        // the letter M.
        while ((flag >> bit) != 1)
            ++bit;
        // The order of the tests matters. The index is checked before Known is read, and the
        // single bits with a letter of their own come before the two mask tests: ELF counts
        // 0x10000000, 0x20000000 and 0x80000000 among the processor bits, so testing that mask
        // first would turn them all into "p".
        if (bit < 12 && Known[bit] != 0)
            letters += Known[bit];
        else if (flag == 0x80000000)
            letters += L'E';
        else if (flag == 0x10000000 &&
                 (machine == ElfMachineX8664 || machine == ElfMachineL1om || machine == ElfMachineK1om))
            letters += L'l';
        else if (flag == 0x20000000 && machine == ElfMachineArm)
            letters += L'y';
        else if (flag == 0x10000000 && machine == ElfMachinePowerPc)
            letters += L'v';
        else if ((flag & ElfSectionFlagOsMask) != 0)
        {
            // Both letters depend on osabi, and not in the same way: ElfOsAbiNone is accepted for
            // D but not for R. With ElfOsAbiGnu, 0x01200000 gives "RD".
            if (flag == 0x00200000 && (osabi == ElfOsAbiGnu || osabi == ElfOsAbiFreeBsd))
                letters += L'R';
            else if (flag == 0x01000000 && (osabi == ElfOsAbiNone || osabi == ElfOsAbiGnu || osabi == ElfOsAbiFreeBsd))
                letters += L'D';
            else
            {
                letters += L'o';
                // One "o" stands for all system bits still left, so the rest of the range is
                // dropped. With ElfOsAbiNone, 0x01200000 gives just "o": the lower bit has no
                // letter there and takes the D bit with it.
                flags &= ~ElfSectionFlagOsMask;
            }
        }
        else if ((flag & ElfSectionFlagProcessorMask) != 0)
        {
            letters += L'p';
            // Likewise for the processor range: 0x60000000 on x86-64 gives one "p", not two. Bits
            // outside both ranges are not joined in this way; each adds its own "x", so 0x3000
            // gives "xx".
            flags &= ~ElfSectionFlagProcessorMask;
        }
        else
            letters += L'x';
    }
    return letters;
}
