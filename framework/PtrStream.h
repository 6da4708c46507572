// Read-only stream over a block of memory that the caller owns.
#pragma once

#include <cstdint>

#include "framework/Stream.h"

namespace Framework {

class CPtrStream : public CStream
{
public:
    // The block must outlive the stream; it is never written or freed.
    CPtrStream(const void* data, uint64_t size);

    // Clears the end flag whatever the origin. SeekEnd ignores the offset;
    // SeekCurrent wraps around in 64 bits, so a negative offset moves back.
    void Seek(int64_t offset, SeekOrigin origin) override;
    uint64_t Tell() override;
    // At or past the end: copies nothing, sets the end flag, returns 0.
    // A read cut short by the end does not set the flag.
    uint64_t Read(void* buffer, uint64_t count) override;
    // Writes nothing and returns 0.
    uint64_t Write(const void* buffer, uint64_t count) override;
    bool IsEOF() override;

private:
    uint64_t m_position;
    uint64_t m_size;
    const uint8_t* m_data;
    bool m_end;
};

} // namespace Framework
