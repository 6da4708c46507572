// Paths of the built fixtures, the readelf report beside each, and
// whole-file reading.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/common/Readelf.h"

namespace TestSupport {

// Full path of a built fixture, e.g. FixturePath("hello.elf"); Windows
// programs get the "Z:" path Wine maps to the host folder.
std::string FixturePath(const std::string& name);
// Every ELF fixture that is built, each with NAME.readelf beside it.
std::vector<std::string> FixtureNames();
// The report kept beside a fixture: FixturePath(name + ".readelf").
ReadelfReport ReadFixtureReadelf(const std::string& fixtureName);
// The whole file; throws std::runtime_error when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// A text as a test name: every character but letters and digits becomes '_'
// ("hello.o" gives "hello_o").
std::string TestNameOf(const std::string& text);

} // namespace TestSupport
