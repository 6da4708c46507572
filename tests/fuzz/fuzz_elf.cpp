// Arbitrary bytes as an ELF file: nothing may read outside the buffer, crash
// or hang. Every accessor is asked about every index and a few beyond, and
// every byte a section is said to have in the file is touched.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <set>
#include <string>

#include "elf/ElfFile.h"
#include "framework/PtrStream.h"

namespace {

volatile uint32_t sink;

void Touch(const uint8_t* data, uint32_t size)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < size; ++i)
        sum += data[i];
    sink = sink + sum;
}

void Explore(const CElfFile& file)
{
    const ELFHEADER* header = file.GetHeader();
    const unsigned shnum = header->e_shnum;
    const unsigned phnum = header->e_phnum;
    const uint32_t offsets[] = {0, 1, 7, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFE, 0xFFFFFFFF};

    std::set<std::string> names;
    for (unsigned i = 0; i < shnum + 3; ++i)
    {
        const ELFSECTIONHEADER* section = file.GetSectionHeader(i);
        const uint8_t* data = file.GetSectionData(i);
        const uint32_t size = file.GetSectionFileSize(i);
        if (i < shnum && section == nullptr)
            __builtin_trap();
        if (size != 0 && data == nullptr)
            __builtin_trap();
        if (data != nullptr)
            Touch(data, size);
        names.insert(file.GetSectionName(i));
        // Strings at fixed offsets of the first sections only: a count of
        // 65535 would otherwise slow every run a hundredfold.
        if (i < 64 || i + 3 >= shnum)
        {
            for (uint32_t offset : offsets)
                sink = sink + static_cast<uint32_t>(file.GetString(i, offset).size());
        }
        if (section != nullptr)
        {
            sink = sink + static_cast<uint32_t>(file.GetString(section->sh_link, section->sh_name).size());
            // A symbol table's names, as the symbol page reads them.
            if (section->sh_type == ElfSectionSymbolTable && data != nullptr)
            {
                for (uint32_t at = 0; at + sizeof(ELFSYMBOL) <= size && at < 64 * sizeof(ELFSYMBOL); at += sizeof(ELFSYMBOL))
                {
                    const ELFSYMBOL* symbol = reinterpret_cast<const ELFSYMBOL*>(data + at);
                    sink = sink + static_cast<uint32_t>(file.GetString(section->sh_link, symbol->st_name).size());
                }
            }
        }
    }
    for (unsigned i = 0; i < phnum + 3; ++i)
    {
        const ELFPROGRAMHEADER* segment = file.GetProgramHeader(i);
        if ((i < phnum) != (segment != nullptr))
            __builtin_trap();
        if (segment != nullptr)
            sink = sink + segment->p_filesz;
    }
    names.insert(".symtab");
    names.insert(".strtab");
    names.insert("");
    for (const std::string& name : names)
    {
        const ELFSECTIONHEADER* section = file.FindSection(name.c_str());
        const uint8_t* data = file.FindSectionData(name.c_str());
        if (section != nullptr)
        {
            const unsigned index = static_cast<unsigned>(section - file.GetSectionHeader(0));
            if (index >= shnum || data != file.GetSectionData(index))
                __builtin_trap();
            if (data != nullptr)
                Touch(data, file.GetSectionFileSize(index));
        }
        else if (data != nullptr)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The file object copies the bytes into a buffer of exactly their
    // length, so a read one byte past the end is caught.
    Framework::CPtrStream stream(data, size);
    try
    {
        CElfFile file(stream);
        Explore(file);
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
