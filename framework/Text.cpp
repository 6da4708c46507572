#include "framework/Text.h"

#include <boost/lexical_cast.hpp>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <stdexcept>
#include <vector>

namespace Framework {

namespace {

const size_t kFormatBuffer = 256;

template <typename T>
std::wstring Format(const wchar_t* format, T value)
{
    wchar_t buffer[kFormatBuffer];
#ifdef _WIN32
    int n = _snwprintf(buffer, kFormatBuffer, format, value);
#else
    int n = swprintf(buffer, kFormatBuffer, format, value);
#endif
    // _snwprintf leaves the buffer unterminated when the text fills it.
    buffer[kFormatBuffer - 1] = L'\0';
    if (n < 0 && std::wcslen(buffer) == 0)
        return std::wstring();
    return std::wstring(buffer);
}

} // namespace

std::wstring ToWide(const std::string& text)
{
    std::vector<wchar_t> buffer(text.size() + 1, L'\0');
    size_t n = std::mbstowcs(buffer.data(), text.c_str(), text.size() + 1);
    if (n != static_cast<size_t>(-1))
    {
        buffer[text.size()] = L'\0';
        return std::wstring(buffer.data());
    }
    // Some byte has no character in this locale: convert what does, and let
    // each other byte stand for the character of the same code.
    std::wstring result;
    std::mbstate_t state = std::mbstate_t();
    const char* p = text.c_str();
    size_t left = text.size();
    while (left > 0)
    {
        wchar_t c = 0;
        size_t used = std::mbrtowc(&c, p, left, &state);
        if (used == 0)
            break;
        if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2))
        {
            result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
            state = std::mbstate_t();
            used = 1;
        }
        else
        {
            result.push_back(c);
        }
        p += used;
        left -= used;
    }
    return result;
}

const char* const UnrepresentableTextMessage =
    "This path can't be represented in the system's code page; rename the file or its folder and try again.";

std::string ToNarrow(const std::wstring& text)
{
    // Some runtimes answer the sizing call without checking the characters,
    // so the conversion itself is checked too: a path cut short or changed
    // would open another file.
    size_t needed = std::wcstombs(nullptr, text.c_str(), 0);
    if (needed == static_cast<size_t>(-1))
        throw std::runtime_error(UnrepresentableTextMessage);
    std::vector<char> buffer(needed + 1, '\0');
    size_t written = std::wcstombs(buffer.data(), text.c_str(), needed + 1);
    if (written != needed)
        throw std::runtime_error(UnrepresentableTextMessage);
    buffer[written] = '\0';
    return std::string(buffer.data(), written);
}

std::wstring FormatHex(uint32_t value, unsigned digits)
{
    std::wstring result;
    AppendHex(result, value, digits);
    return result;
}

void AppendHex(std::wstring& text, uint32_t value, unsigned digits)
{
    if (digits == 0)
        digits = 1;
    if (digits > 8)
        digits = 8;
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    unsigned count = 1;
    while (count < 8 && (value >> (4 * count)) != 0)
        ++count;
    if (count < digits)
        count = digits;
    // Sized once: the pages and the symbol list make these by the million.
    const size_t at = text.size();
    text.resize(at + count);
    for (unsigned i = 0; i < count; ++i)
        text[at + count - 1 - i] = kDigits[(value >> (4 * i)) & 0xF];
}

std::wstring DecimalText(uint32_t value)
{
    return boost::lexical_cast<std::wstring>(value);
}

std::wstring FormatValue(const wchar_t* format, uint32_t value)
{
    return Format(format, value);
}

std::wstring FormatValue(const wchar_t* format, int32_t value)
{
    return Format(format, value);
}

std::wstring ShortenedForMessage(const std::wstring& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    return text.substr(0, limit) + L"...";
}

std::wstring GroupedDecimalText(uint64_t value)
{
    std::wstring digits = std::to_wstring(value);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, L',');
    return digits;
}

} // namespace Framework
