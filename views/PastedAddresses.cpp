/*
 * Scans pasted text once, left to right, and records each address it recognises together with its
 * line, position and length. At the start of a word it tries three forms in turn: a "0x" number, a
 * name followed by "+0x", and a bare word of eight hexadecimal digits. Names are resolved through
 * the caller's findSymbol. The line starts gathered on the way let PastedLine cut a row's line out
 * later, so it needs the same text that was searched.
 */
#include "views/PastedAddresses.h"

#include <algorithm>

namespace {

int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

bool IsWordCharacter(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_';
}

// A symbol name's characters as they appear in logs: C identifiers, C++'s
// "::", and the dots and dollars of compiler-made names.
bool IsNameCharacter(wchar_t c)
{
    return IsWordCharacter(c) || c == L'.' || c == L'$' || c == L':';
}

// Hexadecimal digits from at, up to end: their value, and false when it
// does not fit 32 bits (leading zeros are allowed).
size_t ReadHexDigits(const std::wstring& text, size_t at, size_t end, uint64_t& value, bool& fits)
{
    value = 0;
    fits = true;
    size_t i = at;
    for (; i < end; ++i)
    {
        const int digit = HexValue(text[i]);
        if (digit < 0)
            break;
        // The value is at most 32 bits before this shift, so 64 bits hold the result. For
        // "0x100000000" the ninth digit clears fits, which stays false however many digits follow.
        value = value << 4 | unsigned(digit);
        if (value > 0xFFFFFFFFull)
        {
            fits = false;
            value &= 0xFFFFFFFFull; // keeps reading to the number's end
        }
    }
    return i - at;
}

} // namespace

PastedAddresses FindPastedAddresses(const std::wstring& text, const SymbolAddressFinder& findSymbol,
                                    size_t maxAddresses)
{
    PastedAddresses found;
    const size_t end = std::min(text.size(), kMaxPastedText);
    found.cut = text.size() > end;
    found.lineStarts.push_back(0);
    uint32_t line = 0;
    size_t i = 0;
    auto add = [&](uint32_t address, size_t start, size_t length, bool relative) {
        // Checked before adding: a text with exactly maxAddresses addresses is not marked cut, one
        // more is. The false return tells the caller to leave the loop.
        if (found.addresses.size() >= maxAddresses)
        {
            found.cut = true;
            return false;
        }
        found.addresses.push_back({address, line, uint32_t(start), uint32_t(length), relative});
        return true;
    };
    while (i < end)
    {
        const wchar_t c = text[i];
        // Must come before the word test, which would step over the line break without counting
        // it.
        if (c == L'\n')
        {
            ++line;
            found.lineStarts.push_back(uint32_t(++i));
            continue;
        }
        // Numbers and names start where a word does: "0x1f" in "a0x1f" is none.
        if (!IsWordCharacter(c) || (i > 0 && IsWordCharacter(text[i - 1])))
        {
            ++i;
            continue;
        }
        if (c == L'0' && i + 1 < end && (text[i + 1] == L'x' || text[i + 1] == L'X'))
        {
            uint64_t value;
            bool fits;
            const size_t digits = ReadHexDigits(text, i + 2, end, value, fits);
            const size_t numberEnd = i + 2 + digits;
            if (digits > 0 && fits && (numberEnd >= end || !IsWordCharacter(text[numberEnd])))
            {
                if (!add(uint32_t(value), i, numberEnd - i, false))
                    break;
            }
            // Skips the rest of the word whether or not an address was added: "0x12zz" gives
            // nothing, and its tail is not tried again as a name or a bare word.
            i = numberEnd;
            while (i < end && IsWordCharacter(text[i]))
                ++i;
            continue;
        }
        // "name+0xN": the symbol's address plus N.
        size_t nameEnd = i;
        while (nameEnd < end && IsNameCharacter(text[nameEnd]))
            ++nameEnd;
        // The + 3 asks for at least one character after the "x", which also keeps the three reads
        // before it inside the text.
        if (nameEnd + 3 < end && text[nameEnd] == L'+' && text[nameEnd + 1] == L'0' &&
            (text[nameEnd + 2] == L'x' || text[nameEnd + 2] == L'X'))
        {
            uint64_t offset;
            bool fits;
            const size_t digits = ReadHexDigits(text, nameEnd + 3, end, offset, fits);
            const size_t numberEnd = nameEnd + 3 + digits;
            std::string name;
            for (size_t k = i; k < nameEnd; ++k)
                name += char(text[k]); // name characters are all ASCII
            uint32_t base;
            // An empty findSymbol is tested first, since calling an empty std::function throws.
            // base is set by the finder and read after it returned true.
            if (digits > 0 && fits && (numberEnd >= end || !IsWordCharacter(text[numberEnd])) && findSymbol &&
                findSymbol(name, base))
            {
                // The sum is cut to 32 bits, so base 0xFFFFFFF0 plus 0x20 gives 0x10. The recorded
                // span covers the name as well as the offset.
                if (!add(uint32_t(base + offset), i, numberEnd - i, true))
                    break;
                i = numberEnd;
                continue;
            }
            // Not a symbol of the file ("libfoo.so+0x1234"): the offset is
            // then found alone, as any "0x" number.
            i = nameEnd;
            continue;
        }
        // A word of exactly eight hexadecimal digits.
        size_t wordEnd = i;
        // Stops at word characters, not name characters: in "PC:400d1234" this passes "PC" alone,
        // and the digits after the colon get their own turn.
        while (wordEnd < end && IsWordCharacter(text[wordEnd]))
            ++wordEnd;
        if (wordEnd - i == 8)
        {
            uint64_t value;
            bool fits;
            // Reading all 8 digits proves the word is purely hexadecimal; eight digits cannot
            // exceed 32 bits. "12345678" is therefore taken as 0x12345678.
            if (ReadHexDigits(text, i, wordEnd, value, fits) == 8 && !add(uint32_t(value), i, 8, false))
                break;
        }
        i = wordEnd;
    }
    return found;
}

std::wstring PastedLine(const std::wstring& text, const PastedAddresses& found, uint32_t line, size_t maxLength)
{
    if (line >= found.lineStarts.size())
        return std::wstring();
    size_t start = found.lineStarts[line];
    size_t end =
        line + 1 < found.lineStarts.size() ? found.lineStarts[line + 1] : std::min(text.size(), kMaxPastedText);
    // Keeps substr in range should the text be shorter than the one searched.
    start = std::min(start, text.size());
    end = std::min(end, text.size());
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    // The dots come on top of maxLength, so the result can be three characters longer.
    if (end - start > maxLength)
        return text.substr(start, maxLength) + L"...";
    return text.substr(start, end - start);
}
