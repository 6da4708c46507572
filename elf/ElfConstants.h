// The values of the ELF format that the program looks at, each named once.
// Named Elf<Field><Meaning>, apart from <elf.h>'s macros (its name beside
// each), so that both can be included together.
#pragma once

#include <cstdint>

// Identification bytes (e_ident).
constexpr uint8_t ElfMagic[4] = {0x7F, 0x45, 0x4C, 0x46};
constexpr unsigned ElfIdentClass = 4;  // EI_CLASS
constexpr unsigned ElfIdentData = 5;   // EI_DATA
constexpr unsigned ElfIdentOsAbi = 7;  // EI_OSABI
constexpr uint8_t ElfClass32 = 1;      // ELFCLASS32
constexpr uint8_t ElfDataLsb = 1;      // ELFDATA2LSB
constexpr uint8_t ElfOsAbiNone = 0;    // ELFOSABI_NONE
constexpr uint8_t ElfOsAbiGnu = 3;     // ELFOSABI_GNU
constexpr uint8_t ElfOsAbiFreeBsd = 9; // ELFOSABI_FREEBSD

// File types (e_type).
constexpr uint16_t ElfTypeRelocatable = 1; // ET_REL

// Machines (e_machine) whose values the program treats apart.
constexpr uint16_t ElfMachineSparc = 2;             // EM_SPARC
constexpr uint16_t ElfMachine386 = 3;               // EM_386
constexpr uint16_t ElfMachineMips = 8;              // EM_MIPS
constexpr uint16_t ElfMachineMipsLittleEndian = 10; // EM_MIPS_RS3_LE
constexpr uint16_t ElfMachineParisc = 15;           // EM_PARISC
constexpr uint16_t ElfMachinePowerPc = 20;          // EM_PPC
constexpr uint16_t ElfMachinePowerPc64 = 21;        // EM_PPC64
constexpr uint16_t ElfMachineS390 = 22;             // EM_S390
constexpr uint16_t ElfMachineV800 = 36;             // EM_V800
constexpr uint16_t ElfMachineArm = 40;              // EM_ARM
constexpr uint16_t ElfMachineSparcV9 = 43;          // EM_SPARCV9
constexpr uint16_t ElfMachineIa64 = 50;             // EM_IA_64
constexpr uint16_t ElfMachineX8664 = 62;            // EM_X86_64
constexpr uint16_t ElfMachineVax = 75;              // EM_VAX
constexpr uint16_t ElfMachineAvr = 83;              // EM_AVR
constexpr uint16_t ElfMachineV850 = 87;             // EM_V850
constexpr uint16_t ElfMachineM32R = 88;             // EM_M32R
constexpr uint16_t ElfMachineOpenRisc = 92;         // EM_OPENRISC
constexpr uint16_t ElfMachineXtensa = 94;           // EM_XTENSA
constexpr uint16_t ElfMachineMsp430 = 105;          // EM_MSP430
constexpr uint16_t ElfMachineBlackfin = 106;        // EM_BLACKFIN
constexpr uint16_t ElfMachineTiC6000 = 140;         // EM_TI_C6000
constexpr uint16_t ElfMachineRx = 173;              // EM_RX
constexpr uint16_t ElfMachineL1om = 180;            // EM_L1OM
constexpr uint16_t ElfMachineK1om = 181;            // EM_K1OM
constexpr uint16_t ElfMachineMicroBlaze = 189;      // EM_MICROBLAZE
constexpr uint16_t ElfMachineRl78 = 197;            // EM_RL78
constexpr uint16_t ElfMachineZ80 = 220;             // EM_Z80
constexpr uint16_t ElfMachineVisium = 221;          // EM_VISIUM
constexpr uint16_t ElfMachineRiscV = 243;           // EM_RISCV
constexpr uint16_t ElfMachineLoongArch = 258;       // EM_LOONGARCH
constexpr uint16_t ElfMachineM32ROld = 0x9041;      // EM_CYGNUS_M32R (not in <elf.h>)

