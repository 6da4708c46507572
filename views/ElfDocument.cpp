/*
 * Keeps one ELF image together with the readers built over it and hands them to the pages. Each
 * getter builds its part at the first call and stores it, so later calls return the same object.
 * The image is either owned through m_file or borrowed from the caller; everything else works
 * through m_image alone.
 */
#include "views/ElfDocument.h"

#include "elf/Dwarf.h"
#include "elf/ElfFile.h"
#include "elf/SymbolIndex.h"
#include "views/DwarfSourceNamer.h"
#include "views/ResolvedAddresses.h"

struct CElfDocument::SymbolIndex
{
    std::string name;
    CSymbolTable table;
    std::unique_ptr<CSymbolIndex> index;
};

CElfDocument::CElfDocument(Framework::CStream& stream)
    : m_file(new CElfFile(stream))
    , m_image(m_file.get())
{
}

CElfDocument::CElfDocument(CELF& image)
    : m_image(&image)
{
}

CElfDocument::~CElfDocument() = default;

CDwarf& CElfDocument::GetDwarf()
{
    if (m_dwarf == nullptr)
        m_dwarf.reset(new CDwarf(*m_image));
    return *m_dwarf;
}

CSourceNamer* CElfDocument::GetSourceNamer()
{
    if (!m_sourceNamerMade)
    {
        if (CDwarf::HasLines(*m_image))
            m_sourceNamer = MakeDwarfSourceNamer(GetDwarf());
        // Set last: if the making throws, the next call tries again, while a file without line
        // tables is checked just once.
        m_sourceNamerMade = true;
    }
    return m_sourceNamer.get();
}

const CSymbolIndex& CElfDocument::GetSymbolIndex(const char* tableName, CWorkSteps& steps)
{
    for (const std::unique_ptr<SymbolIndex>& made : m_symbolIndexes)
        if (made->name == tableName)
            return *made->index;
    std::unique_ptr<SymbolIndex> made(new SymbolIndex{tableName, CSymbolTable(*m_image, tableName), nullptr});
    made->index.reset(new CSymbolIndex(made->table, m_image->GetHeader()->e_machine, steps));
    // Stored only when complete, so a step that throws frees the local entry and leaves the list
    // as it was. Entries live on the heap, and references handed out earlier survive the vector's
    // growth.
    m_symbolIndexes.push_back(std::move(made));
    return *m_symbolIndexes.back()->index;
}

const CSymbolIndex& CElfDocument::GetSymbolIndex(const char* tableName)
{
    CUnwatchedSteps steps;
    return GetSymbolIndex(tableName, steps);
}

CAddressResolver& CElfDocument::GetAddressResolver()
{
    if (m_resolver == nullptr)
        m_resolver.reset(new CAddressResolver(*this));
    return *m_resolver;
}
