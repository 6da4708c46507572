// SHT_RELR sections: the packed relative relocations, one address word (even)
// or one bitmap word (odd) after another, decoded as readelf decodes them
// into the addresses they relocate; and readelf's symbolic form of an
// address ("main + 0x10").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "elf/ElfRelocations.h"
#include "elf/SymbolIndex.h"

// The file's words read as RELR entries, counted once for all the SHT_RELR
// sections over them. A hostile file may list one run of megabytes under
// hundreds of headers, or under thousands each a word further on: counted
// per section, the work and the index would grow with the headers; counted
// once over the bytes the sections cover, they grow with the file. Words are
// counted in blocks, so that the index takes some 5 % of the bytes.
class CRelrWords
{
public:
    // Every SHT_RELR section of the file, or the one given.
    explicit CRelrWords(const CELF& elf);
    CRelrWords(const CELF& elf, unsigned section);

    // The words that begin at one file offset modulo 4, from the lowest a
    // section starts at to the highest one ends at.
    struct Run
    {
        const uint8_t* data = nullptr; // word 0 of the run
        uint32_t words = 0;
        // For each block: addresses in the words before it, and the last
        // address word before it (NoWord for none).
        std::vector<uint64_t> before;
        std::vector<uint32_t> lastAddress;
    };
    static constexpr uint32_t BlockWords = 64;
    static constexpr uint32_t NoWord = 0xFFFFFFFFu;

    // The run holding a section's words, and the first's index in it; null
    // when no section of this index was counted.
    const Run* Find(uint32_t offset, uint32_t& first) const;

private:
    void Count(const CELF& elf, const std::vector<unsigned>& sections);

    const uint8_t* m_file = nullptr;
    Run m_runs[4];
    uint32_t m_firstOffset[4] = {}; // file offset of each run's word 0
};

class CRelrSection
{
public:
    // section: an SHT_RELR section (any other relocates nothing). Its whole
    // words inside both sh_size and the file are read, through words, which
    // must have counted it (made for the file or the section) and is shared.
    CRelrSection(std::shared_ptr<const CRelrWords> words, const CELF& elf, unsigned section);
    // With counted words of its own.
    CRelrSection(const CELF& elf, unsigned section);

    unsigned GetSection() const { return m_section; }
    // The addresses the section relocates, at most 0xFFFFFFFE.
    uint32_t GetCount() const { return m_count; }
    // Address index (below GetCount); 0 past it.
    uint32_t GetAddress(uint32_t index) const;
    // The address as a relocation record: kind Relr, info 0, and the
    // machine's relative type (RelativeRelocationType).
    ElfRelocation Read(uint32_t index) const;

private:
    // A word of the section: its index in the section, the section's
    // addresses before it, and the address bit 1 stands for if it is a
    // bitmap.
    struct Position
    {
        uint32_t word;
        uint64_t before;
        uint32_t base;
    };

    uint32_t Word(uint32_t index) const;
    // Addresses of the run's words before global word `word`.
    uint64_t CountBefore(uint32_t word) const;
    // The position at the block boundary (or the section's start) at or
    // before the word holding address index.
    Position Seek(uint32_t index) const;

    unsigned m_section = 0;
    uint32_t m_type = 0;
    std::shared_ptr<const CRelrWords> m_words;
    const CRelrWords::Run* m_run = nullptr;
    uint32_t m_first = 0; // the section's first word in the run
    uint32_t m_wordCount = 0;
    uint64_t m_before = 0; // the run's addresses before the section
    uint32_t m_count = 0;
    // Rows are asked for one after another: the last word found.
    mutable Position m_last = {0, 0, 0};
};

// The type a REL entry would have for the same relocation: R_386_RELATIVE,
// R_ARM_RELATIVE, R_MIPS_REL32, R_RISCV_RELATIVE, ...; 0 for a machine
// without one.
uint32_t RelativeRelocationType(uint16_t machine);

// Addresses named after the symbol whose extent holds them in the section
// that holds them: a defined function, object or untyped symbol of
// ".symtab", or of ".dynsym" without one; else after that section
// (".tdata + 0x10"), not after a symbol below them that ended before them
// (readelf's "h_nerr + 0x5c7c8", from a 4-byte object in ".rodata").
class CSymbolicAddresses
{
public:
    // With an index of its own.
    explicit CSymbolicAddresses(const CELF& elf);
    // Through an index of the table NamingTableName gives (a document's,
    // shared); elf and the index must outlive the object.
    CSymbolicAddresses(const CELF& elf, const CSymbolIndex& symbols);
    ~CSymbolicAddresses();

    // ".symtab" when it has entries, else ".dynsym".
    static const char* NamingTableName(const CELF& elf);

    // "name" for a symbol's own address, "name + 0x10" inside it, ".data +
    // 0x10" in a section where no symbol holds it; empty outside every
    // allocated section.
    std::string Name(uint32_t address) const;

private:
    void ListSections();
    // The allocated section holding address (the first in the table of
    // those that do); false for none.
    bool FindSection(uint32_t address, unsigned& index) const;

    const CELF& m_elf;
    struct Section
    {
        uint32_t start;
        uint32_t size;
        unsigned index;
    };
    std::vector<Section> m_sections; // by start
    std::unique_ptr<CSymbolTable> m_ownTable;
    std::unique_ptr<CSymbolIndex> m_ownIndex;
    const CSymbolIndex* m_symbols;
};
