// The addresses found in pasted crash logs, backtraces and fault dumps.
#include <gtest/gtest.h>

#include "views/PastedAddresses.h"

namespace {

// "ADDRESS@LINE" of each found, "+" after one found as name+0xN.
std::vector<std::string> Found(const std::wstring& text)
{
    // Knows one name only. False means unknown, and the finder then reports the bare offset:
    // do_fault+0x1c gives 0800101C, other+0x8 gives 00000008.
    const SymbolAddressFinder symbols = [](std::string_view name, uint32_t& address) {
        if (name == "do_fault")
            address = 0x08001000;
        else
            return false;
        return true;
    };
    const PastedAddresses found = FindPastedAddresses(text, symbols);
    std::vector<std::string> texts;
    for (const PastedAddress& a : found.addresses)
    {
        char buffer[32];
        // Padding to eight digits makes 0x10 read "00000010" in the expected lists. The longest
        // text is 21 characters with its NUL, so the buffer holds it.
        std::snprintf(buffer, sizeof buffer, "%08X@%u%s", a.address, a.line, a.symbolRelative ? "+" : "");
        texts.push_back(buffer);
        // Checked for every case here, as the returned texts leave out start and length; an
        // address that ends the text, as in "0X1F", may reach its size but not pass it.
        EXPECT_LE(a.start + a.length, text.size());
    }
    return texts;
}

} // namespace

TEST(PastedAddresses, LogsAsUsersPasteThem)
{
    const struct
    {
        const char* what;
        const wchar_t* text;
        // In the order of the text, with lines counted from 0; an empty list means that nothing
        // may be found.
        std::vector<std::string> found;
    } cases[] = {
        {"an ESP32 backtrace: each PC and SP",
         L"Backtrace: 0x400d1234:0x3ffb1230 0x400d5678:0x3ffb1250 |<-CORRUPTED",
         {"400D1234@0", "3FFB1230@0", "400D5678@0", "3FFB1250@0"}},
        {"a Cortex-M fault dump, bare eight digits",
         L"HardFault!\r\n  PC = 0800012a  LR: 08000105\r\n  xPSR 61000000",
         {"0800012A@1", "08000105@1", "61000000@2"}},
        {"a Linux stack trace",
         L"#0 0x0000000000401136 in main ()\n#1 libfoo.so+0x1234\n#2 do_fault+0x1c/0x40",
         {"00401136@0", "00001234@1", "0800101C@2+", "00000040@2"}},
        {"a demangled name is no symbol name", L"at std::vector<int>::at+0x10", {"00000010@0"}},
        {"too many digits, too few, inside words",
         L"0x100000000 12345678901 1234567 a0x10 0x12g 0x 0xfffffffff deadbeefs",
         {}},
        {"leading zeros of a 64-bit log", L"pc 0x00000000c0ffee00", {"C0FFEE00@0"}},
        {"upper-case prefix, end of text", L"0X1F", {"0000001F@0"}},
        {"a known symbol and an unknown one", L"do_fault+0x4 other+0x8", {"08001004@0+", "00000008@0"}},
    };
    for (const auto& c : cases)
    {
        // The loop goes on after a mismatch, so each failure has to name its case.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Found(c.text), c.found);
    }
}

TEST(PastedAddresses, BoundsAndLines)
{
    // Only addresses: the count bound stops the search and says so.
    std::wstring many;
    for (int i = 0; i < 20; ++i)
        many += L"0x10 ";
    // Twenty addresses against a bound of 8: the first call must report the cut, the second, with
    // the default bound, must not.
    PastedAddresses found = FindPastedAddresses(many, nullptr, 8);
    EXPECT_EQ(found.addresses.size(), 8u);
    EXPECT_TRUE(found.cut);
    found = FindPastedAddresses(many, nullptr);
    EXPECT_EQ(found.addresses.size(), 20u);
    EXPECT_FALSE(found.cut);

    // Megabytes without an address.
    const std::wstring none(3 * 1024 * 1024, L'z');
    // Length alone must not set the cut flag.
    found = FindPastedAddresses(none, nullptr);
    EXPECT_TRUE(found.addresses.empty());
    EXPECT_FALSE(found.cut);

    // The second address stands after 300 other characters, so its line is longer than the 256
    // that PastedLine keeps.
    const std::wstring text = L"first\r\n   PC: 0x8000100   \n" + std::wstring(300, L'y') + L" 0x1";
    found = FindPastedAddresses(text, nullptr);
    ASSERT_EQ(found.addresses.size(), 2u);
    // Spaces on both sides are gone, and so is the line break.
    EXPECT_EQ(PastedLine(text, found, found.addresses[0].line), L"PC: 0x8000100");
    EXPECT_EQ(PastedLine(text, found, found.addresses[1].line), std::wstring(256, L'y') + L"...");
    EXPECT_EQ(PastedLine(text, found, 99), L"");
}
