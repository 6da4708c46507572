// A symbol table section (".symtab", ".dynsym") as a table: the six columns
// of the symbol pages with their texts, sorts and name search, read from the
// file bytes on demand, so that the table costs a few bytes a row beside the
// list that shows it. Portable, so it is tested natively.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "views/ElfTexts.h"
#include "elf/SymbolTable.h"
#include "views/TableModel.h"

class CELF;

// The columns, in the order of SymbolColumnHeaders.
enum SymbolColumn
{
    SymbolColumnName,
    SymbolColumnAddress,
    SymbolColumnSize,
    SymbolColumnType,
    SymbolColumnBinding,
    SymbolColumnSection,
    // ".dynsym" of a file with its version section alone.
    SymbolColumnVersion
};

class CDemangledNames;
class CElfDocument;
class CSymbolIndex;
class CSymbolVersions;

class CSymbolTableModel : public CTableModel
{
public:
    // The first section named tableName; elf must outlive the object. For
    // ".dynsym" with a version section a seventh column, "Version", holds
    // the suffix readelf appends to each name ("@@GLIBC_2.0"). document:
    // the document whose index of the table's addresses Go to Address
    // reads (it must outlive the object), or null for one of the table's
    // own.
    CSymbolTableModel(const CELF& elf, const char* tableName, CElfDocument* document = nullptr);
    ~CSymbolTableModel() override;

    unsigned GetColumnCount() const override;
    const wchar_t* GetColumnHeader(unsigned column) const override;
    // Name, Type and Binding by their shown text; Address, Size and Section
    // (st_shndx, unsigned) by number.
    SortKind GetSortKind(unsigned column) const override;
    unsigned GetRowCount() const override;
    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override;
    uint64_t GetSortNumber(unsigned row, unsigned column) const override;
    using CTableModel::SortedRows;
    std::vector<unsigned> SortedRows(unsigned column, bool descending, CWorkSteps& steps) const override;
    bool CellContains(unsigned row, unsigned column, const std::wstring& text, bool matchCase) const override;

    // Find looks at the names alone.
    bool IsSearched(unsigned column) const override;
    std::wstring NotFoundMessage(const std::wstring& text) const override;

    // st_value to st_value + st_size - 1; in ARM files a function's value
    // has its Thumb bit (bit 0) cleared.
    bool HasAddresses() const override { return true; }
    bool GetAddressSpan(unsigned row, AddressSpan& span) const override;
    // Through the index of the table's addresses (elf/SymbolIndex.h).
    bool FindAddressRow(uint32_t address, unsigned rows, unsigned& row, CWorkSteps& steps) const override;
    std::wstring GetAddressName(unsigned row) const override;

    // Switched on, each C++ name is looked up in the demangled names (each
    // distinct name demangled once); switched off, the names are the file's
    // bytes again. Throws std::bad_alloc, leaving the names as they were,
    // when the demangled names do not fit.
    using CTableModel::SetDemangled;
    bool SetDemangled(bool demangled, CWorkSteps& steps) override;
    bool HasDemangledNames() const override { return true; }
    void ShareDemangledNames(CDemangledNames& names) override;
    bool IsDemangled() const { return m_demangled; }

    // The first six texts of row, the name as shown.
    SymbolTexts GetTexts(unsigned row) const;
    const CSymbolTable& GetTable() const { return m_table; }

private:
    void AppendName(unsigned row, std::wstring& out) const;
    // The demangled text of row's name, or null when it is shown as it is.
    const std::string* DemangledName(unsigned row) const;

    CSymbolTable m_table;
    const char* m_tableName;
    CElfDocument* m_document;
    // Without a document, made when first asked for.
    mutable std::unique_ptr<CSymbolIndex> m_ownIndex;
    // Null without a version section.
    std::unique_ptr<CSymbolVersions> m_versions;
    bool m_arm = false;
    bool m_demangled = false;
    // The document's, or m_ownNames.
    CDemangledNames* m_names = nullptr;
    std::unique_ptr<CDemangledNames> m_ownNames;
    // Row -> its demangled name in m_names, null for a name that reads the
    // same; only while demangled.
    std::vector<const std::string*> m_demangledNames;
};
