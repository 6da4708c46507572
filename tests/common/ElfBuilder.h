// Small in-memory builder of ELF images for malformed and edge cases.
//
// CElfBuilder lays out a valid 32-bit LSB image: header, section bytes in the
// order added, the section-name table ".shstrtab" (added last by Build), the
// program header table, then the section header table. Build fills e_phoff,
// e_shoff, e_phnum, e_shnum, e_shstrndx and every sh_name/sh_offset/sh_size;
// break the result afterwards with the CElfImage setters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "elf/ElfTypes.h"

namespace TestSupport {

using Bytes = std::vector<uint8_t>;

// Record(s) as their raw bytes.
template <class T>
Bytes ToBytes(const T& record)
{
    Bytes bytes(sizeof(T));
    std::memcpy(bytes.data(), &record, sizeof(T));
    return bytes;
}
template <class T>
Bytes ToBytes(const std::vector<T>& records)
{
    Bytes bytes(records.size() * sizeof(T));
    if (!records.empty())
        std::memcpy(bytes.data(), records.data(), bytes.size());
    return bytes;
}

// 32-bit words, each little-endian, one after the other.
inline Bytes Words(std::initializer_list<uint32_t> words)
{
    Bytes bytes;
    for (uint32_t word : words)
        for (unsigned shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(word >> shift));
    return bytes;
}

// The parts one after the other.
inline Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes bytes;
    for (const Bytes& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// A string table under construction: starts with the empty string at 0.
class CStringTable
{
public:
    CStringTable()
        : m_bytes(1, 0)
    {
    }
    // Appends name and its NUL; returns its offset.
    uint32_t Add(const std::string& name);
    const Bytes& GetBytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// A built image with little-endian field access by offset.
class CElfImage
{
public:
    Bytes bytes;

    uint16_t Get16(std::size_t at) const;
    uint32_t Get32(std::size_t at) const;
    void Put8(std::size_t at, uint8_t value) { bytes.at(at) = value; }
    void Put16(std::size_t at, uint16_t value);
    void Put32(std::size_t at, uint32_t value);

    ELFHEADER Header() const;
    void SetHeader(const ELFHEADER& header);
    // Records at e_shoff + 40 * index and e_phoff + 32 * index of the
    // current header; they must lie inside the image.
    std::size_t SectionHeaderOffset(unsigned index) const;
    std::size_t ProgramHeaderOffset(unsigned index) const;
    ELFSECTIONHEADER Section(unsigned index) const;
    void SetSection(unsigned index, const ELFSECTIONHEADER& section);
    ELFPROGRAMHEADER Segment(unsigned index) const;

    // The first length bytes (the whole image when it is shorter).
    Bytes Cut(std::size_t length) const;
};

class CElfBuilder
{
public:
    // Header: magic, class 1, encoding 1, version 1, e_type 1 (relocatable),
    // e_machine 3 (386), sizes 52/32/40. Section 0 is the null section.
    CElfBuilder();

    // Header fields other than those Build computes.
    ELFHEADER& Header() { return m_header; }

    // Adds a section with these bytes; returns its index. Further fields
    // (sh_link, sh_info, sh_addr, ...) through Section(index).
    unsigned AddSection(const std::string& name, uint32_t type, const Bytes& data = Bytes());
    // Fields of an added section; sh_name, sh_offset and sh_size are
    // overwritten by Build (SHT_NOBITS sections keep their sh_size and take
    // no bytes in the file).
    ELFSECTIONHEADER& Section(unsigned index) { return m_sections.at(index).header; }

    // Appended to the program header table as given.
    void AddSegment(const ELFPROGRAMHEADER& segment) { m_segments.push_back(segment); }

    // Leaves out the ".shstrtab" section; e_shstrndx is then 0.
    void OmitNameTable() { m_nameTable = false; }

    CElfImage Build() const;
    // Offset at which Build places the bytes of section index.
    uint32_t DataOffset(unsigned index) const;

private:
    struct Entry
    {
        std::string name;
        ELFSECTIONHEADER header;
        Bytes data;
    };

    ELFHEADER m_header;
    std::vector<Entry> m_sections;
    std::vector<ELFPROGRAMHEADER> m_segments;
    bool m_nameTable;
};

} // namespace TestSupport
