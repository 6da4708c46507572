/*
 * Assembles small ELF images in memory and reads or patches their fields by byte offset. The
 * builder keeps sections and segments as records until Build turns them into bytes, and Build
 * leaves those records unchanged, so it can be called again after more additions. The image is a
 * plain byte vector whose table positions are worked out anew from its own header bytes, so
 * patching e_shoff or e_phoff redirects later record access. Field and record accesses outside the
 * vector throw std::out_of_range; they don't grow it.
 */
#include "tests/common/ElfBuilder.h"

#include <algorithm>
#include <stdexcept>

namespace TestSupport {

uint32_t CStringTable::Add(const std::string& name)
{
    // Taken before appending, so the first name added gets 1, just after the initial NUL. Equal
    // names are stored again, not shared.
    const uint32_t offset = static_cast<uint32_t>(m_bytes.size());
    m_bytes.insert(m_bytes.end(), name.begin(), name.end());
    m_bytes.push_back(0);
    return offset;
}

uint16_t CElfImage::Get16(std::size_t at) const
{
    return static_cast<uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}

uint32_t CElfImage::Get32(std::size_t at) const
{
    return static_cast<uint32_t>(Get16(at)) | static_cast<uint32_t>(Get16(at + 2)) << 16;
}

void CElfImage::Put16(std::size_t at, uint16_t value)
{
    bytes.at(at) = static_cast<uint8_t>(value);
    bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
}

void CElfImage::Put32(std::size_t at, uint32_t value)
{
    Put16(at, static_cast<uint16_t>(value));
    Put16(at + 2, static_cast<uint16_t>(value >> 16));
}

namespace {

template <class T>
T Load(const Bytes& bytes, std::size_t at)
{
    // Comparing the remaining length avoids at + sizeof(T), which could wrap for a huge at; the
    // first test keeps the subtraction from going below zero.
    if (at > bytes.size() || bytes.size() - at < sizeof(T))
        throw std::out_of_range("record outside the image");
    T record;
    // Copied with memcpy because at need not be aligned for T.
    std::memcpy(&record, bytes.data() + at, sizeof(T));
    return record;
}

template <class T>
void Store(Bytes& bytes, std::size_t at, const T& record)
{
    if (at > bytes.size() || bytes.size() - at < sizeof(T))
        throw std::out_of_range("record outside the image");
    std::memcpy(bytes.data() + at, &record, sizeof(T));
}

void PadTo4(Bytes& bytes)
{
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

} // namespace

ELFHEADER CElfImage::Header() const
{
    return Load<ELFHEADER>(bytes, 0);
}

void CElfImage::SetHeader(const ELFHEADER& header)
{
    Store(bytes, 0, header);
}

std::size_t CElfImage::SectionHeaderOffset(unsigned index) const
{
    // Where size_t has 64 bits the sum does not wrap: e_shoff 0xFFFFFFF0 with index 1 gives
    // 0x100000018, and loading from there throws.
    return static_cast<std::size_t>(Get32(offsetof(ELFHEADER, e_shoff))) + sizeof(ELFSECTIONHEADER) * index;
}

std::size_t CElfImage::ProgramHeaderOffset(unsigned index) const
{
    return static_cast<std::size_t>(Get32(offsetof(ELFHEADER, e_phoff))) + sizeof(ELFPROGRAMHEADER) * index;
}

ELFSECTIONHEADER CElfImage::Section(unsigned index) const
{
    return Load<ELFSECTIONHEADER>(bytes, SectionHeaderOffset(index));
}

void CElfImage::SetSection(unsigned index, const ELFSECTIONHEADER& section)
{
    Store(bytes, SectionHeaderOffset(index), section);
}

ELFPROGRAMHEADER CElfImage::Segment(unsigned index) const
{
    return Load<ELFPROGRAMHEADER>(bytes, ProgramHeaderOffset(index));
}

Bytes CElfImage::Cut(std::size_t length) const
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(length, bytes.size())));
}

