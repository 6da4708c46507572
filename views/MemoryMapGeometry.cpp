/*
 * Turns a memory map into bars of coloured blocks and answers questions about that picture. The
 * constructor does all the placing: it walks down the page region by region, scales addresses to
 * pixels and records one band and one list of spans per region. Both run parallel to the map's
 * regions and blocks, so a region or block number means the same in each. HitTest and DrawnBlocks
 * read the stored spans, while Neighbour and BlockOfSection work on the map itself. The free
 * functions choose colours and labels.
 */
#include "views/MemoryMapGeometry.h"

#include <algorithm>
#include <cstdio>

const wchar_t* const ObjectFileNote =
    L"An object file's sections have no addresses yet: they are drawn one after another, in header order.";

uint32_t MemoryKindColour(MemoryKind kind)
{
    switch (kind)
    {
    case MemoryKind::Code:
        return 0x8DB4E2;
    case MemoryKind::ReadOnlyData:
        return 0xA9D18E;
    case MemoryKind::Data:
        return 0xF4C542;
    case MemoryKind::ZeroFilled:
        return 0xC9C9C9;
    }
    // Reached only by a value outside the cases above. With no default label, a compiler can warn
    // when a new kind is left out of the switch.
    return 0;
}

std::wstring BlockSizeLabel(uint64_t bytes)
{
    static const wchar_t* const units[] = {L"KiB", L"MiB", L"GiB"};
    if (bytes < 1024)
        return std::to_wstring(bytes) + L" B";
    double value = static_cast<double>(bytes) / 1024;
    unsigned unit = 0;
    // Stops at GiB, the last unit, however large the value: 2^40 bytes read "1024 GiB".
    while (value >= 1024 && unit < 2)
    {
        value /= 1024;
        ++unit;
    }
    wchar_t text[32];
    // One decimal below 100 and none from there on keeps labels short: 1536 bytes give "1.5 KiB",
    // 204800 give "200 KiB". %ls means a wide string in every C library, which %s does not.
    swprintf(text, 32, value < 100 ? L"%.1f %ls" : L"%.0f %ls", value, units[unit]);
    return text;
}

LabelFit FitLabel(int width, int height, int lineHeight, int nameWidth, int sizeWidth, int padding)
{
    const int room = width - 2 * padding;
    if (height < lineHeight || room < nameWidth)
        return LabelFit::None;
    if (height >= 2 * lineHeight && room >= sizeWidth)
        return LabelFit::NameAndSize;
    return LabelFit::Name;
}

