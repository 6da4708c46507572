// The memory map: regions, load addresses, segments and totals on byte-built
// files (the hostile ones among them), the picture's geometry, and the
// totals and sections cell by cell against GNU size (-B, -A -d) and the
// linkers' --print-memory-usage on the fixtures, the test firmware and
// Debian's libraries.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "elf/MemoryMap.h"
#include "tests/common/ElfBuilder.h"
#include "tests/common/Fixtures.h"
#include "tests/common/OpenedElf.h"
#include "views/AddressLookup.h"
#include "views/MemoryMapGeometry.h"
#include "views/MemoryMapTables.h"

using namespace TestSupport;

namespace {

const uint32_t ProgBits = 1;
const uint32_t NoBits = 8;
const uint32_t Write = 1, Alloc = 2, Exec = 4;
const uint64_t Top = uint64_t(1) << 32;

struct SectionLayout
{
    const char* name;
    uint32_t type;
    uint32_t flags;
    uint32_t address;
    uint32_t size;
};

struct LoadLayout
{
    uint32_t vaddr;
    uint32_t paddr;
    uint32_t memsz;
};

struct RegionSpec
{
    uint64_t start, end, loaded, runs;
};

struct SectionExpect
{
    uint32_t loadAddress;
    int segment;
    unsigned region;
};

struct MapCase
{
    const char* name;
    std::vector<SectionLayout> sections;
    std::vector<LoadLayout> loads;
    std::vector<RegionSpec> regions;
    BerkeleyTotals totals;
    std::vector<SectionExpect> expect; // per allocated section, in header order
};

struct Built
{
    Bytes bytes;
    std::unique_ptr<CELF> elf;
};

// NOBITS sections take no file bytes; a PT_LOAD covers its sections in
// memory only (no file range), so SegmentHoldsSection goes by addresses for
// NOBITS and by both for the rest: each segment's file range is given the
// whole file.
Built Build(const MapCase& c, uint16_t type = 2)
{
    CElfBuilder builder;
    builder.Header().e_type = type;
    for (const SectionLayout& section : c.sections)
    {
        const unsigned index = builder.AddSection(
            section.name, section.type, section.type == NoBits ? Bytes() : Bytes(std::min(section.size, 64u)));
        ELFSECTIONHEADER& header = builder.Section(index);
        header.sh_flags = section.flags;
        header.sh_addr = section.address;
        header.sh_size = section.size;
    }
    for (const LoadLayout& load : c.loads)
    {
        ELFPROGRAMHEADER segment = {};
        segment.p_type = 1;
        segment.p_vaddr = load.vaddr;
        segment.p_paddr = load.paddr;
        segment.p_memsz = load.memsz;
        segment.p_filesz = 0;
        builder.AddSegment(segment);
    }
    Built built;
    CElfImage image = builder.Build();
    // Sizes as given, past the bytes the builder wrote: sh_size is the
    // record's, not the data's.
    for (unsigned i = 0; i < c.sections.size(); ++i)
    {
        ELFSECTIONHEADER header = image.Section(i + 1);
        header.sh_size = c.sections[i].size;
        header.sh_offset = 0;
        image.SetSection(i + 1, header);
    }
    for (unsigned i = 0; i < c.loads.size(); ++i)
    {
        const size_t at = image.ProgramHeaderOffset(i);
        image.Put32(at + 4, 0);           // p_offset
        image.Put32(at + 16, 0xFFFFFFFF); // p_filesz: every file offset
    }
    built.bytes = image.bytes;
    built.elf.reset(new CELF(built.bytes.data(), built.bytes.size()));
    return built;
}

const MapCase MapCases[] = {
    {"FirmwareDataLoadedInFlash",
     {{".text", ProgBits, Alloc | Exec, 0x08000000, 0x1000},
      {".data", ProgBits, Alloc | Write, 0x20000000, 0x100},
      {".bss", NoBits, Alloc | Write, 0x20000100, 0x200},
      {".comment", ProgBits, 0, 0, 0x20}},
     {{0x08000000, 0x08000000, 0x1000}, {0x20000000, 0x08001000, 0x300}},
     {{0x08000000, 0x08001100, 0x1100, 0x1000}, {0x20000000, 0x20000300, 0, 0x300}},
     {0x1000, 0x100, 0x200},
     {{0x08000000, 0, 0}, {0x08001000, 1, 1}, {0x08001100, 1, 1}}},
    {"SectionAtTheTopWraps",
     {{".top", ProgBits, Alloc | Exec, 0xFFFFFF00, 0x200}},
     {},
     {{0xFFFFFF00, Top, 0x200, 0x200}},
     {0x200, 0, 0},
     {{0xFFFFFF00, -1, 0}}},
    {"SizeAllOnesTwiceSumsInSixtyFourBits",
     {{".a", ProgBits, Alloc, 0x10, 0xFFFFFFFF}, {".b", NoBits, Alloc | Write, 0x20, 0xFFFFFFFF}},
     {},
     {{0x10, Top, 0xFFFFFFFF, 0x1FFFFFFFE}},
     {0xFFFFFFFF, 0, 0xFFFFFFFF},
     {{0x10, -1, 0}, {0x20, -1, 0}}},
    {"OverlappingSectionsShareARegion",
     {{".a", ProgBits, Alloc | Write, 0x1000, 0x100}, {".b", ProgBits, Alloc | Write, 0x1080, 0x100}},
     {},
     {{0x1000, 0x1180, 0x200, 0x200}},
     {0, 0x200, 0},
     {{0x1000, -1, 0}, {0x1080, -1, 0}}},
    {"LoadAddressThatWraps",
     {{".data", ProgBits, Alloc | Write, 0x1000, 0x100}},
     {{0x1000, 0xFFFFFF80, 0x100}},
     {{0x1000, 0x1100, 0, 0x100}, {0xFFFFFF80, Top, 0x100, 0}},
     {0, 0x100, 0},
     {{0xFFFFFF80, 0, 0}}},
    {"GapsUpToTheRegionsLengthJoin",
     {{".a", ProgBits, Alloc, 0x10000, 0x1000},
      {".b", ProgBits, Alloc, 0x12000, 0x1000},  // 4 KiB gap: joined
      {".c", ProgBits, Alloc, 0x16001, 0x10},    // 12 KiB + 1 gap over 12 KiB: new
      {".d", ProgBits, Alloc, 0x30000, 0x30000}, // far away: new
      {".e", ProgBits, Alloc, 0x70000, 0x10},    // 64 KiB gap: joined
      {".f", ProgBits, Alloc, 0x80011, 0x10}},   // 64 KiB + 1: new
     {},
     {{0x10000, 0x13000, 0x2000, 0x2000},
      {0x16001, 0x16011, 0x10, 0x10},
      {0x30000, 0x70010, 0x30010, 0x30010},
      {0x80011, 0x80021, 0x10, 0x10}},
     {0x32030, 0, 0},
     {{0x10000, -1, 0}, {0x12000, -1, 0}, {0x16001, -1, 1}, {0x30000, -1, 2}, {0x70000, -1, 2}, {0x80011, -1, 3}}},
    {"SizeRulesForOddFlags",
     // Not writable counts as text, whatever its type; empty sections make
     // no region; SHT_NULL and unallocated headers count nothing.
     {{".stack", NoBits, Alloc, 0x2000, 0x100},
      {".empty", ProgBits, Alloc | Write, 0x2000, 0},
      {".null", 0, Alloc, 0x3000, 0x100},
      {".tdata", ProgBits, Alloc | Write | 0x400, 0x2100, 0x10}},
     {},
     {{0x2000, 0x2110, 0x10, 0x110}},
     {0x100, 0x10, 0},
     {{0x2000, -1, 0}, {0x2000, -1, 0}, {0x2100, -1, 0}}},
};

class MemoryMapCases : public testing::TestWithParam<MapCase>
{
};

TEST_P(MemoryMapCases, RegionsTotalsAndLoadAddresses)
{
    const MapCase& c = GetParam();
    Built built = Build(c);
    const CMemoryMap map(*built.elf);
    EXPECT_EQ(map.GetTotals().text, c.totals.text);
    EXPECT_EQ(map.GetTotals().data, c.totals.data);
    EXPECT_EQ(map.GetTotals().bss, c.totals.bss);
    ASSERT_EQ(map.GetRegions().size(), c.regions.size());
    for (size_t r = 0; r < c.regions.size(); ++r)
    {
        SCOPED_TRACE("region " + std::to_string(r));
        const MemoryRegion& region = map.GetRegions()[r];
        EXPECT_EQ(region.start, c.regions[r].start);
        EXPECT_EQ(region.end, c.regions[r].end);
        EXPECT_EQ(region.loaded, c.regions[r].loaded);
        EXPECT_EQ(region.runs, c.regions[r].runs);
    }
    ASSERT_EQ(map.GetSections().size(), c.expect.size());
    for (size_t s = 0; s < c.expect.size(); ++s)
    {
        SCOPED_TRACE("section " + std::to_string(s));
        EXPECT_EQ(map.GetSections()[s].loadAddress, c.expect[s].loadAddress);
        EXPECT_EQ(map.GetSections()[s].segment, c.expect[s].segment);
        EXPECT_EQ(map.GetSections()[s].region, c.expect[s].region);
    }
    EXPECT_EQ(CMemoryMap::HasAllocatedBytes(*built.elf), true);
}

INSTANTIATE_TEST_SUITE_P(Files, MemoryMapCases, testing::ValuesIn(MapCases),
                         [](const testing::TestParamInfo<MapCase>& info) { return std::string(info.param.name); });

TEST(MemoryMap, FileWithoutAllocatedBytesHasNoItem)
{
    const MapCase c = {"", {{".comment", ProgBits, 0, 0, 0x20}, {".empty", ProgBits, Alloc, 0x1000, 0}}, {}, {}, {},
                       {}};
    Built built = Build(c);
    EXPECT_FALSE(CMemoryMap::HasAllocatedBytes(*built.elf));
}

TEST(MemoryMap, ManySectionsAndSegmentsBuildQuickly)
{
    // 65,534 sections one after the other, each in a PT_LOAD of its own
    // that starts at the same address as all the others before it: the
    // segment search looks at a bounded number of them.
    CElfBuilder builder;
    builder.Header().e_type = 2;
    const unsigned count = 65533;
    for (unsigned i = 0; i < count; ++i)
    {
        const unsigned index = builder.AddSection("", NoBits);
        builder.Section(index).sh_flags = Alloc | Write;
        builder.Section(index).sh_addr = 0x1000 + 16 * i;
        builder.Section(index).sh_size = 16;
    }
    for (unsigned i = 0; i < 2000; ++i)
        builder.AddSegment({1, 0, 0x1000, 0x1000, 0, 16 * count, 6, 4});
    CElfImage image = builder.Build();
    CELF elf(image.bytes.data(), image.bytes.size());
    const CMemoryMap map(elf);
    ASSERT_EQ(map.GetSections().size(), count);
    ASSERT_EQ(map.GetRegions().size(), 1u);
    EXPECT_EQ(map.GetTotals().bss, 16ull * count);
    // Held by every segment; one of the nearest is named.
    EXPECT_GE(map.GetSections().back().segment, 0);
    MemoryMapMetrics metrics;
    metrics.width = 800;
    metrics.lineHeight = 13;
    const CMemoryMapGeometry geometry(map, metrics);
    // A pixel column or so per drawn block, not one per section.
    EXPECT_LE(geometry.DrawnBlocks(0).size(), 800u);
}

struct GeometryCase
{
    const char* name;
    std::vector<SectionLayout> sections;
    int width;
    // Each block of region 0: left, right.
    std::vector<BlockSpan> spans;
    // Points and the block index they hit (-1: none), y in the first bar.
    std::vector<std::pair<int, int>> hits;
    // The region's capacity (none: length 0), where the band shows its end
    // and whether it is over.
    RegionCapacity capacity = {};
    int capacityRight = -1;
    bool over = false; // Built as an object file (ET_REL).
    bool object = false;
};

const GeometryCase GeometryCases[] = {
    // 8 + 0x1000 * 100 / 0x4000 = 33; widths to scale.
    {"BlocksPlacedBySizeAndAddress",
     {{".a", ProgBits, Alloc | Exec, 0x0, 0x1000}, {".b", ProgBits, Alloc, 0x1000, 0x3000}},
     116,
     {{8, 33}, {33, 108}},
     {{8, 0}, {32, 0}, {33, 1}, {107, 1}, {108, -1}, {7, -1}}},
    // A byte among 64 KiB still gets the narrowest width, and the block
    // after it starts past it: each has a spot to hover.
    {"TinyBlockKeepsItsMinimumWidth",
     {{".big", ProgBits, Alloc, 0x0, 0x8000},
      {".tiny", ProgBits, Alloc, 0x8000, 1},
      {".rest", ProgBits, Alloc, 0x8001, 0x7FFF}},
     216,
     {{8, 108}, {108, 113}, {113, 208}},
     {{107, 0}, {110, 1}, {112, 1}, {113, 2}, {200, 2}}},
    // Two 4-byte sections side by side in 64 KiB: 5 pixels each, apart.
    {"TwoTinyBlocksSideBySide",
     {{".a", ProgBits, Alloc | Exec, 0x0, 0x8000},
      {".init_array", ProgBits, Alloc | Write, 0x8000, 4},
      {".fini_array", ProgBits, Alloc | Write, 0x8004, 4},
      {".rest", ProgBits, Alloc, 0x8008, 0x7FF8}},
     216,
     {{8, 108}, {108, 113}, {113, 118}, {118, 208}},
     {{110, 1}, {115, 2}, {120, 3}}},
    // A section inside another (a .tbss in .tdata's bytes, say) is drawn
    // over it where it lies, not pushed past it.
    {"NestedBlockDrawnWhereItLies",
     {{".outer", ProgBits, Alloc, 0x0, 0x10000}, {".inner", NoBits, Alloc, 0x4000, 0x10}},
     216,
     {{8, 208}, {58, 63}},
     {{60, 1}, {100, 0}}},
    // The last block cannot reach past the band: pushed left instead.
    {"BlockAtTheEndStaysInside",
     {{".a", ProgBits, Alloc, 0x0, 0x10000}, {".b", ProgBits, Alloc, 0x10000, 1}},
     116,
     {{8, 107}, {103, 108}},
     {{104, 1}, {102, 0}}},
    // A quarter of its capacity used: the band reaches the capacity's end,
    // the block a quarter of it.
    {"BandDrawnToItsCapacity",
     {{".a", ProgBits, Alloc | Exec, 0x0, 0x1000}},
     116,
     {{8, 33}},
     {{20, 0}, {40, -1}, {107, -1}},
     {0, 0x4000, true},
     108,
     false},
    // A declared region from 0: a region starting past it is drawn where it
    // lies in the capacity.
    {"CapacityFromTheDeclaredOrigin",
     {{".a", ProgBits, Alloc, 0x1000, 0x1000}},
     116,
     {{33, 58}},
     {{20, -1}, {40, 0}},
     {0, 0x4000, false},
     108,
     false},
    // A capacity typed for a region starts at the region, however it was
    // declared; four times the capacity used: over, its end a quarter in.
    {"OverItsCapacity",
     {{".a", ProgBits, Alloc, 0x1000, 0x4000}},
     116,
     {{8, 108}},
     {{20, 0}, {100, 0}},
     {0, 0x1000, true},
     33,
     true},
    // An object file's sections all at 0, one after another by size, each
    // 5 pixels at least: .text 0x300 of 0x408 bytes, then 4 bytes of .data
    // and of .bss, and .rodata.
    {"ObjectFileSectionsOneAfterAnother",
     {{".text", ProgBits, Alloc | Exec, 0x0, 0x300},
      {".data", ProgBits, Alloc | Write, 0x0, 4},
      {".bss", NoBits, Alloc | Write, 0x0, 4},
      {".rodata", ProgBits, Alloc, 0x0, 0x100}},
     416,
     {{8, 305}, {305, 310}, {310, 315}, {315, 408}},
     {{100, 0}, {307, 1}, {312, 2}, {320, 3}},
     {},
     -1,
     false,
     true},
};

class MemoryMapGeometryCases : public testing::TestWithParam<GeometryCase>
{
};

TEST_P(MemoryMapGeometryCases, SpansAndHits)
{
    const GeometryCase& c = GetParam();
    Built built = Build({c.name, c.sections, {}, {}, {}, {}}, c.object ? 1 : 2);
    const CMemoryMap map(*built.elf);
    EXPECT_EQ(map.IsObjectFile(), c.object);
    MemoryMapMetrics metrics;
    metrics.width = c.width;
    metrics.lineHeight = 10;
    std::vector<RegionCapacity> capacities;
    if (c.capacity.length != 0)
        capacities.push_back(c.capacity);
    const CMemoryMapGeometry geometry(map, metrics, capacities);
    ASSERT_EQ(geometry.GetBands().size(), 1u);
    EXPECT_EQ(geometry.GetBands()[0].capacityRight, c.capacityRight);
    EXPECT_EQ(geometry.GetBands()[0].over, c.over);
    ASSERT_EQ(map.GetRegions()[0].blocks.size(), c.spans.size());
    for (unsigned b = 0; b < c.spans.size(); ++b)
    {
        SCOPED_TRACE("block " + std::to_string(b));
        EXPECT_EQ(geometry.GetSpan({0, b}).left, c.spans[b].left);
        EXPECT_EQ(geometry.GetSpan({0, b}).right, c.spans[b].right);
    }
    const MemoryBand& band = geometry.GetBands()[0];
    // The note's line before the band, for an object file alone.
    EXPECT_EQ(geometry.GetNoteTop() >= 0, c.object);
    if (c.object)
    {
        EXPECT_LT(geometry.GetNoteTop(), band.captionTop);
    }
    for (const auto& hit : c.hits)
    {
        SCOPED_TRACE("x " + std::to_string(hit.first));
        BlockRef ref;
        const bool found = geometry.HitTest(hit.first, band.top + 1, ref);
        EXPECT_EQ(found, hit.second >= 0);
        if (found && hit.second >= 0)
        {
            EXPECT_EQ(ref.block, static_cast<unsigned>(hit.second));
        }
    }
    BlockRef outside;
    EXPECT_FALSE(geometry.HitTest(c.spans[0].left, band.top - 1, outside));
    EXPECT_FALSE(geometry.HitTest(c.spans[0].left, band.bottom, outside));
}

INSTANTIATE_TEST_SUITE_P(Pictures, MemoryMapGeometryCases, testing::ValuesIn(GeometryCases),
                         [](const testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

// The object files the build makes, every allocated section at 0: one band,
// the note above it, each section a block of 5 pixels at least after the one
// before it, in header order, and hovered where it is drawn.
TEST(MemoryMapGeometry, ObjectFilesSectionsOneAfterAnother)
{
    for (const char* file : {"cxx-program.o", "dwarf-cortexm.o", "groups.o"})
    {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath(file));
        const CELF elf(bytes.data(), bytes.size());
        const CMemoryMap map(elf);
        ASSERT_TRUE(map.IsObjectFile());
        MemoryMapMetrics metrics;
        metrics.width = 1000;
        metrics.lineHeight = 13;
        const CMemoryMapGeometry geometry(map, metrics);
        ASSERT_EQ(map.GetRegions().size(), 1u);
        EXPECT_GE(geometry.GetNoteTop(), geometry.GetLegendTop() + metrics.lineHeight);
        const std::vector<MemoryBlock>& blocks = map.GetRegions()[0].blocks;
        ASSERT_GT(blocks.size(), 1u);
        const MemoryBand& band = geometry.GetBands()[0];
        for (unsigned b = 0; b < blocks.size(); ++b)
        {
            SCOPED_TRACE(b);
            const BlockSpan& span = geometry.GetSpan({0, b});
            EXPECT_GE(span.right - span.left, metrics.minBlockWidth);
            if (b > 0)
            {
                EXPECT_LT(blocks[b - 1].section, blocks[b].section);
                EXPECT_GE(span.left, geometry.GetSpan({0, b - 1}).right);
            }
            BlockRef hit;
            ASSERT_TRUE(geometry.HitTest((span.left + span.right) / 2, band.top + 1, hit));
            EXPECT_EQ(hit.block, b);
        }
    }
}

TEST(MemoryMapGeometry, LabelsFitOrGo)
{
    struct Case
    {
        int width, height, nameWidth, sizeWidth;
        LabelFit fit;
    } cases[] = {
        {100, 30, 40, 50, LabelFit::NameAndSize}, {100, 30, 40, 95, LabelFit::Name},
        {100, 15, 40, 50, LabelFit::Name},        {45, 30, 40, 10, LabelFit::None},
        {100, 9, 10, 10, LabelFit::None},         {46, 20, 40, 40, LabelFit::NameAndSize},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitLabel(c.width, c.height, 10, c.nameWidth, c.sizeWidth, 3), c.fit)
            << c.width << " " << c.height << " " << c.nameWidth << " " << c.sizeWidth;
    EXPECT_EQ(BlockSizeLabel(612), L"612 B");
    EXPECT_EQ(BlockSizeLabel(4316), L"4.2 KiB");
    EXPECT_EQ(BlockSizeLabel(1536 * 1024), L"1.5 MiB");
    EXPECT_EQ(BlockSizeLabel(0xFFFFFFFFull), L"4.0 GiB");
}

TEST(MemoryMapGeometry, LeftAndRightWalkEveryBlockAcrossRegions)
{
    Built built = Build(MapCases[0]);
    const CMemoryMap map(*built.elf);
    MemoryMapMetrics metrics;
    metrics.width = 400;
    metrics.lineHeight = 10;
    const CMemoryMapGeometry geometry(map, metrics);
    // Flash: .text, the copy of .data; RAM: .data, .bss.
    std::vector<std::pair<unsigned, bool>> walk;
    BlockRef ref = {0, 0};
    for (int i = 0; i < 6; ++i)
    {
        walk.push_back({geometry.GetBlock(ref).section, geometry.GetBlock(ref).copy});
        ref = geometry.Neighbour(ref, true);
    }
    const std::vector<std::pair<unsigned, bool>> expected = {{0, false}, {1, true},  {1, false},
                                                             {2, false}, {2, false}, {2, false}};
    EXPECT_EQ(walk, expected);
    EXPECT_EQ(geometry.Neighbour({0, 0}, false), (BlockRef{0, 0}));
    EXPECT_EQ(geometry.Neighbour({1, 0}, false), (BlockRef{0, 1}));
    BlockRef data;
    ASSERT_TRUE(geometry.BlockOfSection(1, data));
    EXPECT_EQ(data, (BlockRef{1, 0}));
}

// --- Against GNU size and the linkers.

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> SizeChecked()
{
    std::vector<std::string> paths;
    std::stringstream list(ZENTREL_SIZE_CHECKED);
    std::string path;
    while (std::getline(list, path, ','))
        paths.push_back(path);
    return paths;
}

std::string BaseName(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

// The Berkeley numbers' line ("text data bss dec hex filename") after the
// header.
std::vector<std::string> BerkeleyNumbers(const std::string& report)
{
    std::istringstream in(report);
    std::string line;
    std::getline(in, line);
    std::getline(in, line);
    std::vector<std::string> words = Words(line);
    if (words.size() >= 5)
        words.resize(5);
    return words;
}

TEST(MemoryMapAgainstSize, TotalsAndSectionsCellByCell)
{
    const std::vector<std::string> paths = SizeChecked();
    ASSERT_GE(paths.size(), 13u);
    for (const std::string& path : paths)
    {
        SCOPED_TRACE(path);
        const std::string name = BaseName(path);
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        CELF elf(bytes.data(), bytes.size());
        const CMemoryMap map(elf);

        const std::vector<std::string> berkeley = BerkeleyNumbers(ReadText(FixturePath(name + ".size-B")));
        ASSERT_EQ(berkeley.size(), 5u);
        // "text 4420   data 172   bss 10540   dec 15132   hex 3b1c"
        const std::vector<std::string> shown = Words(AsciiText(BerkeleyLine(map)));
        ASSERT_EQ(shown.size(), 10u);
        for (unsigned i = 0; i < 5; ++i)
            EXPECT_EQ(shown[2 * i + 1], berkeley[i]) << shown[2 * i];

        // size -A -d: every allocated section by name, size and address, in
        // header order among the others.
        std::istringstream report(ReadText(FixturePath(name + ".size-A")));
        std::vector<std::vector<std::string>> rows;
        std::string line;
        while (std::getline(report, line))
        {
            std::vector<std::string> words = Words(line);
            if (words.size() == 3 && words[0] != "section" && words[0] != "Total")
                rows.push_back(words);
        }
        size_t at = 0;
        unsigned matched = 0;
        for (const MemorySection& section : map.GetSections())
        {
            const std::string sectionName = elf.GetSectionName(section.index);
            while (at < rows.size() && rows[at][0] != sectionName)
                ++at;
            ASSERT_LT(at, rows.size()) << sectionName << " is not in size -A";
            EXPECT_EQ(rows[at][1], std::to_string(section.size)) << sectionName;
            EXPECT_EQ(rows[at][2], std::to_string(section.address)) << sectionName;
            ++at;
            ++matched;
        }
        EXPECT_GT(matched, 0u);
    }
}

TEST(MemoryMapAgainstSize, ArmSizeCountsTheSame)
{
    const std::vector<std::string> host = BerkeleyNumbers(ReadText(FixturePath("cortex-m4.elf.size-B")));
    const std::vector<std::string> arm = BerkeleyNumbers(ReadText(FixturePath("cortex-m4.elf.size-B-arm")));
    ASSERT_EQ(arm.size(), 5u);
    EXPECT_EQ(host, arm);
}

// The linker's used bytes per memory region, in address order, are each of
// the map's regions' larger count: flash holds what is loaded there, RAM
// what runs there.
TEST(MemoryMapAgainstSize, RegionsAsTheLinkerCountsThem)
{
    struct Firmware
    {
        const char* file;
        unsigned regions;
    } firmware[] = {{"cortex-m4.elf", 2}, {"avr.elf", 3}, {"riscv32.elf", 2}};
    for (const Firmware& f : firmware)
    {
        SCOPED_TRACE(f.file);
        std::istringstream usage(ReadText(FixturePath(std::string(f.file) + ".memory-usage")));
        std::vector<uint64_t> used;
        std::string line;
        while (std::getline(usage, line))
        {
            const std::vector<std::string> words = Words(line);
            // "FLASH:  4592 B  512 KB  0.88%"; AVR's empty regions say "0 GB".
            if (words.size() >= 3 && words[0].back() == ':' && words[2] == "B" && words[1] != "0")
                used.push_back(std::stoull(words[1]));
        }
        const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath(f.file));
        CELF elf(bytes.data(), bytes.size());
        const CMemoryMap map(elf);
        ASSERT_EQ(map.GetRegions().size(), f.regions);
        ASSERT_EQ(used.size(), f.regions);
        for (unsigned r = 0; r < f.regions; ++r)
            EXPECT_EQ(std::max(map.GetRegions()[r].loaded, map.GetRegions()[r].runs), used[r]) << "region " << r;
    }
}

// Go to Address in "Sections by Size" of the firmware: .data at its
// address, and in its copy in flash where the picture draws it, named so;
// past the copy's end (where .bss would be loaded, had it bytes) nothing.
TEST(MemoryMapTables, GoToAddressFindsALoadCopy)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("cortex-m4.elf"));
    const CELF elf(bytes.data(), bytes.size());
    const CMemoryMap map(elf);
    std::unique_ptr<CTableModel> table = MakeSectionSizeTable(elf, map);
    const MemorySection* data = nullptr;
    for (const MemorySection& section : map.GetSections())
        if (elf.GetSectionName(section.index) == ".data")
            data = &section;
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->HasCopy());
    const auto hex = [](uint32_t value) {
        wchar_t text[16];
        swprintf(text, 16, L"%08X", value);
        return std::wstring(text);
    };
    const auto Narrow = [](const std::wstring& text) { return std::string(text.begin(), text.end()); };
    const struct
    {
        uint32_t address;
        std::wstring found; // empty: no row
    } cases[] = {
        {data->address, L".data"},
        {data->address + 4, L".data + 0x4"},
        {data->loadAddress, L".data (load copy)"},
        {data->loadAddress + data->size - 1, L".data (load copy) + 0x" + hex(data->size - 1).substr(6)},
        {data->loadAddress + data->size, L""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Narrow(hex(c.address)));
        int row = -1;
        const std::wstring line = DescribeAddress(*table, {}, L"0x" + hex(c.address), row);
        if (c.found.empty())
        {
            EXPECT_EQ(row, -1) << Narrow(line);
            continue;
        }
        ASSERT_GE(row, 0) << Narrow(line);
        EXPECT_EQ(table->GetCellText(static_cast<unsigned>(row), 0), L".data");
        EXPECT_EQ(line, c.found);
    }
}

