/*
 * Checks the text helpers against literal results: hexadecimal, decimal and grouped numbers,
 * printf-like formatting, conversion between wide and narrow strings, and shortening for messages.
 * Number formatting and shortening are probed mostly at their limits, such as zero, the widest
 * value and the exact cut-off length. The expected conversions of non-ASCII characters hold for
 * the C locale, in which a program starts, so setting another locale before these tests could
 * change their results.
 */
#include "framework/Text.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Framework;

namespace {

// digits is a minimum width and not a limit: 5 with 2 digits gives 05, while 0xAB with 1 digit
// still gives AB.
struct HexCase
{
    uint32_t value;
    unsigned digits;
    const wchar_t* text;
};

class FormatHexTest : public ::testing::TestWithParam<HexCase>
{
};

TEST_P(FormatHexTest, Digits)
{
    EXPECT_EQ(FormatHex(GetParam().value, GetParam().digits), GetParam().text);
    // Appending keeps what the text held.
    std::wstring text = L"0x";
    AppendHex(text, GetParam().value, GetParam().digits);
    EXPECT_EQ(text, std::wstring(L"0x") + GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, FormatHexTest,
                         ::testing::Values(HexCase{0, 0, L"0"}, // no significant digit, 0 counts as 1
                                           HexCase{0, 8, L"00000000"}, HexCase{0xAB, 2, L"AB"},
                                           HexCase{0xAB, 1, L"AB"}, // never shorter than the value
                                           HexCase{0x5, 2, L"05"}, HexCase{0x80, 8, L"00000080"},
                                           HexCase{0xFFFFFFFF, 8, L"FFFFFFFF"},
                                           HexCase{0x1234, 12, L"00001234"},    // more than 8 counts as 8
                                           HexCase{0x10000000, 2, L"10000000"}, // the top digit alone
                                           HexCase{0xDEADBEEF, 0, L"DEADBEEF"}));

TEST(FormatValue, PrintfForms)
{
    // The precision .8 pads with zeros to eight digits.
    EXPECT_EQ(FormatValue(L"0x%0.8X", uint32_t{0x80}), L"0x00000080");
    EXPECT_EQ(FormatValue(L"0x%0.8X", uint32_t{0xFFFFFFFF}), L"0xFFFFFFFF");
    EXPECT_EQ(FormatValue(L"%i", int32_t{-1}), L"-1");
    EXPECT_EQ(FormatValue(L"Unknown (%i)", uint32_t{65024}), L"Unknown (65024)");
    EXPECT_EQ(FormatValue(L"Unknown (0x%0.8X)", uint32_t{4}), L"Unknown (0x00000004)");
}

TEST(FormatValue, LongFormatIsCutAtTheBuffer)
{
    // Has no conversion in it, so the result is the format itself and its length is known. A
    // result of 255 characters means a buffer of 256 with the terminator.
    const std::wstring format(400, L'x');
    const std::wstring text = FormatValue(format.c_str(), uint32_t{1});
    // What fits the buffer with its terminator: neither nothing nor more.
    EXPECT_EQ(text, format.substr(0, 255));
}

TEST(DecimalText, PlainDigits)
{
    EXPECT_EQ(DecimalText(0), L"0");
    EXPECT_EQ(DecimalText(65535), L"65535");
    // The largest 32-bit value; taken as signed it would come out as -1.
    EXPECT_EQ(DecimalText(4294967295u), L"4294967295");
}

TEST(ToWide, AsciiAndHighBytes)
{
    EXPECT_EQ(ToWide(".text"), L".text");
    EXPECT_EQ(ToWide(""), L"");
    // In the C locale each byte stands for the character of the same code.
    const std::string high = std::string("a") + '\xE9' + '\xFF' + "z";
    // Where char is signed, 0xE9 is negative, and widening it directly would extend the sign. The
    // checks below compare the codes as unsigned numbers to catch that.
    const std::wstring wide = ToWide(high);
    ASSERT_EQ(wide.size(), 4u);
    EXPECT_EQ(wide[0], L'a');
    EXPECT_EQ(static_cast<unsigned>(wide[1]), 0xE9u);
    EXPECT_EQ(static_cast<unsigned>(wide[2]), 0xFFu);
    EXPECT_EQ(wide[3], L'z');
}

TEST(ToNarrow, RoundTripsAscii)
{
    EXPECT_EQ(ToNarrow(L"Z:\\tmp\\a b\\hello.elf"), "Z:\\tmp\\a b\\hello.elf");
    EXPECT_EQ(ToNarrow(L""), "");
}

TEST(ToNarrow, RefusesWhatTheLocaleCannotHold)
{
    // Omega has no single-byte form in the C locale: a cut or changed path
    // would name another file.
    EXPECT_THROW(ToNarrow(L"a.elf\x03A9"), std::runtime_error);
    // Here the character comes first, so the refusal does not depend on a convertible start.
    EXPECT_THROW(ToNarrow(L"\x4E2D.elf"), std::runtime_error);
}

} // namespace

namespace {

TEST(ShortenedForMessage, AtMostAHundredCharactersThenDots)
{
    const std::wstring hundred(100, L'a');
    struct Case
    {
        std::wstring text;
        std::wstring shown;
    };
    // Exactly 100 characters stay whole. With 101 the text is cut to 100 and gets three dots, so
    // what is shown, 103 characters, is longer than the original.
    const Case cases[] = {
        {L"", L""},
        {L"short", L"short"},
        {hundred, hundred},
        {hundred + L"b", hundred + L"..."},
        {std::wstring(5000, L'c'), std::wstring(100, L'c') + L"..."},
    };
    for (const Case& test : cases)
        EXPECT_EQ(ShortenedForMessage(test.text), test.shown) << test.text.size();
    // The second argument replaces the default limit of 100; the dots are not counted in it.
    EXPECT_EQ(ShortenedForMessage(L"abcdef", 3), L"abc...");
}

TEST(GroupedDecimalText, GroupsOfThree)
{
    // 999 and 1000 lie on either side of the first comma. 4294967296 is one more than 32 bits can
    // hold, so a narrowed parameter would show 0.
    const std::pair<uint64_t, const wchar_t*> cases[] = {
        {0, L"0"},          {999, L"999"},           {1000, L"1,000"},
        {65535, L"65,535"}, {1234567, L"1,234,567"}, {4294967296ull, L"4,294,967,296"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(GroupedDecimalText(test.first), test.second);
}

} // namespace
