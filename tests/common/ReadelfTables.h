// readelf's -S, -l, -d, -r and -n blocks (all with -W) read back as the cells
// the list pages' tables show, column for column, so that a test compares
// text with text. Where readelf's notation differs from a table's (offsets
// in six digits, "unrecognized: 2c", "(Processor Specific: 70000000)"), the
// reader converts; what a table does not show at all is marked.
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

// One row's cells; a cell readelf says nothing comparable about is
// UnknownCell.
using ReadelfCells = std::vector<std::string>;
extern const char* const UnknownCell;

// readelf OPTIONS PATH (the host's readelf, the one the fixtures use);
// throws std::runtime_error when it cannot run.
std::string RunReadelf(const std::string& options, const std::string& path);
// The same with readelf's errors and warnings ("readelf: Error: ...") where
// it writes them: it empties its output buffer before each, so they stand
// where they arise, possibly in the middle of a line.
std::string RunReadelfWithErrors(const std::string& options, const std::string& path);

// Nr, Name, Type, Address, Offset, Size, Entry Size, Flags, Link, Info,
// Alignment.
std::vector<ReadelfCells> ReadelfSectionRows(const std::string& output);
// Nr, Type, Offset, Virtual Address, Physical Address, File Size, Memory
// Size, Flags, Alignment, Sections (from the section to segment mapping).
// readelf cuts Type to 14 characters; such a cell ends in "*".
std::vector<ReadelfCells> ReadelfSegmentRows(const std::string& output);
// Tag, Type, Value.
std::vector<ReadelfCells> ReadelfDynamicRows(const std::string& output);
// Section, Offset, Info, Type, Symbol Value, Symbol Name, Addend. Version
// suffixes ("@GLIBC_2.0") are taken off the names. An SHT_RELR section's
// addresses come as rows with the Offset alone (readelf names no type or
// symbol for them: UnknownCell).
std::vector<ReadelfCells> ReadelfRelocationRows(const std::string& output);
// Section, Owner, Data Size, Type, Description; readelf's label before a
// description ("Build ID: ") is left out, and descriptions it decodes in
// words the table shows as bytes (SystemTap probes, ...) are UnknownCell.
std::vector<ReadelfCells> ReadelfNoteRows(const std::string& output);

} // namespace TestSupport
