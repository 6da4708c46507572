/*
 * Locates the built test fixtures through two compile-time macros, a folder and a comma-separated
 * name list, and loads them or their readelf reports. A file that fails to open or to read ends in
 * an exception carrying its path, so callers don't receive part of a file.
 */
#include "tests/common/Fixtures.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace TestSupport {

std::string FixturePath(const std::string& name)
{
    return std::string(ZENTREL_FIXTURE_DIR) + "/" + name;
}

// Different texts can give the same name: "a.o" and "a_o" both become "a_o".
std::string TestNameOf(const std::string& text)
{
    std::string name = text;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

std::vector<std::string> FixtureNames()
{
    std::vector<std::string> names;
    std::istringstream list(ZENTREL_FIXTURE_NAMES);
    std::string name;
    while (std::getline(list, name, ','))
    {
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}

ReadelfReport ReadFixtureReadelf(const std::string& fixtureName)
{
    return ReadReadelf(FixturePath(fixtureName + ".readelf"));
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        throw std::runtime_error("cannot open " + path);
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
    if (std::ferror(file.get()))
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

} // namespace TestSupport
