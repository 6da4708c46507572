#include "elf/ElfFile.h"

#include <cstdint>
#include <limits>
#include <new>

namespace {

// The largest array new[] can be asked for (PTRDIFF_MAX, below SIZE_MAX);
// a longer file cannot be held and must not be cut down to a smaller buffer.
constexpr uint64_t MaxBuffer = static_cast<uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());

} // namespace

CElfFileContainer::CElfFileContainer(Framework::CStream& stream)
    : m_length(0)
{
    const uint64_t length = stream.GetLength();
    if (length > MaxBuffer)
        throw std::bad_alloc();
    m_data.reset(new uint8_t[static_cast<std::size_t>(length)]);
    const uint64_t read = stream.Read(m_data.get(), length);
    // Bytes the stream did not deliver are not part of the file.
    m_length = static_cast<std::size_t>(read < length ? read : length);
}

CElfFileContainer::~CElfFileContainer()
{
}

const uint8_t* CElfFileContainer::GetFileData() const
{
    return m_data.get();
}

std::size_t CElfFileContainer::GetFileDataLength() const
{
    return m_length;
}

CElfFile::CElfFile(Framework::CStream& stream)
    : CElfFileContainer(stream)
    , CELF(GetFileData(), GetFileDataLength())
{
}

CElfFile::~CElfFile()
{
}
