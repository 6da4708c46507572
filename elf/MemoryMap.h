// Where a file's allocated sections lie in memory: each section's kind, its
// run and load addresses and the PT_LOAD holding it, the regions of the
// address space they occupy, and the totals GNU size counts. Every sum and
// end is 64-bit, so a section at the top of the address space or one of
// 0xFFFFFFFF bytes wraps nothing.
#pragma once

#include <cstdint>
#include <vector>

class CELF;

// What a section holds, in the order the picture's legend lists them.
enum class MemoryKind
{
    Code,         // SHF_EXECINSTR
    ReadOnlyData, // neither code nor writable
    Data,         // SHF_WRITE, with bytes in the file
    ZeroFilled    // SHT_NOBITS
};

const wchar_t* MemoryKindName(MemoryKind kind); // "Code", "Read-only data", ...

struct ELFSECTIONHEADER;
// A section the map shows: SHF_ALLOC, and not SHT_NULL.
bool IsAllocated(const ELFSECTIONHEADER& section);
// Its kind: code when executable, else zero-filled for SHT_NOBITS, else
// data when writable, else read-only data.
MemoryKind KindOf(const ELFSECTIONHEADER& section);

// A block of the picture: a section at its run address, or the copy of its
// bytes at its load address.
struct MemoryBlock
{
    unsigned section = 0; // index into CMemoryMap::GetSections
    bool copy = false;
    uint64_t start = 0;
    // Past the last byte, at most 2^32: a block is cut at the top of the
    // address space (its size in the texts is the section's own).
    uint64_t end = 0;
};

struct MemorySection
{
    unsigned index = 0; // section header index
    MemoryKind kind = MemoryKind::Code;
    uint32_t address = 0;
    uint32_t size = 0;
    // The address its bytes are loaded at: the same as address unless a
    // PT_LOAD holding it has p_paddr != p_vaddr (modulo 2^32, as the loader
    // adds).
    uint32_t loadAddress = 0;
    int segment = -1; // the program header index of that PT_LOAD, or -1
    // The region of its address; NoRegion for an empty section outside
    // every region (empty sections make no region of their own).
    unsigned region = 0;
    // The region of its copy; only for a section drawn twice (HasCopy).
    unsigned copyRegion = 0;

    // Drawn a second time at its load address: it has bytes to copy and they
    // are loaded elsewhere.
    bool HasCopy() const { return loadAddress != address && kind != MemoryKind::ZeroFilled && size != 0; }
};

constexpr unsigned NoRegion = ~0u;

// A run of the address space holding blocks, joined by the region rule.
struct MemoryRegion
{
    uint64_t start = 0;
    uint64_t end = 0; // past the last byte, at most 2^32
    // Blocks, by start address (then by section index).
    std::vector<MemoryBlock> blocks;
    // Bytes of the sections whose bytes are loaded here (their load
    // address, or their address without a copy; SHT_NOBITS loads nothing).
    uint64_t loaded = 0;
    // Bytes of the sections that run here (their address).
    uint64_t runs = 0;
    // Bytes of all blocks: runs plus the copies loaded here; the whole that
    // "Share of Region" divides.
    uint64_t used = 0;
};

// The Berkeley line of `size -B`: an allocated section is text when it is
// code or not writable, data when it has bytes in the file, bss otherwise.
struct BerkeleyTotals
{
    uint64_t text = 0;
    uint64_t data = 0;
    uint64_t bss = 0;
    uint64_t Total() const { return text + data + bss; }
};

class CMemoryMap
{
public:
    // The allocated sections (SHF_ALLOC, index 1 up) of elf; the map keeps no
    // reference to it.
    explicit CMemoryMap(const CELF& elf);

    // True when elf has an allocated section of non-zero size: the test for
    // the "Memory Map" item, which reads the section headers alone.
    static bool HasAllocatedBytes(const CELF& elf);

    // Gaps that regions join across: at most MaxJoinedGap, and at most the
    // larger of MinJoinedGap and the region's length so far.
    static constexpr uint64_t MaxJoinedGap = 0x10000;
    static constexpr uint64_t MinJoinedGap = 0x1000;

    // Every allocated section, in header order; empty ones too (they count
    // nothing and draw at their address).
    const std::vector<MemorySection>& GetSections() const { return m_sections; }
    const std::vector<MemoryRegion>& GetRegions() const { return m_regions; }
    const BerkeleyTotals& GetTotals() const { return m_totals; }
    // An object file (ET_REL): its sections have no addresses yet (each is
    // at 0 or at an offset of its own), so the picture lays them out one
    // after another.
    bool IsObjectFile() const { return m_objectFile; }

    // A section's share of the bytes used in its region, in tenths of a
    // percent (rounded to nearest); 0 for a region without used bytes.
    unsigned ShareOfRegion(unsigned section) const;

private:
    std::vector<MemorySection> m_sections;
    std::vector<MemoryRegion> m_regions;
    BerkeleyTotals m_totals;
    bool m_objectFile = false;
};

// The program header index of the first PT_LOAD holding section by readelf's
// rule (SegmentHoldsSection), among loads: the PT_LOAD indices sorted by
// p_vaddr. Only the segments starting nearest below the section are looked
// at (64 at most), so a file of many overlapping segments costs little.
int FindLoadSegment(const CELF& elf, const std::vector<unsigned>& loads, unsigned section);
