// Both stream kinds through the same cases; where they are meant to differ
// (seeking past the end, what happens at the end) the table says how.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/PtrStream.h"
#include "framework/StdStream.h"
#include "tests/common/TempFile.h"

using Framework::CPtrStream;
using Framework::CStdStream;
using Framework::CStream;
using Framework::SeekBegin;
using Framework::SeekCurrent;
using Framework::SeekEnd;

namespace {

// Byte i holds i, so a byte read back names the position it came from. Values repeat after 255,
// but the tests here ask for 100 bytes at most, so each value is unique within its block.
std::vector<uint8_t> Counting(std::size_t size)
{
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), uint8_t(0));
    return bytes;
}

// Owns the block or the file behind a stream for the length of a test.
class CStreamUnderTest
{
public:
    // Virtual because the table hands out owners by base pointer: the derived part, with its bytes
    // or its file, has to be destroyed too.
    virtual ~CStreamUnderTest() {}
    // Valid once a derived constructor has filled m_stream; the reference must not outlive the
    // owner.
    CStream& Stream() { return *m_stream; }

protected:
    // As a base member it is destroyed after the members of a derived class. A derived class whose
    // own members must outlast the stream has to reset it in its destructor.
    std::unique_ptr<CStream> m_stream;
};

class CMemoryStreamUnderTest : public CStreamUnderTest
{
public:
    explicit CMemoryStreamUnderTest(const std::vector<uint8_t>& bytes)
        : m_bytes(bytes)
    {
        // Points into the member, not the parameter: the tests pass a temporary from Counting that
        // is gone once the owner is made.
        m_stream.reset(new CPtrStream(m_bytes.data(), m_bytes.size()));
    }

private:
    std::vector<uint8_t> m_bytes;
};

class CFileStreamUnderTest : public CStreamUnderTest
{
public:
    explicit CFileStreamUnderTest(const std::vector<uint8_t>& bytes)
        : m_file(bytes)
    {
        // m_file is built before this body runs, so the file already exists with its content.
        // Binary mode matters on Windows, where text mode would take the byte 0x1A, present in
        // Counting(100), for the end of the file.
        m_stream.reset(new CStdStream(m_file.Path(), "rb"));
    }
    ~CFileStreamUnderTest() override { m_stream.reset(); } // close before the file is removed

private:
    CTempFile m_file;
};

// One row of the parameter table: how to make a stream over given bytes, and the answers in which
// the two kinds differ. Every StreamKindTest reads its row through GetParam().
struct StreamKind
{
    const char* name;
    // Builds a fresh owner for each call, so no position or end flag carries over from one test to
    // the next.
    std::function<std::unique_ptr<CStreamUnderTest>(const std::vector<uint8_t>&)> make;
    uint64_t positionAfterSeek5FromEnd; // of a 100-byte stream
    bool endAfterShortRead;             // end indicator right after a read cut short
    bool readAtEndThrows;               // false: returns 0 and sets the end flag
};

// Seeking 5 past the end of 100 bytes stops the memory stream at 100 but takes the file stream to
// 105. After a read cut short, the memory stream does not report the end yet and its next read
// returns 0; the file stream reports it at once and its next read throws.
const StreamKind Kinds[] = {
    {"PtrStream",
     [](const std::vector<uint8_t>& b) { return std::unique_ptr<CStreamUnderTest>(new CMemoryStreamUnderTest(b)); },
     100, false, false},
    {"StdStream",
     [](const std::vector<uint8_t>& b) { return std::unique_ptr<CStreamUnderTest>(new CFileStreamUnderTest(b)); }, 105,
     true, true},
};

class StreamKindTest : public ::testing::TestWithParam<StreamKind>
{
};

// Names the instances after the table row, as in
// Kinds/StreamKindTest.SeekFiveFromTheEnd/StdStream. GoogleTest wants these names unique and free
// of spaces and punctuation, which limits what a new row may be called.
std::string KindName(const ::testing::TestParamInfo<StreamKind>& info)
{
    return info.param.name;
}

TEST_P(StreamKindTest, LengthsLeaveThePositionAlone)
{
    auto owner = GetParam().make(Counting(100));
    CStream& stream = owner->Stream();
    EXPECT_EQ(stream.GetLength(), 100u);
    EXPECT_EQ(stream.Tell(), 0u);

    uint8_t buffer[10];
    ASSERT_EQ(stream.Read(buffer, 10), 10u);
    EXPECT_EQ(stream.GetRemainingLength(), 90u);
    EXPECT_EQ(stream.Tell(), 10u);
    EXPECT_EQ(stream.GetLength(), 100u);
    EXPECT_EQ(stream.Tell(), 10u);
    // Reads on to check the real position and not just what Tell reports: after ten bytes the next
    // one must be 10, even though both length queries ran in between.
    ASSERT_EQ(stream.Read(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], 10);
}

