// The byte cursor every decoder reads through: reads at and past the end of
// its run, LEB128 numbers whole, cut and too long, strings with and without
// their NUL, and offsets and sizes whose sums would wrap.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "elf/ByteReader.h"
#include "elf/Elf.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One read after a seek: value is what the read returns, good is what the cursor reports
// afterwards. A row with good false has value 0, because a failed read gives 0.
struct ReadCase
{
    const char* name;
    Bytes bytes;
    uint64_t offset; // sought first
    unsigned width;  // 1, 2, 4, 8 (little-endian) or 0 for ReadBig64
    uint64_t value;
    bool good;
};

// Widens the narrower results to 64 bits, so one comparison serves all widths. Any width not
// listed falls to the big-endian read, so a mistyped width in the table would not stop the test
// but read eight bytes the other way round.
uint64_t ReadOne(CByteReader& reader, unsigned width)
{
    switch (width)
    {
    case 1:
        return reader.Read8();
    case 2:
        return reader.Read16();
    case 4:
        return reader.Read32();
    case 8:
        return reader.Read64();
    default:
        return reader.ReadBig64();
    }
}

TEST(ByteReader, ReadsInsideTheRunAndNotPastIt)
{
    const Bytes four = {0x78, 0x56, 0x34, 0x12};
    const Bytes eight = {1, 2, 3, 4, 5, 6, 7, 8};
    // The rows sit on both sides of the limit offset + width <= size. A half at 2 of four bytes
    // ends at 4 and is good; a word at 1 would end at 5 and is not.
    const ReadCase cases[] = {
        {"a word", four, 0, 4, 0x12345678, true},
        {"a half at the end", four, 2, 2, 0x1234, true},
        {"a byte at the end", four, 3, 1, 0x12, true},
        {"a word one byte past the end", four, 1, 4, 0, false},
        {"a byte at the end of the run", four, 4, 1, 0, false},
        {"eight bytes little-endian", eight, 0, 8, 0x0807060504030201, true},
        {"eight bytes big-endian", eight, 0, 0, 0x0102030405060708, true},
        {"eight bytes of seven", Bytes(7, 0xFF), 0, 8, 0, false},
        {"no bytes", Bytes(), 0, 1, 0, false},
    };
    for (const ReadCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        CByteReader reader(test.bytes.data(), test.bytes.size());
        // A seek to exactly the end has to succeed: the rows with offset 4 of 4 and 0 of 0 rely on
        // it, and there it is the read that fails.
        ASSERT_TRUE(reader.Seek(test.offset));
        EXPECT_EQ(test.value, ReadOne(reader, test.width));
        EXPECT_EQ(test.good, reader.Good());
        // A failed read moves nowhere; a good one past its bytes.
        const unsigned size = test.width == 0 ? 8 : test.width;
        // A good half at offset 2 leaves the cursor at 4; the word that fails at offset 1 leaves
        // it at 1.
        EXPECT_EQ(test.good ? test.offset + size : test.offset, reader.GetOffset());
        if (!test.good)
        {
            // Failed stays failed: a read that would fit gives nothing.
            reader.Seek(0);
            // The first byte of the failing runs is 0x78 or 0xFF where there is one, so 0 here can
            // only come from the failed state, not from the data.
            EXPECT_EQ(0u, reader.Read8());
            EXPECT_FALSE(reader.Good());
        }
    }
}

// A signed value is held as its two's complement bits, so signed and unsigned rows share one
// field. The status and offset apply to the call that asks for a status; the strict call gives 0
// and stays at 0 unless the number is whole.
struct LebCase
{
    const char* name;
    Bytes bytes;
    bool isSigned;
    uint64_t value;  // as readelf keeps it
    int status;      // as readelf says
    uint64_t offset; // where readelf's reading ends
};

