// The sections of a CELF image as libdwarf's object-access interface asks for
// them (dwarf_object_init_b): libdwarf reads the image the document already
// holds, and the file is not opened a second time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/core/noncopyable.hpp>

#include "elf/Elf.h"

struct Dwarf_Obj_Access_Interface_a_s;

// Section contents are handed out in place, cut at the end of the file.
// A compressed debug section (SHF_COMPRESSED with a zlib header, or a
// ".zdebug_" section) is inflated here when libdwarf first loads it and is
// shown to libdwarf as a plain section; its inflated bytes live as long as
// the object. libdwarf itself is built without decompression.
//
// In a relocatable file (ET_REL) the debug sections' addresses and offsets
// are completed by their SHT_REL and SHT_RELA sections: a section that has
// any is copied when loaded, and libdwarf's relocation hook applies them to
// the copy. Applied: the 32-bit absolute types of i386 (R_386_32), ARM
// (R_ARM_ABS32), MIPS (R_MIPS_32) and x32 (R_X86_64_32, R_X86_64_32S), and
// RISC-V's R_RISCV_32 with the ADD, SUB and SET pairs of 8, 16 and 32 bits
// and the 6-bit SUB6 and SET6 that link-time relaxation leaves in DWARF; a
// symbol's value is st_value plus its section's sh_addr, as llvm-dwarfdump
// takes it. Any other type, a relocation whose bytes lie past its section
// and a symbol index past the linked table are left as they are and said
// once per section and kind (GetProblems).
class CDwarfSections : private boost::noncopyable
{
public:
    explicit CDwarfSections(const CELF& elf);
    ~CDwarfSections();

    // The interface to pass to dwarf_object_init_b; valid as long as the
    // object.
    Dwarf_Obj_Access_Interface_a_s* GetInterface();

    // The section libdwarf knows by name (a ".zdebug_" one by its plain
    // name), loaded as libdwarf loads it: inflated, relocated. False when the file has
    // no such section; bytes are empty when it could not be loaded
    // (GetProblems says why).
    bool Load(const std::string& name, CByteRange& bytes);

    // Why sections could not be loaded (a compressed section whose stream
    // is damaged or whose header's size is not what it inflates to), in the
    // order it happened.
    const std::vector<std::string>& GetProblems() const { return m_problems; }

    // Relocations applied over all sections at most: as many as the file's
    // bytes hold, however many headers name the same relocation bytes.
    uint64_t GetRelocationBudget() const { return m_relocationBudget; }

    // Most bytes one compressed section may inflate to: deflate cannot
    // compress better than about 1032 to 1, and a section a 32-bit program
    // could not hold is refused before any of it is inflated.
    // All of them together inflate to no more either, so that a few such
    // sections cannot hold a gigabyte between them.
    static constexpr uint64_t MaxInflatedSize = 512u * 1024 * 1024;

    struct Section;

private:
    // libdwarf's callbacks (DwarfSections.cpp).
    friend struct DwarfSectionsAccess;

    const CELF& m_elf;
    std::vector<Section> m_sections;
    std::vector<std::string> m_problems;
    bool m_relocatable = false;
    uint64_t m_relocationBudget = 0;
    std::unique_ptr<Dwarf_Obj_Access_Interface_a_s> m_interface;
    uint64_t m_reportedSize = 0;
    uint64_t m_inflatedSize = 0; // of every section inflated so far
};
