// The narrow paths that the viewer opens: spelt in the system's code page
// (1252 in the tests), refused when a character has no byte of its own there.
#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include <windows.h>

#include "app/PathRules.h"
#include "framework/Text.h"

namespace {

void ExpectWesternCodePage()
{
    ASSERT_EQ(1252u, GetACP()) << "the bytes below are those of code page 1252";
}

void ExpectRefusal(const std::function<std::string()>& convert)
{
    try
    {
        const std::string narrow = convert();
        ADD_FAILURE() << "accepted as \"" << narrow << "\"";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(Framework::UnrepresentableTextMessage, error.what());
    }
}

struct PathCase
{
    const char* what;
    std::wstring path;
    const char* narrow; // null: refused
};

TEST(NarrowPath, SpeltInTheSystemsCodePageOrRefused)
{
    ExpectWesternCodePage();
    const PathCase cases[] = {
        {"plain", L"Z:\\tmp\\a b\\hello.elf", "Z:\\tmp\\a b\\hello.elf"},
        {"empty", L"", ""},
        {"euro sign, beyond Latin-1", L"C:\\\u20ACuro.elf", "C:\\\x80uro.elf"},
        {"OE ligature, beyond Latin-1", L"\u0152uvre.elf", "\x8Cuvre.elf"},
        {"Latin-1 letter", L"caf\u00E9.elf", "caf\xE9.elf"},
        // Best-fit look-alikes: each would name another file.
        {"macron a as a", L"bestfit_\u0101.elf", nullptr},
        {"infinity as 8", L"\u221E.elf", nullptr},
        {"full-width A as A", L"\uFF21.elf", nullptr},
        // No byte at all.
        {"CJK", L"\u4E2D.elf", nullptr},
        {"Cyrillic", L"\u0436.elf", nullptr},
        // Latin-1's byte 0x80 is the euro sign here: the C locale's spelling
        // would open the wrong file.
        {"C1 control", L"\u0080prog.elf", nullptr},
    };
    for (const PathCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.narrow == nullptr)
            ExpectRefusal([&] { return NarrowPath(c.path); });
        else
            EXPECT_EQ(c.narrow, NarrowPath(c.path));
    }
}

struct CommandLineCase
{
    const char* what;
    std::string narrowArguments; // as WinMain gets them from the system
    std::wstring wideLine;
    const char* path; // null: refused
};

TEST(CommandLinePath, NarrowArgumentsMustSpellTheWideLine)
{
    ExpectWesternCodePage();
    const CommandLineCase cases[] = {
        {"quoted path with blanks", "\"C:\\a b\\x.elf\"", L"\"Z:\\Zentrel.exe\" \"C:\\a b\\x.elf\"", "C:\\a b\\x.elf"},
        {"quotes inside", "\"C:\\a b\"\\x.elf", L"Zentrel.exe  \"C:\\a b\"\\x.elf", "C:\\a b\\x.elf"},
        {"no argument", "", L"\"Z:\\Zentrel.exe\"", ""},
        {"euro sign", "\x80uro.elf", L"Zentrel.exe \u20ACuro.elf", "\x80uro.elf"},
        {"OE ligature", "\"\x8Cuvre.elf\"", L"\"C:\\Program Files\\Zentrel.exe\" \"\u0152uvre.elf\"", "\x8Cuvre.elf"},
        // What the system makes of characters that the code page lacks.
        {"macron a, narrowed to a", "bestfit_a.elf", L"Zentrel.exe bestfit_\u0101.elf", nullptr},
        {"CJK, narrowed to ?", "?.elf", L"Zentrel.exe \u4E2D.elf", nullptr},
        {"another name", "other.elf", L"Zentrel.exe named.elf", nullptr},
    };
    for (const CommandLineCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.path == nullptr)
            ExpectRefusal([&] { return CommandLinePath(c.narrowArguments, c.wideLine.c_str()); });
        else
            EXPECT_EQ(c.path, CommandLinePath(c.narrowArguments, c.wideLine.c_str()));
    }
}

} // namespace
