/*
 * Appends numbers and narrow text to the end of a caller's wide string, going through a temporary
 * string only for text with bytes outside ASCII.
 */
#include "views/TableCells.h"

#include "framework/Text.h"

void AppendHex8(std::wstring& out, uint32_t value)
{
    out += L"0x";
    Framework::AppendHex(out, value, 8);
}

void AppendHexShort(std::wstring& out, uint32_t value)
{
    out += L"0x";
    Framework::AppendHex(out, value, 1);
}

void AppendHexLower(std::wstring& out, uint32_t value)
{
    static const wchar_t Digits[] = L"0123456789abcdef";
    // Starting at 1 makes zero print as "0", and stopping at 8 keeps the shift below 32 bits.
    // 0x1A0 counts 3 digits and gives "1a0".
    unsigned count = 1;
    while (count < 8 && (value >> (4 * count)) != 0)
        ++count;
    while (count != 0)
        out += Digits[(value >> (4 * --count)) & 0xF];
}

void AppendDecimal(std::wstring& out, uint64_t value)
{
    // Twenty digits hold the largest 64-bit value. They come out lowest first and are appended in
    // reverse.
    wchar_t digits[20];
    unsigned count = 0;
    do
    {
        digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count != 0)
        out += digits[--count];
}

void AppendWide(std::wstring& out, const std::string& text)
{
    bool plain = true;
    for (const char c : text)
        plain = plain && static_cast<unsigned char>(c) < 0x80;
    // ASCII converts to itself in every locale the program runs in; the
    // common case then costs no conversion buffer.
    if (plain)
        out.append(text.begin(), text.end());
    else
        out += Framework::ToWide(text);
}