// Section types (sh_type).
constexpr uint32_t ElfSectionNull = 0;                        // SHT_NULL
constexpr uint32_t ElfSectionProgBits = 1;                    // SHT_PROGBITS
constexpr uint32_t ElfSectionSymbolTable = 2;                 // SHT_SYMTAB
constexpr uint32_t ElfSectionStringTable = 3;                 // SHT_STRTAB
constexpr uint32_t ElfSectionRela = 4;                        // SHT_RELA
constexpr uint32_t ElfSectionHash = 5;                        // SHT_HASH
constexpr uint32_t ElfSectionDynamic = 6;                     // SHT_DYNAMIC
constexpr uint32_t ElfSectionNote = 7;                        // SHT_NOTE
constexpr uint32_t ElfSectionNoBits = 8;                      // SHT_NOBITS: no bytes in the file
constexpr uint32_t ElfSectionRel = 9;                         // SHT_REL
constexpr uint32_t ElfSectionDynamicSymbols = 11;             // SHT_DYNSYM
constexpr uint32_t ElfSectionInitArray = 14;                  // SHT_INIT_ARRAY
constexpr uint32_t ElfSectionFiniArray = 15;                  // SHT_FINI_ARRAY
constexpr uint32_t ElfSectionPreinitArray = 16;               // SHT_PREINIT_ARRAY
constexpr uint32_t ElfSectionGroup = 17;                      // SHT_GROUP
constexpr uint32_t ElfSectionSymbolIndices = 18;              // SHT_SYMTAB_SHNDX
constexpr uint32_t ElfSectionRelr = 19;                       // SHT_RELR
constexpr uint32_t ElfSectionGnuAttributes = 0x6FFFFFF5;      // SHT_GNU_ATTRIBUTES
constexpr uint32_t ElfSectionGnuHash = 0x6FFFFFF6;            // SHT_GNU_HASH
constexpr uint32_t ElfSectionVersionDefinitions = 0x6FFFFFFD; // SHT_GNU_verdef
constexpr uint32_t ElfSectionVersionNeeds = 0x6FFFFFFE;       // SHT_GNU_verneed
constexpr uint32_t ElfSectionVersionSymbols = 0x6FFFFFFF;     // SHT_GNU_versym
constexpr uint32_t ElfSectionArmAttributes = 0x70000003;      // SHT_ARM_ATTRIBUTES
constexpr uint32_t ElfSectionRiscVAttributes = 0x70000003;    // SHT_RISCV_ATTRIBUTES

// Section flags (sh_flags).
constexpr uint32_t ElfSectionFlagWrite = 0x1;                // SHF_WRITE
constexpr uint32_t ElfSectionFlagAlloc = 0x2;                // SHF_ALLOC
constexpr uint32_t ElfSectionFlagExecute = 0x4;              // SHF_EXECINSTR
constexpr uint32_t ElfSectionFlagMerge = 0x10;               // SHF_MERGE
constexpr uint32_t ElfSectionFlagStrings = 0x20;             // SHF_STRINGS
constexpr uint32_t ElfSectionFlagInfoLink = 0x40;            // SHF_INFO_LINK
constexpr uint32_t ElfSectionFlagLinkOrder = 0x80;           // SHF_LINK_ORDER
constexpr uint32_t ElfSectionFlagOsNonconforming = 0x100;    // SHF_OS_NONCONFORMING
constexpr uint32_t ElfSectionFlagGroup = 0x200;              // SHF_GROUP
constexpr uint32_t ElfSectionFlagTls = 0x400;                // SHF_TLS
constexpr uint32_t ElfSectionFlagCompressed = 0x800;         // SHF_COMPRESSED
constexpr uint32_t ElfSectionFlagGnuRetain = 0x200000;       // SHF_GNU_RETAIN
constexpr uint32_t ElfSectionFlagOsMask = 0x0FF00000;        // SHF_MASKOS
constexpr uint32_t ElfSectionFlagProcessorMask = 0xF0000000; // SHF_MASKPROC
constexpr uint32_t ElfSectionFlagExclude = 0x80000000;       // SHF_EXCLUDE

// Compressed sections (ch_type) and section groups (their first word).
constexpr uint32_t ElfCompressZlib = 1;                // ELFCOMPRESS_ZLIB
constexpr uint32_t ElfGroupComdat = 1;                 // GRP_COMDAT
constexpr uint32_t ElfGroupOsMask = 0x0FF00000;        // GRP_MASKOS (not in <elf.h>)
constexpr uint32_t ElfGroupProcessorMask = 0xF0000000; // GRP_MASKPROC (not in <elf.h>)

