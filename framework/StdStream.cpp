// Only the 64-bit seek and tell differ between the C runtimes.
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64
#endif

#include "framework/StdStream.h"

#include <stdexcept>
#include <sys/types.h>

namespace Framework {

namespace {

int SeekFile(FILE* file, int64_t offset, int whence)
{
#ifdef _WIN32
    return _fseeki64(file, offset, whence);
#else
    static_assert(sizeof(off_t) == 8, "fseeko needs a 64-bit off_t");
    return fseeko(file, static_cast<off_t>(offset), whence);
#endif
}

int64_t TellFile(FILE* file)
{
#ifdef _WIN32
    return _ftelli64(file);
#else
    return static_cast<int64_t>(ftello(file));
#endif
}

} // namespace

CStdStream::CStdStream(const std::string& path, const char* mode)
    : m_file(std::fopen(path.c_str(), mode))
{
    if (m_file == nullptr)
        throw std::runtime_error("Invalid file handle.");
}

CStdStream::~CStdStream()
{
    std::fclose(m_file);
}

void CStdStream::Seek(int64_t offset, SeekOrigin origin)
{
    int whence;
    switch (origin)
    {
    case SeekBegin:
        whence = SEEK_SET;
        break;
    case SeekEnd:
        whence = SEEK_END;
        break;
    case SeekCurrent:
        whence = SEEK_CUR;
        break;
    default:
        whence = static_cast<int>(origin);
        break;
    }
    // A successful seek must clear the end-of-file indicator; the 32-bit
    // Windows runtime's _fseeki64 (built on fsetpos) leaves it set, so clear
    // it here. The error indicator is kept: clearerr runs only without one.
    if (SeekFile(m_file, offset, whence) == 0 && !std::ferror(m_file))
        std::clearerr(m_file);
}

uint64_t CStdStream::Tell()
{
    return static_cast<uint64_t>(TellFile(m_file));
}

uint64_t CStdStream::Read(void* buffer, uint64_t count)
{
    if (std::feof(m_file) || std::ferror(m_file))
        throw std::runtime_error("Can't read after end of file.");
    // fread takes a size_t: read a count beyond it in pieces rather than
    // let the number wrap on a 32-bit build.
    uint64_t total = 0;
    uint8_t* destination = static_cast<uint8_t*>(buffer);
    while (total < count)
    {
        const uint64_t left = count - total;
        const std::size_t piece = left > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(left);
        const std::size_t got = std::fread(destination + total, 1, piece, m_file);
        total += got;
        if (got < piece)
            break;
    }
    return total;
}

uint64_t CStdStream::Write(const void* buffer, uint64_t count)
{
    uint64_t total = 0;
    const uint8_t* source = static_cast<const uint8_t*>(buffer);
    while (total < count)
    {
        const uint64_t left = count - total;
        const std::size_t piece = left > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(left);
        const std::size_t put = std::fwrite(source + total, 1, piece, m_file);
        total += put;
        if (put < piece)
            break;
    }
    return total;
}

bool CStdStream::IsEOF()
{
    return std::feof(m_file) != 0;
}

void CStdStream::Flush()
{
    std::fflush(m_file);
}

} // namespace Framework
