// C++ names as a reader writes them, by the C++ runtime's own demangler,
// bounded: a name never costs more than a bounded amount of work and memory.
#pragma once

#include <cstddef>
#include <string>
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
// whichever list asks for it. Names are looked up where they lie in the
// file's bytes first, so rows that share a string cost no hashing of it.
class CDemangledNames
{
public:
    CDemangledNames();
    ~CDemangledNames();
    CDemangledNames(const CDemangledNames&) = delete;
    CDemangledNames& operator=(const CDemangledNames&) = delete;

    // The demangled text of the name of size bytes at data, or null when it
    // reads the same. data must stay where it is while the object knows it
    // (until Clear). The text stays valid until Clear. Throws
    // std::bad_alloc when it does not fit, knowing what it knew.
    const std::string* Find(const char* data, size_t size);
    // The same for a name that is not in the file's bytes as it is shown (a
    // section's name given by readelf's rules).
    const std::string* Find(const std::string& name);

    // Forgets every name, for another file.
    void Clear();

    // Demanglings run since the last Clear: one per distinct name.
    size_t GetDemangledCount() const { return m_demanglings; }

private:
    struct Place
    {
        const char* data;
        size_t size;
        bool operator==(const Place& other) const { return data == other.data && size == other.size; }
    };
    struct PlaceHash
    {
        size_t operator()(const Place& place) const;
    };

    // Mangled name -> demangled text, empty when it reads the same.
    std::unordered_map<std::string, std::string> m_byName;
    std::unordered_map<Place, const std::string*, PlaceHash> m_byPlace;
    std::vector<char> m_scratch;
    size_t m_demanglings = 0;
};
