/*
 * Finds the addresses in a pasted text and turns each into table rows, one per frame. The table's
 * constructor does all the work: the search calls back into the resolver for symbol names, then
 * each address found is resolved through the DWARF's frames and the symbol table. The resolver
 * builds its symbol index, name map and remembered results on first need and keeps them between
 * tables, so the next text reuses them. Rows share ownership of their frames with the resolver.
 */
#include "views/ResolvedAddresses.h"

#include <algorithm>

#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "elf/SymbolIndex.h"
#include "framework/Text.h"
#include "views/Demangle.h"
#include "views/DwarfSourceNamer.h"
#include "views/ElfDocument.h"
#include "views/ElfTableModel.h"

namespace {

// Addresses a resolver remembers before it starts over: far more than one
// text holds, so that editing a text does not resolve it again.
constexpr size_t kMaxRemembered = 4 * kMaxPastedAddresses;

bool IsDefined(const ELFSYMBOL& symbol)
{
    return symbol.st_shndx != ElfSectionIndexUndefined;
}

} // namespace

CAddressResolver::CAddressResolver(CElfDocument& document)
    : m_document(document)
{
}

CAddressResolver::~CAddressResolver() = default;

const CSymbolIndex* CAddressResolver::Symbols()
{
    // The flag is separate from the pointer because null is also an answer: a file without symbols
    // is examined once, not at every call.
    if (!m_symbolsMade)
    {
        // The full table where the file has one, else what a stripped
        // library keeps.
        const CELF& image = m_document.GetImage();
        // Entry 0 of an ELF symbol table is the reserved null symbol, so a count of 1 still means
        // no symbols.
        const char* name = CSymbolTable(image, CSymbolTable::SymbolTableName).GetCount() > 1
                               ? CSymbolTable::SymbolTableName
                               : CSymbolTable::DynamicSymbolTableName;
        if (CSymbolTable(image, name).GetCount() > 1)
            m_symbols = &m_document.GetSymbolIndex(name);
        m_symbolsMade = true;
    }
    return m_symbols;
}

std::wstring CAddressResolver::SymbolName(uint32_t address)
{
    const CSymbolIndex* symbols = Symbols();
    uint32_t index = 0;
    if (symbols == nullptr || !symbols->FindHolding(address, index))
        return std::wstring();
    const CSymbolTable& table = symbols->GetTable();
    const ELFSYMBOL symbol = table.GetSymbol(index);
    // FindSymbol takes its addresses from the same span start, so a name and offset shown here
    // lead back to the same address.
    const SymbolSpan span = GetSymbolSpan(table, symbol, m_document.GetImage().GetHeader()->e_machine == ElfMachineArm);
    const char* data = nullptr;
    size_t length = 0;
    table.GetNameBytes(index, data, length);
    // A section or file symbol names no function.
    if (span.marker || length == 0)
        return std::wstring();
    std::wstring name;
    // The name is bytes with a length; without a demangled form the raw bytes are shown.
    const std::string* demangled = m_document.GetNames().names.Find(data, length);
    if (demangled != nullptr)
        AppendWide(name, *demangled);
    else
        AppendWide(name, data, length);
    // With a span starting at 0x1000, address 0x101C gives "main + 0x1C", and 0x1000 itself plain
    // "main".
    const uint32_t offset = address - span.start;
    if (offset != 0)
    {
        name += L" + 0x";
        Framework::AppendHex(name, offset, 1);
    }
    return name;
}

CAddressResolver::Frames CAddressResolver::Resolve(uint32_t address)
{
    const auto known = m_resolved.find(address);
    if (known != m_resolved.end())
        return known->second;
    std::vector<SourceFrame> source;
    if (CSourceNamer* namer = m_document.GetSourceNamer())
        source = namer->FindFrames(address);
    // One frame is made even when the DWARF gives none, so back() below has an element to name.
    std::shared_ptr<std::vector<Frame>> frames(new std::vector<Frame>(std::max<size_t>(source.size(), 1)));
    for (size_t i = 0; i < source.size(); ++i)
    {
        Frame& frame = (*frames)[i];
        frame.function = source[i].function;
        frame.source = SourcePosition(source[i]);
        // For frames a, b, main from innermost out, a gets b, b gets main, and main, the last,
        // stays empty.
        if (i + 1 < source.size())
            frame.inlinedInto = source[i + 1].function;
    }
    // The outermost frame is the function that holds the address: named by
    // its symbol and the offset into it.
    Frame& outer = frames->back();
    // The symbol's name replaces the DWARF's on the outermost frame only. The frame before it has
    // already copied the DWARF's name, so its inlinedInto carries no offset.
    std::wstring symbol = SymbolName(address);
    if (!symbol.empty())
        outer.function = std::move(symbol);
    else if (outer.function.empty())
        outer.function = L"??";
    // Everything is forgotten at once; rows already made keep their frames alive through their own
    // shared pointers.
    if (m_resolved.size() >= kMaxRemembered)
        m_resolved.clear();
    m_resolved.emplace(address, frames);
    return frames;
}