CMemoryMapGeometry::CMemoryMapGeometry(const CMemoryMap& map, const MemoryMapMetrics& metrics,
                                       const std::vector<RegionCapacity>& capacities)
    : m_map(map)
    , m_metrics(metrics)
{
    // A line height of 0 or less counts as 1, so each bar still has a height to draw and to hit.
    const int line = std::max(metrics.lineHeight, 1);
    const int left = metrics.margin;
    // In a window narrower than its margins the bar keeps the narrowest block's width. A negative
    // difference would turn into a huge number when cast to the unsigned width below.
    const int right = std::max(left + metrics.minBlockWidth, metrics.width - metrics.margin);
    const int barHeight = 2 * line + 8;
    // The legend's line, the object file's note, then a caption line and a
    // bar per region.
    int y = metrics.margin + line + metrics.margin;
    if (map.IsObjectFile())
    {
        m_noteTop = y;
        y += line + metrics.margin;
    }
    const std::vector<MemoryRegion>& regions = map.GetRegions();
    m_bands.reserve(regions.size());
    // One list per region, even for a region without blocks, so that m_spans can be indexed by the
    // region number.
    m_spans.resize(regions.size());
    for (unsigned r = 0; r < regions.size(); ++r)
    {
        const MemoryRegion& region = regions[r];
        MemoryBand band;
        band.captionTop = y;
        band.top = y + line + 2;
        band.bottom = band.top + barHeight;
        band.left = left;
        band.right = right;
        y = band.bottom + metrics.margin;

        // Spans below 2^33 times widths below 2^31 fit in 64 bits. An object
        // file's blocks lie one after another from the region's start.
        uint64_t origin = region.start;
        uint64_t end = region.end;
        if (map.IsObjectFile())
        {
            end = region.start;
            for (const MemoryBlock& block : region.blocks)
                end = std::min<uint64_t>(end + (block.end - block.start), uint64_t(1) << 32);
        }
        const uint64_t width = static_cast<uint64_t>(right - left);
        // Capacities match regions by position. A missing entry or a length of 0 means the
        // capacity is not known, and the bar covers just the region.
        if (r < capacities.size() && capacities[r].length != 0)
        {
            const RegionCapacity& capacity = capacities[r];
            // An untyped capacity that begins at or before the region moves the bar's start back
            // to its own origin, which shows the free space before the first block. Otherwise the
            // length counts from the region's start.
            if (capacity.origin <= region.start && !capacity.typed)
                origin = capacity.origin;
            const uint64_t capacityEnd = std::min<uint64_t>(origin + capacity.length, uint64_t(1) << 33);
            end = std::max(end, capacityEnd);
            // The bar covers the larger of contents and capacity, and this marks where the
            // capacity ends. With 64 KiB of capacity, contents reaching 80 KiB from the origin and
            // a bar 800 wide, the mark is at left + 640; if the contents fit, it is at the right
            // edge.
            band.capacityRight = left + static_cast<int>((capacityEnd - origin) * width / (end - origin));
            band.over = IsOverCapacity(region, capacity);
        }
        m_bands.push_back(band);
        // At least 1, since a region without any length would otherwise divide by zero below.
        const uint64_t length = std::max<uint64_t>(end - origin, 1);
        std::vector<BlockSpan>& spans = m_spans[r];
        spans.reserve(region.blocks.size());
        uint64_t placed = region.start; // an object file's: where the next block goes
        uint64_t reached = 0;           // the end of the blocks so far
        int drawnTo = left;             // and of their spans
        // Each block its own spot only where the band can give every block
        // its narrowest width: a band of thousands keeps them by address.
        const bool roomForEach =
            region.blocks.size() * static_cast<uint64_t>(std::max(metrics.minBlockWidth, 1)) <= width;
        for (const MemoryBlock& block : region.blocks)
        {
            uint64_t start = block.start;
            uint64_t stop = block.end;
            if (map.IsObjectFile())
            {
                // Sizes of 0x100 and 0x40 in a region starting at 0 take 0 to 0x100 and 0x100 to
                // 0x140.
                start = placed;
                stop = std::min<uint64_t>(placed + (block.end - block.start), uint64_t(1) << 32);
                placed = stop;
            }
            BlockSpan span;
            // Division rounds down, so a small block can end up with no width: on a bar of 800 for
            // 0x10000 bytes, a block from 0x4000 to 0x4010 starts and ends at left + 200. The
            // minimum width below makes it visible, 200 to 204 if that minimum is 4.
            span.left = left + static_cast<int>((start - origin) * width / length);
            span.right = left + static_cast<int>((stop - origin) * width / length);
            // Moves a block clear of a widened neighbour: after 200 to 204, a block from 0x4010 to
            // 0x8000 starts at 204 instead of 200 and still ends at 400. Blocks that overlap in
            // memory fail the test on reached and keep their true place, so the overlap stays
            // visible.
            if (roomForEach && !spans.empty() && start >= reached && span.left < drawnTo &&
                drawnTo + metrics.minBlockWidth <= right)
                span.left = drawnTo;
            span.right = std::max(span.right, span.left + metrics.minBlockWidth);
            // Widening at the end of the bar can pass its edge; the span is then pulled back. With
            // right at 800 and a minimum of 4, 799 to 803 becomes 796 to 800, which may cover part
            // of the block before.
            if (span.right > right)
            {
                span.right = right;
                span.left = std::max(left, right - metrics.minBlockWidth);
            }
            spans.push_back(span);
            // A maximum, because a block nested in an earlier one ends before it.
            reached = std::max(reached, stop);
            drawnTo = std::max(drawnTo, span.right);
        }
    }
    m_contentHeight = y;
}

// Indexes without a check, so ref must name an existing block, as one set by a successful HitTest
// or BlockOfSection does.
const MemoryBlock& CMemoryMapGeometry::GetBlock(const BlockRef& ref) const
{
    return m_map.GetRegions()[ref.region].blocks[ref.block];
}

