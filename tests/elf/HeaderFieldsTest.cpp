// The ELF header's fields against readelf -h on byte-built headers: the Flags
// line of every machine that decodes its flags, over chosen and pseudo-random
// values; OS/ABI bytes that depend on the machine; the counts that the first
// section header holds; PIE and shared objects; the interpreter.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "elf/Elf.h"
#include "elf/HeaderFields.h"
#include "elf/MachineNames.h"
#include "tests/common/ReadelfTables.h"
#include "tests/common/TempFile.h"

using namespace TestSupport;

namespace {

using Bytes = std::vector<uint8_t>;

// Least significant byte first: Put16(bytes, 40, 52) stores 52, then 0. The vector must already
// reach past the last byte written, since indexing does not grow it; callers resize first.
void Put16(Bytes& bytes, size_t at, uint32_t value)
{
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(Bytes& bytes, size_t at, uint32_t value)
{
    for (unsigned i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A header alone: no segments, no sections.
Bytes Header(uint16_t machine, uint32_t flags, uint8_t osabi = 0, uint16_t type = 1)
{
    // 52 bytes is the size of a 32-bit ELF header. The zero fill leaves the table offsets and
    // counts at zero, and Laid fills them in later.
    Bytes bytes(52, 0);
    // After the magic come class 1 (32-bit), data 1 (little-endian) and version 1. The data byte
    // has to agree with the byte order of Put16 and Put32.
    const uint8_t ident[] = {0x7F, 'E', 'L', 'F', 1, 1, 1};
    std::memcpy(bytes.data(), ident, sizeof ident);
    bytes[7] = osabi;
    Put16(bytes, 16, type);
    Put16(bytes, 18, machine);
    Put32(bytes, 20, 1);
    Put32(bytes, 36, flags);
    // The sizes of the ELF header, a program header and a section header. Laid places its tables
    // by the same sizes: 52 + 40 = 92 and 92 + 32 = 124.
    Put16(bytes, 40, 52);
    Put16(bytes, 42, 32);
    Put16(bytes, 46, 40);
    return bytes;
}

// readelf's value of the FIELD line of each file, in order.
std::vector<std::string> ReadelfField(const std::vector<std::string>& paths, const std::string& field)
{
    // A file whose output lacks the line adds no value, which would shift those after it, so
    // callers check the number of values before they pair them by index.
    std::string all;
    for (const std::string& path : paths)
        all += RunReadelf("-h -W", path);
    std::vector<std::string> values;
    std::istringstream in(all);
    const std::string label = "  " + field + ":";
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, label.size(), label) == 0)
            values.push_back(line.substr(line.find_first_not_of(' ', label.size())));
    return values;
}

// Yields "(none)" when no field has the name; the interpreter tests rely on that marker.
std::string Field(const Bytes& bytes, const std::string& name)
{
    const CELF elf(bytes.data(), bytes.size());
    for (const HeaderField& field : DecodeHeaderFields(elf))
        if (name == field.name)
            return field.value;
    return "(none)";
}

std::string FileName(unsigned index)
{
    return std::to_string(index) + ".elf";
}

// Every single bit, pseudo-random values and, for ARM, each EABI version
// with each bit and with random low bits.
std::vector<uint32_t> FlagValues(uint16_t machine)
{
    std::vector<uint32_t> values = {0,          0x5000400,  0x5000200, 0x5000600, 0x50001007, 0x70001005, 0x00815000,
                                    0x00FF0000, 0x0E000000, 0x85,      0x64,      0x7F,       0x1E};
    // Seeding with the machine number gives the same values on every run, so a failure can be
    // repeated.
    std::mt19937 random(machine);
    for (unsigned bit = 0; bit < 32; ++bit)
        values.push_back(1u << bit);
    for (unsigned i = 0; i < 40; ++i)
        values.push_back(static_cast<uint32_t>(random()));
    // The version goes in the top byte: version 5 with bit 10 gives 0x05000400. This adds 7 * (24
    // + 6) = 210 values to the 85 that other machines get.
    if (machine == 40)
        for (uint32_t version = 0; version <= 6; ++version)
        {
            for (unsigned bit = 0; bit < 24; ++bit)
                values.push_back(version << 24 | 1u << bit);
            // The mask keeps the random bits out of the version byte.
            for (unsigned i = 0; i < 6; ++i)
                values.push_back(version << 24 | (static_cast<uint32_t>(random()) & 0xFFFFFF));
        }
    return values;
}

TEST(HeaderFields, FlagsAsReadelfDecodesThemForEveryMachineThatDoes)
{
    CTempFolder folder(L"zentrel-header-flags");
    for (uint16_t machine :
         {40, 83, 8, 10, 243, 3, 106, 20, 21, 43, 22, 0xA390, 92, 75, 221, 197, 173, 140, 220, 258, 88, 0x9041, 62})
    {
        std::vector<std::string> paths;
        std::vector<std::string> shown;
        for (uint32_t value : FlagValues(machine))
        {
            const Bytes bytes = Header(machine, value);
            // The file is named by the count before the push, so file i belongs to shown[i]. Names
            // start again at 0.elf for each machine, so readelf has to run before the next
            // machine's files are written.
            paths.push_back(std::filesystem::path(folder.Write(FileName(paths.size()), bytes)).string());
            shown.push_back(Field(bytes, "Flags"));
        }
        const std::vector<std::string> expected = ReadelfField(paths, "Flags");
        // Stops the test here on a mismatch, as the loop below indexes both vectors with one
        // counter.
        ASSERT_EQ(expected.size(), shown.size());
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(expected[i], shown[i]) << "machine " << machine;
    }
}

TEST(HeaderFields, NamesOfMachinesOsAbisAndTypesAsReadelfWritesThem)
{
    struct Case
    {
        uint16_t machine;
        uint8_t osabi;
        uint16_t type;
    };
    std::vector<Case> cases;
    // The meaning of some bytes depends on the machine, so odd values go with machine 40 and even
    // ones with 140: 97 is tried with 40, 64 with 140.
    for (unsigned osabi = 0; osabi < 256; osabi += 1)
        cases.push_back({static_cast<uint16_t>(osabi % 2 ? 40 : 140), static_cast<uint8_t>(osabi), 2});
    for (uint16_t machine : {0, 3, 40, 62, 83, 94, 243, 258, 259, 0x1059, 0x9026, 0xBEEF, 0xFFFF})
        cases.push_back({machine, 0, 1});
    // Includes both ends of the OS-specific range (0xFE00 to 0xFEFF) and of the processor-specific
    // one (0xFF00 to 0xFFFF). Types 1 and 2 occur in the cases above, type 3 in the layouts below.
    for (uint16_t type : {0, 4, 5, 0xFE00, 0xFEFF, 0xFF00, 0xFFFF})
        cases.push_back({3, 0, type});
    CTempFolder folder(L"zentrel-header-names");
    std::vector<std::string> paths;
    std::vector<Bytes> images;
    for (const Case& test : cases)
    {
        images.push_back(Header(test.machine, 0, test.osabi, test.type));
        paths.push_back(std::filesystem::path(folder.Write(FileName(paths.size()), images.back())).string());
    }
    for (const char* field : {"OS/ABI", "Machine", "Type"})
    {
        const std::vector<std::string> expected = ReadelfField(paths, field);
        ASSERT_EQ(expected.size(), images.size()) << field;
        for (size_t i = 0; i < images.size(); ++i)
            EXPECT_EQ(expected[i], Field(images[i], field)) << field << " of case " << i;
    }
}

// One section header (index 0) after the ELF header; a PT_DYNAMIC or
// PT_INTERP segment after that when asked.
struct Layout
{
    const char* name;
    uint16_t phnum;
    uint16_t shnum;
    uint16_t shstrndx;
    // ELF uses these when a header field cannot hold the number: shnum 0 defers to sh_size,
    // shstrndx 0xFFFF to sh_link, and phnum 0xFFFF to sh_info.
    uint32_t firstSize; // sh_size, sh_link and sh_info of section 0
    uint32_t firstLink;
    uint32_t firstInfo;
    uint16_t type;
    uint32_t segment; // 0, PT_DYNAMIC (2) or PT_INTERP (3)
    Bytes contents;   // the segment's bytes
};

// The file is the ELF header at 0, section header 0 at 52, then, if a segment is asked for, its
// program header at 92 and its contents at 124. Without a segment it ends at 92 and contents is
// ignored.
Bytes Laid(const Layout& layout)
{
    Bytes bytes = Header(3, 0, 0, layout.type);
    Put32(bytes, 32, 52); // e_shoff
    Put16(bytes, 44, layout.phnum);
    Put16(bytes, 48, layout.shnum);
    Put16(bytes, 50, layout.shstrndx);
    // Makes room for the section header before its fields are written; the rest of it stays zero.
    bytes.resize(92, 0);
    Put32(bytes, 52 + 20, layout.firstSize);
    Put32(bytes, 52 + 24, layout.firstLink);
    Put32(bytes, 52 + 28, layout.firstInfo);
    if (layout.segment != 0)
    {
        Put32(bytes, 28, 92); // e_phoff
        bytes.resize(124, 0);
        Put32(bytes, 92, layout.segment);
        // p_offset is at 92 + 4 and p_filesz at 92 + 16 = 108. NoInterpreterOutsideTheFile patches
        // these same two positions.
        Put32(bytes, 96, 124);
        Put32(bytes, 108, static_cast<uint32_t>(layout.contents.size()));
        // Nothing follows the contents, so the segment ends exactly where the file does.
        bytes.insert(bytes.end(), layout.contents.begin(), layout.contents.end());
    }
    return bytes;
}

// Two words make one 32-bit dynamic entry, tag then value, so Words({0, 0}) is a DT_NULL entry.
Bytes Words(std::initializer_list<uint32_t> words)
{
    Bytes bytes;
    for (uint32_t word : words)
        for (unsigned shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(word >> shift));
    return bytes;
}

TEST(HeaderFields, CountsTypesAndInterpreterAsReadelfShowsThem)
{
    // The NUL at index 10 ends the name before the segment ends, so the final 'x' must not appear
    // in it.
    const Bytes interpreter = {'/', 'l', 'i', 'b', '/', 'l', 'd', '.', 's', 'o', 0, 'x'};
    // In the PIE row, 0x08000001 contains the DF_1_PIE bit 0x08000000. The next two rows hold that
    // bit only where it must not count: after DT_NULL, or in a second DT_FLAGS_1.
    const Layout layouts[] = {
        {"plain", 0, 1, 0, 0, 0, 0, 1, 0, {}},
        {"section count in section 0", 0, 0, 0, 7, 0, 0, 1, 0, {}},
        {"name table index in section 0", 0, 3, 0xFFFF, 0, 2, 0, 1, 0, {}},
        {"name table index past the count", 0, 3, 5, 0, 0, 0, 1, 0, {}},
        {"segment count in section 0", 0xFFFF, 1, 0, 0, 0, 9, 1, 0, {}},
        {"segment count 0xFFFF, section 0 says 0", 0xFFFF, 1, 0, 0, 0, 0, 1, 0, {}},
        {"PIE", 1, 1, 0, 0, 0, 0, 3, 2, Words({0x6FFFFFFB, 0x08000001, 0, 0})},
        {"shared object: DF_1_PIE after DT_NULL", 1, 1, 0, 0, 0, 0, 3, 2, Words({0, 0, 0x6FFFFFFB, 0x08000000})},
        {"shared object: the first DT_FLAGS_1 decides", 1, 1, 0, 0, 0, 0, 3, 2,
         Words({0x6FFFFFFB, 1, 0x6FFFFFFB, 0x08000000, 0, 0})},
        {"interpreter", 1, 1, 0, 0, 0, 0, 2, 3, interpreter},
        {"interpreter without NUL", 1, 1, 0, 0, 0, 0, 2, 3, {'/', 'x'}},
    };
    CTempFolder folder(L"zentrel-header-counts");
    for (const Layout& layout : layouts)
    {
        SCOPED_TRACE(layout.name);
        const Bytes bytes = Laid(layout);
        // The same file name serves every layout, so both readelf runs for a layout belong inside
        // its iteration.
        const std::string path = std::filesystem::path(folder.Write("file.elf", bytes)).string();
        for (const char* field :
             {"Number of section headers", "Number of program headers", "Section header string table index", "Type"})
        {
            const std::vector<std::string> expected = ReadelfField({path}, field);
            ASSERT_EQ(1u, expected.size()) << field;
            EXPECT_EQ(expected[0], Field(bytes, field)) << field;
        }
        static const std::regex named(R"(\[Requesting program interpreter: (.*)\])");
        std::smatch match;
        const std::string segments = RunReadelf("-l -W", path);
        // Falls back to the marker that Field returns, so layouts without an interpreter compare
        // equal too.
        const std::string expected = std::regex_search(segments, match, named) ? match[1].str() : "(none)";
        EXPECT_EQ(expected, Field(bytes, "Interpreter"));
    }
}

// A PT_INTERP that leaves the file, or holds no bytes, names nothing.
TEST(HeaderFields, NoInterpreterOutsideTheFile)
{
    // Three bytes of contents make a file of 127 bytes. The expected result is fixed here rather
    // than taken from readelf.
    Layout layout = {"", 1, 1, 0, 0, 0, 0, 2, 3, {'/', 'x', 0}};
    Bytes past = Laid(layout);
    // 124 + 4 = 128, against a file of 127 bytes.
    Put32(past, 108, 4); // p_filesz one past the end
    EXPECT_EQ("(none)", Field(past, "Interpreter"));
    Bytes empty = Laid(layout);
    // The offset is still valid and the bytes are still there; only the size says the segment is
    // empty.
    Put32(empty, 108, 0);
    EXPECT_EQ("(none)", Field(empty, "Interpreter"));
    Bytes far = Laid(layout);
    // Here the start itself lies far past the end. With the size of 3 the sum is 0xFFFFFFF3, which
    // still fits in 32 bits.
    Put32(far, 96, 0xFFFFFFF0);
    EXPECT_EQ("(none)", Field(far, "Interpreter"));
}

} // namespace
