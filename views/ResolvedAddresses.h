// Resolve Addresses: every address of a text a user pastes (a crash log, a
// backtrace; views/PastedAddresses.h) with its function and source position,
// as a table of one row per address and frame, innermost frame first as
// addr2line -f -i -C gives them: Address, Function (the symbol that holds
// the address and the offset into it, "main + 0x1C", as Go to Address names
// it), Source ("file:line"), Inlined Into (the next frame's function) and
// the line of the text the address was found on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "views/PastedAddresses.h"
#include "views/TableModel.h"

class CElfDocument;
class CSymbolIndex;

// What the document says of one address, each address worked out once for
// every text it is asked for.
class CAddressResolver
{
public:
    // document must outlive the object. Reads nothing yet.
    explicit CAddressResolver(CElfDocument& document);
    ~CAddressResolver();
    CAddressResolver(const CAddressResolver&) = delete;
    CAddressResolver& operator=(const CAddressResolver&) = delete;

    struct Frame
    {
        std::wstring function;
        std::wstring source; // empty without a source position
        std::wstring inlinedInto;
    };
    using Frames = std::shared_ptr<const std::vector<Frame>>;

    // At least one frame. The symbol names come demangled, as the DWARF's
    // (addr2line -C); "??" where neither a symbol nor the DWARF names one.
    Frames Resolve(uint32_t address);
    // The address of a defined symbol named name ("name+0xN" in a text).
    bool FindSymbol(std::string_view name, uint32_t& address);

private:
    const CSymbolIndex* Symbols();
    std::wstring SymbolName(uint32_t address);

    CElfDocument& m_document;
    bool m_symbolsMade = false;
    const CSymbolIndex* m_symbols = nullptr; // the document's; null without symbols
    bool m_namesMade = false;
    std::unordered_map<std::string, uint32_t> m_byName;
    std::unordered_map<uint32_t, Frames> m_resolved;
};

class CResolvedAddressTable final : public CTableModel
{
public:
    enum Column
    {
        AddressColumn,
        FunctionColumn,
        SourceColumn,
        InlinedIntoColumn,
        LineColumn,
        ColumnCount
    };

    // The addresses of text, each resolved (a step per address; a step
    // that throws leaves nothing made). resolver must outlive the table.
    CResolvedAddressTable(CAddressResolver& resolver, std::wstring text, CWorkSteps& steps);

    unsigned GetColumnCount() const override { return ColumnCount; }
    const wchar_t* GetColumnHeader(unsigned column) const override;
    SortKind GetSortKind(unsigned column) const override;
    unsigned GetRowCount() const override { return static_cast<unsigned>(m_rows.size()); }
    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override;
    uint64_t GetSortNumber(unsigned row, unsigned column) const override;

    // The address a row resolves.
    uint32_t GetAddress(unsigned row) const { return m_rows[row].address; }
    // Which frame of its address a row is: 0 for the innermost.
    unsigned GetFrameIndex(unsigned row) const { return m_rows[row].frame; }
    // How many addresses the text holds (a row for each frame of each).
    size_t GetAddressCount() const { return m_found.addresses.size(); }
    // The search stopped at a bound (kMaxPastedAddresses, kMaxPastedText).
    bool IsCut() const { return m_found.cut; }
    // The line above the list: how many addresses were found, and whether
    // a bound cut the search.
    std::wstring GetSummary() const;

private:
    struct Row
    {
        uint32_t address;
        uint32_t line;
        uint32_t frame;
        CAddressResolver::Frames frames;
    };

    std::wstring m_text;
    PastedAddresses m_found;
    std::vector<Row> m_rows;
};
