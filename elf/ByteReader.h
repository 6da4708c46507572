// The one reader of the file's bytes for every decoder: a bounded
// little-endian cursor over a run of bytes, in the manner of LLVM's
// DataExtractor::Cursor. A read checks that its bytes lie inside the run
// (offsets and sizes are compared, never added, so nothing wraps), returns
// them and moves past them. A read that does not fit returns 0 (or nothing),
// leaves the cursor where it was and marks it failed; every read after that
// fails too, so that one look at Good() after a record covers all its fields.
#pragma once

#include <cstddef>
#include <cstdint>

// A run of bytes inside the image; empty (null, 0) when there are none.
struct CByteRange
{
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    // The run stops at a bound on its length (CELF::MaxStringLength), not
    // where its data ends: whoever shows it marks the cut with "...".
    bool cut = false;

    bool empty() const { return size == 0; }
};

// How a LEB128 number ended: whole, at the end of the run before its last
// byte, or with more bits than 64 (the low ones kept), as readelf tells them.
enum LebStatus
{
    LebWhole = 0,
    LebEnded = 1,
    LebOverflow = 2
};

class CByteReader
{
public:
    CByteReader() = default;
    CByteReader(const uint8_t* data, uint64_t size)
        : m_data(data)
        , m_size(data != nullptr ? size : 0)
    {
    }
    explicit CByteReader(const CByteRange& range)
        : CByteReader(range.data, range.size)
    {
    }

    // True when size bytes at offset lie inside a run of length bytes.
    static bool Fits(uint64_t length, uint64_t offset, uint64_t size)
    {
        return offset <= length && size <= length - offset;
    }
    bool Fits(uint64_t offset, uint64_t size) const { return Fits(m_size, offset, size); }

    const uint8_t* GetData() const { return m_data; }
    uint64_t GetSize() const { return m_size; }
    uint64_t GetOffset() const { return m_offset; }
    uint64_t GetRemaining() const { return m_size - m_offset; }
    // No read has failed.
    bool Good() const { return m_good; }
    bool AtEnd() const { return m_offset == m_size; }

    // To offset (at most the size) or count bytes on; false, and failed,
    // when that lies past the end.
    bool Seek(uint64_t offset)
    {
        if (!m_good || offset > m_size)
        {
            m_good = false;
            return false;
        }
        m_offset = offset;
        return true;
    }
    bool Skip(uint64_t count) { return Take(count) != nullptr || (m_good && count == 0); }
    // A cursor at offset of the same run, good when offset lies inside it
    // (the end included); this one does not move.
    CByteReader At(uint64_t offset) const
    {
        CByteReader reader(m_data, m_size);
        reader.Seek(offset);
        return reader;
    }

    // Inline: decoders read a field or two per row, millions of rows.
    uint8_t Read8()
    {
        const uint8_t* at = Take(1);
        return at != nullptr ? at[0] : 0;
    }
    uint16_t Read16()
    {
        const uint8_t* at = Take(2);
        return at != nullptr ? static_cast<uint16_t>(at[0] | at[1] << 8) : 0;
    }
    uint32_t Read32()
    {
        const uint8_t* at = Take(4);
        if (at == nullptr)
            return 0;
        return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
               static_cast<uint32_t>(at[3]) << 24;
    }
    uint64_t Read64();
    // Big-endian, for the one header that writes its size so (".zdebug").
    uint64_t ReadBig64();

    // A ULEB128 or SLEB128 number. Without a status, one that runs past the
    // end or past 64 bits fails the cursor (which stays where it was). With
    // one, as readelf reads it: the bits that fit are kept, the number may
    // end at the end of the run (the cursor then stands there), the status
    // says which, and the cursor does not fail.
    uint64_t ReadUleb128();
    uint64_t ReadUleb128(int& status);
    int64_t ReadSleb128();
    int64_t ReadSleb128(int& status);

    // The bytes up to the next NUL, which is read too; a run with no NUL
    // before its end fails (and gives nothing).
    CByteRange ReadString();
    // count bytes, in place.
    CByteRange ReadBytes(uint64_t count);

private:
    // The size bytes at the offset, moved past; null and failed when they do
    // not fit.
    const uint8_t* Take(uint64_t size)
    {
        if (!m_good || !Fits(m_offset, size) || m_data == nullptr)
        {
            m_good = false;
            return nullptr;
        }
        const uint8_t* at = m_data + m_offset;
        m_offset += size;
        return at;
    }
    uint64_t ReadLeb(bool isSigned, int* status);

    const uint8_t* m_data = nullptr;
    uint64_t m_size = 0;
    uint64_t m_offset = 0;
    bool m_good = true;
};
