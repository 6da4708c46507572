// A temporary file with given contents, removed again by the destructor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CTempFile
{
public:
    explicit CTempFile(const std::vector<uint8_t>& contents);
    ~CTempFile();
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    // Narrow path the C runtime opens (a Windows path under Wine).
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
