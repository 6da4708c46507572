// The sections of a CELF image as libdwarf's object-access interface asks for
// them (dwarf_object_init_b): libdwarf reads the image the document already
// holds, and the file is not opened a second time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/core/noncopyable.hpp>

class CELF;
struct Dwarf_Obj_Access_Interface_a_s;

// Section contents are handed out in place, cut at the end of the file.
// A compressed debug section (SHF_COMPRESSED with a zlib header, or a
// ".zdebug_" section) is inflated here when libdwarf first loads it and is
// shown to libdwarf as a plain section; its inflated bytes live as long as
// the object. libdwarf itself is built without decompression.
class CDwarfSections : private boost::noncopyable
{
public:
    explicit CDwarfSections(const CELF& elf);
    ~CDwarfSections();

    // The interface to pass to dwarf_object_init_b; valid as long as the
    // object.
    Dwarf_Obj_Access_Interface_a_s* GetInterface();

    // Why sections could not be loaded (a compressed section whose stream
    // is damaged or whose header's size is not what it inflates to), in the
    // order it happened.
    const std::vector<std::string>& GetProblems() const { return m_problems; }

    // Most bytes one compressed section may inflate to: deflate cannot
    // compress better than about 1032 to 1, and a section a 32-bit program
    // could not hold is refused before any of it is inflated.
    static constexpr uint64_t MaxInflatedSize = 512u * 1024 * 1024;

    struct Section;

private:
    // libdwarf's callbacks (DwarfSections.cpp).
    friend struct DwarfSectionsAccess;

    std::vector<Section> m_sections;
    std::vector<std::string> m_problems;
    std::unique_ptr<Dwarf_Obj_Access_Interface_a_s> m_interface;
    uint64_t m_reportedSize = 0;
};
