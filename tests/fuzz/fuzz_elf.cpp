// Arbitrary bytes as an ELF file: nothing may read outside the buffer, crash
// or hang. The accessors are asked about a bounded set of indices (the first
// ones, the last ones, a few past the end, and every index that the header or
// an explored section names), and the header-table counts are kept in
// proportion to the input (BoundedTables.h), so that the cost follows the
// input's length and not the counts it claims. Then the record decoders:
// relocations with their symbols, dynamic entries, notes and their GNU
// properties, and the sections of the first eight and the last three
// segments.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "elf/ElfDynamic.h"
#include "elf/ElfFile.h"
#include "elf/ElfNotes.h"
#include "elf/ElfRelocations.h"
#include "elf/SegmentSections.h"
#include "framework/PtrStream.h"
#include "tests/fuzz/BoundedTables.h"

namespace {

const unsigned FirstIndices = 64;
const unsigned LastIndices = 3;
const unsigned PastEnd = 3;
// Segments whose sections are looked for, besides the last ones.
const unsigned FirstSegmentsHeld = 8;
// Symbols read per symbol table, and names looked up by FindSection.
const uint32_t MaxSymbols = 256;
const std::size_t MaxLookups = 5;

volatile uint32_t sink;

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

class CExplorer
{
public:
    explicit CExplorer(const CElfFile& file)
        : m_file(file)
        , m_base(file.GetFileData())
        , m_length(file.GetFileDataLength())
    {
    }

    void Run()
    {
        Check(m_file.GetFileLength() == (m_length > UINT32_MAX ? UINT32_MAX : m_length));

        std::vector<unsigned> indices;
        AddEnds(indices, m_file.GetSectionCount());
        indices.push_back(m_file.GetSectionNameIndex());
        // The links of the sections explored so far, one level deep: they
        // are what the pages follow.
        const std::size_t direct = indices.size();
        for (std::size_t n = 0; n < direct; ++n)
        {
            if (const ELFSECTIONHEADER* section = m_file.GetSectionHeader(indices[n]))
            {
                indices.push_back(section->sh_link);
                indices.push_back(section->sh_info);
            }
        }
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());

        m_explored = indices;
        std::set<std::string> names;
        for (unsigned i : indices)
            ExploreSection(i, m_file.GetSectionCount(), names);

        std::vector<unsigned> segments;
        AddEnds(segments, m_file.GetProgramCount());
        for (unsigned i : segments)
        {
            const ELFPROGRAMHEADER* segment = m_file.GetProgramHeader(i);
            Check((i < m_file.GetProgramCount()) == (segment != nullptr));
            if (segment != nullptr)
                sink = sink + segment->p_filesz;
        }

        // Each lookup walks the whole header table, so only a few names: the
        // ones the document window asks for, the empty one and the first
        // names met.
        std::vector<std::string> lookups = {".symtab", ".strtab", ""};
        for (const std::string& name : names)
        {
            if (lookups.size() == MaxLookups)
                break;
            if (!name.empty() && name != ".symtab" && name != ".strtab")
                lookups.push_back(name);
        }
        for (const std::string& name : lookups)
            Lookup(name, m_file.GetSectionCount());
        ExploreDecoders(segments);
        // The two wrappers once.
        const int symtab = m_file.FindSectionIndex(".symtab");
        Check(m_file.FindSection(".symtab") == (symtab < 0 ? nullptr : m_file.GetSectionHeader(symtab)));
        Check(m_file.FindSectionData(".symtab") == (symtab < 0 ? nullptr : m_file.GetSectionData(symtab)));
    }

private:
    // The first indices, the last ones and a few past the end of a table,
    // each once and in ascending order.
    static void AddEnds(std::vector<unsigned>& indices, unsigned count)
    {
        const unsigned end = count + PastEnd;
        const unsigned last = count > LastIndices ? count - LastIndices : 0;
        for (unsigned i = 0; i < FirstIndices && i < end; ++i)
            indices.push_back(i);
        for (unsigned i = last > FirstIndices ? last : FirstIndices; i < end; ++i)
            indices.push_back(i);
    }