// Special section indices (st_shndx).
constexpr uint16_t ElfSectionIndexUndefined = 0;       // SHN_UNDEF
constexpr uint16_t ElfSectionIndexLowReserve = 0xFF00; // SHN_LORESERVE
constexpr uint16_t ElfSectionIndexAbsolute = 0xFFF1;   // SHN_ABS
constexpr uint16_t ElfSectionIndexCommon = 0xFFF2;     // SHN_COMMON
constexpr uint16_t ElfSectionIndexExtended = 0xFFFF;   // SHN_XINDEX
// e_phnum of a file whose program header count is in section 0's sh_info.
constexpr uint16_t ElfProgramCountExtended = 0xFFFF; // PN_XNUM

// Segment types (p_type).
constexpr uint32_t ElfSegmentNull = 0;                                     // PT_NULL
constexpr uint32_t ElfSegmentLoad = 1;                                     // PT_LOAD
constexpr uint32_t ElfSegmentDynamic = 2;                                  // PT_DYNAMIC
constexpr uint32_t ElfSegmentInterpreter = 3;                              // PT_INTERP
constexpr uint32_t ElfSegmentNote = 4;                                     // PT_NOTE
constexpr uint32_t ElfSegmentProgramHeaders = 6;                           // PT_PHDR
constexpr uint32_t ElfSegmentTls = 7;                                      // PT_TLS
constexpr uint32_t ElfSegmentGnuEhFrame = 0x6474E550;                      // PT_GNU_EH_FRAME
constexpr uint32_t ElfSegmentGnuStack = 0x6474E551;                        // PT_GNU_STACK
constexpr uint32_t ElfSegmentGnuRelro = 0x6474E552;                        // PT_GNU_RELRO
constexpr uint32_t ElfSegmentGnuProperty = 0x6474E553;                     // PT_GNU_PROPERTY
constexpr uint32_t ElfSegmentGnuSframe = 0x6474E554;                       // PT_GNU_SFRAME
constexpr uint32_t ElfSegmentGnuMbindLow = 0x6474E555;                     // PT_GNU_MBIND_LO
constexpr uint32_t ElfSegmentGnuMbindHigh = ElfSegmentGnuMbindLow + 0xFFF; // PT_GNU_MBIND_HI

// Segment flags (p_flags).
constexpr uint32_t ElfSegmentFlagExecute = 0x1; // PF_X
constexpr uint32_t ElfSegmentFlagWrite = 0x2;   // PF_W
constexpr uint32_t ElfSegmentFlagRead = 0x4;    // PF_R

