// Relocations: the entries of SHT_REL and SHT_RELA sections, each with the
// symbol it names from the table the section links to, and that symbol's
// version. A section is checked once; an entry is read only when asked for,
// so a table of any length costs nothing per entry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "elf/SymbolTable.h"

class CSymbolVersions;

// One relocation as its section holds it. An SHT_RELR decoder yields the
// same record (kind Relr, info 0) for each address its bitmaps name.
struct ElfRelocation
{
    ElfRelocationKind kind = ElfRelocationKind::Rel;
    uint32_t offset = 0;
    uint32_t info = 0;
    // ElfRelocationType(info) and ElfRelocationSymbol(info).
    uint32_t type = 0;
    uint32_t symbol = 0;
    // SHT_RELA alone has one (HasAddend).
    int32_t addend = 0;

    bool HasAddend() const { return kind == ElfRelocationKind::Rela; }
};

// The symbol a relocation names, read once: found is false for index 0 and
// for an index outside the linked table (or without one).
struct ElfSymbolRef
{
    uint32_t index = 0;
    bool found = false;
    ELFSYMBOL entry = ELFSYMBOL();
};

class CElfRelocationSection
{
public:
    // section: an SHT_REL or SHT_RELA section (any other has no entries).
    // versions: the versions of the dynamic symbol table it links to, or
    // null; must outlive the object.
    CElfRelocationSection(const CELF& elf, unsigned section, const CSymbolVersions* versions);

    unsigned GetSection() const { return m_section; }
    ElfRelocationKind GetKind() const { return m_kind; }
    // Whole entries inside both sh_size and the file.
    uint32_t GetCount() const { return m_count; }
    // Entry index (below GetCount); a zero record past it.
    ElfRelocation Read(uint32_t index) const;

    const CSymbolTable& GetSymbols() const { return m_symbols; }
    ElfSymbolRef ReadSymbol(const ElfRelocation& relocation) const;
    // readelf's name of the symbol: a section symbol is named by its section
    // ("UND", "ABS", "COMMON", "<section 0x...>" for the special indices);
    // empty when not found.
    std::string GetSymbolName(const ElfSymbolRef& symbol) const;
    // The name's bytes in the file, for any symbol but a section symbol.
    CByteRange GetSymbolNameBytes(const ElfSymbolRef& symbol) const;
    // "@@VERSION" or "@VERSION" after a dynamic symbol's name, as readelf
    // writes it; empty for a section symbol, without versions, and when not
    // found.
    std::string GetVersionSuffix(const ElfSymbolRef& symbol) const;

private:
    const CELF& m_elf;
    unsigned m_section = 0;
    ElfRelocationKind m_kind = ElfRelocationKind::Rel;
    CByteRange m_entries;
    uint32_t m_count = 0;
    CSymbolTable m_symbols;
    const CSymbolVersions* m_versions;
};

// Every SHT_REL and SHT_RELA section of a file, in section order, with one
// reading of each dynamic symbol table's versions shared by the sections
// that link to it.
class CElfRelocations
{
public:
    explicit CElfRelocations(const CELF& elf);
    ~CElfRelocations();

    const std::vector<CElfRelocationSection>& GetSections() const { return m_sections; }

private:
    std::vector<std::unique_ptr<CSymbolVersions>> m_versions;
    std::vector<CElfRelocationSection> m_sections;
};

// True when section is an SHT_REL or SHT_RELA section.
bool IsRelocationSection(const ELFSECTIONHEADER& section);
