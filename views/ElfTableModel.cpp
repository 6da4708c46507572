#include "views/ElfTableModel.h"

#include "framework/Text.h"

void AppendHex8(std::wstring& out, uint32_t value)
{
    // One append a cell: tables write these by the million.
    static const wchar_t Digits[] = L"0123456789ABCDEF";
    wchar_t text[10] = {L'0', L'x'};
    for (unsigned i = 0; i < 8; ++i)
        text[9 - i] = Digits[(value >> (4 * i)) & 0xF];
    out.append(text, 10);
}

void AppendHexShort(std::wstring& out, uint32_t value)
{
    out += L"0x";
    Framework::AppendHex(out, value, 1);
}

void AppendHexLower(std::wstring& out, uint32_t value)
{
    static const wchar_t Digits[] = L"0123456789abcdef";
    unsigned count = 1;
    while (count < 8 && (value >> (4 * count)) != 0)
        ++count;
    while (count != 0)
        out += Digits[(value >> (4 * --count)) & 0xF];
}

void AppendDecimal(std::wstring& out, uint64_t value)
{
    wchar_t digits[20];
    unsigned count = 0;
    do
    {
        digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    wchar_t text[20];
    for (unsigned i = 0; i < count; ++i)
        text[i] = digits[count - 1 - i];
    out.append(text, count);
}

void AppendWide(std::wstring& out, const std::string& text)
{
    AppendWide(out, text.data(), text.size());
}

void AppendWide(std::wstring& out, const char* text, size_t length)
{
    bool plain = true;
    for (size_t i = 0; i < length && plain; ++i)
        plain = static_cast<unsigned char>(text[i]) < 0x80;
    // ASCII converts to itself in every locale the program runs in; the
    // common case then costs no conversion buffer.
    if (plain)
    {
        // Widened in place: append() of a char range would build a
        // temporary wide string first.
        const size_t at = out.size();
        out.resize(at + length);
        for (size_t i = 0; i < length; ++i)
            out[at + i] = static_cast<wchar_t>(text[i]);
    }
    else
        out += Framework::ToWide(std::string(text, length));
}
