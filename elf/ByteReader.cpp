#include "elf/ByteReader.h"

#include <cstring>

#include "elf/Elf.h"

CByteReader::CByteReader(const uint8_t* data, uint64_t size)
    : m_data(data)
    , m_size(data != nullptr ? size : 0)
{
}

CByteReader::CByteReader(const CByteRange& range)
    : CByteReader(range.data, range.size)
{
}

bool CByteReader::Seek(uint64_t offset)
{
    if (!m_good || offset > m_size)
    {
        m_good = false;
        return false;
    }
    m_offset = offset;
    return true;
}

bool CByteReader::Skip(uint64_t count)
{
    return Take(count) != nullptr || (m_good && count == 0);
}

CByteReader CByteReader::At(uint64_t offset) const
{
    CByteReader reader(m_data, m_size);
    reader.Seek(offset);
    return reader;
}

const uint8_t* CByteReader::Take(uint64_t size)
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

uint8_t CByteReader::Read8()
{
    const uint8_t* at = Take(1);
    return at != nullptr ? at[0] : 0;
}

uint16_t CByteReader::Read16()
{
    const uint8_t* at = Take(2);
    return at != nullptr ? static_cast<uint16_t>(at[0] | at[1] << 8) : 0;
}

uint32_t CByteReader::Read32()
{
    const uint8_t* at = Take(4);
    if (at == nullptr)
        return 0;
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

uint64_t CByteReader::Read64()
{
    const uint8_t* at = Take(8);
    uint64_t value = 0;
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
    text.data = m_data + m_offset;
    text.size = static_cast<uint32_t>(length);
    m_offset += length + 1;
    return text;
}

CByteRange CByteReader::ReadBytes(uint64_t count)
{
    CByteRange bytes;
    if (count > 0xFFFFFFFFu)
    {
        m_good = false;
        return bytes;
    }
    bytes.data = Take(count);
    bytes.size = bytes.data != nullptr ? static_cast<uint32_t>(count) : 0;
    return bytes;
}
