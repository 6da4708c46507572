#include "views/ElfDocument.h"

#include "elf/Dwarf.h"
#include "elf/ElfFile.h"
#include "views/DwarfSourceNamer.h"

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
        m_sourceNamerMade = true;
    }
    return m_sourceNamer.get();
}
