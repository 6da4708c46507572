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
// Each magic byte wrong, and the class and encoding bytes set to every value
// 0 to 255.
std::vector<HostileCase> MakeIdentCases(const std::string& baseName, const TestSupport::Bytes& base);

// One REL section of count entries over a dynamic symbol table, the file a
// benchmark opens to time a table of that many rows (a million in the
// hostile set).
HostileCase MakeManyRelocations(unsigned count);

} // namespace Proof