TEST_P(StreamKindTest, OriginsMeanStartEndAndCurrent)
{
    struct Step
    {
        int64_t offset;
        int origin; // raw value: 0 start, 1 end, 2 current
        uint64_t position;
    };
    // Offsets from the current position build on the step before: 40, then 40 - 15 = 25, then 25 +
    // 5 = 30. Inserting or reordering steps changes the expected positions after them.
    const Step steps[] = {
        {40, 0, 40}, {-15, 2, 25}, {5, 2, 30}, {0, 1, 100}, {-100, 2, 0}, {99, 0, 99}, {-99, 2, 0},
    };
    auto owner = GetParam().make(Counting(100));
    CStream& stream = owner->Stream();
    for (const Step& step : steps)
    {
        // The cast from a raw number pins the numeric values of the enumerators, which the named
        // constants alone would not.
        stream.Seek(step.offset, static_cast<Framework::SeekOrigin>(step.origin));
        EXPECT_EQ(stream.Tell(), step.position) << "offset " << step.offset << " origin " << step.origin;
        // At 100 there is no byte left to read, so the content check is skipped there.
        if (step.position < 100)
        {
            uint8_t byte = 0xEE;
            ASSERT_EQ(stream.Read(&byte, 1), 1u);
            EXPECT_EQ(byte, step.position);
            // Undoes the one-byte read so that the next relative step starts from the position in
            // the table.
            stream.Seek(-1, SeekCurrent);
        }
    }
}

TEST_P(StreamKindTest, SeekFiveFromTheEnd)
{
    auto owner = GetParam().make(Counting(100));
    owner->Stream().Seek(5, SeekEnd);
    EXPECT_EQ(owner->Stream().Tell(), GetParam().positionAfterSeek5FromEnd);
}

TEST_P(StreamKindTest, ShortReadThenTheEnd)
{
    auto owner = GetParam().make(Counting(60));
    CStream& stream = owner->Stream();
    // The filler 0xEE does not occur in Counting(60), so finding it at index 60 shows that nothing
    // was written past the bytes delivered.
    std::vector<uint8_t> buffer(100, 0xEE);
    ASSERT_EQ(stream.Read(buffer.data(), 100), 60u);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + 60), Counting(60));
    EXPECT_EQ(buffer[60], 0xEE);
    EXPECT_EQ(stream.IsEOF(), GetParam().endAfterShortRead);

    if (GetParam().readAtEndThrows)
    {
        // Caught by hand instead of with EXPECT_THROW, because the message is checked as well as
        // the type.
        try
        {
            stream.Read(buffer.data(), 1);
            ADD_FAILURE() << "read after the end did not throw";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "Can't read after end of file.");
        }
    }
    else
    {
        EXPECT_EQ(stream.Read(buffer.data(), 1), 0u);
    }
    EXPECT_TRUE(stream.IsEOF());

    // A seek clears the end, and the stream reads again.
    stream.Seek(58, SeekBegin);
    EXPECT_FALSE(stream.IsEOF());
    // Ten bytes are asked for at 58 of 60, so two arrive.
    ASSERT_EQ(stream.Read(buffer.data(), 10), 2u);
    EXPECT_EQ(buffer[0], 58);
    EXPECT_EQ(buffer[1], 59);
}

TEST_P(StreamKindTest, LengthQueriesClearTheEnd)
{
    auto owner = GetParam().make(Counting(8));
    CStream& stream = owner->Stream();
    uint8_t buffer[16];
    stream.Read(buffer, sizeof(buffer));
    // The first read, 8 of 16 bytes, does not set the end flag on the memory stream; this second
    // one does. On the file stream it throws, which is expected here and therefore swallowed.
    try
    {
        stream.Read(buffer, sizeof(buffer));
    }
    catch (const std::runtime_error&)
    {
    }
    ASSERT_TRUE(stream.IsEOF());
    EXPECT_EQ(stream.GetRemainingLength(), 0u);
    // Asking for the length drops the end flag although the position is still at the end, so a
    // loop that tests IsEOF must not query lengths between the read and the test.
    EXPECT_FALSE(stream.IsEOF());
}

INSTANTIATE_TEST_SUITE_P(Kinds, StreamKindTest, ::testing::ValuesIn(Kinds), KindName);

