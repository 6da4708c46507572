// C++ names as a reader writes them, by the C++ runtime's own demangler.
#pragma once

#include <string>

// True for an Itanium C++ mangled name: one that starts with "_Z". Plain
// names that happen to read as a type ("i", "f") are not.
bool IsMangledName(const std::string& name);

// The demangled form of a mangled name; any other name, and a mangled name
// that does not demangle, comes back as it is.
std::string DemangleName(const std::string& name);
