// Where the memory map's picture puts things: the legend, one band per
// region with its caption line above, each block's left and right edge in
// its band, the labels that fit in a block, and which block a point hits.
// Blocks are placed by address (an object file's one after another, by
// size), each at least minBlockWidth wide; a block after the one before it
// in the address space starts at that one's right edge where the band has
// room for every block at its narrowest, so that each has a spot of its own
// to hover.
// Portable, in pixels of the picture's content (y grows downwards from the
// top of the content, before scrolling).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "elf/MemoryMap.h"
#include "views/RegionTexts.h"

struct MemoryMapMetrics
{
    int width = 0;      // of the picture
    int lineHeight = 0; // of the font
    int margin = 8;
    // Narrowest block, so that each can be seen and hovered.
    int minBlockWidth = 5;
};

struct MemoryBand
{
    int captionTop = 0; // the region's caption line
    int top = 0;        // the bar
    int bottom = 0;
    int left = 0;
    int right = 0;
    // Where the region's capacity ends, when it has one: the bar is drawn to
    // its capacity, the unused part of it empty; -1 for none.
    int capacityRight = -1;
    bool over = false; // more bytes used than the capacity holds
};

// A block's edges in its band: left <= x < right.
struct BlockSpan
{
    int left = 0;
    int right = 0;
};

// A block of the picture by its place: region and position in its blocks.
struct BlockRef
{
    unsigned region = 0;
    unsigned block = 0;
    bool operator==(const BlockRef& other) const { return region == other.region && block == other.block; }
    bool operator!=(const BlockRef& other) const { return !(*this == other); }
};

// What of a block's label is drawn: its name above its size, the name alone,
// or nothing.
enum class LabelFit
{
    None,
    Name,
    NameAndSize
};

// The colour of a kind's blocks, 0x00RRGGBB.
uint32_t MemoryKindColour(MemoryKind kind);
// A block's size as labelled: "612 B", "4.2 KiB", "1.5 MiB" (1024-based, one
// decimal below 100, none above).
std::wstring BlockSizeLabel(uint64_t bytes);
// The label parts that fit a block width wide, given the texts' widths and
// the line height: two lines need the height of two, each line its width
// plus padding on either side.
LabelFit FitLabel(int width, int height, int lineHeight, int nameWidth, int sizeWidth, int padding);

class CMemoryMapGeometry
{
public:
    // map must outlive the object. capacities: one per region (or none);
    // a region with one is scaled from its origin (or its start, when that
    // lies before the origin) to the end of its capacity or of its blocks,
    // whichever is further.
    CMemoryMapGeometry(const CMemoryMap& map, const MemoryMapMetrics& metrics,
                       const std::vector<RegionCapacity>& capacities = std::vector<RegionCapacity>());

    const MemoryMapMetrics& GetMetrics() const { return m_metrics; }
    int GetLegendTop() const { return m_metrics.margin; }
    // The line under the legend that says an object file's sections have no
    // addresses yet (ObjectFileNote); -1 for any other file.
    int GetNoteTop() const { return m_noteTop; }
    int GetContentHeight() const { return m_contentHeight; }
    const std::vector<MemoryBand>& GetBands() const { return m_bands; }
    const BlockSpan& GetSpan(const BlockRef& ref) const { return m_spans[ref.region][ref.block]; }
    const MemoryBlock& GetBlock(const BlockRef& ref) const;

    // The block drawn at the point (the last one drawn there: blocks are
    // drawn in address order); false for none.
    bool HitTest(int x, int y, BlockRef& hit) const;

    // The blocks of a region that are drawn: a block that lies wholly inside
    // the one drawn before it, of the same kind and both copies or not, adds
    // no pixel and is left out, so that a band of many thousands of tiny
    // blocks draws at most a few per pixel column.
    std::vector<unsigned> DrawnBlocks(unsigned region) const;

    // Left and Right: the block before or after ref in address order across
    // the regions, or ref itself at either end.
    BlockRef Neighbour(const BlockRef& ref, bool next) const;
    // The block of a section at its address (not its copy); false for a
    // section without a block (empty, or outside every region).
    bool BlockOfSection(unsigned section, BlockRef& ref) const;

private:
    const CMemoryMap& m_map;
    MemoryMapMetrics m_metrics;
    std::vector<MemoryBand> m_bands;
    std::vector<std::vector<BlockSpan>> m_spans;
    int m_contentHeight = 0;
    int m_noteTop = -1;
};

// "An object file's sections have no addresses yet: ...".
extern const wchar_t* const ObjectFileNote;
