// The source position Go to Address's line adds after "NAME + 0xOFF": the
// file and line of an address as addr2line gives them ("demo.cpp:6"), and in
// inlined code the chain innermost first as addr2line -i gives it
// ("inline_fn at util.h:12, inlined into main at main.c:40").
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CDwarf;

class CSourceNamer
{
public:
    virtual ~CSourceNamer() = default;
    // Reads what the names need, so that the first name asked for costs no
    // more than the others.
    virtual void Prepare() = 0;
    // Empty when no source position is known for the address.
    virtual std::wstring NameSource(uint32_t address) = 0;
};

// Over dwarf, which must outlive it; files by their base names, functions
// demangled.
std::unique_ptr<CSourceNamer> MakeDwarfSourceNamer(CDwarf& dwarf);
