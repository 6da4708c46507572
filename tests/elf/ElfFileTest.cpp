// CElfFile: the container's buffer and length, what leaves the constructor,
// deletion through either base; then every fixture against readelf.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "elf/ElfFile.h"
#include "framework/PtrStream.h"
#include "framework/StdStream.h"
#include "tests/common/ElfBuilder.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Readelf.h"

using Framework::CPtrStream;
using Framework::CStdStream;
using TestSupport::Bytes;

namespace {

// A stream that claims a length and delivers only the bytes it has, or
// throws from Read.
class CClaimingStream : public Framework::CStream
{
public:
    // Keeps its own copy of the bytes, so a temporary may be passed. The claimed length is
    // independent of the number of bytes held, and nothing here checks one against the other.
    CClaimingStream(const Bytes& bytes, uint64_t claimed, bool failRead = false)
        : m_bytes(bytes)
        , m_claimed(claimed)
        , m_position(0)
        , m_failRead(failRead)
    {
    }
    void Seek(int64_t offset, Framework::SeekOrigin origin) override
    {
        // Seeking to the end goes to the claimed length and ignores the offset, so a caller that
        // measures the stream with Seek and Tell gets the claim. For a relative seek the unsigned
        // sum wraps, which lets a negative offset move backwards: 10 plus -4 gives 6.
        m_position = origin == Framework::SeekEnd     ? m_claimed
                     : origin == Framework::SeekBegin ? uint64_t(offset)
                                                      : m_position + uint64_t(offset);
    }
    uint64_t Tell() override { return m_position; }
    // Delivers what is left of the held bytes and reports that count. With 64 bytes held and the
    // position at 60, a request for 16 copies 4 and returns 4; at or beyond 64 it returns 0, even
    // if the claim is larger.
    uint64_t Read(void* buffer, uint64_t count) override
    {
        if (m_failRead)
            throw std::runtime_error("Can't read after end of file.");
        const uint64_t have = m_position < m_bytes.size() ? m_bytes.size() - m_position : 0;
        const uint64_t n = count < have ? count : have;
        // An empty vector's data() may be null, and memcpy doesn't allow a null pointer even for
        // zero bytes.
        if (n != 0)
            std::memcpy(buffer, m_bytes.data() + m_position, static_cast<std::size_t>(n));
        m_position += n;
        return n;
    }
    uint64_t Write(const void*, uint64_t) override { return 0; }
    // The end is not reported here, not even after a short read, so a reader has to go by the
    // count that Read returns.
    bool IsEOF() override { return false; }

private:
    Bytes m_bytes;
    uint64_t m_claimed;
    uint64_t m_position;
    bool m_failRead;
};

// Runs only the constructor and turns its std::runtime_error into text; an empty result means that
// the file was accepted. Other exception types, std::bad_alloc among them, pass through to the
// caller.
std::string ErrorOf(Framework::CStream& stream)
{
    try
    {
        CElfFile file(stream);
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return std::string();
}

TEST(ElfFile, HoldsTheWholeFile)
{
    const std::string path = TestSupport::FixturePath("hello.elf");
    const Bytes bytes = TestSupport::ReadFileBytes(path);
    CStdStream stream(path, "rb");
    CElfFile file(stream);
    ASSERT_EQ(file.GetFileDataLength(), bytes.size());
    EXPECT_EQ(file.GetFileLength(), bytes.size());
    EXPECT_EQ(std::memcmp(file.GetFileData(), bytes.data(), bytes.size()), 0);
    // The name table's data must point into the container's own buffer. Section data is a view of
    // that buffer, so it is valid only as long as the file object.
    const uint8_t* names = file.GetSectionData(file.GetHeader()->e_shstrndx);
    EXPECT_TRUE(names >= file.GetFileData() && names < file.GetFileData() + bytes.size());
}

TEST(ElfFile, RefusalsLeaveTheConstructor)
{
    // Sixty-four bytes are more than the 52 of an ELF32 header, so this refusal comes from the
    // missing magic bytes and not from the length.
    Bytes notElf(64, 0);
    CPtrStream empty(nullptr, 0);
    EXPECT_EQ(ErrorOf(empty), "This file isn't a valid ELF file.");
    CPtrStream zeros(notElf.data(), notElf.size());
    EXPECT_EQ(ErrorOf(zeros), "This file isn't a valid ELF file.");
    Bytes wide = TestSupport::CElfBuilder().Build().bytes;
    // Byte 4 of the identification is the class, and 2 means 64-bit. The magic bytes stay intact,
    // so the check on the format is reached and gives the other message.
    wide[4] = 2;
    CPtrStream wideStream(wide.data(), wide.size());
    EXPECT_EQ(ErrorOf(wideStream),
              "This ELF file format is not supported. Only 32-bits LSB ordered ELFs are supported.");
    // Claim and content agree at 100 bytes, which leaves the exception from Read as the cause of
    // failure. Its text must come out of the constructor unchanged, not replaced by a message of
    // the parser.
    CClaimingStream failing(Bytes(100, 0), 100, true);
    EXPECT_EQ(ErrorOf(failing), "Can't read after end of file.");
}

// The native build's leak check proves that both deletions free the
// buffer and both header arrays.
TEST(ElfFile, DeletesThroughEitherBase)
{
    TestSupport::CElfBuilder builder;
    // One section and one segment make sure that neither header array is empty when the object is
    // deleted.
    builder.AddSection(".text", 1, Bytes{1, 2, 3});
    ELFPROGRAMHEADER load = {};
    load.p_type = 1;
    builder.AddSegment(load);
    const Bytes image = builder.Build().bytes;
    {
        CPtrStream stream(image.data(), image.size());
        CELF* elf = new CElfFile(stream);
        EXPECT_EQ(elf->GetProgramHeader(0)->p_type, 1u);
        // Deleting through a base pointer is defined only if that base has a virtual destructor.
        // CElfFile has two bases, so each needs its own; the block below repeats the deletion
        // through the other.
        delete elf;
    }
    {
        CPtrStream stream(image.data(), image.size());
        CElfFileContainer* container = new CElfFile(stream);
        EXPECT_EQ(std::memcmp(container->GetFileData(), image.data(), image.size()), 0);
        delete container;
    }
}

TEST(ElfFile, LengthBeyondTheAddressSpace)
{
    // Both lengths are too large to allocate on 32-bit and 64-bit builds alike. The second has
    // only the top bit set, so it would turn negative in a signed 64-bit type.
    std::vector<uint64_t> lengths = {UINT64_MAX, uint64_t(1) << 63};
    // True only where size_t is narrower than 64 bits. There the added length, 2 to the power 32,
    // would become 0 if it were cut down to size_t, and an empty buffer would be allocated instead
    // of the request failing.
    if (SIZE_MAX < UINT64_MAX)
        lengths.push_back(uint64_t(SIZE_MAX) + 1); // 4 GiB on a 32-bit build
    for (uint64_t length : lengths)
    {
        // The stream holds just 64 bytes, so the claimed length alone has to cause the failure.
        CClaimingStream stream(Bytes(64, 0), length);
        EXPECT_THROW(CElfFile file(stream), std::bad_alloc) << length;
    }
}

// Bytes the stream never delivered are not part of the file.
TEST(ElfFile, ShortDeliveryMakesAShorterFile)
{
    TestSupport::CElfBuilder builder;
    builder.AddSection(".text", 1, Bytes(32, 0x90));
    const Bytes image = builder.Build().bytes;
    // The header is taken from the image bytes through the test helper, so the expected size and
    // offset don't depend on the class under test.
    const ELFSECTIONHEADER text = TestSupport::CElfImage{image}.Section(1);
    // The claim exceeds the content by 4096 bytes. Both length getters must follow the count
    // delivered, or later bounds checks would admit bytes that were not read from the stream.
    CClaimingStream stream(image, image.size() + 4096);
    CElfFile file(stream);
    EXPECT_EQ(file.GetFileDataLength(), image.size());
    EXPECT_EQ(file.GetFileLength(), image.size());
    EXPECT_EQ(file.GetSectionFileSize(1), text.sh_size);

    // The cut falls ten bytes into .text, after the ELF header but before the section header
    // table, so the headers read as zero and the section has no file bytes.
    const Bytes cut(image.begin(), image.begin() + text.sh_offset + 10);
    CClaimingStream shortStream(cut, image.size());
    CElfFile shortFile(shortStream);
    EXPECT_EQ(shortFile.GetFileLength(), cut.size());
    EXPECT_EQ(shortFile.GetSectionFileSize(1), 0u) << "its section header table was never delivered";
    // The count comes from the ELF header, which did arrive: the null section, .text and the name
    // table make 3, although their records are missing.
    EXPECT_EQ(shortFile.GetHeader()->e_shnum, 3);
}

class FixtureTest : public ::testing::TestWithParam<std::string>
{
};

// gtest accepts only letters, digits and underscores in a parameter's name, so a file name such as
// hello.elf can't serve as it stands.
std::string FixtureTestName(const ::testing::TestParamInfo<std::string>& info)
{
    return TestSupport::TestNameOf(info.param);
}

TEST_P(FixtureTest, MatchesReadelf)
{
    const TestSupport::ReadelfReport report = TestSupport::ReadFixtureReadelf(GetParam());
    CStdStream stream(TestSupport::FixturePath(GetParam()), "rb");
    CElfFile file(stream);

    const ELFHEADER h = *file.GetHeader();
    const TestSupport::ReadelfHeader& r = report.header;
    EXPECT_EQ(std::memcmp(h.e_ident, r.ident, sizeof(r.ident)), 0);
    EXPECT_EQ(r.classText, "ELF32");
    // The braces make a temporary for gtest to bind its reference to, instead of a field inside
    // the record. They also stop the build if a field is wider than 32 bits.
    EXPECT_EQ(uint32_t{h.e_version}, r.version);
    EXPECT_EQ(uint32_t{h.e_entry}, r.entry);
    EXPECT_EQ(uint32_t{h.e_phoff}, r.phoff);
    EXPECT_EQ(uint32_t{h.e_shoff}, r.shoff);
    EXPECT_EQ(uint32_t{h.e_flags}, r.flags);
    EXPECT_EQ(uint32_t{h.e_ehsize}, r.ehsize);
    EXPECT_EQ(uint32_t{h.e_phentsize}, r.phentsize);
    EXPECT_EQ(uint32_t{h.e_phnum}, r.phnum);
    EXPECT_EQ(uint32_t{h.e_shentsize}, r.shentsize);
    EXPECT_EQ(uint32_t{h.e_shnum}, r.shnum);
    EXPECT_EQ(uint32_t{h.e_shstrndx}, r.shstrndx);

    // The counts must match before the loop, because each row's index is used to look up a section
    // and rows are also addressed by position further down.
    ASSERT_EQ(report.sections.size(), h.e_shnum);
    for (const TestSupport::ReadelfSection& row : report.sections)
    {
        SCOPED_TRACE("section " + std::to_string(row.index) + " " + row.name);
        ASSERT_NE(file.GetSectionHeader(row.index), nullptr);
        const ELFSECTIONHEADER s = *file.GetSectionHeader(row.index);
        EXPECT_EQ(file.GetSectionName(row.index), row.name);
        EXPECT_EQ(uint32_t{s.sh_type}, TestSupport::ReadelfSectionType(row.typeText));
        EXPECT_EQ(uint32_t{s.sh_flags}, TestSupport::ReadelfSectionFlags(row.flagsText));
        EXPECT_EQ(uint32_t{s.sh_addr}, row.addr);
        EXPECT_EQ(uint32_t{s.sh_offset}, row.offset);
        EXPECT_EQ(uint32_t{s.sh_size}, row.size);
        EXPECT_EQ(uint32_t{s.sh_entsize}, row.entsize);
        EXPECT_EQ(uint32_t{s.sh_link}, row.link);
        EXPECT_EQ(uint32_t{s.sh_info}, row.info);
        EXPECT_EQ(uint32_t{s.sh_addralign}, row.align);
        // A linker may place .bss at an offset past the file's end (prog.elf
        // does): no pointer then.
        const uint8_t* expected = row.offset <= file.GetFileLength() ? file.GetFileData() + row.offset : nullptr;
        EXPECT_EQ(file.GetSectionData(row.index), expected);
        // A section without file contents has a size in memory that says nothing about the bytes
        // present in the file, so the comparison is left out for it.
        if (s.sh_type != ElfSectionNoBits)
        {
            EXPECT_EQ(file.GetSectionFileSize(row.index), row.size);
        }

        // Lookup by name returns the lowest matching index, so the expected answer is the first
        // row with the name. If rows 3 and 7 shared one, both would expect 3. The search ends at
        // the latest at the row itself.
        unsigned first = 0;
        while (report.sections[first].name != row.name)
            ++first;
        EXPECT_EQ(file.FindSection(row.name.c_str()), file.GetSectionHeader(first));
        EXPECT_EQ(file.FindSectionData(row.name.c_str()), file.GetSectionData(first));
        EXPECT_EQ(file.FindSectionIndex(row.name.c_str()), static_cast<int>(first));
    }
    EXPECT_EQ(file.GetSectionHeader(h.e_shnum), nullptr);

    ASSERT_EQ(report.segments.size(), h.e_phnum);
    for (unsigned i = 0; i < report.segments.size(); ++i)
    {
        SCOPED_TRACE("segment " + std::to_string(i));
        const TestSupport::ReadelfSegment& row = report.segments[i];
        const ELFPROGRAMHEADER p = *file.GetProgramHeader(i);
        EXPECT_EQ(uint32_t{p.p_type}, TestSupport::ReadelfSegmentType(row.typeText));
        EXPECT_EQ(uint32_t{p.p_offset}, row.offset);
        EXPECT_EQ(uint32_t{p.p_vaddr}, row.vaddr);
        EXPECT_EQ(uint32_t{p.p_paddr}, row.paddr);
        EXPECT_EQ(uint32_t{p.p_filesz}, row.filesz);
        EXPECT_EQ(uint32_t{p.p_memsz}, row.memsz);
        EXPECT_EQ(uint32_t{p.p_flags}, row.flags);
        EXPECT_EQ(uint32_t{p.p_align}, row.align);
    }
    EXPECT_EQ(file.GetProgramHeader(h.e_phnum), nullptr);

    // Symbols read in place, their names through the table's sh_link.
    const ELFSECTIONHEADER* symtab = file.FindSection(".symtab");
    std::vector<TestSupport::ReadelfSymbol> rows;
    // The report can list symbols of several tables; only rows of .symtab belong to the data
    // compared below.
    for (const TestSupport::ReadelfSymbol& row : report.symbols)
        if (row.table == ".symtab")
            rows.push_back(row);
    // A stripped file has no .symtab. The report must then list no symbols for it, and there is
    // nothing more to compare.
    if (symtab == nullptr)
    {
        EXPECT_TRUE(rows.empty());
        return;
    }
    // Section headers lie in one contiguous array, so the distance from the first one is the
    // index.
    const uint32_t symtabIndex = static_cast<uint32_t>(symtab - file.GetSectionHeader(0));
    // An ELF32 symbol takes 16 bytes, so 160 bytes in the file must match ten rows. Stopping here
    // on a mismatch keeps the loop from reading past the table.
    ASSERT_EQ(file.GetSectionFileSize(symtabIndex) / sizeof(ELFSYMBOL), rows.size());
    const uint8_t* data = file.FindSectionData(".symtab");
    for (const TestSupport::ReadelfSymbol& row : rows)
    {
        SCOPED_TRACE("symbol " + std::to_string(row.index) + " " + row.name);
        ELFSYMBOL symbol;
        // The table may start at any address within the buffer, so the record is copied out before
        // its fields are used.
        std::memcpy(&symbol, data + row.index * sizeof(ELFSYMBOL), sizeof(symbol));
        EXPECT_EQ(uint32_t{symbol.st_value}, row.value);
        EXPECT_EQ(uint32_t{symbol.st_size}, row.size);
        // The low four bits of st_info hold the type and the high four the binding: 0x12 is type 2
        // with binding 1.
        EXPECT_EQ(symbol.st_info & 0xF, TestSupport::ReadelfSymbolType(row.typeText));
        EXPECT_EQ(symbol.st_info >> 4, TestSupport::ReadelfSymbolBind(row.bindText));
        EXPECT_EQ(uint32_t{symbol.st_shndx}, TestSupport::ReadelfSymbolIndex(row.ndxText));
        // readelf names a section symbol without a name after its section.
        const std::string name = (symbol.st_info & 0xF) == 3 && symbol.st_name == 0
                                     ? file.GetSectionName(symbol.st_shndx)
                                     : file.GetString(symtab->sh_link, symbol.st_name);
        EXPECT_EQ(name, row.name);
    }
}

// Every name returned by FixtureNames becomes a test of its own, so a mismatch in one file doesn't
// stop the others.
INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureTest, ::testing::ValuesIn(TestSupport::FixtureNames()), FixtureTestName);

} // namespace
