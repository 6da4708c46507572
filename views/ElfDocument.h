// One ELF file as the program shows it: the file's image and everything read
// from it that more than one page uses, each made when it is first asked for.
// Every page, table and dialog that needs one of these is handed the
// document (or the part of it it needs) by whoever makes it; nothing finds it
// on its own. A window may show two documents (two builds of one program)
// side by side: each is a separate object and no page knows of the other.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

#include "framework/WorkSteps.h"
#include "views/Demangle.h"

class CAddressResolver;
class CDwarf;
class CELF;
class CElfFile;
class CSourceNamer;
class CSymbolIndex;
class CSymbolTable;

namespace Framework {
class CStream;
}

class CElfDocument : private boost::noncopyable
{
public:
    // Reads the whole stream. A file that is refused, a stream error or
    // memory exhaustion throws, leaving nothing behind.
    explicit CElfDocument(Framework::CStream& stream);
    // Shows an image the caller owns, which must outlive the document.
    explicit CElfDocument(CELF& image);
    ~CElfDocument();

    CELF& GetImage() const { return *m_image; }

    // The file's DWARF, read as its users first ask for each part.
    CDwarf& GetDwarf();
    // The source positions Go to Address names; null for a file without a
    // line table. Nothing is read until a name is asked for.
    CSourceNamer* GetSourceNamer();

    // What Resolve Addresses has found out of the document's addresses,
    // kept for every time it opens; and the text it showed last, given
    // back when it opens again.
    CAddressResolver& GetAddressResolver();
    std::wstring& GetPastedText() { return m_pastedText; }

    // "Show Demangled Names" and each distinct name of the file demangled
    // once, for every list of the document.
    CNameState& GetNames() { return m_names; }

    // The addresses of the symbols of the first section named tableName
    // (".symtab", ".dynsym"), which the symbol lists and the relocations'
    // RELR names share: made when first asked for, each symbol and each
    // comparison a step; a step that throws leaves none made.
    const CSymbolIndex& GetSymbolIndex(const char* tableName, CWorkSteps& steps);
    const CSymbolIndex& GetSymbolIndex(const char* tableName);

private:
    std::unique_ptr<CElfFile> m_file; // null when the image is the caller's
    CELF* m_image;
    CNameState m_names;
    struct SymbolIndex;
    std::vector<std::unique_ptr<SymbolIndex>> m_symbolIndexes;
    std::unique_ptr<CDwarf> m_dwarf;
    bool m_sourceNamerMade = false;
    std::unique_ptr<CSourceNamer> m_sourceNamer;  // after the DWARF it reads: goes first
    std::unique_ptr<CAddressResolver> m_resolver; // reads all of the above: goes before them
    std::wstring m_pastedText;
};
