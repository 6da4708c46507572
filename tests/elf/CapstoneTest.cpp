// capstone as this build made it: the decoders of the machines we show are
// there and decode, the others are left out. A capstone built without an
// architecture, or for the wrong byte order, fails here rather than as an
// empty Disassembly page.
#include <gtest/gtest.h>

#include <capstone/capstone.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct DecodeCase
{
    const char* name;
    cs_arch arch;
    int mode;
    std::vector<uint8_t> bytes;
    uint16_t size;
    const char* mnemonic;
    const char* operands;
};

// Each one the last instruction of a function, as the compilers write it.
const DecodeCase kDecodeCases[] = {
    {"ThumbBxLr", CS_ARCH_ARM, CS_MODE_THUMB | CS_MODE_MCLASS, {0x70, 0x47}, 2, "bx", "lr"},
    {"ArmBxLr", CS_ARCH_ARM, CS_MODE_ARM, {0x1e, 0xff, 0x2f, 0xe1}, 4, "bx", "lr"},
    {"I386Ret", CS_ARCH_X86, CS_MODE_32, {0xc3}, 1, "ret", ""},
    {"I386LeaveRet", CS_ARCH_X86, CS_MODE_32, {0xc9}, 1, "leave", ""},
    {"X32RetImmediate", CS_ARCH_X86, CS_MODE_64, {0xc2, 0x08, 0x00}, 3, "ret", "8"},
    {"Riscv32CompressedRet", CS_ARCH_RISCV, CS_MODE_RISCV32 | CS_MODE_RISCVC, {0x82, 0x80}, 2, "c.jr", "ra"},
    {"Riscv32Ret", CS_ARCH_RISCV, CS_MODE_RISCV32, {0x67, 0x80, 0x00, 0x00}, 4, "ret", ""},
    {"MipselJrRa", CS_ARCH_MIPS, CS_MODE_MIPS32 | CS_MODE_LITTLE_ENDIAN, {0x08, 0x00, 0xe0, 0x03}, 4, "jr", "$ra"},
};

void PrintTo(const DecodeCase& c, std::ostream* out)
{
    *out << c.name;
}

class CapstoneDecode : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(CapstoneDecode, DecodesTheOneInstruction)
{
    const DecodeCase& c = GetParam();
    csh handle = 0;
    ASSERT_EQ(cs_open(c.arch, static_cast<cs_mode>(c.mode), &handle), CS_ERR_OK);
    if (c.arch == CS_ARCH_X86)
    {
        ASSERT_EQ(cs_option(handle, CS_OPT_SYNTAX, CS_OPT_SYNTAX_INTEL), CS_ERR_OK);
    }
    cs_insn* instructions = nullptr;
    const size_t count = cs_disasm(handle, c.bytes.data(), c.bytes.size(), 0x1000, 0, &instructions);
    ASSERT_EQ(count, 1u) << cs_strerror(cs_errno(handle));
    EXPECT_EQ(instructions[0].address, 0x1000u);
    EXPECT_EQ(instructions[0].size, c.size);
    EXPECT_EQ(std::string(instructions[0].mnemonic), c.mnemonic);
    EXPECT_EQ(std::string(instructions[0].op_str), c.operands);
    cs_free(instructions, count);
    cs_close(&handle);
}

INSTANTIATE_TEST_SUITE_P(Capstone, CapstoneDecode, testing::ValuesIn(kDecodeCases),
                         [](const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(Capstone, IsVersionFiveWithOnlyTheMachinesWeShow)
{
    int major = 0;
    int minor = 0;
    cs_version(&major, &minor);
    EXPECT_EQ(major, 5);
    for (cs_arch arch : {CS_ARCH_ARM, CS_ARCH_X86, CS_ARCH_RISCV, CS_ARCH_MIPS})
    {
        EXPECT_TRUE(cs_support(arch)) << "architecture " << arch;
    }
    for (cs_arch arch : {CS_ARCH_ARM64, CS_ARCH_PPC, CS_ARCH_SPARC, CS_ARCH_SYSZ, CS_ARCH_M68K, CS_ARCH_TRICORE})
    {
        EXPECT_FALSE(cs_support(arch)) << "architecture " << arch;
        csh handle = 0;
        EXPECT_EQ(cs_open(arch, CS_MODE_LITTLE_ENDIAN, &handle), CS_ERR_ARCH) << "architecture " << arch;
    }
}

TEST(Capstone, UndecodableBytesGiveNoInstruction)
{
    // 0xFFFF is no Thumb instruction of any profile's first half-word alone.
    csh handle = 0;
    ASSERT_EQ(cs_open(CS_ARCH_ARM, static_cast<cs_mode>(CS_MODE_THUMB | CS_MODE_MCLASS), &handle), CS_ERR_OK);
    const uint8_t bytes[] = {0xff, 0xff};
    cs_insn* instructions = nullptr;
    EXPECT_EQ(cs_disasm(handle, bytes, sizeof bytes, 0, 0, &instructions), 0u);
    cs_close(&handle);
}

} // namespace