TEST(ByteReader, Leb128AsReadelfReadsIt)
{
    // Each byte carries seven bits, so nine bytes fill bits 0 to 62 and the tenth has only bit 63
    // left to give. 0x01 sets it, which makes 2^64 - 1.
    Bytes max = Bytes(9, 0xFF);
    max.push_back(0x01);
    // 0x02 in the tenth byte is bit 64, which is lost. Bits 0 to 62 remain, which is INT64_MAX.
    Bytes past = Bytes(9, 0xFF);
    past.push_back(0x02);
    // The tenth byte still has its continuation bit set, so the number runs on into an eleventh.
    // The overflow must not stop the reading early: the cursor has to end at 11, behind the whole
    // number.
    Bytes longer = Bytes(10, 0xFF);
    longer.push_back(0x01);
    // Nine groups of zeros, then 0x7F: its lowest bit is bit 63 and the others repeat the sign, so
    // the number is exactly -2^63 and still whole.
    Bytes lowest = Bytes(9, 0x80);
    lowest.push_back(0x7F);
    // 0x7E leaves bit 63 clear while the bits above it say negative, so the number does not fit in
    // 64 bits and the low 64 are 0.
    Bytes lowestPast = Bytes(9, 0x80);
    lowestPast.push_back(0x7E);
    // 624485 is 0x65 + (0x0E << 7) + (0x26 << 14), or 101 + 1792 + 622592. The cut rows keep the
    // bits read so far: 0x80, 0x81 gives 1 << 7, and the signed 0xFF gives 0x7F without sign
    // extension, since no last byte was there to carry the sign.
    const LebCase cases[] = {
        {"0", {0x00}, false, 0, LebWhole, 1},
        {"127", {0x7F}, false, 127, LebWhole, 1},
        {"624485", {0xE5, 0x8E, 0x26}, false, 624485, LebWhole, 3},
        {"a zero padded", {0x80, 0x80, 0x00}, false, 0, LebWhole, 3},
        {"2^64 - 1 in ten bytes", max, false, UINT64_MAX, LebWhole, 10},
        {"a bit past 64: the low 64 kept", past, false, INT64_MAX, LebOverflow, 10},
        {"eleven bytes", longer, false, UINT64_MAX, LebOverflow, 11},
        {"no last byte before the end", {0x80, 0x81}, false, 0x80, LebEnded, 2},
        {"nothing to read", {}, false, 0, LebEnded, 0},
        {"-1", {0x7F}, true, UINT64_MAX, LebWhole, 1},
        {"-128", {0x80, 0x7F}, true, static_cast<uint64_t>(-128), LebWhole, 2},
        {"63", {0x3F}, true, 63, LebWhole, 1},
        {"-64", {0x40}, true, static_cast<uint64_t>(-64), LebWhole, 1},
        {"-2^63 in ten bytes", lowest, true, uint64_t(1) << 63, LebWhole, 10},
        {"below -2^63", lowestPast, true, 0, LebOverflow, 10},
        {"a signed number cut", {0xFF}, true, 0x7F, LebEnded, 1},
    };
    for (const LebCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        CByteReader lenient(test.bytes.data(), test.bytes.size());
        int status = -1;
        // The conversion to unsigned is modulo 2^64, so a result of -1 compares equal to
        // UINT64_MAX in the table.
        const uint64_t value =
            test.isSigned ? static_cast<uint64_t>(lenient.ReadSleb128(status)) : lenient.ReadUleb128(status);
        EXPECT_EQ(test.value, value);
        EXPECT_EQ(test.status, status);
        EXPECT_EQ(test.offset, lenient.GetOffset());
        EXPECT_TRUE(lenient.Good());
        // Without a status a number that is not whole fails the cursor.
        CByteReader strict(test.bytes.data(), test.bytes.size());
        // Read through a fresh cursor, as the first has already moved past the number.
        const uint64_t read = test.isSigned ? static_cast<uint64_t>(strict.ReadSleb128()) : strict.ReadUleb128();
        EXPECT_EQ(test.status == LebWhole, strict.Good());
        EXPECT_EQ(test.status == LebWhole ? test.value : 0, read);
        EXPECT_EQ(test.status == LebWhole ? test.offset : 0, strict.GetOffset());
    }
}

