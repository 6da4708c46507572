// Malformed ELF files made from real fixtures: truncations, absurd counts,
// offsets and sizes that wrap, broken name and symbol tables, and every
// class and encoding byte. Portable: the native build runs them through the
// model under the sanitizers, the Windows build through the real program.
#pragma once

#include <string>
#include <vector>

#include "tests/common/ElfBuilder.h"

namespace Proof {

// The program's four load-failure texts.
extern const char* const NotElfMessage;
extern const char* const UnsupportedMessage;
extern const char* const InvalidHandleMessage;
extern const char* const ReadErrorMessage;

// True for one of the four texts above.
bool IsFixedMessage(const std::string& text);

struct HostileCase
{
    enum Outcome
    {
        Opens,   // the document must be shown
        Refused, // the error box must show `message`
        Either,  // the document, or an error box with a fixed message
    };

    std::string name; // usable as a file name
    TestSupport::Bytes bytes;
    Outcome outcome;
    std::string message; // for Refused
};

// The fixtures the hostile set is made from: a relocatable object with a
// symbol table, a stripped executable, and an executable with segments and
// symbols. The set is their structure cases plus the identification cases
// of "hello.o".
std::vector<std::string> HostileBases();

// Every malformed variant of one fixture (its base name prefixes the case
// names). The base must be a valid 32-bit LSB ELF file with section headers.
std::vector<HostileCase> MakeStructureCases(const std::string& baseName, const TestSupport::Bytes& base);
// Version sections whose chains loop back, run out of their section or name
// indices with no definition; empty when the fixture has no version sections.
std::vector<HostileCase> MakeVersionCases(const std::string& baseName, const TestSupport::Bytes& base);
// DWARF whose lengths run past their sections: a line program's header
// length and unit length, a unit's length; abbreviations that all declare
// children, so that DIEs nest until the unit ends; and a compressed section
// whose header claims more, less and far more than it inflates to. Empty
// when the fixture has no such sections.
std::vector<HostileCase> MakeDwarfCases(const std::string& baseName, const TestSupport::Bytes& base);
// Attribute sections readelf calls corrupt, each in a file of its own (ARM,
// RISC-V or MIPS): a section that passes the end of the file or starts past
// it, lengths too small and bytes left over, numbers that run past their
// scope or do not fit, a string tag with no value, and ".MIPS.abiflags" of
// other sizes than 24 or cut by the end of the file.
std::vector<HostileCase> MakeAttributeCases();
// DWARF made byte by byte that stops the DWARF tables part way: compressed
// sections whose header claims 0 bytes, is cut short, names zstd or whose
// stream is cut; (huge) four compressed sections each inflating to 512 MiB;
// units of version 1 and 6; an abbreviation of 300,000 attributes; a DWARF 5
// line table naming its files in a missing .debug_line_str; ranges past
// .debug_ranges or of a missing .debug_rnglists; names in a missing
// .debug_str_offsets. And numbers to get right: 20,000 units sharing one
// line program of 10,000 rows, 8-byte addresses in the 32-bit file, one
// range listed 1,000 times, a long line span over 100 short ones.
std::vector<HostileCase> MakeDwarfPageCases(bool huge = false);
// Code for the Disassembly page: a million mapping symbols over 2 MB of
// ARM code, mapping symbols outside their section, a code section that
// claims 2 GiB of a small file, one whose addresses pass 0xFFFFFFFF, and
// random bytes for every decoder (ARM, RISC-V with RVC, MIPS32, r6,
// microMIPS, i386, x32) and for AVR, which has none.
std::vector<HostileCase> MakeDisassemblyCases();
// Each magic byte wrong, and the class and encoding bytes set to every value
// 0 to 255.
std::vector<HostileCase> MakeIdentCases(const std::string& baseName, const TestSupport::Bytes& base);

// One REL section of count entries over a dynamic symbol table, the file a
// benchmark opens to time a table of that many rows (a million in the
// hostile set).
HostileCase MakeManyRelocations(unsigned count);

// MakeManyRelocations(count) with its REL section copied so that copies
// sections share the one run of entries: count * copies rows from a file
// of some 8 * count + 40 * copies bytes.
HostileCase MakeOverlappingRelocations(unsigned count, unsigned copies);
// The hostile set's tables of more rows than a list holds: past a signed
// 32-bit count (2,147,614,720 rows) and past 2^32 (4,295,229,440 rows).
std::vector<HostileCase> MakeHugeTableCases();

// Records that share their bytes, so that a small file claims much: copies
// SHT_RELR headers over one section of `bytes` bytes (an address word and
// a bitmap of one bit, over and over), each header a word further on when
// shifted; and `definitions` version definitions that share one chain of
// `parents` parents, all of them named by one name of nameBytes bytes.
HostileCase MakeSharedRelr(unsigned copies, uint32_t bytes, bool shifted);
HostileCase MakeSharedVersionParents(unsigned definitions, unsigned parents, unsigned nameBytes);
// An ARM attribute subsection whose vendor readelf does not know, named in
// vendorBytes bytes, over rawBytes bytes it dumps: a row per 16 of them,
// each of that vendor.
HostileCase MakeLongAttributeVendor(uint32_t vendorBytes, uint32_t rawBytes);

// Mangled names whose demangling has no bound of its own: the text doubles
// with every 11 bytes (412 bytes, 2^36 doublings at 36 steps), or the text
// is "void f<>()" while finding the empty pack walks a pattern that doubles
// with every step.
std::string DoublingMangledName(unsigned steps = 36);
std::string EmptyPackMangledName(unsigned steps = 40);

// Symbol names that no demangling may hang on: the two above, each with a
// version suffix too, a mangled name past the demangler's 1,024 bytes, and
// RealMangledName (the sixth symbol), which demangles, to show that the
// names were demangled;
// in ".symtab" and ".dynsym" with relocations against each, and `sharing`
// more symbols named by the first's string. Every name shows as it is,
// demangled or not. The bytes are padded to a length with bit 6 set: with a
// few symbols (a fuzz seed) fuzz_texts demangles them then.
HostileCase MakeDemanglingBombs(unsigned sharing = 1000);
extern const char* const RealMangledName;
extern const char* const RealDemangledName;

// The folder that a test program saves its cases in, for the whole run
// (removed at its end), with the separator at the end; and one case saved
// there under name, with its path. Narrow paths, as the C runtime opens them.
std::string CaseFolder();
std::string SaveCase(const std::string& name, const TestSupport::Bytes& bytes);

} // namespace Proof
