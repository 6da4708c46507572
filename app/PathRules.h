// Paths as the user gave them, turned into the narrow text that the C
// runtime and the file functions open.
#pragma once

#include <string>

// The wide path in the system's code page (CP_ACP), the narrow text that the
// C runtime's fopen and the file functions open as exactly the same file.
// Throws std::runtime_error with Framework::UnrepresentableTextMessage when
// there is none (a character the code page lacks, or has only a best-fit
// look-alike for): a path spelt otherwise would open some other file, or none.
std::string NarrowPath(const std::wstring& path);

// The path that the narrow command line names (every double quote removed),
// checked against the wide command line: throws as NarrowPath does when the
// narrow one does not spell what the user typed (a character that the code
// page lacks or maps to a look-alike). wideCommandLine is the whole line,
// the program's name first, as GetCommandLineW gives it.
std::string CommandLinePath(const std::string& narrowArguments, const wchar_t* wideCommandLine);