TEST(ByteReader, StringsEndAtTheirNulInsideTheRun)
{
    // The first string takes offsets 0 to 3 with its NUL, the empty one only the NUL at 4, and
    // "def" starts at 5 and runs into the end.
    const Bytes bytes = {'a', 'b', 'c', 0, 0, 'd', 'e', 'f'};
    CByteReader reader(bytes.data(), bytes.size());
    const CByteRange first = reader.ReadString();
    // The range's size leaves out the NUL while the offset moves past it: size 3, offset 4.
    EXPECT_EQ("abc", std::string(reinterpret_cast<const char*>(first.data), first.size));
    EXPECT_EQ(4u, reader.GetOffset());
    const CByteRange empty = reader.ReadString();
    // An empty string is a success with size 0, so size alone does not tell it from a failed read;
    // Good() does.
    EXPECT_EQ(0u, empty.size);
    EXPECT_TRUE(reader.Good());
    // "def" has no NUL before the end: nothing, and failed, where it was.
    const CByteRange unterminated = reader.ReadString();
    EXPECT_EQ(nullptr, unterminated.data);
    EXPECT_FALSE(reader.Good());
    EXPECT_EQ(5u, reader.GetOffset());
}

// fits is the answer in exact arithmetic: offset + size <= length, with no wrapping at any width.
struct RangeCase
{
    const char* name;
    uint64_t length, offset, size;
    bool fits;
};

TEST(ByteReader, OffsetAndSizeChecksCannotWrap)
{
    // In 64 bits 8 + (UINT64_MAX - 4) wraps to 3 and UINT64_MAX + 2 wraps to 1, both of which
    // would seem to fit in 16. The last row adds up to 0x1FFFFFFFE, and in 32 bits its length
    // would be cut to 0.
    const RangeCase cases[] = {
        {"inside", 16, 4, 8, true},
        {"to the end", 16, 8, 8, true},
        {"nothing at the end", 16, 16, 0, true},
        {"one past", 16, 9, 8, false},
        {"offset past", 16, 17, 0, false},
        {"a size that wraps", 16, 8, UINT64_MAX - 4, false},
        {"an offset that wraps", 16, UINT64_MAX, 2, false},
        {"both at 2^32", 0x100000000, 0xFFFFFFFF, 0xFFFFFFFF, false},
    };
    const Bytes bytes(16, 0xAB);
    for (const RangeCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.fits, CByteReader::Fits(test.length, test.offset, test.size));
        // The 2^32 row has no run of that length behind it. Fits works on the numbers alone and
        // needs none, but a cursor does.
        if (test.length != bytes.size())
            continue;
        // The same through the cursor's moves.
        CByteReader reader(bytes.data(), bytes.size());
        const bool sought = reader.Seek(test.offset);
        EXPECT_EQ(test.fits, sought && reader.Skip(test.size) && reader.Good());
        CByteReader taker(bytes.data(), bytes.size());
        // The seek's result is ignored on purpose of the check below: in the row with offset 17
        // and size 0 the read itself would fit anywhere, so only a cursor that the refused seek
        // has failed gives the expected answer.
        taker.Seek(test.offset);
        const CByteRange taken = taker.ReadBytes(test.size);
        EXPECT_EQ(test.fits, taker.Good());
        EXPECT_EQ(test.fits ? test.size : 0, taken.size);
    }
}

// At takes an offset in the whole run and returns a cursor with a position and state of its own;
// the cursor it is called on neither moves nor fails.
TEST(ByteReader, AtGivesACursorOfTheSameRun)
{
    const Bytes bytes = {1, 0, 2, 0, 3, 0};
    const CByteReader reader(bytes.data(), bytes.size());
    CByteReader second = reader.At(2);
    EXPECT_EQ(2u, second.Read16());
    EXPECT_EQ(3u, second.Read16());
    // second stands at 6, the end, by now, yet At(2) can still read the bytes 02 00 03 00.
    EXPECT_EQ(0x00030002u, second.At(2).Read32()); // from the run's offset 2, not second's
    EXPECT_EQ(0u, second.Read8());
    EXPECT_FALSE(second.Good());
    // Offset 7 of six bytes is past the end, so the new cursor has failed before its first read.
    CByteReader past = reader.At(7);
    EXPECT_FALSE(past.Good());
    EXPECT_EQ(0u, past.Read8());
    EXPECT_EQ(0u, reader.GetOffset());
    // A cursor over no bytes fails its first read.
    CByteReader none(nullptr, 100);
    // A null pointer makes the size 0 whatever was passed, so no bounds check can let a read
    // through to it.
    EXPECT_EQ(0u, none.GetSize());
    EXPECT_EQ(0u, none.Read8());
    EXPECT_FALSE(none.Good());
}

} // namespace