// Dynamic tags (d_tag).
constexpr uint32_t ElfDynamicNull = 0;                            // DT_NULL
constexpr uint32_t ElfDynamicNeeded = 1;                          // DT_NEEDED
constexpr uint32_t ElfDynamicPltRelSize = 2;                      // DT_PLTRELSZ
constexpr uint32_t ElfDynamicStringTable = 5;                     // DT_STRTAB
constexpr uint32_t ElfDynamicSymbolTable = 6;                     // DT_SYMTAB
constexpr uint32_t ElfDynamicRela = 7;                            // DT_RELA
constexpr uint32_t ElfDynamicRelaSize = 8;                        // DT_RELASZ
constexpr uint32_t ElfDynamicRelaEntry = 9;                       // DT_RELAENT
constexpr uint32_t ElfDynamicStringSize = 10;                     // DT_STRSZ
constexpr uint32_t ElfDynamicSymbolEntry = 11;                    // DT_SYMENT
constexpr uint32_t ElfDynamicSoName = 14;                         // DT_SONAME
constexpr uint32_t ElfDynamicRPath = 15;                          // DT_RPATH
constexpr uint32_t ElfDynamicRel = 17;                            // DT_REL
constexpr uint32_t ElfDynamicRelSize = 18;                        // DT_RELSZ
constexpr uint32_t ElfDynamicRelEntry = 19;                       // DT_RELENT
constexpr uint32_t ElfDynamicPltRel = 20;                         // DT_PLTREL
constexpr uint32_t ElfDynamicBindNow = 24;                        // DT_BIND_NOW
constexpr uint32_t ElfDynamicInitArraySize = 27;                  // DT_INIT_ARRAYSZ
constexpr uint32_t ElfDynamicFiniArraySize = 28;                  // DT_FINI_ARRAYSZ
constexpr uint32_t ElfDynamicRunPath = 29;                        // DT_RUNPATH
constexpr uint32_t ElfDynamicFlags = 30;                          // DT_FLAGS
constexpr uint32_t ElfDynamicPreinitArraySize = 33;               // DT_PREINIT_ARRAYSZ
constexpr uint32_t ElfDynamicRelrSize = 35;                       // DT_RELRSZ
constexpr uint32_t ElfDynamicRelr = 36;                           // DT_RELR
constexpr uint32_t ElfDynamicRelrEntry = 37;                      // DT_RELRENT
constexpr uint32_t ElfDynamicOsLow = 0x6000000D;                  // DT_LOOS
constexpr uint32_t ElfDynamicGnuFlags1 = 0x6FFFFDF4;              // DT_GNU_FLAGS_1
constexpr uint32_t ElfDynamicGnuPrelinked = 0x6FFFFDF5;           // DT_GNU_PRELINKED
constexpr uint32_t ElfDynamicGnuConflictSize = 0x6FFFFDF6;        // DT_GNU_CONFLICTSZ
constexpr uint32_t ElfDynamicGnuLiblistSize = 0x6FFFFDF7;         // DT_GNU_LIBLISTSZ
constexpr uint32_t ElfDynamicPltPadSize = 0x6FFFFDF9;             // DT_PLTPADSZ
constexpr uint32_t ElfDynamicMoveEntry = 0x6FFFFDFA;              // DT_MOVEENT
constexpr uint32_t ElfDynamicMoveSize = 0x6FFFFDFB;               // DT_MOVESZ
constexpr uint32_t ElfDynamicFeature = 0x6FFFFDFC;                // DT_FEATURE_1
constexpr uint32_t ElfDynamicPositionFlags1 = 0x6FFFFDFD;         // DT_POSFLAG_1
constexpr uint32_t ElfDynamicConfig = 0x6FFFFEFA;                 // DT_CONFIG
constexpr uint32_t ElfDynamicDependencyAudit = 0x6FFFFEFB;        // DT_DEPAUDIT
constexpr uint32_t ElfDynamicAudit = 0x6FFFFEFC;                  // DT_AUDIT
constexpr uint32_t ElfDynamicOsHigh = 0x6FFFF000;                 // DT_HIOS
constexpr uint32_t ElfDynamicVersionSymbols = 0x6FFFFFF0;         // DT_VERSYM
constexpr uint32_t ElfDynamicRelaCount = 0x6FFFFFF9;              // DT_RELACOUNT
constexpr uint32_t ElfDynamicRelCount = 0x6FFFFFFA;               // DT_RELCOUNT
constexpr uint32_t ElfDynamicFlags1 = 0x6FFFFFFB;                 // DT_FLAGS_1
constexpr uint32_t ElfDynamicVersionDefinitions = 0x6FFFFFFC;     // DT_VERDEF
constexpr uint32_t ElfDynamicVersionDefinitionCount = 0x6FFFFFFD; // DT_VERDEFNUM
constexpr uint32_t ElfDynamicVersionNeeds = 0x6FFFFFFE;           // DT_VERNEED
constexpr uint32_t ElfDynamicVersionNeedCount = 0x6FFFFFFF;       // DT_VERNEEDNUM
constexpr uint32_t ElfDynamicProcessorLow = 0x70000000;           // DT_LOPROC
constexpr uint32_t ElfDynamicAuxiliary = 0x7FFFFFFD;              // DT_AUXILIARY
constexpr uint32_t ElfDynamicUsed = 0x7FFFFFFE;                   // DT_USED
constexpr uint32_t ElfDynamicFilter = 0x7FFFFFFF;                 // DT_FILTER
constexpr uint32_t ElfDynamicProcessorHigh = 0x7FFFFFFF;          // DT_HIPROC

