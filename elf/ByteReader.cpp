/*
 * Builds the reads that are too long to be inline: 64-bit words, LEB128 numbers, strings and
 * counted blocks. Reads of a known length go through Take, which checks the bounds and moves the
 * cursor in one step. The LEB128 and string reads look for their own end first and move the cursor
 * once they have found it.
 */
#include "elf/ByteReader.h"

#include <cstring>

uint64_t CByteReader::Read64()
{
    const uint8_t* at = Take(8);
    uint64_t value = 0;
    // A failed Take gives null, which ends the loop before its first pass, so the result is 0.
    for (int i = 7; at != nullptr && i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

uint64_t CByteReader::ReadBig64()
{
    const uint8_t* at = Take(8);
    uint64_t value = 0;
    for (int i = 0; at != nullptr && i < 8; ++i)
        value = value << 8 | at[i];
    return value;
}

// readelf's read_leb128: the bits past 64 that a number cannot hold (of a
// negative signed one, those that are not all ones) make it overflow.
uint64_t CByteReader::ReadLeb(bool isSigned, int* status)
{
    uint64_t value = 0;
    unsigned shift = 0;
    int result = LebEnded;
    uint64_t at = m_offset;
    uint8_t byte = 0;
    while (m_good && at < m_size)
    {
        byte = m_data[at++];
        uint8_t lost, mask;
        if (shift < 64)
        {
            value |= static_cast<uint64_t>(byte & 0x7F) << shift;
            lost = static_cast<uint8_t>(byte ^ (value >> shift));
            // The mask has the bits of this group that are shifted out. It is 0 up to shift 56; at
            // shift 63 one bit still fits, and the mask is 0x7F ^ 1 = 0x7E.
            mask = static_cast<uint8_t>(0x7F ^ ((uint64_t(0x7F) << shift) >> shift));
            shift += 7;
        }
        else
        {
            lost = byte;
            mask = 0x7F;
        }
        if ((lost & mask) != (isSigned && static_cast<int64_t>(value) < 0 ? mask : 0))
            result |= LebOverflow;
        if ((byte & 0x80) == 0)
        {
            result &= ~LebEnded;
            // Bit 6 of the last byte is the sign: a lone 0x7F gives 0x7F at shift 7, and the ones
            // from bit 7 up make it -1.
            if (isSigned && shift < 64 && (byte & 0x40) != 0)
                value |= ~uint64_t(0) << shift;
            break;
        }
    }
    if (status != nullptr)
    {
        *status = result;
        m_offset = m_good ? at : m_offset;
        return value;
    }
    if (result != LebWhole)
    {
        m_good = false;
        return 0;
    }
    m_offset = at;
    return value;
}

uint64_t CByteReader::ReadUleb128()
{
    return ReadLeb(false, nullptr);
}

uint64_t CByteReader::ReadUleb128(int& status)
{
    return ReadLeb(false, &status);
}

int64_t CByteReader::ReadSleb128()
{
    return static_cast<int64_t>(ReadLeb(true, nullptr));
}

int64_t CByteReader::ReadSleb128(int& status)
{
    return static_cast<int64_t>(ReadLeb(true, &status));
}

CByteRange CByteReader::ReadString()
{
    CByteRange text;
    if (!m_good || m_data == nullptr)
    {
        m_good = false;
        return text;
    }
    const void* nul = std::memchr(m_data + m_offset, 0, static_cast<size_t>(m_size - m_offset));
    if (nul == nullptr)
    {
        m_good = false;
        return text;
    }
    const uint64_t length = static_cast<const uint8_t*>(nul) - (m_data + m_offset);
    // An empty string has size 0 but a data pointer that is not null, unlike a failed read.
    text.data = m_data + m_offset;
    text.size = static_cast<uint32_t>(length);
    m_offset += length + 1;
    return text;
}

CByteRange CByteReader::ReadBytes(uint64_t count)
{
    CByteRange bytes;
    // CByteRange holds a 32-bit size, so a larger count fails before the cursor moves.
    if (count > 0xFFFFFFFFu)
    {
        m_good = false;
        return bytes;
    }
    bytes.data = Take(count);
    bytes.size = bytes.data != nullptr ? static_cast<uint32_t>(count) : 0;
    return bytes;
}
