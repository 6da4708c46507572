// Notes and the records inside them, over bytes laid out by hand: where each
// note starts under 4- and 8-byte alignment, and GNU properties and ABI tags.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "elf/ElfConstants.h"
#include "elf/ElfNotes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first whatever the host's byte order: 3 becomes 3, 0, 0, 0.
void Append32(Bytes& bytes, uint32_t value)
{
    for (unsigned i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Pads relative to the start of the buffer, so notes must be laid out from offset 0. A size of 18
// grows to 20 for alignment 4 and to 24 for 8; an aligned size stays. The alignment must not be 0,
// since it is a divisor.
void Pad(Bytes& bytes, unsigned alignment)
{
    while (bytes.size() % alignment != 0)
        bytes.push_back(0);
}

// A note as a producer aligned to alignment writes it.
void AppendNote(Bytes& bytes, const std::string& owner, uint32_t type, const Bytes& descriptor, unsigned alignment)
{
    // The name's size counts its NUL but no padding, so "Linux" is stored as 6. The descriptor's
    // size is likewise the unpadded one.
    Append32(bytes, static_cast<uint32_t>(owner.size() + 1));
    Append32(bytes, static_cast<uint32_t>(descriptor.size()));
    Append32(bytes, type);
    bytes.insert(bytes.end(), owner.begin(), owner.end());
    bytes.push_back(0);
    Pad(bytes, alignment);
    bytes.insert(bytes.end(), descriptor.begin(), descriptor.end());
    Pad(bytes, alignment);
}

// The range only points at the bytes: the vector must outlive it and must not grow while it is in
// use.
CByteRange Range(const Bytes& bytes)
{
    return CByteRange{bytes.data(), static_cast<uint32_t>(bytes.size())};
}

TEST(ElfNotes, NotesStartWhereTheirAlignmentPutsThem)
{
    // "Linux" ends its name at byte 18: the descriptor starts at 20 when
    // aligned to 4 and at 24 when aligned to 8; a 9-byte descriptor then
    // pads the note to 32 or 40.
    const Bytes descriptor = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const struct
    {
        unsigned alignment;
        std::vector<uint32_t> offsets;
    } cases[] = {{4, {0, 32, 64}}, {8, {0, 40, 80}}};
    for (const auto& c : cases)
    {
        Bytes bytes;
        for (uint32_t type = 1; type <= 3; ++type)
            AppendNote(bytes, "Linux", type, descriptor, c.alignment);
        const CElfNotes notes(Range(bytes), c.alignment);
        EXPECT_EQ(notes.GetOffsets(), c.offsets) << c.alignment;
        // Bounded by both lists, so a wrong number of notes fails the comparison above instead of
        // indexing past the end here.
        for (size_t i = 0; i < c.offsets.size() && i < notes.GetOffsets().size(); ++i)
        {
            const ElfNote note = notes.Read(notes.GetOffsets()[i]);
            EXPECT_EQ(note.owner, "Linux") << c.alignment;
            EXPECT_EQ(note.type, i + 1) << c.alignment;
            // Must hold before the next line, which reads that many bytes through the descriptor's
            // pointer.
            ASSERT_EQ(note.descriptor.size, descriptor.size()) << c.alignment;
            EXPECT_EQ(Bytes(note.descriptor.data, note.descriptor.data + descriptor.size()), descriptor) << c.alignment;
        }
        // Read as the other alignment, the same bytes give other notes.
        const CElfNotes other(Range(bytes), c.alignment == 4 ? 8 : 4);
        EXPECT_NE(other.GetOffsets(), c.offsets) << c.alignment;
    }
}

TEST(ElfNotes, OtherAlignmentsAndCutNotes)
{
    Bytes bytes;
    // Each note takes 24 bytes: 12 of header, 4 for "GNU" with its NUL, and 8 of descriptor. The
    // second starts at 24 and, after the cut, ends at 47 instead of 48, so only offset 0 remains.
    AppendNote(bytes, "GNU", ElfNoteGnuBuildId, Bytes(8, 0xAA), 4);
    const size_t whole = bytes.size();
    AppendNote(bytes, "GNU", ElfNoteGnuBuildId, Bytes(8, 0xBB), 4);
    bytes.resize(bytes.size() - 1); // the second note's descriptor runs past the end
    EXPECT_EQ(CElfNotes(Range(bytes), 4).GetOffsets(), std::vector<uint32_t>{0});
    // Alignments below 4 are read as 4 and give the same list.
    for (const uint32_t alignment : {0u, 1u, 2u})
        EXPECT_EQ(CElfNotes(Range(bytes), alignment).GetOffsets(), std::vector<uint32_t>{0}) << alignment;
    // Other values yield no notes at all, not even the whole first one.
    for (const uint32_t alignment : {16u, 5u})
        EXPECT_TRUE(CElfNotes(Range(bytes), alignment).GetOffsets().empty()) << alignment;
    EXPECT_EQ(CElfNotes(Range(Bytes(bytes.begin(), bytes.begin() + whole)), 4).GetOffsets().size(), 1u);
}

TEST(ElfNotes, GnuPropertiesInOrder)
{
    Bytes bytes;
    Append32(bytes, ElfPropertyX86Feature1And);
    Append32(bytes, 4);
    Append32(bytes, 3);
    Append32(bytes, ElfPropertyNoCopyOnProtected);
    // A property without data is just its eight-byte header; the next one follows directly.
    Append32(bytes, 0);
    Append32(bytes, ElfPropertyStackSize);
    Append32(bytes, 2); // two bytes of data, padded to four
    bytes.insert(bytes.end(), {0x10, 0x20, 0, 0});
    Append32(bytes, 0xC0000099);
    Append32(bytes, 1); // the last property's padding is missing
    bytes.push_back(7);

    CElfGnuProperties properties(Range(bytes));
    const struct
    {
        uint32_t type;
        uint32_t size;
        bool word;
        uint32_t value;
    } expected[] = {
        {ElfPropertyX86Feature1And, 4, true, 3},
        {ElfPropertyNoCopyOnProtected, 0, false, 0},
        {ElfPropertyStackSize, 2, false, 0},
        {0xC0000099, 1, false, 0},
    };
    // Next moves through the descriptor as a cursor, so the calls must come in the order of the
    // properties. A type unknown to the reader, like the last one, is still returned.
    for (const auto& e : expected)
    {
        ElfGnuProperty property;
        ASSERT_TRUE(properties.Next(property)) << e.type;
        EXPECT_EQ(property.type, e.type);
        EXPECT_EQ(property.data.size, e.size) << e.type;
        uint32_t value = 0;
        // Only data of exactly four bytes counts as a word. The two-byte property would give
        // 0x2010 if it were widened; instead the call returns false and value is still 0.
        EXPECT_EQ(property.GetWord(value), e.word) << e.type;
        EXPECT_EQ(value, e.value) << e.type;
    }
    ElfGnuProperty property;
    EXPECT_FALSE(properties.Next(property));
    EXPECT_TRUE(properties.IsWhole());
}

TEST(ElfNotes, GnuPropertiesThatRunPastTheDescriptor)
{
    // In the last case the size 0xFFFFFFFF plus the eight-byte header is 7 in 32-bit arithmetic,
    // which would seem to fit into the twelve bytes present. The size has to be compared with what
    // is left instead.
    const struct
    {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"a header cut short", Bytes{1, 0, 0, 0, 4, 0}},
        {"data longer than the rest", Bytes{1, 0, 0, 0, 8, 0, 0, 0, 1, 2, 3, 4}},
        {"a size that wraps", Bytes{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}},
    };
    for (const auto& c : cases)
    {
        CElfGnuProperties properties(Range(c.bytes));
        ElfGnuProperty property;
        EXPECT_FALSE(properties.Next(property)) << c.what;
        EXPECT_FALSE(properties.IsWhole()) << c.what;
        // A failure is final: another call must not resume at some later byte.
        EXPECT_FALSE(properties.Next(property)) << c.what;
    }
}

TEST(ElfNotes, AbiTagNeedsItsFourWords)
{
    Bytes bytes;
    // The words are stored in the order os, major, minor, patch, sixteen bytes in all. With the
    // last byte removed the tag is refused as a whole.
    for (const uint32_t word : {0u, 3u, 2u, 0u})
        Append32(bytes, word);
    ElfAbiTag tag;
    ASSERT_TRUE(ReadAbiTag(Range(bytes), tag));
    EXPECT_EQ(tag.os, 0u);
    EXPECT_EQ(tag.major, 3u);
    EXPECT_EQ(tag.minor, 2u);
    EXPECT_EQ(tag.patch, 0u);
    bytes.pop_back();
    EXPECT_FALSE(ReadAbiTag(Range(bytes), tag));
}

} // namespace
