/*
 * Checks a 32-bit little-endian ELF image and answers lookups on its headers, section contents and
 * names. The constructor does all the parsing: it copies the file header, settles the table counts
 * with the help of section 0, then copies both tables, which do not change afterwards. Lookups
 * start from those copies and return pointers into the caller's image or into the tables. Content
 * lookups trust no offset or size from the file; they compare it with the image length first.
 * String and name lookups build on the same section bounds, so a damaged name table yields empty
 * or shortened names.
 */
#include "elf/Elf.h"

#include <cstring>
#include <stdexcept>

#include "elf/ElfConstants.h"
#include "framework/PtrStream.h"

namespace {

const char* const InvalidFile = "This file isn't a valid ELF file.";
const char* const Unsupported = "This ELF file format is not supported. Only 32-bits LSB ordered ELFs are supported.";

// Reads count records of Record from offset; the vector starts zeroed, so
// whatever lies past the end of the image stays zero.
template <class Record>
void ReadTable(Framework::CPtrStream& stream, uint32_t offset, unsigned count, std::vector<Record>& table)
{
    // Entries exist for the full count even when the image ends early, so an index below the count
    // always has a record to return.
    table.assign(count, Record());
    stream.Seek(offset, Framework::SeekBegin);
    for (Record& record : table)
    {
        if (stream.Read(&record, sizeof(Record)) < sizeof(Record))
            break; // the rest of the table lies past the end
    }
}

} // namespace

// The order matters: the identification bytes are checked before any other header field is used,
// and the counts are final before the tables are sized. A throw leaves no object behind.
CELF::CELF(const uint8_t* data, uint64_t length)
    : m_header()
    , m_data(data)
    , m_length(length > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(length))
{
    Framework::CPtrStream stream(m_data, m_length);
    if (stream.Read(&m_header, sizeof(m_header)) < sizeof(m_header))
        throw std::runtime_error(InvalidFile);
    for (unsigned i = 0; i < sizeof(ElfMagic); ++i)
    {
        if (m_header.e_ident[i] != ElfMagic[i])
            throw std::runtime_error(InvalidFile);
    }
    if (m_header.e_ident[ElfIdentClass] != ElfClass32 || m_header.e_ident[ElfIdentData] != ElfDataLsb)
        throw std::runtime_error(Unsupported);

    // Section 0 holds what the header's fields cannot.
    ELFSECTIONHEADER first = ELFSECTIONHEADER();
    // The offset is compared with the length before the subtraction, which is unsigned: length 100
    // and offset 120 would otherwise wrap to a huge remainder and let the copy below read outside
    // the image.
    const bool hasFirst = m_header.e_shoff != 0 && m_header.e_shoff <= m_length &&
                          m_length - m_header.e_shoff >= sizeof(ELFSECTIONHEADER);
    // Copied rather than read through a cast pointer, because e_shoff need not be aligned for the
    // structure.
    if (hasFirst)
        std::memcpy(&first, m_data + m_header.e_shoff, sizeof(first));
    unsigned sectionCount = m_header.e_shnum;
    if (sectionCount == 0 && hasFirst)
        sectionCount = InFile(first.sh_size, m_header.e_shoff, sizeof(ELFSECTIONHEADER), m_claimedSections);
    unsigned programCount = m_header.e_phnum;
    // With sh_info 0 the header's 0xFFFF stands as an ordinary count of 65535.
    if (programCount == ElfProgramCountExtended && hasFirst && first.sh_info != 0)
        programCount = InFile(first.sh_info, m_header.e_phoff, sizeof(ELFPROGRAMHEADER), m_claimedPrograms);
    m_nameIndex = m_header.e_shstrndx;
    // The index is not checked here; the lookups that use it treat one beyond the table as a
    // section with no data.
    if (m_nameIndex == ElfSectionIndexExtended && hasFirst)
        m_nameIndex = first.sh_link;

    ReadTable(stream, m_header.e_phoff, programCount, m_programs);
    ReadTable(stream, m_header.e_shoff, sectionCount, m_sections);
    // Gathered once so that GetExtendedIndexSection need not walk every header for each query.
    for (unsigned i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].sh_type == ElfSectionSymbolIndices)
            m_extendedIndices.push_back(i);
}

unsigned CELF::GetExtendedIndexSection(unsigned symbolTable) const
{
    for (unsigned section : m_extendedIndices)
        if (m_sections[section].sh_link == symbolTable)
            return section;
    return 0;
}

unsigned CELF::InFile(uint32_t claimed, uint32_t offset, uint32_t recordSize, uint32_t& cutFrom) const
{
    // Dividing the remaining bytes avoids the overflow that claimed * recordSize could cause. With
    // length 1000, offset 900 and 40-byte records, 100 / 40 gives 2, so a claim of 5 returns 2 and
    // sets cutFrom to 5.
    const uint32_t fits = offset <= m_length ? (m_length - offset) / recordSize : 0;
    if (claimed <= fits)
        return claimed;
    cutFrom = claimed;
    return fits;
}

unsigned CELF::GetSectionCount() const
{
    return static_cast<unsigned>(m_sections.size());
}

unsigned CELF::GetProgramCount() const
{
    return static_cast<unsigned>(m_programs.size());
}

unsigned CELF::GetSectionNameIndex() const
{
    return m_nameIndex;
}