bool CMemoryMapGeometry::HitTest(int x, int y, BlockRef& hit) const
{
    for (unsigned r = 0; r < m_bands.size(); ++r)
    {
        const MemoryBand& band = m_bands[r];
        if (y < band.top || y >= band.bottom)
            continue;
        const std::vector<BlockSpan>& spans = m_spans[r];
        // Goes backwards so that the later block wins where spans overlap, in keeping with
        // painting in the rising order DrawnBlocks returns. The right edge is exclusive: x = 204
        // belongs to a span starting there, not to one ending there.
        for (unsigned b = static_cast<unsigned>(spans.size()); b-- > 0;)
        {
            if (x >= spans[b].left && x < spans[b].right)
            {
                hit = {r, b};
                return true;
            }
        }
        // Bands do not overlap, so a point in this one but on no span cannot hit another. hit is
        // left as it was.
        return false;
    }
    return false;
}

std::vector<unsigned> CMemoryMapGeometry::DrawnBlocks(unsigned region) const
{
    std::vector<unsigned> drawn;
    if (region >= m_spans.size())
        return drawn;
    const std::vector<BlockSpan>& spans = m_spans[region];
    const std::vector<MemoryBlock>& blocks = m_map.GetRegions()[region].blocks;
    const std::vector<MemorySection>& sections = m_map.GetSections();
    for (unsigned b = 0; b < spans.size(); ++b)
    {
        if (!drawn.empty())
        {
            const unsigned last = drawn.back();
            // A block inside the last kept span, with the same kind and copy state, would add
            // nothing to see and is left out: of 200 to 204, 200 to 204 and 201 to 205, the first
            // and third remain. HitTest still searches them all.
            if (spans[b].left >= spans[last].left && spans[b].right <= spans[last].right &&
                blocks[b].copy == blocks[last].copy &&
                sections[blocks[b].section].kind == sections[blocks[last].section].kind)
                continue;
        }
        drawn.push_back(b);
    }
    return drawn;
}

// Steps through the blocks in map order, passing over regions that have none: with 3, 0 and 2
// blocks, the next after {0, 2} is {2, 0}, and the way back is the same. At either end, or for an
// unknown region, ref comes back unchanged.
BlockRef CMemoryMapGeometry::Neighbour(const BlockRef& ref, bool next) const
{
    const std::vector<MemoryRegion>& regions = m_map.GetRegions();
    if (ref.region >= regions.size())
        return ref;
    if (next)
    {
        if (ref.block + 1 < regions[ref.region].blocks.size())
            return {ref.region, ref.block + 1};
        for (unsigned r = ref.region + 1; r < regions.size(); ++r)
            if (!regions[r].blocks.empty())
                return {r, 0};
        return ref;
    }
    if (ref.block > 0)
        return {ref.region, ref.block - 1};
    // Testing before the decrement lets the unsigned counter end at region 0 without wrapping
    // round.
    for (unsigned r = ref.region; r-- > 0;)
        if (!regions[r].blocks.empty())
            return {r, static_cast<unsigned>(regions[r].blocks.size() - 1)};
    return ref;
}

bool CMemoryMapGeometry::BlockOfSection(unsigned section, BlockRef& ref) const
{
    const std::vector<MemorySection>& sections = m_map.GetSections();
    if (section >= sections.size() || sections[section].region == NoRegion)
        return false;
    const unsigned r = sections[section].region;
    const std::vector<MemoryBlock>& blocks = m_map.GetRegions()[r].blocks;
    // Blocks are sorted by start, then section.
    const MemoryBlock key{section, false, sections[section].address, 0};
    // The comparison has to follow the order the blocks are sorted in, or the binary search
    // misses. The key has copy false, which sorts before true, so the section's own block is found
    // ahead of a copy at the same start.
    auto it = std::lower_bound(blocks.begin(), blocks.end(), key, [](const MemoryBlock& a, const MemoryBlock& b) {
        if (a.start != b.start)
            return a.start < b.start;
        return a.section != b.section ? a.section < b.section : a.copy < b.copy;
    });
    // lower_bound gives the first block not before the key, which may belong to another section
    // when this one has no block of its own; ref then stays untouched.
    if (it == blocks.end() || it->section != section || it->copy)
        return false;
    ref = {r, static_cast<unsigned>(it - blocks.begin())};
    return true;
}