    bool Inside(const uint8_t* data, uint32_t size) const
    {
        return data >= m_base && static_cast<std::size_t>(data - m_base) <= m_length &&
               size <= m_length - static_cast<std::size_t>(data - m_base);
    }

    // The first and the last byte: Inside has already placed the rest.
    void Touch(const uint8_t* data, uint32_t size)
    {
        if (size != 0)
            sink = sink + data[0] + data[size - 1];
    }

    // A text cut at the bound ends with "...".
    void CheckString(const std::string& text)
    {
        Check(text.size() <= CELF::MaxStringLength ||
              (text.size() == CELF::MaxStringLength + 3 && text.compare(CELF::MaxStringLength, 3, "...") == 0));
        sink = sink + static_cast<uint32_t>(text.size());
    }

    void ExploreSection(unsigned i, unsigned shnum, std::set<std::string>& names)
    {
        const ELFSECTIONHEADER* section = m_file.GetSectionHeader(i);
        const uint8_t* data = m_file.GetSectionData(i);
        const uint32_t size = m_file.GetSectionFileSize(i);
        const CByteRange bytes = m_file.GetSectionBytes(i);
        Check((i < shnum) == (section != nullptr));
        Check(bytes.size == size);
        Check(size == 0 ? bytes.data == nullptr : bytes.data == data);
        Check(size == 0 || data != nullptr);
        if (data != nullptr)
        {
            Check(Inside(data, size));
            Touch(data, size);
        }

        const std::string name = m_file.GetSectionName(i);
        CheckString(name);
        if (names.size() < MaxLookups)
            names.insert(name);

        const uint32_t offsets[] = {0, 1, 7, size - 1, size, 0x7FFFFFFF, 0xFFFFFFFF};
        for (uint32_t offset : offsets)
        {
            const std::string text = m_file.GetString(i, offset);
            const CByteRange bytes = m_file.GetStringBytes(i, offset);
            CheckString(text);
            Check(text.size() == bytes.size + (bytes.cut ? 3 : 0));
            Check(bytes.empty() || Inside(bytes.data, bytes.size));
            Check(offset < size || text.empty());
            Check(offset >= size || bytes.size <= size - offset);
        }
        if (section == nullptr)
            return;
        Check(name == m_file.GetString(m_file.GetSectionNameIndex(), section->sh_name));
        CheckString(m_file.GetString(section->sh_link, section->sh_name));
        // A symbol table's names, as the symbol page reads them.
        if (section->sh_type == ElfSectionSymbolTable)
        {
            const uint32_t count = size / sizeof(ELFSYMBOL);
            for (uint32_t n = 0; n < count && n < MaxSymbols; ++n)
            {
                ELFSYMBOL symbol;
                std::memcpy(&symbol, data + n * sizeof(ELFSYMBOL), sizeof(symbol));
                CheckString(m_file.GetString(section->sh_link, symbol.st_name));
            }
        }
    }