TEST(MemoryMapTables, FirmwareSectionsBySizeAndTheirSymbols)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("cortex-m4.elf"));
    CELF elf(bytes.data(), bytes.size());
    const CMemoryMap map(elf);
    std::unique_ptr<CTableModel> table = MakeSectionSizeTable(elf, map);
    ASSERT_EQ(table->GetColumnCount(), 9u);
    const char* headers[] = {"Section",      "Kind",   "Address",         "Load Address", "Size",
                             "Size (Bytes)", "Region", "Share of Region", "Segment"};
    for (unsigned c = 0; c < 9; ++c)
        EXPECT_EQ(AsciiText(table->GetColumnHeader(c)), headers[c]);
    ASSERT_EQ(table->GetRowCount(), 8u);
    for (unsigned row = 1; row < table->GetRowCount(); ++row)
        EXPECT_GE(table->GetSortNumber(row - 1, 5), table->GetSortNumber(row, 5));
    // .data: runs in RAM, loaded after the flash sections, in segment 1.
    bool seen = false;
    for (unsigned row = 0; row < table->GetRowCount(); ++row)
    {
        if (table->GetCellText(row, 0) != L".data")
            continue;
        seen = true;
        EXPECT_EQ(table->GetCellText(row, 1), L"Initialized data");
        EXPECT_EQ(table->GetCellText(row, 2), L"0x20000000");
        EXPECT_EQ(table->GetCellText(row, 3), L"0x0800114C");
        EXPECT_EQ(table->GetCellText(row, 6), L"Region 2");
        EXPECT_EQ(table->GetCellText(row, 8), L"Segment 1");
        // 164 of the 10,704 bytes running in RAM.
        EXPECT_EQ(table->GetCellText(row, 7), L"1.5%");
        CSectionSymbolTable symbols(elf, map.GetSections()[SectionOfSizeRow(*table, row)].index);
        ASSERT_GE(symbols.GetRowCount(), 1u);
        for (unsigned s = 1; s < symbols.GetRowCount(); ++s)
            EXPECT_GE(symbols.GetSortNumber(s - 1, 3), symbols.GetSortNumber(s, 3));
        uint64_t covered = 0;
        for (unsigned s = 0; s < symbols.GetRowCount(); ++s)
            covered += symbols.GetSortNumber(s, 3);
        // Symbols of .data do not overlap: what they leave is the rest.
        EXPECT_EQ(symbols.GetUnaccountedBytes(), 164 - covered);
    }
    EXPECT_TRUE(seen);
}

// The object of 66,000 code sections, one function f<n> in each .t<n>:
// sections past SHN_LORESERVE have their symbols through .symtab_shndx.
TEST(MemoryMapSymbols, SectionsPastTheReservedIndices)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("large/many-sections.o"));
    CELF elf(bytes.data(), bytes.size());
    ASSERT_GT(elf.GetSectionCount(), 66000u);
    for (unsigned n : {0u, 1000u, 65300u, 65999u})
    {
        const std::string name = ".t" + std::to_string(n);
        const int section = elf.FindSectionIndex(name.c_str());
        ASSERT_GE(section, 0) << name;
        const CSectionSymbolTable symbols(elf, static_cast<unsigned>(section));
        ASSERT_EQ(symbols.GetRowCount(), 1u) << name;
        EXPECT_EQ(AsciiText(symbols.GetCellText(0, 0)), "f" + std::to_string(n)) << name;
    }
}

} // namespace
