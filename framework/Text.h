// Text helpers shared by the pages, the hex view and the shell.
#pragma once

#include <cstdint>
#include <string>

namespace Framework {

// Narrow to wide in the C runtime's current locale (which the program never
// changes). A byte sequence that does not convert is taken byte for byte, so a
// name is never dropped or read past its end.
std::wstring ToWide(const std::string& text);

// Wide to narrow in the current locale. Throws std::runtime_error when the text
// has a character that the locale cannot represent: a path turned into
// something else would open another file.
std::string ToNarrow(const std::wstring& text);
// The message of that error.
extern const char* const UnrepresentableTextMessage;

// Upper-case hexadecimal digits of value, no prefix, at least `digits` of them
// (0 counts as 1, more than 8 as 8).
std::wstring FormatHex(uint32_t value, unsigned digits);
// The same digits added to the end of text, which grows once.
void AppendHex(std::wstring& text, uint32_t value, unsigned digits);

// Plain decimal digits of an unsigned number.
std::wstring DecimalText(uint32_t value);

// One value through a wide printf format, into a buffer of 256 characters,
// the way every fixed-format text of the pages is made.
std::wstring FormatValue(const wchar_t* format, uint32_t value);
std::wstring FormatValue(const wchar_t* format, int32_t value);

// The user's text as a message quotes it: at most limit characters, then
// "..." when there were more.
std::wstring ShortenedForMessage(const std::wstring& text, size_t limit = 100);

// "65,535": decimal digits in groups of three, as counts read in messages.
std::wstring GroupedDecimalText(uint64_t value);

} // namespace Framework
