// For the tests of the tables: a file's bytes kept with the ELF view that
// reads them, and texts as ASCII.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "tests/common/Fixtures.h"

namespace TestSupport {

struct OpenedElf
{
    std::vector<uint8_t> bytes;
    std::unique_ptr<CELF> elf;

    explicit OpenedElf(std::vector<uint8_t> image)
        : bytes(std::move(image))
        , elf(new CELF(bytes.data(), bytes.size()))
    {
    }
    // A built fixture, by name.
    explicit OpenedElf(const std::string& fixture)
        : OpenedElf(ReadFileBytes(FixturePath(fixture)))
    {
    }
};

// Every character above 0x7F as '?': the names in the test files are ASCII,
// so a '?' shows a text that went wrong.
inline std::string AsciiText(const std::wstring& text)
{
    std::string ascii;
    for (wchar_t c : text)
        ascii += c < 0x80 ? static_cast<char>(c) : '?';
    return ascii;
}

} // namespace TestSupport