uint32_t CELF::GetClaimedSectionCount() const
{
    return m_claimedSections;
}

uint32_t CELF::GetClaimedProgramCount() const
{
    return m_claimedPrograms;
}

CELF::~CELF()
{
}

const ELFHEADER* CELF::GetHeader() const
{
    return &m_header;
}

const ELFSECTIONHEADER* CELF::GetSectionHeader(unsigned index) const
{
    // The pointer refers to the object's own copy of the header and lives as long as the object.
    return index < m_sections.size() ? &m_sections[index] : nullptr;
}

const ELFPROGRAMHEADER* CELF::GetProgramHeader(unsigned index) const
{
    return index < m_programs.size() ? &m_programs[index] : nullptr;
}

const uint8_t* CELF::GetSectionData(unsigned index) const
{
    if (index >= m_sections.size() || m_sections[index].sh_offset > m_length)
        return nullptr;
    return m_data + m_sections[index].sh_offset;
}

uint32_t CELF::GetFileLength() const
{
    return m_length;
}

uint32_t CELF::GetSectionFileSize(unsigned index) const
{
    if (index >= m_sections.size())
        return 0;
    const ELFSECTIONHEADER& section = m_sections[index];
    if (section.sh_offset >= m_length)
        return 0;
    // Sizes are compared against the remainder because sh_offset + sh_size can wrap: offset 0x10
    // with size 0xFFFFFFF8 sums to 8. In a 0x100-byte file this gives 0xF0 instead.
    const uint32_t inFile = m_length - section.sh_offset;
    return section.sh_size < inFile ? section.sh_size : inFile;
}

CByteRange CELF::GetSectionBytes(unsigned index) const
{
    CByteRange range;
    range.size = GetSectionFileSize(index);
    // The pointer is set only when there are bytes to read, so a section starting exactly at the
    // end of the file does not hand out its end pointer here.
    if (range.size != 0)
        range.data = GetSectionData(index);
    return range;
}

CByteRange CELF::GetFileBytes(uint32_t offset, uint32_t size) const
{
    CByteRange range;
    if (offset >= m_length)
        return range;
    const uint32_t inFile = m_length - offset;
    range.size = size < inFile ? size : inFile;
    if (range.size != 0)
        range.data = m_data + offset;
    return range;
}

std::string CELF::GetString(unsigned sectionIndex, uint32_t offset) const
{
    const CByteRange bytes = GetStringBytes(sectionIndex, offset);
    if (bytes.empty())
        return std::string();
    std::string text(reinterpret_cast<const char*>(bytes.data), bytes.size);
    if (bytes.cut)
        text += "...";
    return text;
}

CByteRange CELF::GetStringBytes(unsigned sectionIndex, uint32_t offset) const
{
    CByteRange bytes;
    const uint32_t size = GetSectionFileSize(sectionIndex);
    if (offset >= size)
        return bytes;
    // An offset below size means size is not 0, so the section exists and starts inside the file;
    // GetSectionData cannot be null here.
    bytes.data = GetSectionData(sectionIndex) + offset;
    const uint32_t available = size - offset < MaxStringLength ? size - offset : MaxStringLength;
    const void* nul = std::memchr(bytes.data, 0, available);
    bytes.size = nul ? static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - bytes.data) : available;
    // Only a string that really goes on counts as cut: 4096 characters followed by a NUL are
    // complete, while a run of 5000 is cut. The size test comes first and keeps the read of byte
    // 4096 inside the section.
    bytes.cut = nul == nullptr && size - offset > MaxStringLength && bytes.data[MaxStringLength] != 0;
    return bytes;
}

std::string CELF::GetSectionName(unsigned index) const
{
    if (index >= m_sections.size())
        return std::string();
    return GetString(m_nameIndex, m_sections[index].sh_name);
}

int CELF::FindSectionIndex(const char* name) const
{
    const uint8_t* table = GetSectionData(m_nameIndex);
    if (name == nullptr || table == nullptr)
        return -1;
    // Compared in place: the same bounded rule as GetString, without making
    // a string per section.
    const uint32_t tableSize = GetSectionFileSize(m_nameIndex);
    const std::size_t length = std::strlen(name);
    for (unsigned i = 0; i < m_sections.size(); ++i)
    {
        const uint32_t offset = m_sections[i].sh_name;
        if (offset >= tableSize)
        {
            // GetString reads an offset outside the table as an empty name, so a search for "" has
            // to match it here too.
            if (length == 0)
                return static_cast<int>(i);
            continue;
        }
        const std::size_t available = tableSize - offset;
        // The length test must come first, as it keeps memcmp within the table.
        if (length > available || std::memcmp(table + offset, name, length) != 0)
            continue;
        // The name must also end here, or ".text" would match ".text.hot". A name that runs up to
        // the table's end without a NUL still counts as ended.
        if (length == available || table[offset + length] == 0)
            return static_cast<int>(i);
    }
    return -1;
}

const ELFSECTIONHEADER* CELF::FindSection(const char* name) const
{
    const int index = FindSectionIndex(name);
    return index < 0 ? nullptr : &m_sections[index];
}

const uint8_t* CELF::FindSectionData(const char* name) const
{
    const int index = FindSectionIndex(name);
    return index < 0 ? nullptr : GetSectionData(static_cast<unsigned>(index));
}
