// The segment-to-section index against the rule it indexes: for segments and
// sections of every kind the index finds what checking every section finds,
// and its bounds hold where sections pile up on one offset.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "elf/SegmentSections.h"
#include "tests/common/ElfBuilder.h"

using TestSupport::Bytes;
using TestSupport::CElfBuilder;
using TestSupport::CElfImage;

namespace {

std::vector<unsigned> EverySectionHeld(const CELF& elf, const ELFPROGRAMHEADER& segment)
{
    std::vector<unsigned> held;
    for (unsigned i = 1; i < elf.GetHeader()->e_shnum; ++i)
        if (SegmentHoldsSection(segment, *elf.GetSectionHeader(i)))
            held.push_back(i);
    return held;
}

ELFPROGRAMHEADER Segment(uint32_t type, uint32_t offset, uint32_t fileSize, uint32_t address, uint32_t memorySize)
{
    ELFPROGRAMHEADER segment = ELFPROGRAMHEADER();
    segment.p_type = type;
    segment.p_offset = offset;
    segment.p_filesz = fileSize;
    segment.p_vaddr = address;
    segment.p_memsz = memorySize;
    return segment;
}

TEST(SegmentSections, FindsWhatCheckingEverySectionFinds)
{
    // Offsets and addresses drawn from a few small ranges, so that sections
    // share keys and segments start and end on them.
    std::mt19937 random(27);
    const auto pick = [&](std::vector<uint32_t> values) { return values[random() % values.size()]; };
    CElfBuilder builder;
    std::vector<unsigned> sections;
    for (unsigned i = 0; i < 300; ++i)
    {
        const uint32_t type = pick({ElfSectionProgBits, ElfSectionNoBits, ElfSectionNote, ElfSectionDynamic});
        sections.push_back(builder.AddSection("s" + std::to_string(i), type));
        ELFSECTIONHEADER& section = builder.Section(sections.back());
        section.sh_flags = pick({0, ElfSectionFlagAlloc, ElfSectionFlagAlloc | ElfSectionFlagTls,
                                 ElfSectionFlagAlloc | ElfSectionFlagWrite, ElfSectionFlagTls});
        section.sh_addr = pick({0x1000, 0x1010, 0x1020, 0x1100, 0x2000});
    }
    CElfImage image = builder.Build();
    for (size_t n = 0; n < sections.size(); ++n)
    {
        ELFSECTIONHEADER section = image.Section(sections[n]);
        section.sh_offset = pick({0x100, 0x110, 0x120, 0x200, 0x1000});
        section.sh_size = pick({0, 0x10, 0x20, 0x100});
        // A third repeat the header before them, or all but one field of it:
        // rows of one placement are one run of the index.
        if (n > 0 && random() % 3 == 0)
        {
            const uint32_t name = section.sh_name;
            const ELFSECTIONHEADER before = image.Section(sections[n - 1]);
            switch (random() % 6)
            {
            case 0:
                section.sh_type = before.sh_type;
                section.sh_flags = before.sh_flags;
                section.sh_addr = before.sh_addr;
                section.sh_offset = before.sh_offset;
                break;
            case 1:
                section = before;
                section.sh_flags ^= ElfSectionFlagTls;
                break;
            default:
                section = before;
                break;
            }
            section.sh_name = name;
        }
        image.SetSection(sections[n], section);
    }
    const CELF elf(image.bytes.data(), image.bytes.size());
    const CSegmentSections index(elf);
    unsigned compared = 0;
    for (const uint32_t type : {ElfSegmentLoad, ElfSegmentDynamic, ElfSegmentNote, ElfSegmentTls,
                                ElfSegmentProgramHeaders, ElfSegmentGnuRelro, ElfSegmentNull})
    {
        for (unsigned round = 0; round < 40; ++round)
        {
            const ELFPROGRAMHEADER segment =
                Segment(type, pick({0, 0x100, 0x110, 0x200}), pick({0, 0x10, 0x20, 0x110, 0x1000}),
                        pick({0x1000, 0x1010, 0x1100}), pick({0, 0x10, 0x20, 0x110, 0x1000}));
            bool more = true;
            const std::vector<unsigned> found = index.Find(segment, 1000, more);
            const std::vector<unsigned> expected = EverySectionHeld(elf, segment);
            EXPECT_EQ(found, expected) << "type " << type << " round " << round;
            EXPECT_FALSE(more) << "type " << type << " round " << round;
            compared += expected.empty() ? 0 : 1;
        }
    }
    // The layout is not so sparse that nothing is ever held.
    EXPECT_GT(compared, 50u);
}

// count sections at offset 0x100, all allocated and 16 bytes long: at 0x1000
// each (one placement), or at 0x1000 + their number (as many placements).
CElfImage Piled(unsigned count, bool samePlacement)
{
    CElfBuilder builder;
    std::vector<unsigned> sections;
    for (unsigned i = 0; i < count; ++i)
    {
        sections.push_back(builder.AddSection("p", ElfSectionProgBits));
        builder.Section(sections.back()).sh_flags = ElfSectionFlagAlloc;
        builder.Section(sections.back()).sh_addr = samePlacement ? 0x1000 : 0x1000 + i;
    }
    CElfImage image = builder.Build();
    for (unsigned index : sections)
    {
        ELFSECTIONHEADER section = image.Section(index);
        section.sh_offset = 0x100;
        section.sh_size = 16;
        image.SetSection(index, section);
    }
    return image;
}

TEST(SegmentSections, PiledSectionsAreBounded)
{
    const unsigned count = CSegmentSections::MaxChecks + 500;
    const CElfImage apart = Piled(count, false);
    const CElfImage together = Piled(count, true);
    const CELF apartElf(apart.bytes.data(), apart.bytes.size());
    const CELF togetherElf(together.bytes.data(), together.bytes.size());
    const CSegmentSections apartIndex(apartElf);
    const CSegmentSections togetherIndex(togetherElf);
    const struct
    {
        const char* what;
        const CSegmentSections& index;
        ELFPROGRAMHEADER segment;
        unsigned limit;
        size_t found;
        unsigned first;
        bool more;
    } cases[] = {
        // Every one held: the lowest indices, up to the limit.
        {"held, cut at the limit", apartIndex, Segment(ElfSegmentLoad, 0x100, 16, 0x1000, 0x10000), 512, 512, 1, true},
        // Inside the file range, outside the memory range: the search stops
        // after MaxChecks sections instead of checking them all.
        {"none held, search bounded", apartIndex, Segment(ElfSegmentLoad, 0x100, 16, 0x50000, 16), 512, 0, 0, true},
        // Nowhere near: nothing checked, nothing more.
        {"elsewhere", apartIndex, Segment(ElfSegmentLoad, 0x8000, 16, 0x9000, 16), 512, 0, 0, false},
        // One placement is one check, however many sections share it: all
        // of them are found, and none held is the whole answer.
        {"one placement, cut at the limit", togetherIndex, Segment(ElfSegmentLoad, 0x100, 16, 0x1000, 16), 512, 512, 1,
         true},
        {"one placement, every one", togetherIndex, Segment(ElfSegmentLoad, 0x100, 16, 0x1000, 16), 2 * count, count, 1,
         false},
        {"one placement, none held", togetherIndex, Segment(ElfSegmentLoad, 0x100, 16, 0x5000, 16), 512, 0, 0, false},
    };
    for (const auto& c : cases)
    {
        bool more = false;
        const std::vector<unsigned> found = c.index.Find(c.segment, c.limit, more);
        EXPECT_EQ(found.size(), c.found) << c.what;
        if (!found.empty())
        {
            EXPECT_EQ(found.front(), c.first) << c.what;
            EXPECT_EQ(found.back(), c.first + c.found - 1) << c.what;
        }
        EXPECT_EQ(more, c.more) << c.what;
    }
}

} // namespace
