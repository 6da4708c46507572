/*
 * Serves reads from a caller's memory block through a position that Seek moves without a range
 * check and that Read checks before it copies.
 */
#include "framework/PtrStream.h"

#include <cstring>

namespace Framework {

CPtrStream::CPtrStream(const void* data, uint64_t size)
    : m_position(0)
    , m_size(size)
    , m_data(static_cast<const uint8_t*>(data))
    , m_end(false)
{
}

void CPtrStream::Seek(int64_t offset, SeekOrigin origin)
{
    m_end = false;
    switch (origin)
    {
    case SeekBegin:
        m_position = static_cast<uint64_t>(offset);
        break;
    case SeekEnd:
        m_position = m_size;
        break;
    case SeekCurrent:
        m_position += static_cast<uint64_t>(offset);
        break;
    default:
        break;
    }
}

uint64_t CPtrStream::Tell()
{
    return m_position;
}

uint64_t CPtrStream::Read(void* buffer, uint64_t count)
{
    // A position moved past the end (SeekBegin, SeekCurrent) counts as the end.
    if (m_position >= m_size)
    {
        m_end = true;
        return 0;
    }
    // Can't wrap below zero, because m_position is under m_size here. With size 10 and position 8,
    // a count of 5 is cut to 2.
    const uint64_t left = m_size - m_position;
    if (count > left)
        count = left;
    if (count != 0)
        std::memcpy(buffer, m_data + m_position, static_cast<std::size_t>(count));
    // Moves by the cut count, so a Read never carries the position past m_size.
    m_position += count;
    return count;
}

uint64_t CPtrStream::Write(const void*, uint64_t)
{
    return 0;
}

bool CPtrStream::IsEOF()
{
    return m_end;
}

} // namespace Framework