bool CAddressResolver::FindSymbol(std::string_view name, uint32_t& address)
{
    if (!m_namesMade)
    {
        m_namesMade = true;
        if (const CSymbolIndex* symbols = Symbols())
        {
            const CSymbolTable& table = symbols->GetTable();
            const bool arm = m_document.GetImage().GetHeader()->e_machine == ElfMachineArm;
            for (unsigned i = 1; i < table.GetCount(); ++i)
            {
                const ELFSYMBOL symbol = table.GetSymbol(i);
                // An undefined symbol is an import, with no address in this file to resolve.
                if (!IsDefined(symbol))
                    continue;
                const char* data = nullptr;
                size_t length = 0;
                table.GetNameBytes(i, data, length);
                // emplace keeps the first entry, so of several symbols with one name the earliest
                // in the table wins. Keys are the names as stored, not demangled.
                if (length > 0)
                    m_byName.emplace(std::string(data, length), GetSymbolSpan(table, symbol, arm).start);
            }
        }
    }
    const auto found = m_byName.find(std::string(name));
    if (found == m_byName.end())
        return false;
    address = found->second;
    return true;
}

CResolvedAddressTable::CResolvedAddressTable(CAddressResolver& resolver, std::wstring text, CWorkSteps& steps)
    : m_text(std::move(text))
{
    // Searches the member, since the parameter has been moved from.
    m_found = FindPastedAddresses(
        m_text, [&resolver](std::string_view name, uint32_t& address) { return resolver.FindSymbol(name, address); });
    // Enough for one row an address; inlined frames make the vector grow past it.
    m_rows.reserve(m_found.addresses.size());
    for (const PastedAddress& pasted : m_found.addresses)
    {
        steps.Step();
        CAddressResolver::Frames frames = resolver.Resolve(pasted.address);
        for (uint32_t frame = 0; frame < frames->size(); ++frame)
            m_rows.push_back({pasted.address, pasted.line, frame, frames});
    }
}

const wchar_t* CResolvedAddressTable::GetColumnHeader(unsigned column) const
{
    static const wchar_t* const headers[ColumnCount] = {L"Address", L"Function", L"Source", L"Inlined Into", L"Line"};
    return column < ColumnCount ? headers[column] : L"";
}

SortKind CResolvedAddressTable::GetSortKind(unsigned column) const
{
    return column == AddressColumn ? SortKind::Number : SortKind::Text;
}

void CResolvedAddressTable::AppendCellText(unsigned row, unsigned column, std::wstring& out) const
{
    if (row >= m_rows.size())
        return;
    const Row& r = m_rows[row];
    const CAddressResolver::Frame& frame = (*r.frames)[r.frame];
    switch (column)
    {
    case AddressColumn:
        AppendHex8(out, r.address);
        break;
    case FunctionColumn:
        out += frame.function;
        break;
    case SourceColumn:
        out += frame.source;
        break;
    case InlinedIntoColumn:
        out += frame.inlinedInto;
        break;
    case LineColumn:
        // Cut from the kept text on demand, so a row stores only its line number.
        out += PastedLine(m_text, m_found, r.line);
        break;
    default:
        break;
    }
}

// Columns sorted as text, and rows past the end, give 0.
uint64_t CResolvedAddressTable::GetSortNumber(unsigned row, unsigned column) const
{
    return column == AddressColumn && row < m_rows.size() ? m_rows[row].address : 0;
}

std::wstring CResolvedAddressTable::GetSummary() const
{
    const size_t count = m_found.addresses.size();
    std::wstring text;
    if (count == 0)
        text = L"No address found";
    else
        text = Framework::GroupedDecimalText(count) + (count == 1 ? L" address found" : L" addresses found");
    // The bound is also named when nothing was found: "No address found before the search stopped
    // at its bound (...)".
    if (m_found.cut)
        text += L" before the search stopped at its bound (" + Framework::GroupedDecimalText(kMaxPastedAddresses) +
                L" addresses, the first " + Framework::GroupedDecimalText(kMaxPastedText) + L" characters of text)";
    return text + L".";
}