CElfBuilder::CElfBuilder()
    : m_header()
    , m_nameTable(true)
{
    std::memcpy(m_header.e_ident, ElfMagic, sizeof(ElfMagic));
    m_header.e_ident[ElfIdentClass] = ElfClass32;
    m_header.e_ident[ElfIdentData] = ElfDataLsb;
    m_header.e_ident[6] = 1; // EV_CURRENT
    m_header.e_type = 1;     // ET_REL
    m_header.e_machine = 3;  // EM_386
    m_header.e_version = 1;
    m_header.e_ehsize = sizeof(ELFHEADER);
    m_header.e_phentsize = sizeof(ELFPROGRAMHEADER);
    m_header.e_shentsize = sizeof(ELFSECTIONHEADER);
    m_sections.push_back(Entry{std::string(), ELFSECTIONHEADER(), Bytes()});
}

unsigned CElfBuilder::AddSection(const std::string& name, uint32_t type, const Bytes& data)
{
    ELFSECTIONHEADER header = {};
    header.sh_type = type;
    header.sh_addralign = 1;
    // For NOBITS the data lends just its length. The size must be set here, since Build leaves it
    // alone for this type.
    if (type == ElfSectionNoBits)
        header.sh_size = static_cast<uint32_t>(data.size());
    m_sections.push_back(Entry{name, header, type == ElfSectionNoBits ? Bytes() : data});
    return static_cast<unsigned>(m_sections.size() - 1);
}

// Follows Build's layout, which puts no padding between sections, so an offset is known before
// building. With sections of 10 and 6 bytes, section 3 starts at 52 + 10 + 6 = 68.
uint32_t CElfBuilder::DataOffset(unsigned index) const
{
    uint32_t offset = sizeof(ELFHEADER);
    for (unsigned i = 1; i < index && i < m_sections.size(); ++i)
        offset += static_cast<uint32_t>(m_sections[i].data.size());
    return index == 0 ? 0 : offset;
}

CElfImage CElfBuilder::Build() const
{
    // A copy, so that the name table added below does not stay in the builder.
    std::vector<Entry> sections = m_sections;
    CStringTable names;
    if (m_nameTable)
        sections.push_back(Entry{".shstrtab", ELFSECTIONHEADER(), Bytes()});
    for (unsigned i = 1; i < sections.size(); ++i)
        sections[i].header.sh_name = names.Add(sections[i].name);
    if (m_nameTable)
    {
        Entry& table = sections.back();
        table.header.sh_type = ElfSectionStringTable;
        table.header.sh_addralign = 1;
        // Copied after the loop above has added the table's own name too; taken earlier, it would
        // lack names.
        table.data = names.GetBytes();
    }

    CElfImage image;
    image.bytes.resize(sizeof(ELFHEADER));
    for (unsigned i = 1; i < sections.size(); ++i)
    {
        Entry& entry = sections[i];
        // A NOBITS section gets the current offset as well and shares it with the section after
        // it.
        entry.header.sh_offset = static_cast<uint32_t>(image.bytes.size());
        if (entry.header.sh_type != ElfSectionNoBits)
            entry.header.sh_size = static_cast<uint32_t>(entry.data.size());
        image.bytes.insert(image.bytes.end(), entry.data.begin(), entry.data.end());
    }

    ELFHEADER header = m_header;
    // Aligns the header tables; section data stays unaligned. Program headers are 32 bytes each,
    // so the section header table after them is aligned too.
    PadTo4(image.bytes);
    header.e_phoff = m_segments.empty() ? 0 : static_cast<uint32_t>(image.bytes.size());
    header.e_phnum = static_cast<uint16_t>(m_segments.size());
    for (const ELFPROGRAMHEADER& segment : m_segments)
    {
        const Bytes record = ToBytes(segment);
        image.bytes.insert(image.bytes.end(), record.begin(), record.end());
    }
    header.e_shoff = static_cast<uint32_t>(image.bytes.size());
    header.e_shnum = static_cast<uint16_t>(sections.size());
    header.e_shstrndx = m_nameTable ? static_cast<uint16_t>(sections.size() - 1) : 0;
    for (const Entry& entry : sections)
    {
        const Bytes record = ToBytes(entry.header);
        image.bytes.insert(image.bytes.end(), record.begin(), record.end());
    }
    // Written last into the space reserved at the start, once both table offsets are known.
    image.SetHeader(header);
    return image;
}

} // namespace TestSupport
