// Abstract byte stream. Positions, lengths and counts are 64-bit.
#pragma once

#include <cstdint>

#include <boost/core/noncopyable.hpp>

namespace Framework {

// The library's own numbering; note that 1 is the end and 2 the current
// position, unlike the C runtime's SEEK_* values.
enum SeekOrigin
{
    SeekBegin = 0,
    SeekEnd = 1,
    SeekCurrent = 2,
};

class CStream : private boost::noncopyable
{
public:
    virtual ~CStream() {}

    // offset may be negative with SeekCurrent.
    virtual void Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual uint64_t Tell() = 0;
    // Returns the number of bytes read; fewer than count at the end.
    virtual uint64_t Read(void* buffer, uint64_t count) = 0;
    virtual uint64_t Write(const void* buffer, uint64_t count) = 0;
    virtual bool IsEOF() = 0;
    virtual void Flush() {}

    // Both leave the position where it was. The seek they make clears the
    // end flag (or the C runtime's end-of-file indicator) as a side effect.
    virtual uint64_t GetLength();
    virtual uint64_t GetRemainingLength();
};

} // namespace Framework
