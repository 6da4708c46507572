// The addresses in a text a user pastes: a crash log, a backtrace, a fault
// dump. Every hexadecimal number written with "0x" whose value fits 32 bits
// ("0x400d1234", also "0x00000000400d1234" of a 64-bit log), every word of
// exactly eight hexadecimal digits ("PC: 400d1234"), and "name+0xN" where
// the file has a symbol of that name: its address plus N.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// At most this many addresses are taken from one text, and the text is
// read up to kMaxPastedText characters; past either the search stops and
// says so.
constexpr size_t kMaxPastedAddresses = 100000;
constexpr size_t kMaxPastedText = 16 * 1024 * 1024;

struct PastedAddress
{
    uint32_t address = 0;
    uint32_t line = 0;  // 0-based line of the text it was found on
    uint32_t start = 0; // where its text starts, and how long it is
    uint32_t length = 0;
    bool symbolRelative = false; // found as "name+0xN"
};

struct PastedAddresses
{
    std::vector<PastedAddress> addresses;
    // Where each line starts in the text, so that a row can show its line.
    std::vector<uint32_t> lineStarts;
    // The search stopped at a bound (kMaxPastedAddresses, kMaxPastedText).
    bool cut = false;
};

// The address of the symbol named name, or false when the file has none.
using SymbolAddressFinder = std::function<bool(std::string_view name, uint32_t& address)>;

PastedAddresses FindPastedAddresses(const std::wstring& text, const SymbolAddressFinder& findSymbol,
                                    size_t maxAddresses = kMaxPastedAddresses);

// Line index of the text without its line break, blanks at both ends
// trimmed, and at most maxLength characters of it (then "...").
std::wstring PastedLine(const std::wstring& text, const PastedAddresses& found, uint32_t line, size_t maxLength = 256);
