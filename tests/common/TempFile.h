// Temporary files for the tests: a folder of its own under the system's
// temporary folder, removed with all that was written into it when the object
// goes, and the shorthand for a single file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class CTempFolder
{
public:
    // The folder is NAME and this process's id, so that test programs that run
    // at the same time keep apart ("zentrel-app-names 1234").
    explicit CTempFolder(const std::filesystem::path& name);
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::wstring& Path() const { return m_path; }
    // Writes name (a file, or a path into a subfolder that exists) and returns
    // its full path.
    std::wstring Write(const std::filesystem::path& name, const std::vector<uint8_t>& bytes);
    std::wstring MakeFolder(const std::filesystem::path& name);

private:
    std::wstring m_path;
};

// A temporary file with given contents, removed again by the destructor.
class CTempFile
{
public:
    explicit CTempFile(const std::vector<uint8_t>& contents);
    CTempFile(const CTempFile&) = delete;
    CTempFile& operator=(const CTempFile&) = delete;

    // Narrow path the C runtime opens (a Windows path under Wine).
    const std::string& Path() const { return m_path; }

private:
    CTempFolder m_folder;
    std::string m_path;
};
