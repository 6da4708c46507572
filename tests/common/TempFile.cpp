/*
 * Creates folders and files for tests and deletes them when their owner goes. A folder's name
 * joins the caller's name and the process id, and CTempFile adds a running number so that its
 * files never share a folder within one process.
 */
#include "tests/common/TempFile.h"

#include <atomic>
#include <fstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

unsigned long ProcessId()
{
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

// Each file of its own folder: several live at once in one test program.
std::filesystem::path NextFileFolderName()
{
    static std::atomic<unsigned> count{0};
    return "zentrel-temp-" + std::to_string(count++);
}

} // namespace

CTempFolder::CTempFolder(const std::filesystem::path& name)
{
    std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    path += " " + std::to_string(ProcessId());
    std::filesystem::create_directories(path);
    m_path = path.wstring();
}

CTempFolder::~CTempFolder()
{
    // With an error code, a failed removal is ignored; an exception leaving a destructor would end
    // the program.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(m_path), ignored);
}

std::wstring CTempFolder::MakeFolder(const std::filesystem::path& name)
{
    const std::filesystem::path path = std::filesystem::path(m_path) / name;
    std::filesystem::create_directory(path);
    return path.wstring();
}

std::wstring CTempFolder::Write(const std::filesystem::path& name, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path path = std::filesystem::path(m_path) / name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        throw std::runtime_error("cannot create " + path.string());
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the check below also catches a write that fails
    // late.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
    return path.wstring();
}

// m_folder is declared first and so exists before m_path writes into it. If that write throws,
// m_folder's destructor still removes the folder.
CTempFile::CTempFile(const std::vector<uint8_t>& contents)
    : m_folder(NextFileFolderName())
    , m_path(std::filesystem::path(m_folder.Write("contents.bin", contents)).string())
{
}