    // The record decoders, each over a bounded number of records.
    void ExploreDecoders(const std::vector<unsigned>& segments)
    {
        const CElfRelocations relocations(m_file);
        for (const CElfRelocationSection& section : relocations.GetSections())
        {
            const uint32_t count = section.GetCount();
            for (uint32_t n = 0; n < count && n < MaxSymbols; ++n)
            {
                const ElfRelocation entry = section.Read(n);
                Check(entry.type == ElfRelocationType(entry.info) && entry.symbol == ElfRelocationSymbol(entry.info));
                const ElfSymbolRef symbol = section.ReadSymbol(entry);
                Check(!symbol.found || symbol.index < section.GetSymbols().GetCount());
                CheckString(section.GetSymbolName(symbol));
                const CByteRange name = section.GetSymbolNameBytes(symbol);
                Check(name.empty() || Inside(name.data, name.size));
                sink = sink + static_cast<uint32_t>(section.GetVersionSuffix(symbol).size());
            }
            Check(section.Read(count).offset == 0);
        }

        const CElfDynamic dynamic(m_file);
        for (uint32_t n = 0; n < dynamic.GetCount() && n < MaxSymbols; ++n)
        {
            const ElfDynamicEntry entry = dynamic.Read(n);
            // Only the last entry may be DT_NULL.
            Check(entry.tag != ElfDynamicNull || n + 1 == dynamic.GetCount());
            if (dynamic.HasString(entry.value))
                CheckString(dynamic.GetString(entry.value));
        }

        for (unsigned i : m_explored)
        {
            const ELFSECTIONHEADER* section = m_file.GetSectionHeader(i);
            if (section == nullptr || section->sh_type != ElfSectionNote)
                continue;
            const CElfNotes notes(m_file.GetSectionBytes(i), section->sh_addralign);
            for (size_t n = 0; n < notes.GetOffsets().size() && n < MaxSymbols; ++n)
            {
                const ElfNote note = notes.Read(notes.GetOffsets()[n]);
                Check(note.descriptor.empty() || Inside(note.descriptor.data, note.descriptor.size));
                CElfGnuProperties properties(note.descriptor);
                ElfGnuProperty property;
                for (uint32_t p = 0; p < MaxSymbols && properties.Next(property); ++p)
                    Check(property.data.empty() || Inside(property.data.data, property.data.size));
                ElfAbiTag tag;
                sink = sink + (ReadAbiTag(note.descriptor, tag) ? tag.os : 0);
            }
        }

        // The first segments and the last (the explored ones end with those
        // past the table): each one's search may check
        // CSegmentSections::MaxChecks runs of sections, so asking all the
        // explored ones would spend most of the time here.
        const CSegmentSections held(m_file);
        for (size_t n = 0; n < segments.size(); ++n)
        {
            if (n >= FirstSegmentsHeld && n + LastIndices + PastEnd < segments.size())
                continue;
            const ELFPROGRAMHEADER* segment = m_file.GetProgramHeader(segments[n]);
            if (segment == nullptr)
                continue;
            bool more = false;
            const std::vector<unsigned> found = held.Find(*segment, 16, more);
            Check(found.size() <= 16 && std::is_sorted(found.begin(), found.end()));
            for (unsigned index : found)
                Check(index > 0 && index < m_file.GetSectionCount() &&
                      SegmentHoldsSection(*segment, *m_file.GetSectionHeader(index)));
        }
    }

    void Lookup(const std::string& name, unsigned shnum)
    {
        const int index = m_file.FindSectionIndex(name.c_str());
        Check(index >= -1);
        if (index < 0)
            return;
        const unsigned at = static_cast<unsigned>(index);
        Check(at < shnum);
        // A name cut at the bound may stand for a longer one.
        if (name.size() < CELF::MaxStringLength)
        {
            Check(m_file.GetSectionName(at) == name);
            for (unsigned earlier : m_explored)
                Check(earlier >= at || m_file.GetSectionName(earlier) != name);
        }
        const CByteRange bytes = m_file.GetSectionBytes(at);
        Check(bytes.empty() || Inside(bytes.data, bytes.size));
        Touch(bytes.data, bytes.size);
    }

    const CElfFile& m_file;
    std::vector<unsigned> m_explored;
    const uint8_t* m_base;
    std::size_t m_length;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes = FuzzInput::BoundTables(data, size);
    // The file object copies the bytes into a buffer of exactly their
    // length, so a read one byte past the end is caught.
    Framework::CPtrStream stream(bytes.empty() ? data : bytes.data(), bytes.size());
    try
    {
        CElfFile file(stream);
        CExplorer(file).Run();
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