// The flag depends on where a read starts, not on whether it gets all it asked for: 20 bytes from
// 50 deliver 10 and leave it clear, while zero bytes from 60 set it.
TEST(PtrStream, EndFlagRules)
{
    const std::vector<uint8_t> block = Counting(60);
    struct Case
    {
        const char* what;
        uint64_t position; // set with SeekBegin
        uint64_t count;
        uint64_t result;
        bool end;
    };
    // In the last row position plus count wraps to 7, which is below 60, so a bounds check that
    // added the two would wrongly let the read through.
    const Case cases[] = {
        {"zero bytes at the end", 60, 0, 0, true},
        {"zero bytes inside", 10, 0, 0, false},
        {"cut short by the end", 50, 20, 10, false},
        {"exactly to the end", 0, 60, 60, false},
        {"at the end", 60, 1, 0, true},
        {"past the end", 61, 1, 0, true},
        {"far past the end", UINT64_MAX, 8, 0, true},
    };
    for (const Case& c : cases)
    {
        CPtrStream stream(block.data(), block.size());
        // UINT64_MAX becomes -1 in the cast and must come back as UINT64_MAX from Tell.
        stream.Seek(static_cast<int64_t>(c.position), SeekBegin);
        // Four bytes larger than the block, so even the full read of 60 leaves filler to check.
        std::vector<uint8_t> buffer(64, 0xEE);
        EXPECT_EQ(stream.Read(buffer.data(), c.count), c.result) << c.what;
        EXPECT_EQ(stream.IsEOF(), c.end) << c.what;
        EXPECT_EQ(stream.Tell(), c.position + c.result) << c.what;
        for (std::size_t i = c.result; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0xEE) << c.what << ": byte " << i << " written";
    }
}

TEST(PtrStream, SeekCurrentWrapsAndOtherOriginsLeaveThePosition)
{
    const std::vector<uint8_t> block = Counting(10);
    CPtrStream stream(block.data(), block.size());
    // Position 0 minus 1 wraps to the largest 64-bit value; adding 3 then wraps back to 2. Neither
    // step is clamped to the block.
    stream.Seek(-1, SeekCurrent);
    EXPECT_EQ(stream.Tell(), UINT64_MAX);
    stream.Seek(3, SeekCurrent);
    EXPECT_EQ(stream.Tell(), 2u);
    uint8_t byte = 0;
    // Puts the stream at 10 with the end flag set, so that the seek with an unknown origin can be
    // seen to clear the flag and yet keep the position.
    stream.Seek(0, SeekEnd);
    stream.Read(&byte, 1);
    ASSERT_TRUE(stream.IsEOF());
    stream.Seek(4, static_cast<Framework::SeekOrigin>(7));
    EXPECT_EQ(stream.Tell(), 10u);
    EXPECT_FALSE(stream.IsEOF()) << "every seek clears the end flag";
}

TEST(PtrStream, WriteChangesNothing)
{
    std::vector<uint8_t> block = Counting(16);
    CPtrStream stream(block.data(), block.size());
    stream.Seek(4, SeekBegin);
    const uint8_t source[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    // A write is refused by returning 0, without an exception and without moving the position.
    EXPECT_EQ(stream.Write(source, sizeof(source)), 0u);
    EXPECT_EQ(stream.Tell(), 4u);
    EXPECT_EQ(block, Counting(16));
}

TEST(StdStream, MissingFileIsRefused)
{
    const std::vector<uint8_t> nothing;
    std::string missing;
    {
        // Borrows a path from a temporary file that is removed at the end of this scope, so the
        // name is well formed but nothing exists there.
        CTempFile file(nothing);
        missing = file.Path();
    }
    try
    {
        CStdStream stream(missing, "rb");
        FAIL() << "opened a file that does not exist";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Invalid file handle.");
    }
}

TEST(StdStream, WritesThroughTheModeGiven)
{
    CTempFile file(std::vector<uint8_t>{});
    {
        // The inner scope ends the writing stream before the same path is opened for reading.
        CStdStream out(file.Path(), "wb");
        const uint8_t bytes[3] = {7, 8, 9};
        EXPECT_EQ(out.Write(bytes, 3), 3u);
        out.Flush();
        EXPECT_EQ(out.GetLength(), 3u);
    }
    CStdStream in(file.Path(), "rb");
    uint8_t bytes[4] = {};
    ASSERT_EQ(in.Read(bytes, 4), 3u);
    EXPECT_EQ(bytes[2], 9);
}

// Positions past 4 GiB on a sparse file: the 64-bit seek and tell of each
// C runtime, not a 32-bit one that would wrap.
TEST(StdStream, PositionsBeyondFourGiB)
{
    // 5368709123, whose low 32 bits are 1073741827: a truncated offset would give a clearly
    // different position.
    const int64_t far = (int64_t(5) << 30) + 3;
    CTempFile file(std::vector<uint8_t>{});
    {
        CStdStream out(file.Path(), "wb");
        // Seeks far beyond the end of an empty file. The single byte written there makes the
        // length far + 1.
        out.Seek(far, SeekBegin);
        EXPECT_EQ(out.Tell(), uint64_t(far));
        const uint8_t mark = 0x5A;
        ASSERT_EQ(out.Write(&mark, 1), 1u);
    }
    CStdStream in(file.Path(), "rb");
    EXPECT_EQ(in.GetLength(), uint64_t(far) + 1);
    in.Seek(far, SeekBegin);
    uint8_t mark = 0;
    ASSERT_EQ(in.Read(&mark, 1), 1u);
    EXPECT_EQ(mark, 0x5A);
    // The read left the position at far + 1, so this goes back exactly to 0 and tests a large
    // negative offset as well.
    in.Seek(-int64_t(far) - 1, SeekCurrent);
    EXPECT_EQ(in.Tell(), 0u);
}

} // namespace
