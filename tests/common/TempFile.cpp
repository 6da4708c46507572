#include "tests/common/TempFile.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

CTempFile::CTempFile(const std::vector<uint8_t>& contents)
{
    std::random_device random;
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("zentrel-elf-tests-" + std::to_string(random()) + "-" + std::to_string(random()) + ".bin");
    m_path = path.string();
    FILE* file = std::fopen(m_path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot create " + m_path);
    const bool written = contents.empty() || std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    if (std::fclose(file) != 0 || !written)
        throw std::runtime_error("cannot write " + m_path);
}

CTempFile::~CTempFile()
{
    std::remove(m_path.c_str());
}
