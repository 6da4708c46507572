// Parser of one whole 32-bit little-endian ELF image held in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/core/noncopyable.hpp>

#include "elf/ByteReader.h"
#include "elf/ElfTypes.h"

// Copies the file header and both header tables out of the image and answers
// questions about it; section contents and names are read in place. Nothing
// handed out reaches past the image's length: header-table records that lie
// partly or wholly past the end read as zero there, and names and section
// sizes are cut at the end of the file.
class CELF : private boost::noncopyable
{
public:
    // data must stay valid as long as the object. Throws std::runtime_error
    // with "This file isn't a valid ELF file." (shorter than the 52-byte
    // header, or wrong magic) or "This ELF file format is not supported. Only
    // 32-bits LSB ordered ELFs are supported." (class or encoding not 1).
    CELF(const uint8_t* data, uint64_t length);
    virtual ~CELF();

    // Never null. The header as the file holds it: read the counts and the
    // name table's index through the three below.
    const ELFHEADER* GetHeader() const;

    // The header table's counts and the section-name table's index. A file
    // whose counts do not fit the header writes them in section 0, as the
    // gABI says: e_shnum 0 with the count in its sh_size, e_shstrndx
    // SHN_XINDEX with the index in its sh_link, e_phnum PN_XNUM with the
    // count in its sh_info (when not 0). Section 0 is the header at
    // e_shoff (none when e_shoff is 0 or it does not lie whole in the
    // file). A count read from section 0 is cut to the records that lie
    // whole in the file, so that no claim makes the table larger than the
    // file can back; the header's own 16-bit counts are taken as they are.
    unsigned GetSectionCount() const;
    unsigned GetProgramCount() const;
    unsigned GetSectionNameIndex() const;
    // A count in section 0 claimed more records than the file holds (the
    // claim, for a message); 0 when none was cut.
    uint32_t GetClaimedSectionCount() const;
    uint32_t GetClaimedProgramCount() const;

    // The SHT_SYMTAB_SHNDX section whose sh_link is symbolTable (the first
    // such), which holds the section indices of that table's symbols whose
    // st_shndx is SHN_XINDEX; 0 when there is none.
    unsigned GetExtendedIndexSection(unsigned symbolTable) const;

    // Null when index >= GetSectionCount().
    const ELFSECTIONHEADER* GetSectionHeader(unsigned index) const;
    // Null when index >= GetProgramCount().
    const ELFPROGRAMHEADER* GetProgramHeader(unsigned index) const;

    // Pointer into the file at the section's sh_offset, looking at no other
    // field (an SHT_NOBITS section still yields one). Null when
    // index >= e_shnum, and when sh_offset lies past the end of the file
    // (sh_offset == length gives the end pointer, with 0 bytes to read).
    // Read at most GetSectionFileSize(index) bytes through it, not sh_size.
    const uint8_t* GetSectionData(unsigned index) const;

    // Length of the file in bytes (offsets are 32-bit, so a longer image
    // counts as 0xFFFFFFFF bytes).
    uint32_t GetFileLength() const;
    // Bytes of the section inside the file: min(sh_size, length - sh_offset);
    // 0 when sh_offset >= length or index >= e_shnum.
    uint32_t GetSectionFileSize(unsigned index) const;
    // GetSectionData and GetSectionFileSize as one range, so that no caller
    // pairs them by hand; empty when the section has no bytes in the file.
    // sh_type is not consulted: an SHT_NOBITS header that points into the
    // file still yields the bytes it points at.
    CByteRange GetSectionBytes(unsigned index) const;
    // At most size bytes from offset, cut at the end of the file; empty when
    // offset >= length (segments' contents are read through this).
    CByteRange GetFileBytes(uint32_t offset, uint32_t size) const;

    // Longest string handed out. Many headers or symbols may name the same
    // unterminated run of bytes; without a bound the work would grow with
    // their count times the run's length. Real names are far shorter.
    static constexpr uint32_t MaxStringLength = 4096;

    // NUL-terminated string at offset within the in-file bytes of section
    // sectionIndex: empty when offset lies outside them, cut at their end
    // when no NUL follows, and cut after MaxStringLength bytes, which then
    // end with "...". Empty when sectionIndex >= e_shnum.
    std::string GetString(unsigned sectionIndex, uint32_t offset) const;
    // The bytes GetString copies, in place, without the NUL and the "..."
    // (the range says when it is cut).
    CByteRange GetStringBytes(unsigned sectionIndex, uint32_t offset) const;
    // Name of section index from the section-name table
    // (GetSectionNameIndex) by the GetString rule; empty when that index or
    // index is not below GetSectionCount().
    std::string GetSectionName(unsigned index) const;

    // First section, in index order, whose name equals name exactly. Null
    // when none matches, when there is no name table, or when the name table
    // starts past the end of the file (its GetSectionData is null).
    const ELFSECTIONHEADER* FindSection(const char* name) const;
    // GetSectionData of the section FindSection returns; null when it is null.
    const uint8_t* FindSectionData(const char* name) const;
    // Index of the section FindSection returns; -1 when it returns null.
    int FindSectionIndex(const char* name) const;

private:
    // claimed, cut to the records of recordSize from offset that lie whole
    // in the file; cutFrom is set to claimed when it is cut.
    unsigned InFile(uint32_t claimed, uint32_t offset, uint32_t recordSize, uint32_t& cutFrom) const;

    ELFHEADER m_header;
    unsigned m_nameIndex = 0;
    uint32_t m_claimedSections = 0;
    uint32_t m_claimedPrograms = 0;
    const uint8_t* m_data;
    uint32_t m_length;
    std::vector<ELFSECTIONHEADER> m_sections;
    std::vector<ELFPROGRAMHEADER> m_programs;
    // SHT_SYMTAB_SHNDX sections in index order (few: one per symbol table).
    std::vector<unsigned> m_extendedIndices;
};
