// The dynamic section decoder over byte-built files: where the entries end,
// which section is read and the strings the entries name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "elf/ElfDynamic.h"
#include "tests/common/ElfBuilder.h"

using TestSupport::Bytes;
using TestSupport::CElfBuilder;
using TestSupport::CElfImage;

namespace {

// Packs each tag and value as two 32-bit words, low byte first whatever the host's byte order, so
// an entry takes eight bytes. With tail set, that many filler bytes follow the last entry.
Bytes Entries(const std::vector<std::pair<uint32_t, uint32_t>>& entries, size_t tail = 0)
{
    Bytes bytes;
    for (const auto& entry : entries)
        for (const uint32_t field : {entry.first, entry.second})
            for (unsigned i = 0; i < 4; ++i)
                bytes.push_back(static_cast<uint8_t>(field >> (8 * i)));
    // The filler is nonzero so that a partial entry decoded by mistake can't pass for the zero
    // entry expected past the end.
    bytes.resize(bytes.size() + tail, 0xAB);
    return bytes;
}

// Sections are numbered from 1 in the order they are added: .dynstr is 1, .dynamic is 2 and the
// optional second table is 3. Only the first table gets a string table link.
CElfImage Image(const Bytes& dynamic, const Bytes& second = Bytes())
{
    CElfBuilder builder;
    // Offset 0 is the empty string, 1 starts "libc.so", 4 falls inside it at "c.so", and 8 is the
    // closing NUL.
    const Bytes strings = {0, 'l', 'i', 'b', 'c', '.', 's', 'o', 0};
    const unsigned dynstr = builder.AddSection(".dynstr", ElfSectionStringTable, strings);
    const unsigned first = builder.AddSection(".dynamic", ElfSectionDynamic, dynamic);
    builder.Section(first).sh_link = dynstr;
    if (!second.empty())
        builder.AddSection(".dynamic2", ElfSectionDynamic, second);
    return builder.Build();
}

TEST(ElfDynamic, EntriesEndAtTheFirstNull)
{
    const struct
    {
        const char* what;
        Bytes dynamic;
        uint32_t count;
    } cases[] = {
        {"up to and including DT_NULL", Entries({{ElfDynamicNeeded, 1}, {ElfDynamicNull, 0}, {ElfDynamicSoName, 1}}),
         2},
        {"no DT_NULL: every whole entry", Entries({{ElfDynamicNeeded, 1}, {ElfDynamicFlags, 8}}, 5), 2},
        {"DT_NULL first", Entries({{ElfDynamicNull, 7}, {ElfDynamicNeeded, 1}}), 1},
        {"shorter than one entry", Entries({}, 7), 0},
    };
    for (const auto& c : cases)
    {
        // The second section holds one whole entry in every case. The case with seven bytes must
        // still count 0, so a first section too short to decode doesn't make the decoder move on
        // to the next.
        const CElfImage image = Image(c.dynamic, Entries({{ElfDynamicNeeded, 3}}));
        const CELF elf(image.bytes.data(), image.bytes.size());
        const CElfDynamic dynamic(elf);
        EXPECT_EQ(dynamic.GetCount(), c.count) << c.what;
        // Past the end: a zero entry, not the bytes after DT_NULL.
        EXPECT_EQ(dynamic.Read(c.count).tag, 0u) << c.what;
        EXPECT_EQ(dynamic.Read(c.count).value, 0u) << c.what;
    }
}

TEST(ElfDynamic, ReadsTheFirstDynamicSectionAndItsStrings)
{
    const CElfImage image = Image(Entries({{ElfDynamicNeeded, 1}, {ElfDynamicRunPath, 9}, {ElfDynamicNull, 0}}),
                                  Entries({{ElfDynamicSoName, 5}}));
    const CELF elf(image.bytes.data(), image.bytes.size());
    const CElfDynamic dynamic(elf);
    ASSERT_EQ(dynamic.GetCount(), 3u);
    const ElfDynamicEntry needed = dynamic.Read(0);
    EXPECT_EQ(needed.tag, ElfDynamicNeeded);
    EXPECT_EQ(needed.value, 1u);
    EXPECT_TRUE(dynamic.HasString(1));
    EXPECT_EQ(dynamic.GetString(1), "libc.so");
    EXPECT_EQ(dynamic.GetString(4), "c.so");
    // The table is nine bytes long.
    EXPECT_TRUE(dynamic.HasString(8));
    // Offset 8 still names a string, the empty one at the last NUL. Offset 9 equals the table's
    // size and names none, yet GetString answers with empty text, so only HasString tells the two
    // apart.
    EXPECT_FALSE(dynamic.HasString(9));
    EXPECT_EQ(dynamic.GetString(9), "");
}

TEST(ElfDynamic, NoDynamicSectionHasNoEntries)
{
    CElfBuilder builder;
    // These bytes would decode as a valid entry, so a count of 0 shows that the section's type
    // selects the table, not its contents.
    builder.AddSection(".data", ElfSectionProgBits, Entries({{ElfDynamicNeeded, 1}}));
    const CElfImage image = builder.Build();
    const CELF elf(image.bytes.data(), image.bytes.size());
    const CElfDynamic dynamic(elf);
    EXPECT_EQ(dynamic.GetCount(), 0u);
    EXPECT_EQ(dynamic.Read(0).tag, 0u);
    EXPECT_FALSE(dynamic.HasString(0));
}

} // namespace
