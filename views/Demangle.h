// C++ names as a reader writes them, by the C++ runtime's own demangler,
// bounded: a name never costs more than a bounded amount of work and memory.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A mangled name longer than this is shown as it is, as the runtime's
// demangler and c++filt leave it (their parse keeps two components a byte on
// the stack, and they refuse more than 2,048).
constexpr size_t kMaxMangledLength = 1024;
// A name whose demangled text would be longer is shown as it is; the work of
// a demangling is in proportion to this (nested substitutions double a
// name's text every few bytes). The longest of the 162,815 C++ names in this
// machine's libraries has 8,367 bytes.
constexpr size_t kMaxDemangledLength = 65536;

// True for an Itanium C++ mangled name: one that starts with "_Z". Plain
// names that happen to read as a type ("i", "f") are not.
bool IsMangledName(const std::string& name);

// The demangled form of a mangled name, a version suffix ("@GLIBCXX_3.4",
// "@@...") kept after it as c++filt keeps it; any other name, a mangled name
// that does not demangle and one past the bounds come back as they are.
std::string DemangleName(const std::string& name);

// The demangled names of one document, each distinct name demangled once
// whichever list asks for it. A name is looked up by its bytes, at most
// kMaxMangledLength of them (a longer one is never demangled), and rows that
// share a string, which ask for it in turn, by where it lies.
class CDemangledNames
{
public:
    CDemangledNames();
    ~CDemangledNames();
    CDemangledNames(const CDemangledNames&) = delete;
    CDemangledNames& operator=(const CDemangledNames&) = delete;

    // The demangled text of the name of size bytes at data, or null when it
    // reads the same. The bytes must stay as they are (a file's) until
    // Clear; so does the text. Throws std::bad_alloc when it does not fit,
    // knowing what it knew.
    const std::string* Find(const char* data, size_t size);
    // The same for a name that is not in the file's bytes as it is shown (a
    // section's name given by readelf's rules).
    const std::string* Find(const std::string& name);

    // Forgets every name, for another file.
    void Clear();

    // Demanglings run since the last Clear: one per distinct name.
    size_t GetDemangledCount() const { return m_demanglings; }

private:
    const std::string* Lookup(std::string_view name, const std::string* owned);

    // Mangled name -> demangled text, empty when it reads the same. The keys
    // are the file's bytes, or m_ownedNames.
    std::unordered_map<std::string_view, std::string> m_byName;
    std::deque<std::string> m_ownedNames;
    const char* m_lastData = nullptr;
    size_t m_lastSize = 0;
    const std::string* m_lastText = nullptr;
    std::vector<char> m_scratch;
    size_t m_demanglings = 0;
};

// "Show Demangled Names" of one document and the names it shows: off when
// the document opens, one state for every list of it that has names.
struct CNameState
{
    bool demangled = false;
    CDemangledNames names;
};