// MIPS dynamic tags (the processor range of EM_MIPS).
constexpr uint32_t ElfDynamicMipsRldVersion = 0x70000001;            // DT_MIPS_RLD_VERSION
constexpr uint32_t ElfDynamicMipsTimeStamp = 0x70000002;             // DT_MIPS_TIME_STAMP
constexpr uint32_t ElfDynamicMipsInterfaceVersion = 0x70000004;      // DT_MIPS_IVERSION
constexpr uint32_t ElfDynamicMipsFlags = 0x70000005;                 // DT_MIPS_FLAGS
constexpr uint32_t ElfDynamicMipsLocalGotCount = 0x7000000A;         // DT_MIPS_LOCAL_GOTNO
constexpr uint32_t ElfDynamicMipsConflictCount = 0x7000000B;         // DT_MIPS_CONFLICTNO
constexpr uint32_t ElfDynamicMipsLiblistCount = 0x70000010;          // DT_MIPS_LIBLISTNO
constexpr uint32_t ElfDynamicMipsSymbolCount = 0x70000011;           // DT_MIPS_SYMTABNO
constexpr uint32_t ElfDynamicMipsUnrefExternCount = 0x70000012;      // DT_MIPS_UNREFEXTNO
constexpr uint32_t ElfDynamicMipsHiPageCount = 0x70000014;           // DT_MIPS_HIPAGENO
constexpr uint32_t ElfDynamicMipsDeltaClassCount = 0x70000018;       // DT_MIPS_DELTA_CLASS_NO
constexpr uint32_t ElfDynamicMipsDeltaInstanceCount = 0x7000001A;    // DT_MIPS_DELTA_INSTANCE_NO
constexpr uint32_t ElfDynamicMipsDeltaRelocCount = 0x7000001C;       // DT_MIPS_DELTA_RELOC_NO
constexpr uint32_t ElfDynamicMipsDeltaSymbolCount = 0x7000001E;      // DT_MIPS_DELTA_SYM_NO
constexpr uint32_t ElfDynamicMipsDeltaClassSymbolCount = 0x70000021; // DT_MIPS_DELTA_CLASSSYM_NO
constexpr uint32_t ElfDynamicMipsCompactSize = 0x7000002F;           // DT_MIPS_COMPACT_SIZE

// Flags of DT_FLAGS_1.
constexpr uint32_t ElfDynamicFlags1Pie = 0x08000000; // DF_1_PIE

// Symbols: st_info holds the binding (high four bits) and the type (low
// four), st_other the visibility (low two).
constexpr uint8_t ElfSymbolBindLocal = 0;           // STB_LOCAL
constexpr uint8_t ElfSymbolBindGlobal = 1;          // STB_GLOBAL
constexpr uint8_t ElfSymbolBindWeak = 2;            // STB_WEAK
constexpr uint8_t ElfSymbolBindGnuUnique = 10;      // STB_GNU_UNIQUE
constexpr uint8_t ElfSymbolTypeNone = 0;            // STT_NOTYPE
constexpr uint8_t ElfSymbolTypeObject = 1;          // STT_OBJECT
constexpr uint8_t ElfSymbolTypeFunction = 2;        // STT_FUNC
constexpr uint8_t ElfSymbolTypeSection = 3;         // STT_SECTION
constexpr uint8_t ElfSymbolTypeFile = 4;            // STT_FILE
constexpr uint8_t ElfSymbolTypeCommon = 5;          // STT_COMMON
constexpr uint8_t ElfSymbolTypeTls = 6;             // STT_TLS
constexpr uint8_t ElfSymbolTypeGnuIndirect = 10;    // STT_GNU_IFUNC
constexpr uint8_t ElfSymbolVisibilityDefault = 0;   // STV_DEFAULT
constexpr uint8_t ElfSymbolVisibilityInternal = 1;  // STV_INTERNAL
constexpr uint8_t ElfSymbolVisibilityHidden = 2;    // STV_HIDDEN
constexpr uint8_t ElfSymbolVisibilityProtected = 3; // STV_PROTECTED

constexpr uint8_t ElfSymbolBind(uint8_t info)
{
    return static_cast<uint8_t>(info >> 4);
} // ELF32_ST_BIND
constexpr uint8_t ElfSymbolType(uint8_t info)
{
    return static_cast<uint8_t>(info & 0xF);
} // ELF32_ST_TYPE
constexpr uint8_t ElfSymbolVisibility(uint8_t other)
{
    return static_cast<uint8_t>(other & 3);
} // ELF32_ST_VISIBILITY

// Symbol versions (SHT_GNU_versym entries, verdef flags).
constexpr uint16_t ElfVersionLocal = 0;          // VER_NDX_LOCAL
constexpr uint16_t ElfVersionGlobal = 1;         // VER_NDX_GLOBAL
constexpr uint16_t ElfVersionHidden = 0x8000;    // VERSYM_HIDDEN
constexpr uint16_t ElfVersionIndexMask = 0x7FFF; // VERSYM_VERSION
constexpr uint16_t ElfVersionFlagBase = 1;       // VER_FLG_BASE
constexpr uint16_t ElfVersionFlagWeak = 2;       // VER_FLG_WEAK
constexpr uint16_t ElfVersionFlagInfo = 4;       // VER_FLG_INFO (not in <elf.h>)

