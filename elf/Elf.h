// Parser of one whole 32-bit little-endian ELF image held in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/core/noncopyable.hpp>

#include "elf/ElfTypes.h"

// A run of bytes inside the image; empty (null, 0) when there are none.
struct CByteRange
{
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    // The run stops at a bound on its length (CELF::MaxStringLength), not
    // where its data ends: whoever shows it marks the cut with "...".
    bool cut = false;

    bool empty() const { return size == 0; }
};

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

    // Never null.
    const ELFHEADER* GetHeader() const;
    // Null when index >= e_shnum.
    const ELFSECTIONHEADER* GetSectionHeader(unsigned index) const;
    // Null when index >= e_phnum.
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
    // Name of section index from the section-name table (e_shstrndx) by the
    // GetString rule; empty when e_shstrndx >= e_shnum or index >= e_shnum.
    std::string GetSectionName(unsigned index) const;

    // First section, in index order, whose name equals name exactly. Null
    // when none matches, when e_shstrndx >= e_shnum, or when the name table
    // starts past the end of the file (GetSectionData(e_shstrndx) is null).
    const ELFSECTIONHEADER* FindSection(const char* name) const;
    // GetSectionData of the section FindSection returns; null when it is null.
    const uint8_t* FindSectionData(const char* name) const;
    // Index of the section FindSection returns; -1 when it returns null.
    int FindSectionIndex(const char* name) const;

private:
    ELFHEADER m_header;
    const uint8_t* m_data;
    uint32_t m_length;
    std::vector<ELFSECTIONHEADER> m_sections;
    std::vector<ELFPROGRAMHEADER> m_programs;
};
