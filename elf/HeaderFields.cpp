/*
 * Turns a parsed ELF header into labelled text lines in a fixed order, and reads file bytes beyond
 * the header where the header alone cannot give the answer. Enumerated values go through small
 * switch helpers or the lookups of MachineNames, and numbers through one printf-style helper. The
 * first section header is fetched once, halfway through, because three later lines may take their
 * real value from it. Nothing is kept between calls, and odd values become text in the result
 * instead of an error.
 */
#include "elf/HeaderFields.h"

#include <cstdio>
#include <cstring>

#include "elf/ByteReader.h"
#include "elf/Elf.h"
#include "elf/MachineNames.h"

namespace {

// The format must take exactly one unsigned argument. snprintf cuts the text at 47 characters, so
// a longer format would silently lose its end.
std::string Format(const char* format, unsigned value)
{
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string ClassText(uint8_t value)
{
    switch (value)
    {
    case 0:
        return "none";
    case 1:
        return "ELF32";
    case 2:
        return "ELF64";
    default:
        return Format("<unknown: %x>", value);
    }
}

std::string DataText(uint8_t value)
{
    switch (value)
    {
    case 0:
        return "none";
    case 1:
        return "2's complement, little endian";
    case 2:
        return "2's complement, big endian";
    default:
        return Format("<unknown: %x>", value);
    }
}

// readelf reads the first section header before the others, for the counts
// that do not fit the ELF header; it has one when e_shoff is not 0 and the
// header lies whole inside the file.
bool FirstSectionHeader(const CELF& elf, ELFSECTIONHEADER& first)
{
    const ELFHEADER& header = *elf.GetHeader();
    // The record size comes from the file, so one smaller than the structure is refused before the
    // copy. A larger one is accepted and its tail ignored.
    if (header.e_shoff == 0 || header.e_shentsize < ElfSectionHeaderSize)
        return false;
    const CByteRange bytes = elf.GetFileBytes(header.e_shoff, header.e_shentsize);
    if (bytes.size < header.e_shentsize)
        return false;
    std::memcpy(&first, bytes.data, sizeof first);
    return true;
}

// The first dynamic segment settles the answer, even when another follows. Its entries are read as
// tag and value pairs up to the null tag, the flags tag or the last whole entry; leftover bytes
// too few for an entry are not read.
bool IsPie(const CELF& elf)
{
    for (unsigned i = 0; i < elf.GetProgramCount(); ++i)
    {
        const ELFPROGRAMHEADER& segment = *elf.GetProgramHeader(i);
        if (segment.p_type != ElfSegmentDynamic)
            continue;
        // readelf takes no part of a segment that reaches past the file.
        if (segment.p_offset > elf.GetFileLength() || segment.p_filesz > elf.GetFileLength() - segment.p_offset)
            return false;
        CByteReader entries(elf.GetFileBytes(segment.p_offset, segment.p_filesz));
        while (entries.GetRemaining() >= ElfDynamicEntrySize)
        {
            const uint32_t tag = entries.Read32();
            const uint32_t value = entries.Read32();
            if (tag == ElfDynamicNull)
                return false;
            if (tag == ElfDynamicFlags1)
                return (value & ElfDynamicFlags1Pie) != 0;
        }
        return false;
    }
    return false;
}

} // namespace

std::string FileTypeText(const CELF& elf)
{
    const uint16_t type = elf.GetHeader()->e_type;
    switch (type)
    {
    case 0:
        return "NONE (None)";
    case 1:
        return "REL (Relocatable file)";
    case 2:
        return "EXEC (Executable file)";
    case 3:
        return IsPie(elf) ? "DYN (Position-Independent Executable file)" : "DYN (Shared object file)";
    case 4:
        return "CORE (Core file)";
    default:
        // The higher range is tested first because its values also pass the 0xFE00 test: 0xFF01
        // gives "Processor Specific: (ff01)" and 0xFE01 gives "OS Specific: (fe01)".
        if (type >= 0xFF00)
            return Format("Processor Specific: (%x)", type);
        if (type >= 0xFE00)
            return Format("OS Specific: (%x)", type);
        return Format("<unknown>: %x", type);
    }
}

std::vector<HeaderField> DecodeHeaderFields(const CELF& elf)
{
    const ELFHEADER& header = *elf.GetHeader();
    // The label "Version" goes in twice, for the ident byte and for e_version, so a caller cannot
    // use labels as unique keys.
    std::vector<HeaderField> fields;
    std::string magic;
    for (unsigned i = 0; i < 16; ++i)
    {
        if (i != 0)
            magic += ' ';
        magic += Format("%02x", header.e_ident[i]);
    }
    const uint8_t version = header.e_ident[6];
    fields.push_back({"Magic", magic});
    fields.push_back({"Class", ClassText(header.e_ident[ElfIdentClass])});
    fields.push_back({"Data", DataText(header.e_ident[ElfIdentData])});
    // Gives "1 (current)" for 1, plain "0" for 0 and, for example, "2 <unknown>" for 2.
    fields.push_back({"Version", Format("%u", version) + (version == 1   ? " (current)"
                                                          : version != 0 ? " <unknown>"
                                                                         : "")});
    fields.push_back({"OS/ABI", OsAbiName(header.e_machine, header.e_ident[ElfIdentOsAbi])});
    fields.push_back({"ABI Version", Format("%u", header.e_ident[8])});
    fields.push_back({"Type", FileTypeText(elf)});
    fields.push_back({"Machine", MachineName(header.e_machine)});
    fields.push_back({"Version", Format("0x%x", header.e_version)});
    fields.push_back({"Entry point address", Format("0x%x", header.e_entry)});
    fields.push_back({"Start of program headers", Format("%u (bytes into file)", header.e_phoff)});
    fields.push_back({"Start of section headers", Format("%u (bytes into file)", header.e_shoff)});
    fields.push_back({"Flags", Format("0x%x", header.e_flags) + MachineFlagsText(header.e_machine, header.e_flags)});
    fields.push_back({"Size of this header", Format("%u (bytes)", header.e_ehsize)});
    fields.push_back({"Size of program headers", Format("%u (bytes)", header.e_phentsize)});

    ELFSECTIONHEADER first = {};
    const bool hasFirst = FirstSectionHeader(elf, first);
    // The header's own count stays in front and the real one follows in brackets: 65535 as the
    // marker with sh_info 70000 gives "65535 (70000)".
    std::string programs = Format("%u", header.e_phnum);
    if (hasFirst && header.e_phnum == ElfProgramCountExtended && first.sh_info != 0)
        programs += Format(" (%u)", first.sh_info);
    fields.push_back({"Number of program headers", programs});
    fields.push_back({"Size of section headers", Format("%u (bytes)", header.e_shentsize)});
    // Replaced below by the real count, because the string table check needs it: with e_shnum 0
    // and sh_size 70000, index 69999 is in range, though it would fail against the header's 0.
    uint32_t sectionCount = header.e_shnum;
    std::string sections = Format("%u", sectionCount);
    if (hasFirst && sectionCount == 0)
    {
        sectionCount = first.sh_size;
        sections += Format(" (%u)", sectionCount);
    }
    fields.push_back({"Number of section headers", sections});
    uint32_t nameTable = header.e_shstrndx;
    std::string names = Format("%u", nameTable);
    if (hasFirst && nameTable == ElfSectionIndexExtended)
    {
        nameTable = first.sh_link;
        names += Format(" (%u)", nameTable);
    }
    // Index 0 means there is no name table, so it is accepted even when the section count is 0.
    // The index tested is the one from sh_link when the header holds the marker.
    if (nameTable != 0 && nameTable >= sectionCount)
        names += " <corrupt: out of range>";
    fields.push_back({"Section header string table index", names});

    for (unsigned i = 0; i < elf.GetProgramCount(); ++i)
    {
        const ELFPROGRAMHEADER& segment = *elf.GetProgramHeader(i);
        if (segment.p_type != ElfSegmentInterpreter)
            continue;
        // readelf names no interpreter whose bytes leave the file or are none.
        if (segment.p_offset >= elf.GetFileLength() || segment.p_filesz > elf.GetFileLength() - segment.p_offset ||
            segment.p_filesz == 0)
            continue;
        const CByteRange bytes = elf.GetFileBytes(segment.p_offset, segment.p_filesz);
        // The search is bounded by the segment, so a path without a NUL is taken whole instead of
        // running on into the bytes behind it.
        const void* end = std::memchr(bytes.data, 0, bytes.size);
        const size_t length = end != nullptr ? static_cast<const uint8_t*>(end) - bytes.data : bytes.size;
        fields.push_back({"Interpreter", std::string(reinterpret_cast<const char*>(bytes.data), length)});
        // Only the first usable interpreter is listed; segments rejected above were skipped, so a
        // later one can still supply it.
        break;
    }
    return fields;
}
