// The source position of an address as addr2line -f -i -C gives it: frame by
// frame, innermost first, each the function and the file and line of the
// code there (for an inlined function the line inside it; for the function
// it was inlined into, the call's line). Go to Address and Resolve Addresses
// show the frames; NameSource makes of them the one line of text that
// follows a row's name ("inline_fn at util.h:12, inlined into main at
// main.c:40", or "demo.cpp:6" alone for a frame of its own).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDwarf;

struct SourceFrame
{
    std::wstring function; // demangled; "??" where the DWARF names none
    std::wstring file;     // its base name
    uint32_t line = 0;
};

// "file:line" of a frame.
std::wstring SourcePosition(const SourceFrame& frame);
// A line per frame, as Go to Address shows them: "scale at util.h:5", then
// "inlined into twice at inline.cpp:7" for each frame it was inlined into.
std::vector<std::wstring> SourceFrameLines(const std::vector<SourceFrame>& frames);

class CSourceNamer
{
public:
    virtual ~CSourceNamer() = default;
    // Reads what the names need, so that the first name asked for costs no
    // more than the others.
    virtual void Prepare() = 0;
    // Innermost first; empty when no line row covers the address.
    virtual std::vector<SourceFrame> FindFrames(uint32_t address) = 0;
    // The frames as one line; empty when no source position is known.
    std::wstring NameSource(uint32_t address);
};

// Over dwarf, which must outlive it; files by their base names, functions
// demangled.
std::unique_ptr<CSourceNamer> MakeDwarfSourceNamer(CDwarf& dwarf);
