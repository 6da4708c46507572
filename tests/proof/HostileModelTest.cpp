// Every hostile file through the model and the page texts, in the native
// build under ASan and UBSan: whatever the header says, nothing handed out
// may reach outside the file buffer, and a refusal carries a fixed message.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "elf/ElfFile.h"
#include "elf/SymbolVersions.h"
#include "framework/PtrStream.h"
#include "framework/StdStream.h"
#include "framework/Text.h"
#include "tests/common/Fixtures.h"
#include "tests/common/HostileFiles.h"
#include "views/ElfTexts.h"
#include "views/SymbolTable.h"

namespace {

using Proof::HostileCase;

// Reads everything the four pages and the tree would show. Every byte a
// section offers is touched, so the sanitizer sees any read past the buffer.
void ShowEverything(const CElfFile& file)
{
    const uint8_t* begin = file.GetFileData();
    const uint8_t* end = begin + file.GetFileDataLength();
    const ELFHEADER& header = *file.GetHeader();
    GetHeaderTexts(header);
    unsigned checksum = 0;
    for (unsigned i = 0; i < header.e_shnum; ++i)
    {
        const ELFSECTIONHEADER* section = file.GetSectionHeader(i);
        ASSERT_NE(section, nullptr) << "section " << i;
        GetSectionTexts(*section);
        Framework::ToWide(file.GetSectionName(i));
        const uint8_t* data = file.GetSectionData(i);
        const uint32_t size = file.GetSectionFileSize(i);
        EXPECT_LE(size, section->sh_size) << "section " << i;
        if (size == 0)
            continue;
        ASSERT_NE(data, nullptr) << "section " << i;
        ASSERT_TRUE(data >= begin && size <= static_cast<std::size_t>(end - data)) << "section " << i;
        for (uint32_t at = 0; at < size; ++at)
            checksum += data[at];
    }
    EXPECT_EQ(file.GetSectionHeader(header.e_shnum), nullptr);
    for (unsigned j = 0; j < header.e_phnum; ++j)
    {
        const ELFPROGRAMHEADER* segment = file.GetProgramHeader(j);
        ASSERT_NE(segment, nullptr) << "segment " << j;
        GetSegmentTexts(*segment);
    }
    EXPECT_EQ(file.GetProgramHeader(header.e_phnum), nullptr);
    file.FindSection(".strtab");
    const CSymbolTable symbols(file);
    for (unsigned s = 0; s < symbols.GetCount(); ++s)
        symbols.GetTexts(s);
    const int dynsym = file.FindSectionIndex(CSymbolTable::DynamicSymbolTableName);
    if (dynsym >= 0)
    {
        const CSymbolVersions versions(file, static_cast<unsigned>(dynsym));
        const CSymbolTable dynamic(file, CSymbolTable::DynamicSymbolTableName);
        for (unsigned s = 0; s <= dynamic.GetCount(); ++s)
            checksum += static_cast<unsigned>(versions.GetSuffix(s).size());
    }
    (void)checksum;
}

void RunCase(const HostileCase& hostile)
{
    SCOPED_TRACE(hostile.name);
    Framework::CPtrStream stream(hostile.bytes.data(), hostile.bytes.size());
    try
    {
        const CElfFile file(stream);
        EXPECT_NE(hostile.outcome, HostileCase::Refused) << "opened; expected \"" << hostile.message << "\"";
        ShowEverything(file);
    }
    catch (const std::runtime_error& error)
    {
        if (hostile.outcome == HostileCase::Refused)
            EXPECT_EQ(error.what(), hostile.message);
        else if (hostile.outcome == HostileCase::Opens)
            ADD_FAILURE() << "refused with \"" << error.what() << "\"";
        else
            EXPECT_TRUE(Proof::IsFixedMessage(error.what())) << error.what();
    }
}

class HostileModel : public testing::TestWithParam<std::string>
{
};

TEST_P(HostileModel, StructureCasesStayInsideTheFile)
{
    const auto bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath(GetParam()));
    const std::vector<HostileCase> cases = Proof::MakeStructureCases(GetParam(), bytes);
    // A generator that makes nothing would pass every fixture unseen.
    ASSERT_FALSE(cases.empty());
    for (const HostileCase& hostile : cases)
        RunCase(hostile);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HostileModel, testing::ValuesIn(TestSupport::FixtureNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return TestSupport::TestNameOf(info.param);
                         });

// The versioned fixtures: their version chains broken one step at a time.
TEST(HostileModelVersions, BrokenChainsStayInsideTheirSections)
{
    for (const char* name : {"libversioned.so", "versioned-user.elf"})
    {
        const auto bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath(name));
        const std::vector<HostileCase> cases = Proof::MakeVersionCases(name, bytes);
        ASSERT_FALSE(cases.empty()) << name;
        for (const HostileCase& hostile : cases)
            RunCase(hostile);
    }
}

TEST(HostileModelIdent, MagicClassAndEncodingDecideAlone)
{
    const auto bytes = TestSupport::ReadFileBytes(TestSupport::FixturePath("hello.o"));
    const std::vector<HostileCase> cases = Proof::MakeIdentCases("hello.o", bytes);
    ASSERT_FALSE(cases.empty());
    for (const HostileCase& hostile : cases)
        RunCase(hostile);
}

TEST(HostileModelPaths, EmptyAndMissingFilesAreRefused)
{
    const std::string empty = testing::TempDir() + "proof-empty.elf";
    std::fclose(std::fopen(empty.c_str(), "wb"));
    {
        Framework::CStdStream stream(empty, "rb");
        try
        {
            CElfFile file(stream);
            ADD_FAILURE() << "an empty file opened";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), Proof::NotElfMessage);
        }
    }
    std::remove(empty.c_str());

    try
    {
        Framework::CStdStream stream(testing::TempDir() + "proof-no-such-file.elf", "rb");
        ADD_FAILURE() << "a missing file opened";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), Proof::InvalidHandleMessage);
    }
}

} // namespace
