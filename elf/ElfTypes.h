// 32-bit little-endian ELF records, byte for byte as they lie in the file.
// Packed to alignment 1, so that each is exactly as long as in the file and
// is copied whole out of the file buffer from any offset: the header and the
// header tables by CELF, symbols one at a time by CSymbolTable. None is read
// in place.
#pragma once

#include <cstddef>
#include <cstdint>

#include "elf/ElfConstants.h"

#pragma pack(push, 1)

struct ELFHEADER
{
    uint8_t e_ident[16];
    uint16_t e_type;
    uint16_t e_machine;
    uint32_t e_version;
    uint32_t e_entry;
    uint32_t e_phoff;
    uint32_t e_shoff;
    uint32_t e_flags;
    uint16_t e_ehsize;
    uint16_t e_phentsize;
    uint16_t e_phnum;
    uint16_t e_shentsize;
    uint16_t e_shnum;
    uint16_t e_shstrndx;
};

struct ELFSECTIONHEADER
{
    uint32_t sh_name;
    uint32_t sh_type;
    uint32_t sh_flags;
    uint32_t sh_addr;
    uint32_t sh_offset;
    uint32_t sh_size;
    uint32_t sh_link;
    uint32_t sh_info;
    uint32_t sh_addralign;
    uint32_t sh_entsize;
};

struct ELFPROGRAMHEADER
{
    uint32_t p_type;
    uint32_t p_offset;
    uint32_t p_vaddr;
    uint32_t p_paddr;
    uint32_t p_filesz;
    uint32_t p_memsz;
    uint32_t p_flags;
    uint32_t p_align;
};

struct ELFSYMBOL
{
    uint32_t st_name;
    uint32_t st_value;
    uint32_t st_size;
    uint8_t st_info;
    uint8_t st_other;
    uint16_t st_shndx;
};

#pragma pack(pop)

static_assert(sizeof(ELFHEADER) == 52, "ELF header is 52 bytes");
static_assert(sizeof(ELFSECTIONHEADER) == 40, "section header is 40 bytes");
static_assert(sizeof(ELFPROGRAMHEADER) == 32, "program header is 32 bytes");
static_assert(sizeof(ELFSYMBOL) == 16, "symbol is 16 bytes");
static_assert(offsetof(ELFHEADER, e_shstrndx) == 50, "ELF header layout");
static_assert(offsetof(ELFSYMBOL, st_shndx) == 14, "symbol layout");
