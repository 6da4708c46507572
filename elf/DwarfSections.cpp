#include "elf/DwarfSections.h"

#include <cstring>
#include <new>

#include <dwarf.h>
#include <libdwarf.h>
#include <zlib.h>

#include "elf/Elf.h"

namespace {

const uint32_t SectionCompressed = 0x800; // SHF_COMPRESSED
const uint32_t CompressZlib = 1;          // ELFCOMPRESS_ZLIB
const uint32_t CompressionHeaderSize = 12;
const uint32_t ZdebugHeaderSize = 12; // "ZLIB" and the size, big-endian

uint32_t ReadLittle32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t ReadBig64(const uint8_t* p)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | p[i];
    return value;
}

std::string Hex(uint64_t value)
{
    char text[24];
    snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

struct CDwarfSections::Section
{
    std::string name;
    const ELFSECTIONHEADER* header = nullptr;
    CByteRange bytes;
    // A compressed section: its stream and the size its header claims.
    bool compressed = false;
    CByteRange stream;
    uint64_t claimedSize = 0;
    std::string headerProblem; // why there is no stream
    std::vector<uint8_t> inflated;
    bool loaded = false;
};

struct DwarfSectionsAccess
{
    static CDwarfSections& Of(void* object) { return *static_cast<CDwarfSections*>(object); }

    static int GetSectionInfo(void* object, Dwarf_Unsigned index, Dwarf_Obj_Access_Section_a* out, int* error)
    {
        CDwarfSections& self = Of(object);
        if (index >= self.m_sections.size())
        {
            *error = DW_DLE_MDE;
            return DW_DLV_ERROR;
        }
        const CDwarfSections::Section& section = self.m_sections[index];
        *out = Dwarf_Obj_Access_Section_a();
        out->as_name = section.name.c_str();
        if (section.header == nullptr)
            return DW_DLV_OK;
        out->as_type = section.header->sh_type;
        out->as_flags = section.header->sh_flags & ~SectionCompressed;
        out->as_addr = section.header->sh_addr;
        out->as_offset = section.header->sh_offset;
        out->as_size = section.compressed ? section.claimedSize : section.bytes.size;
        out->as_link = section.header->sh_link;
        out->as_info = section.header->sh_info;
        out->as_addralign = section.header->sh_addralign;
        out->as_entrysize = section.header->sh_entsize;
        return DW_DLV_OK;
    }

    // No exception may cross libdwarf's C code.
    static int LoadSection(void* object, Dwarf_Unsigned index, Dwarf_Small** data, int* error)
    {
        try
        {
            return TryLoadSection(object, index, data, error);
        }
        catch (...)
        {
            *error = DW_DLE_ALLOC_FAIL;
            return DW_DLV_ERROR;
        }
    }

    static int TryLoadSection(void* object, Dwarf_Unsigned index, Dwarf_Small** data, int* error)
    {
        CDwarfSections& self = Of(object);
        if (index == 0 || index >= self.m_sections.size())
            return DW_DLV_NO_ENTRY;
        CDwarfSections::Section& section = self.m_sections[index];
        if (!section.compressed)
        {
            if (section.bytes.empty())
                return DW_DLV_NO_ENTRY;
            *data = const_cast<Dwarf_Small*>(section.bytes.data);
            return DW_DLV_OK;
        }
        if (!section.loaded)
        {
            section.loaded = true;
            std::string problem = Inflate(section);
            if (!problem.empty())
            {
                section.inflated = std::vector<uint8_t>();
                self.m_problems.push_back(section.name + ": " + problem);
            }
        }
        if (section.inflated.empty())
        {
            *error = DW_DLE_ZLIB_DATA_ERROR;
            return DW_DLV_ERROR;
        }
        *data = section.inflated.data();
        return DW_DLV_OK;
    }

    // Inflates a step at a time, so that what is allocated follows the
    // bytes the stream really yields, not the size its header claims.
    static std::string Inflate(CDwarfSections::Section& section)
    {
        if (section.stream.data == nullptr)
            return section.headerProblem;
        if (section.claimedSize == 0)
            return "the compressed section claims 0 bytes";
        if (section.claimedSize > CDwarfSections::MaxInflatedSize ||
            section.claimedSize > uint64_t(section.stream.size) * 1032 + 1024)
            return "the compressed section claims " + Hex(section.claimedSize) + " bytes, more than its " +
                   Hex(section.stream.size) + " bytes can hold";
        z_stream stream{};
        if (inflateInit(&stream) != Z_OK)
            return "zlib could not start";
        stream.next_in = const_cast<Bytef*>(section.stream.data);
        stream.avail_in = section.stream.size;
        const size_t step = 1 << 20;
        int result = Z_OK;
        size_t done = 0;
        try
        {
            while (result == Z_OK)
            {
                const size_t room = std::min<uint64_t>(step, section.claimedSize + 1 - done);
                section.inflated.resize(done + room);
                stream.next_out = section.inflated.data() + done;
                stream.avail_out = static_cast<uInt>(room);
                result = inflate(&stream, Z_NO_FLUSH);
                done += room - stream.avail_out;
                if (done > section.claimedSize)
                    break;
                if (result == Z_BUF_ERROR && stream.avail_out != 0)
                    break; // the input ran out before the stream's end
            }
        }
        catch (const std::bad_alloc&)
        {
            inflateEnd(&stream);
            return "out of memory inflating " + Hex(section.claimedSize) + " bytes";
        }
        inflateEnd(&stream);
        if (done > section.claimedSize)
            return "inflates to more than the " + Hex(section.claimedSize) + " bytes its header claims";
        if (result != Z_STREAM_END)
            return "the compressed stream is damaged after " + Hex(done) + " inflated bytes";
        if (done != section.claimedSize)
            return "inflates to " + Hex(done) + " bytes, not the " + Hex(section.claimedSize) +
                   " bytes its header claims";
        section.inflated.resize(done);
        return std::string();
    }

    static Dwarf_Small GetByteOrder(void*) { return DW_END_little; }
    static Dwarf_Small GetLengthSize(void*) { return 4; }
    static Dwarf_Small GetPointerSize(void*) { return 4; }
    static Dwarf_Unsigned GetFileSize(void* object) { return Of(object).m_reportedSize; }
    static Dwarf_Unsigned GetSectionCount(void* object) { return Of(object).m_sections.size(); }
};

namespace {

const Dwarf_Obj_Access_Methods_a AccessMethods = {
    DwarfSectionsAccess::GetSectionInfo, DwarfSectionsAccess::GetByteOrder,
    DwarfSectionsAccess::GetLengthSize,  DwarfSectionsAccess::GetPointerSize,
    DwarfSectionsAccess::GetFileSize,    DwarfSectionsAccess::GetSectionCount,
    DwarfSectionsAccess::LoadSection,    nullptr, // no relocations: executables and libraries are read
};

} // namespace

CDwarfSections::CDwarfSections(const CELF& elf)
    : m_interface(new Dwarf_Obj_Access_Interface_a_s{this, &AccessMethods})
{
    const unsigned count = elf.GetSectionCount();
    m_sections.resize(count);
    m_reportedSize = elf.GetFileLength();
    for (unsigned i = 1; i < count; ++i)
    {
        Section& section = m_sections[i];
        section.header = elf.GetSectionHeader(i);
        section.name = elf.GetSectionName(i);
        section.bytes = elf.GetSectionBytes(i);
        const bool zdebug = section.name.compare(0, 8, ".zdebug_") == 0;
        if (zdebug)
        {
            // Shown as the plain section it holds.
            section.name = "." + section.name.substr(2);
            section.compressed = true;
            if (section.bytes.size >= ZdebugHeaderSize && memcmp(section.bytes.data, "ZLIB", 4) == 0)
            {
                section.claimedSize = ReadBig64(section.bytes.data + 4);
                section.stream = {section.bytes.data + ZdebugHeaderSize, section.bytes.size - ZdebugHeaderSize};
            }
            else
                section.headerProblem = "no \"ZLIB\" header";
        }
        else if ((section.header->sh_flags & SectionCompressed) != 0 && section.name.compare(0, 7, ".debug_") == 0)
        {
            section.compressed = true;
            if (section.bytes.size >= CompressionHeaderSize && ReadLittle32(section.bytes.data) == CompressZlib)
            {
                section.claimedSize = ReadLittle32(section.bytes.data + 4);
                section.stream = {section.bytes.data + CompressionHeaderSize,
                                  section.bytes.size - CompressionHeaderSize};
            }
            else if (section.bytes.size < CompressionHeaderSize)
                section.headerProblem = "the compression header is cut off";
            else
                section.headerProblem =
                    "compressed with method " + std::to_string(ReadLittle32(section.bytes.data)) + ", not zlib (1)";
        }
        if (section.compressed)
            m_reportedSize += std::min<uint64_t>(section.claimedSize, MaxInflatedSize);
    }
}

CDwarfSections::~CDwarfSections() = default;

Dwarf_Obj_Access_Interface_a_s* CDwarfSections::GetInterface()
{
    return m_interface.get();
}
