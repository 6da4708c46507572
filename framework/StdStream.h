// Stream over a C runtime FILE, owned by the stream.
#pragma once

#include <cstdio>
#include <string>

#include "framework/Stream.h"

namespace Framework {

class CStdStream : public CStream
{
public:
    // Opens path with fopen under exactly this mode; throws
    // std::runtime_error("Invalid file handle.") when it cannot.
    CStdStream(const std::string& path, const char* mode);
    ~CStdStream() override;

    void Seek(int64_t offset, SeekOrigin origin) override;
    uint64_t Tell() override;
    // Throws std::runtime_error("Can't read after end of file.") when the
    // end-of-file or error indicator is already set; a Seek clears it.
    uint64_t Read(void* buffer, uint64_t count) override;
    uint64_t Write(const void* buffer, uint64_t count) override;
    bool IsEOF() override;
    void Flush() override;

private:
    FILE* m_file; // never null while the object exists
};

} // namespace Framework
