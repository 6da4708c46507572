// The instructions of a file's code: every executable section with bytes
// (SHF_EXECINSTR, not SHT_NOBITS), cut into rows by capstone with the
// decoder each byte needs (ARM or Thumb by the mapping symbols and a
// function symbol's low bit, RISC-V with or without compressed forms,
// MIPS32, microMIPS, i386, x86-64), data in code ($d) as .word, .short and
// .byte rows. The rows are found once, when the object is made, and keep 8
// bytes each; an instruction's text is made when it is asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/core/noncopyable.hpp>

#include "elf/Elf.h"

// What a row holds: an instruction of one of the decoders, data in code, bytes
// that no decoder took, or a line about the code (RowNote).
enum DisassemblyRowKind : uint8_t
{
    RowArm,
    RowThumb,
    RowThumbM, // Thumb of an M-profile core
    RowRiscV,
    RowRiscVCompressed, // RISC-V with the C extension
    RowMips32,
    RowMips32R6,
    RowMicroMips,
    RowX86,    // i386
    RowX86_64, // x86-64, also in a 32-bit file (x32)
    RowDecoderCount,
    RowWord = RowDecoderCount, // .word
    RowShort,                  // .short
    RowByte,                   // .byte of data
    RowNote,                   // offset: the note's index (GetNote)
    // With a decoder's kind: bytes where that decoder found no instruction
    // (.byte), as long as the instruction they begin.
    RowUndecoded = 0x80
};

inline bool IsInstructionRow(uint8_t kind)
{
    return kind < RowDecoderCount;
}
inline bool IsUndecodedRow(uint8_t kind)
{
    return (kind & RowUndecoded) != 0;
}

// One row: where it starts in its section, how long it is, what it holds.
// Plain data, so that a block of rows is allocated without being filled.
struct DisassemblyRow
{
    uint32_t offset;       // from the start of the section
    uint32_t length : 4;   // an instruction has 15 bytes at most
    uint32_t kind : 8;     // DisassemblyRowKind
    uint32_t section : 20; // index into CDisassembly::GetSections()
};
static_assert(sizeof(DisassemblyRow) == 8, "a row keeps 8 bytes");

// An instruction as text, with where it leads.
struct DisassembledText
{
    std::string mnemonic; // ".word" for data, the note's text for a note
    std::string operands;
    // A branch's or call's destination, or the address a PC-relative
    // operand reads.
    bool hasTarget = false;
    uint32_t target = 0;
    // An ARM literal-pool load (ldr rN, [pc, #imm]): the word it loads, when
    // the file holds it.
    bool hasLoadedWord = false;
    uint32_t loadedWord = 0;
};

class CDisassembly : private boost::noncopyable
{
public:
    // Called now and then while the rows are found (bytes done, bytes in
    // all); it may throw to stop, and the object is then not made.
    using Progress = std::function<void(uint64_t done, uint64_t total)>;

    // elf must outlive the object. Throws std::bad_alloc only when not even
    // the notes fit; a section whose rows run out of memory ends with a note
    // saying so.
    explicit CDisassembly(const CELF& elf, const Progress& progress = Progress());
    ~CDisassembly();

    // The file has an executable section with bytes.
    static bool HasCode(const CELF& elf);
    // The bytes the rows are found in: every code section's in the file
    // (the total Progress is given).
    static uint64_t CodeBytes(const CELF& elf);
    // The file's machine has a decoder here (ARM, RISC-V, MIPS, i386,
    // x86-64).
    static bool HasDecoder(uint16_t machine);

    // Most code sections read (a row holds its section in 20 bits); a note
    // says where the rest begins.
    static constexpr uint32_t MaxSections = 1u << 20;
    // Most rows kept: as many as a list can show.
    static constexpr uint32_t MaxRows = 100000000;

    struct Section
    {
        unsigned index = 0; // in the section header table
        std::string name;
        uint32_t address = 0;
        uint32_t size = 0; // bytes in the file
        uint32_t firstRow = 0;
        uint32_t rowCount = 0;
    };
    // The code sections in address order (equal addresses in index order).
    const std::vector<Section>& GetSections() const { return m_sections; }
    // An object file (ET_REL): each section from 0.
    bool IsRelocatable() const { return m_relocatable; }

    uint32_t GetRowCount() const { return m_rowCount; }
    // row below GetRowCount.
    DisassemblyRow GetRow(uint32_t row) const { return m_blocks[row >> BlockShift][row & (BlockRows - 1)]; }
    const Section& GetSection(const DisassemblyRow& row) const { return m_sections[row.section]; }
    uint32_t GetAddress(const DisassemblyRow& row) const { return m_sections[row.section].address + row.offset; }
    // The row's bytes in the file; empty for a note.
    CByteRange GetBytes(const DisassemblyRow& row) const;
    const std::string& GetNote(const DisassemblyRow& row) const { return m_notes[row.offset]; }

    // The text of row (below GetRowCount), decoded again with the operands'
    // details for this row alone (a Thumb row with the IT instruction before
    // it that sets its condition).
    void Decode(uint32_t row, DisassembledText& text) const;

    // The first row whose address is address, or of the instruction that
    // holds it; -1 when no row does.
    int64_t FindRow(uint32_t address) const;

    // The word of 4 bytes at address, when a section that occupies memory
    // holds it in the file.
    bool ReadWord(uint32_t address, uint32_t& word) const;

    struct Decoders;

private:
    static constexpr unsigned BlockShift = 16;
    static constexpr uint32_t BlockRows = 1u << BlockShift;

    // False when the row's block does not fit in memory.
    bool Append(const DisassemblyRow& row);
    void AddNote(uint32_t section, const std::string& text);

    const CELF& m_elf;
    bool m_relocatable = false;
    std::vector<Section> m_sections;
    std::vector<std::unique_ptr<DisassemblyRow[]>> m_blocks;
    uint32_t m_rowCount = 0;
    std::vector<std::string> m_notes;
    std::unique_ptr<Decoders> m_decoders;
};

// The 32-bit instruction a 16-bit RISC-V compressed one stands for (RV32C
// with its F and D loads and stores), as the assembler would write it in
// full; false for an encoding that is reserved or that RV32 does not have.
bool ExpandCompressedRiscV(uint16_t compressed, uint32_t& expanded);
