// Paths as the user gave them, turned into the narrow text that the C
// runtime and the file functions open.
#pragma once

#include <string>

// The wide path as narrow text that names exactly the same file, for the C
// runtime and for the file functions alike. Throws std::runtime_error with
// Framework::UnrepresentableTextMessage when there is none: a path spelt
// otherwise would open some other file, or none.
std::string NarrowPath(const std::wstring& path);

// The path that the narrow command line names (every double quote removed),
// checked against the wide command line: throws as NarrowPath does when the
// narrow one does not spell what the user typed (a character that the code
// page lacks or maps to a look-alike). wideCommandLine is the whole line,
// the program's name first, as GetCommandLineW gives it.
std::string CommandLinePath(const std::string& narrowArguments, const wchar_t* wideCommandLine);
