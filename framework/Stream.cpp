/*
 * Measures a stream through its own virtual Seek and Tell, by going to the end and back.
 */
#include "framework/Stream.h"

namespace Framework {

uint64_t CStream::GetLength()
{
    const uint64_t position = Tell();
    Seek(0, SeekEnd);
    const uint64_t length = Tell();
    Seek(static_cast<int64_t>(position), SeekBegin);
    return length;
}

uint64_t CStream::GetRemainingLength()
{
    const uint64_t position = Tell();
    Seek(0, SeekEnd);
    const uint64_t length = Tell();
    Seek(static_cast<int64_t>(position), SeekBegin);
    // With length 100 and position 30 this gives 70.
    return length - position;
}

} // namespace Framework
