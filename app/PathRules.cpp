#include "app/PathRules.h"

#include <stdexcept>

#include <windows.h>

#include <boost/algorithm/string/erase.hpp>

#include "framework/Text.h"

namespace {

// The narrow text as the file functions will read it back.
std::wstring AsFileApisRead(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const UINT codePage = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
    const int size = static_cast<int>(text.size());
    int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), size, &wide[0], length);
    return wide;
}

// The arguments part of a command line: what follows the program's name
// (quoted, or up to the first blank) and the blanks after it, the way the
// system cuts the narrow line that WinMain gets.
std::wstring ArgumentsOf(const wchar_t* commandLine)
{
    const wchar_t* p = commandLine != nullptr ? commandLine : L"";
    if (*p == L'"')
    {
        ++p;
        while (*p != L'\0' && *p != L'"')
            ++p;
        if (*p == L'"')
            ++p;
    }
    else
    {
        while (*p != L'\0' && *p != L' ' && *p != L'\t')
            ++p;
    }
    while (*p == L' ' || *p == L'\t')
        ++p;
    return p;
}

} // namespace

// The system's code page, not the C runtime's locale: that is what the file
// functions read the narrow path in (the runtime's fopen hands it to them
// unchanged). A character without a byte of its own must not become a
// look-alike, which could name another file; the round trip catches what
// the conversion replaces without saying so.
std::string NarrowPath(const std::wstring& path)
{
    if (path.empty())
        return std::string();
    const int size = static_cast<int>(path.size());
    // UTF-8 spells every character but takes neither the flag nor the report.
    const bool utf8 = GetACP() == CP_UTF8;
    const UINT codePage = utf8 ? CP_UTF8 : CP_ACP;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL replaced = FALSE;
    BOOL* report = utf8 ? nullptr : &replaced;
    const int length = WideCharToMultiByte(codePage, flags, path.data(), size, nullptr, 0, nullptr, report);
    if (length <= 0 || replaced)
        throw std::runtime_error(Framework::UnrepresentableTextMessage);
    std::string narrow(static_cast<size_t>(length), '\0');
    if (WideCharToMultiByte(codePage, flags, path.data(), size, &narrow[0], length, nullptr, report) != length ||
        replaced || AsFileApisRead(narrow) != path)
        throw std::runtime_error(Framework::UnrepresentableTextMessage);
    return narrow;
}

std::string CommandLinePath(const std::string& narrowArguments, const wchar_t* wideCommandLine)
{
    std::string path = narrowArguments;
    boost::algorithm::erase_all(path, "\"");
    if (wideCommandLine == nullptr)
        return path;
    std::wstring wide = ArgumentsOf(wideCommandLine);
    boost::algorithm::erase_all(wide, L"\"");
    // The system made the narrow line from the wide one, mapping what the
    // code page lacks to look-alikes or '?': it must be what the wide one
    // turns into when nothing is replaced.
    if (NarrowPath(wide) != path)
        throw std::runtime_error(Framework::UnrepresentableTextMessage);
    return path;
}
