// Texts of the page fields: the name tables and their numeric fall-backs.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "tests/common/Fixtures.h"
#include "views/ElfTexts.h"

namespace {

// Checks the display texts of ELF header, section, segment and symbol fields. Each case wraps a
// call in a lambda beside the exact string expected, so functions with different parameter types
// can share one parameterized test, instantiated once per table of cases. The RowTexts tests then
// fill whole records and compare complete rows, which covers what the single-field cases cannot:
// which field lands in which column and which format it gets there. The expected strings are
// literal, so a change of wording, padding or letter case has to be made here too.
struct TextCase
{
    const char* what;
    std::function<std::wstring()> text;
    const wchar_t* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.what;
}

// Shared by all the case tables; the instantiation prefix tells them apart, as in
// FileType/FieldTextTest and Machine/FieldTextTest, so each prefix must be different.
class FieldTextTest : public ::testing::TestWithParam<TextCase>
{
};

// The description becomes part of the test's name. GoogleTest rejects duplicate names within an
// instantiation, so descriptions in one table must still differ once TestNameOf has converted
// them.
std::string CaseName(const ::testing::TestParamInfo<TextCase>& info)
{
    return TestSupport::TestNameOf(info.param.what);
}

TEST_P(FieldTextTest, ReadsAsExpected)
{
    // The lambda runs here, inside the test, not when the table is built. Its result is a
    // std::wstring, so the comparison with the literal is by characters and not by pointer.
    EXPECT_EQ(GetParam().text(), GetParam().expected);
}

// Covers each named value, the first one past them, and two with the top bit set. Read as signed
// 16-bit numbers, 0xFE00 and 0xFFFF would show as -512 and -1 instead of 65024 and 65535.
const TextCase kFileTypeCases[] = {
    {"type 0", [] { return FileTypeText(0); }, L"ET_NONE"},
    {"type 1", [] { return FileTypeText(1); }, L"ET_REL"},
    {"type 2", [] { return FileTypeText(2); }, L"ET_EXEC"},
    {"type 3", [] { return FileTypeText(3); }, L"ET_DYN"},
    {"type 4", [] { return FileTypeText(4); }, L"ET_CORE"},
    {"type 5", [] { return FileTypeText(5); }, L"Unknown (5)"},
    {"type 0xFE00 unsigned", [] { return FileTypeText(0xFE00); }, L"Unknown (65024)"},
    {"type 0xFFFF unsigned", [] { return FileTypeText(0xFFFF); }, L"Unknown (65535)"},
};
INSTANTIATE_TEST_SUITE_P(FileType, FieldTextTest, ::testing::ValuesIn(kFileTypeCases), CaseName);

// The names have a hole at 6. Machine 40 is Arm in later ELF lists but is expected here as a bare
// number, so giving it a name means changing its row as well.
const TextCase kMachineCases[] = {
    {"machine 0", [] { return MachineText(0); }, L"EM_NONE"},
    {"machine 1", [] { return MachineText(1); }, L"EM_M32"},
    {"machine 2", [] { return MachineText(2); }, L"EM_SPARC"},
    {"machine 3", [] { return MachineText(3); }, L"EM_386"},
    {"machine 4", [] { return MachineText(4); }, L"EM_68K"},
    {"machine 5", [] { return MachineText(5); }, L"EM_88K"},
    {"machine 6 has no name", [] { return MachineText(6); }, L"Unknown (6)"},
    {"machine 7", [] { return MachineText(7); }, L"EM_860"},
    {"machine 8", [] { return MachineText(8); }, L"EM_MIPS"},
    {"machine 40", [] { return MachineText(40); }, L"Unknown (40)"},
    {"machine 0xFE00", [] { return MachineText(0xFE00); }, L"Unknown (65024)"},
};
INSTANTIATE_TEST_SUITE_P(Machine, FieldTextTest, ::testing::ValuesIn(kMachineCases), CaseName);

// Unlike the file type and machine, an unknown version is shown as a signed 32-bit number:
// 0xFFFFFFFF reads -1, not 4294967295.
const TextCase kVersionCases[] = {
    {"version 0", [] { return VersionText(0); }, L"EV_NONE"},
    {"version 1", [] { return VersionText(1); }, L"EV_CURRENT"},
    {"version 2", [] { return VersionText(2); }, L"Unknown (2)"},
    {"version 0x80000000 signed", [] { return VersionText(0x80000000u); }, L"Unknown (-2147483648)"},
    {"version 0xFFFFFFFF signed", [] { return VersionText(0xFFFFFFFFu); }, L"Unknown (-1)"},
};
INSTANTIATE_TEST_SUITE_P(Version, FieldTextTest, ::testing::ValuesIn(kVersionCases), CaseName);

// Unknown section types fall back to eight hex digits, not decimal: 11 gives 0x0000000B. Types 4,
// 7 and 11 are valid in ELF but are expected without a name.
const TextCase kSectionTypeCases[] = {
    {"sh_type 0", [] { return SectionTypeText(0); }, L"SHT_NULL"},
    {"sh_type 1", [] { return SectionTypeText(1); }, L"SHT_PROGBITS"},
    {"sh_type 2", [] { return SectionTypeText(2); }, L"SHT_SYMTAB"},
    {"sh_type 3", [] { return SectionTypeText(3); }, L"SHT_STRTAB"},
    {"sh_type 4", [] { return SectionTypeText(4); }, L"Unknown (0x00000004)"},
    {"sh_type 7", [] { return SectionTypeText(7); }, L"Unknown (0x00000007)"},
    {"sh_type 8", [] { return SectionTypeText(8); }, L"SHT_NOBITS"},
    {"sh_type 9", [] { return SectionTypeText(9); }, L"SHT_REL"},
    {"sh_type 11", [] { return SectionTypeText(11); }, L"Unknown (0x0000000B)"},
    {"sh_type 0x70000000", [] { return SectionTypeText(0x70000000u); }, L"Unknown (0x70000000)"},
    {"sh_type 0xFFFFFFFF", [] { return SectionTypeText(0xFFFFFFFFu); }, L"Unknown (0xFFFFFFFF)"},
};
INSTANTIATE_TEST_SUITE_P(SectionType, FieldTextTest, ::testing::ValuesIn(kSectionTypeCases), CaseName);

// The full value comes first, then the known names from the lowest bit up. Bits without a name
// show in the number alone: 0x32 is 0x20 + 0x10 + 0x02, and just the last is named. When no bit
// has a name, the parentheses are left out too.
const TextCase kSectionFlagCases[] = {
    {"flags 0", [] { return SectionFlagsText(0); }, L"0x00000000"},
    {"flags 1", [] { return SectionFlagsText(1); }, L"0x00000001 (SHF_WRITE)"},
    {"flags 2", [] { return SectionFlagsText(2); }, L"0x00000002 (SHF_ALLOC)"},
    {"flags 3", [] { return SectionFlagsText(3); }, L"0x00000003 (SHF_WRITE | SHF_ALLOC)"},
    {"flags 4", [] { return SectionFlagsText(4); }, L"0x00000004 (SHF_EXECINSTR)"},
    {"flags 5", [] { return SectionFlagsText(5); }, L"0x00000005 (SHF_WRITE | SHF_EXECINSTR)"},
    {"flags 6", [] { return SectionFlagsText(6); }, L"0x00000006 (SHF_ALLOC | SHF_EXECINSTR)"},
    {"flags 7", [] { return SectionFlagsText(7); }, L"0x00000007 (SHF_WRITE | SHF_ALLOC | SHF_EXECINSTR)"},
    {"flags 0x10 unnamed only", [] { return SectionFlagsText(0x10); }, L"0x00000010"},
    {"flags 0x32 mixed", [] { return SectionFlagsText(0x32); }, L"0x00000032 (SHF_ALLOC)"},
    {"flags all bits", [] { return SectionFlagsText(0xFFFFFFFFu); },
     L"0xFFFFFFFF (SHF_WRITE | SHF_ALLOC | SHF_EXECINSTR)"},
};
INSTANTIATE_TEST_SUITE_P(SectionFlags, FieldTextTest, ::testing::ValuesIn(kSectionFlagCases), CaseName);

// The signed cases sit on both sides of the sign change: 0x7FFFFFFF is the largest positive value,
// and one more, 0x80000000, is the smallest negative one.
const TextCase kNumberCases[] = {
    {"hex 0", [] { return HexFieldText(0); }, L"0x00000000"},
    {"hex 0x80", [] { return HexFieldText(0x80); }, L"0x00000080"},
    {"hex upper case", [] { return HexFieldText(0xDEADBEEFu); }, L"0xDEADBEEF"},
    {"hex one digit padded", [] { return HexFieldText(0xFu); }, L"0x0000000F"},
    {"hex top bit", [] { return HexFieldText(0x80000000u); }, L"0x80000000"},
    {"hex all bits", [] { return HexFieldText(0xFFFFFFFFu); }, L"0xFFFFFFFF"},
    {"signed 5", [] { return SignedFieldText(5); }, L"5"},
    {"signed 0", [] { return SignedFieldText(0); }, L"0"},
    {"signed 0xFFFFFFFF", [] { return SignedFieldText(0xFFFFFFFFu); }, L"-1"},
    {"signed 0x80000000", [] { return SignedFieldText(0x80000000u); }, L"-2147483648"},
    {"signed 0x7FFFFFFF", [] { return SignedFieldText(0x7FFFFFFFu); }, L"2147483647"},
};
INSTANTIATE_TEST_SUITE_P(Numbers, FieldTextTest, ::testing::ValuesIn(kNumberCases), CaseName);

// Names run without a hole from 0 to 6. Beyond them the fall-back is hex as for section types,
// even for the widespread GNU_STACK.
const TextCase kSegmentTypeCases[] = {
    {"p_type 0", [] { return SegmentTypeText(0); }, L"PT_NULL"},
    {"p_type 1", [] { return SegmentTypeText(1); }, L"PT_LOAD"},
    {"p_type 2", [] { return SegmentTypeText(2); }, L"PT_DYNAMIC"},
    {"p_type 3", [] { return SegmentTypeText(3); }, L"PT_INTERP"},
    {"p_type 4", [] { return SegmentTypeText(4); }, L"PT_NOTE"},
    {"p_type 5", [] { return SegmentTypeText(5); }, L"PT_SHLIB"},
    {"p_type 6", [] { return SegmentTypeText(6); }, L"PT_PHDR"},
    {"p_type 7", [] { return SegmentTypeText(7); }, L"Unknown (0x00000007)"},
    {"p_type GNU_STACK", [] { return SegmentTypeText(0x6474E551u); }, L"Unknown (0x6474E551)"},
    {"p_type 0x70000000", [] { return SegmentTypeText(0x70000000u); }, L"Unknown (0x70000000)"},
};
INSTANTIATE_TEST_SUITE_P(SegmentType, FieldTextTest, ::testing::ValuesIn(kSegmentTypeCases), CaseName);

// One info byte holds both fields, binding in the high four bits and type in the low four: 0x26 is
// binding 2, STB_WEAK, and type 6, which has no name. Here the fall-back is the plain decimal
// number without "Unknown", so 0xFF gives 15 for both halves. Section indexes do the same and stay
// unsigned.
const TextCase kSymbolCases[] = {
    {"info 0x12 type", [] { return SymbolTypeText(0x12); }, L"STT_FUNC"},
    {"info 0x12 binding", [] { return SymbolBindingText(0x12); }, L"STB_GLOBAL"},
    {"info 0x26 type", [] { return SymbolTypeText(0x26); }, L"6"},
    {"info 0x26 binding", [] { return SymbolBindingText(0x26); }, L"STB_WEAK"},
    {"info 0xA1 type", [] { return SymbolTypeText(0xA1); }, L"STT_OBJECT"},
    {"info 0xA1 binding", [] { return SymbolBindingText(0xA1); }, L"10"},
    {"info 0x03 type", [] { return SymbolTypeText(0x03); }, L"STT_SECTION"},
    {"info 0x04 type", [] { return SymbolTypeText(0x04); }, L"STT_FILE"},
    {"info 0x00", [] { return SymbolTypeText(0x00) + L"/" + SymbolBindingText(0x00); }, L"STT_NOTYPE/STB_LOCAL"},
    {"info 0xFF", [] { return SymbolTypeText(0xFF) + L"/" + SymbolBindingText(0xFF); }, L"15/15"},
    {"shndx 0", [] { return SymbolSectionText(0); }, L"SHN_UNDEF"},
    {"shndx 0xFFF1", [] { return SymbolSectionText(0xFFF1); }, L"SHN_ABS"},
    {"shndx 0xFFF2 common", [] { return SymbolSectionText(0xFFF2); }, L"65522"},
    {"shndx 7", [] { return SymbolSectionText(7); }, L"7"},
    {"shndx 0xFFFF unsigned", [] { return SymbolSectionText(0xFFFF); }, L"65535"},
};
INSTANTIATE_TEST_SUITE_P(Symbol, FieldTextTest, ::testing::ValuesIn(kSymbolCases), CaseName);

TEST(RowTexts, HeaderRowsTakeTheirFieldsInOrder)
{
    ELFHEADER h = ELFHEADER();
    h.e_type = 2;
    h.e_machine = 3;
    h.e_version = 1;
    h.e_entry = 0x80;
    h.e_flags = 0;
    h.e_ehsize = 52;
    h.e_phoff = 0x1234;
    // Entry size and count are both 32 on purpose of telling formats apart: the size must read
    // 0x00000020 and the count 32.
    h.e_phentsize = 32;
    h.e_phnum = 32;
    h.e_shoff = 0xABCDEF01u;
    h.e_shentsize = 40;
    h.e_shnum = 0xFFFF;
    h.e_shstrndx = 0;
    const HeaderTexts expected = {
        L"ET_EXEC",    L"EM_386", L"EV_CURRENT", L"0x00000080", L"0x00000000", L"0x00000034", L"0x00001234",
        L"0x00000020", L"32",     L"0xABCDEF01", L"0x00000028", L"65535",      L"0",
    };
    EXPECT_EQ(GetHeaderTexts(h), expected);
}

TEST(RowTexts, SectionRowsTakeTheirFieldsInOrder)
{
    ELFSECTIONHEADER s = ELFSECTIONHEADER();
    s.sh_type = 1;
    s.sh_flags = 6;
    s.sh_addr = 0x08049000u;
    s.sh_offset = 0x1000;
    s.sh_size = 0x40;
    // Link and info are the signed decimal cells among hex ones, so an info with all bits set must
    // read -1.
    s.sh_link = 5;
    s.sh_info = 0xFFFFFFFFu;
    s.sh_addralign = 16;
    s.sh_entsize = 16;
    const SectionTexts expected = {
        L"SHT_PROGBITS", L"0x00000006 (SHF_ALLOC | SHF_EXECINSTR)",
        L"0x08049000",   L"0x00001000",
        L"0x00000040",   L"5",
        L"-1",           L"0x00000010",
        L"0x00000010",
    };
    EXPECT_EQ(GetSectionTexts(s), expected);
}

TEST(RowTexts, SegmentRowsTakeTheirFieldsInOrder)
{
    // Filled by position, in the ELF32 order: type, offset, virtual address, physical address,
    // file size, memory size, flags, alignment. Reordering the struct's members would break this
    // silently. Flags stay plain hex here, without the names that section flags get.
    const ELFPROGRAMHEADER p = {1, 0x11, 0x22, 0x33, 0, 0x55, 5, 0x100};
    const SegmentTexts expected = {
        L"PT_LOAD",    L"0x00000011", L"0x00000022", L"0x00000033",
        L"0x00000000", L"0x00000055", L"0x00000005", L"0x00000100",
    };
    EXPECT_EQ(GetSegmentTexts(p), expected);
}

TEST(RowTexts, SymbolColumnsTakeTheirFieldsInOrder)
{
    // Six members and six texts, but not one to one: the info byte 0x12 fills both the type and
    // the binding column, while 0xEE, the st_other byte, has none. The name offset 7 is not looked
    // up; the name comes from the second argument.
    const ELFSYMBOL sym = {7, 0x80, 0, 0x12, 0xEE, 0xFFF1};
    const SymbolTexts expected = {L"main", L"0x00000080", L"0x00000000", L"STT_FUNC", L"STB_GLOBAL", L"SHN_ABS"};
    EXPECT_EQ(GetSymbolTexts(sym, "main"), expected);
}

} // namespace