// Relocations: r_info holds the symbol index (high 24 bits) and the type
// (low eight).
constexpr uint32_t ElfRelocationSymbol(uint32_t info)
{
    return info >> 8;
} // ELF32_R_SYM
constexpr uint32_t ElfRelocationType(uint32_t info)
{
    return info & 0xFF;
} // ELF32_R_TYPE

// The kinds of relocation section: entries of offset and info (SHT_REL),
// with an addend (SHT_RELA), or the packed relative form (SHT_RELR).
enum class ElfRelocationKind
{
    Rel,
    Rela,
    Relr
};

// Sizes of the fixed records in a 32-bit file.
constexpr uint32_t ElfRelEntrySize = 8;             // Elf32_Rel
constexpr uint32_t ElfRelaEntrySize = 12;           // Elf32_Rela
constexpr uint32_t ElfRelrEntrySize = 4;            // Elf32_Relr
constexpr uint32_t ElfDynamicEntrySize = 8;         // Elf32_Dyn
constexpr uint32_t ElfSymbolEntrySize = 16;         // Elf32_Sym
constexpr uint32_t ElfNoteHeaderSize = 12;          // Elf32_Nhdr
constexpr uint32_t ElfSectionHeaderSize = 40;       // Elf32_Shdr
constexpr uint32_t ElfCompressionHeaderSize = 12;   // Elf32_Chdr
constexpr uint32_t ElfVersionDefinitionSize = 20;   // Elf32_Verdef
constexpr uint32_t ElfVersionDefinitionAuxSize = 8; // Elf32_Verdaux
constexpr uint32_t ElfVersionNeedSize = 16;         // Elf32_Verneed
constexpr uint32_t ElfVersionNeedAuxSize = 16;      // Elf32_Vernaux
constexpr uint32_t ElfMipsAbiFlagsSize = 24;        // Elf_MIPS_ABIFlags_v0

// The ASEs readelf names in ".MIPS.abiflags": binutils' AFL_ASE_MASK (not
// <elf.h>'s MIPS_AFL_ASE_MASK, which has fewer).
constexpr uint32_t ElfMipsAseMask = 0x003EFFFF;

// Note types of the "GNU" owner (n_type).
constexpr uint32_t ElfNoteGnuAbiTag = 1;                     // NT_GNU_ABI_TAG
constexpr uint32_t ElfNoteGnuHardwareCapabilities = 2;       // NT_GNU_HWCAP
constexpr uint32_t ElfNoteGnuBuildId = 3;                    // NT_GNU_BUILD_ID
constexpr uint32_t ElfNoteGnuGoldVersion = 4;                // NT_GNU_GOLD_VERSION
constexpr uint32_t ElfNoteGnuProperties = 5;                 // NT_GNU_PROPERTY_TYPE_0
constexpr uint32_t ElfNoteGnuBuildAttributeOpen = 0x100;     // NT_GNU_BUILD_ATTRIBUTE_OPEN
constexpr uint32_t ElfNoteGnuBuildAttributeFunction = 0x101; // NT_GNU_BUILD_ATTRIBUTE_FUNC

// Properties of an NT_GNU_PROPERTY_TYPE_0 note (pr_type).
constexpr uint32_t ElfPropertyStackSize = 1;                  // GNU_PROPERTY_STACK_SIZE
constexpr uint32_t ElfPropertyNoCopyOnProtected = 2;          // GNU_PROPERTY_NO_COPY_ON_PROTECTED
constexpr uint32_t ElfPropertyX86Feature1And = 0xC0000002;    // GNU_PROPERTY_X86_FEATURE_1_AND
constexpr uint32_t ElfPropertyX86Feature2Needed = 0xC0008001; // GNU_PROPERTY_X86_FEATURE_2_NEEDED
constexpr uint32_t ElfPropertyX86IsaNeeded = 0xC0008002;      // GNU_PROPERTY_X86_ISA_1_NEEDED
constexpr uint32_t ElfPropertyX86Feature2Used = 0xC0010001;   // GNU_PROPERTY_X86_FEATURE_2_USED
constexpr uint32_t ElfPropertyX86IsaUsed = 0xC0010002;        // GNU_PROPERTY_X86_ISA_1_USED
