/*
 * Shows disassembled code as a table, one row for each row of m_code, which supplies the
 * addresses, bytes and decoded instructions. Impl holds what gives them names: symbols, DWARF
 * lines and relocations. Cell texts are made in AppendCell, which takes the decoded instruction
 * from its caller. AppendCellText decodes only for the columns that need it, while AppendRowTexts
 * and RowContains decode a row once and use the result for its whole width. Relocations are read
 * and sorted the first time a cell asks for them.
 */
#include "views/DisassemblyTable.h"

#include <algorithm>
#include <vector>

#include "elf/AddressSymbols.h"
#include "elf/Dwarf.h"
#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "elf/ElfNames.h"
#include "elf/ElfRelocations.h"
#include "views/ElfTableModel.h"
#include "views/TableText.h"

namespace {

// Indexed by the Disassembly column constants. Section and Relocation have to stay last, because
// GetColumnCount cuts the table off before them.
const wchar_t* const Headers[DisassemblyColumnCount] = {L"Address",  L"Bytes",  L"Instruction", L"Target",
                                                        L"Function", L"Source", L"Section",     L"Relocation"};

// A relocation that patches a code section's bytes, by its offset there.
struct Patch
{
    unsigned section; // the code section's index in the file
    uint32_t offset;
    // Points into the list held by Impl::relocations, so a patch is valid only as long as that
    // object.
    const CElfRelocationSection* relocations;
    uint32_t entry;
};

std::string BaseName(const std::string& path)
{
    // Both separators count, since the path may come from a build on another system: "src\a.c" and
    // "src/a.c" both give "a.c".
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void AppendHexSigned(std::wstring& out, int32_t value)
{
    static const wchar_t Digits[] = L"0123456789abcdef";
    // Negating in unsigned arithmetic is defined for the lowest value too: -2147483648 gives
    // 0x80000000, where negating the int would overflow.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    out += value < 0 ? L" - 0x" : L" + 0x";
    unsigned count = 1;
    // Counts the digits without leading zeros: 0x1a3 stops at 3, and 0 keeps its one digit. The
    // limit of 8 comes first in the test, so the shift never reaches the full 32 bits.
    while (count < 8 && (magnitude >> (4 * count)) != 0)
        ++count;
    for (unsigned i = count; i-- > 0;)
        out += Digits[(magnitude >> (4 * i)) & 15];
}

} // namespace

// Holds elf by reference and dwarf by a plain pointer, so both must outlive the table. dwarf may
// be null, and the Source column is then empty.
struct CDisassemblyTable::Impl
{
    Impl(const CELF& elf, CDwarf* dwarf)
        : elf(elf)
        , symbols(elf)
        , dwarf(dwarf)
    {
    }

    // The relocations of an object file's code, read when the Relocation
    // column is first asked for.
    const std::vector<Patch>& GetPatches()
    {
        // A flag rather than a test for an empty list, so that a file without relocations is not
        // read again for each cell.
        if (!patchesRead)
        {
            patchesRead = true;
            relocations.reset(new CElfRelocations(elf));
            for (const CElfRelocationSection& section : relocations->GetSections())
            {
                // For a relocation section, sh_info is the index of the section it patches; in an
                // object file the entries' offsets count from the start of that section.
                const unsigned target = elf.GetSectionHeader(section.GetSection())->sh_info;
                for (uint32_t i = 0; i < section.GetCount(); ++i)
                    patches.push_back({target, section.Read(i).offset, &section, i});
            }
            // AppendCell searches by this order, section first and then offset. A stable sort
            // keeps several relocations at one offset in the order of the file.
            std::stable_sort(patches.begin(), patches.end(), [](const Patch& a, const Patch& b) {
                return a.section != b.section ? a.section < b.section : a.offset < b.offset;
            });
        }
        return patches;
    }

    const CELF& elf;
    CAddressSymbols symbols;
    CDwarf* dwarf;
    bool patchesRead = false;
    std::unique_ptr<CElfRelocations> relocations;
    std::vector<Patch> patches;
};

CDisassemblyTable::CDisassemblyTable(const CELF& elf, CDwarf* dwarf, const CDisassembly::Progress& progress)
    : m_code(elf, progress)
    , m_impl(new Impl(elf, dwarf))
{
}

CDisassemblyTable::~CDisassemblyTable() = default;

unsigned CDisassemblyTable::GetColumnCount() const
{
    // DisassemblySection serves as a count here: a linked file shows just the columns before it.
    return m_code.IsRelocatable() ? DisassemblyColumnCount : DisassemblySection;
}

const wchar_t* CDisassemblyTable::GetColumnHeader(unsigned column) const
{
    return column < GetColumnCount() ? Headers[column] : L"";
}

SortKind CDisassemblyTable::GetSortKind(unsigned column) const
{
    return column == DisassemblyAddress ? SortKind::Number : SortKind::Text;
}

unsigned CDisassemblyTable::GetRowCount() const
{
    return m_code.GetRowCount();
}

// Appends one cell's text. The caller checks row and column first, and fills text by decoding the
// row when the column is Instruction or Target; the other columns do not read it.
void CDisassemblyTable::AppendCell(unsigned row, unsigned column, const DisassembledText& text, std::wstring& out) const
{
    const DisassemblyRow record = m_code.GetRow(row);
    const CDisassembly::Section& section = m_code.GetSection(record);
    const uint32_t address = m_code.GetAddress(record);
    switch (column)
    {
    case DisassemblyAddress:
        AppendHex8(out, address);
        break;
    case DisassemblyBytes: {
        static const wchar_t Digits[] = L"0123456789abcdef";
        const CByteRange bytes = m_code.GetBytes(record);
        for (uint32_t i = 0; i < bytes.size; ++i)
        {
            if (i != 0)
                out += L' ';
            // Two digits for each byte, high half first, in the order of the file: 0x0a 0xb5 reads
            // "0a b5".
            out += Digits[bytes.data[i] >> 4];
            out += Digits[bytes.data[i] & 15];
        }
        break;
    }
    case DisassemblyInstruction:
        AppendWide(out, text.mnemonic);
        if (!text.operands.empty())
        {
            out += L' ';
            AppendWide(out, text.operands);
        }
        break;
    case DisassemblyTarget:
        if (text.hasTarget)
        {
            AppendHex8(out, text.target);
            // The section goes with the address because sections of an object file can share the
            // same addresses, and the number alone would not tell their symbols apart.
            const std::string name = m_impl->symbols.Name(text.target, section.index);
            if (!name.empty())
            {
                out += L" <";
                AppendWide(out, name);
                out += L'>';
            }
            // For an instruction that loads a word, the cell goes on with the word after " = ",
            // and with the name of the symbol that word points to, if there is one.
            if (text.hasLoadedWord)
            {
                out += L" = ";
                AppendHex8(out, text.loadedWord);
                const std::string loaded = m_impl->symbols.Name(text.loadedWord, section.index);
                if (!loaded.empty())
                {
                    out += L" <";
                    AppendWide(out, loaded);
                    out += L'>';
                }
            }
        }
        break;
    case DisassemblyFunction:
        // A note row stands for no instruction, so its Function, Source and Relocation cells stay
        // empty.
        if (record.kind != RowNote)
            AppendWide(out, m_impl->symbols.Name(address, section.index));
        break;
    case DisassemblySource:
        // An object file's line table speaks of its code sections at their
        // sh_addr, as the rows do: with one code section that names each
        // line; with several (-ffunction-sections) their addresses overlap
        // and no line is named.
        if (m_impl->dwarf != nullptr && record.kind != RowNote &&
            (!m_code.IsRelocatable() || m_code.GetSections().size() == 1))
        {
            const int line = m_impl->dwarf->FindLineRow(address);
            if (line >= 0)
            {
                const DwarfLineRow& found = m_impl->dwarf->GetLineRows()[size_t(line)];
                AppendWide(out, BaseName(m_impl->dwarf->GetFileName(found.file)));
                out += L':';
                AppendDecimal(out, found.line);
            }
        }
        break;
    case DisassemblySection:
        AppendWide(out, section.name);
        break;
    case DisassemblyRelocation: {
        if (record.kind == RowNote)
            break;
        const std::vector<Patch>& patches = m_impl->GetPatches();
        // Finds the first patch at or after the row's first byte. The comparison must order as the
        // sort in GetPatches does, or the search misses entries.
        auto at = std::lower_bound(patches.begin(), patches.end(), std::make_pair(section.index, record.offset),
                                   [](const Patch& patch, const std::pair<unsigned, uint32_t>& value) {
                                       return patch.section != value.first ? patch.section < value.first
                                                                           : patch.offset < value.second;
                                   });
        // Relocation type numbers mean different things on different machines, so the name needs
        // both.
        const uint16_t machine = m_impl->elf.GetHeader()->e_machine;
        bool first = true;
        // Takes the patches that fall on the row's bytes. A row at 0x10 of length 4 takes one at
        // 0x12 (2 < 4) and stops at 0x14 (4 is not below 4). The unsigned difference cannot wrap,
        // because lower_bound has skipped the smaller offsets of this section.
        for (; at != patches.end() && at->section == section.index && at->offset - record.offset < record.length; ++at)
        {
            const ElfRelocation entry = at->relocations->Read(at->entry);
            if (!first)
                out += L", ";
            first = false;
            // A type without a known name is shown as its number in hexadecimal.
            if (const char* type = RelocationTypeName(machine, entry.type))
                AppendWide(out, type);
            else
                AppendHexShort(out, entry.type);
            const ElfSymbolRef symbol = at->relocations->ReadSymbol(entry);
            if (symbol.found)
            {
                out += L' ';
                AppendWide(out, at->relocations->GetSymbolName(symbol));
            }
            // Entries without an addend field keep it in the patched bytes, so none is written for
            // them.
            if (entry.HasAddend())
                AppendHexSigned(out, entry.addend);
        }
        break;
    }
    default:
        break;
    }
}

void CDisassemblyTable::AppendCellText(unsigned row, unsigned column, std::wstring& out) const
{
    if (row >= GetRowCount() || column >= GetColumnCount())
        return;
    DisassembledText text;
    // Only these two columns read the decoded text; the others are spared the decoding.
    if (column == DisassemblyInstruction || column == DisassemblyTarget)
        m_code.Decode(row, text);
    AppendCell(row, column, text, out);
}

uint64_t CDisassemblyTable::GetSortNumber(unsigned row, unsigned column) const
{
    if (row >= GetRowCount() || column != DisassemblyAddress)
        return 0;
    return m_code.GetAddress(m_code.GetRow(row));
}

// cells must point to at least GetColumnCount() strings. The texts are appended, so strings that
// are not empty keep what they hold.
void CDisassemblyTable::AppendRowTexts(unsigned row, std::wstring* cells) const
{
    if (row >= GetRowCount())
        return;
    DisassembledText text;
    m_code.Decode(row, text);
    for (unsigned column = 0; column < GetColumnCount(); ++column)
        AppendCell(row, column, text, cells[column]);
}

bool CDisassemblyTable::RowContains(unsigned row, const std::wstring& text, bool matchCase) const
{
    if (row >= GetRowCount())
        return false;
    DisassembledText decoded;
    m_code.Decode(row, decoded);
    std::wstring cell;
    for (unsigned column = 0; column < GetColumnCount(); ++column)
    {
        // AppendCell adds to the string, so without this the text of earlier columns would be
        // searched again, and a match could run from one cell into the next.
        cell.clear();
        AppendCell(row, column, decoded, cell);
        if (TextContains(cell, text, matchCase))
            return true;
    }
    return false;
}

bool CDisassemblyTable::GetAddressSpan(unsigned row, AddressSpan& span) const
{
    if (row >= GetRowCount())
        return false;
    const DisassemblyRow record = m_code.GetRow(row);
    // A note covers no bytes, so a search by address must not stop at it.
    if (record.kind == RowNote)
        return false;
    span.start = m_code.GetAddress(record);
    span.size = record.length;
    span.marker = false;
    return true;
}

std::wstring CDisassemblyTable::GetAddressName(unsigned row) const
{
    std::wstring name;
    // The name is the Function cell's text, empty for a note, for an address without a symbol and
    // for a row past the end.
    if (row < GetRowCount())
        AppendCellText(row, DisassemblyFunction, name);
    return name;
}

bool CDisassemblyTable::GetTarget(unsigned row, uint32_t& address) const
{
    if (row >= GetRowCount())
        return false;
    DisassembledText text;
    m_code.Decode(row, text);
    // Written even when the result is false, so the caller may use address only after true.
    address = text.target;
    return text.hasTarget;
}

std::unique_ptr<CTableModel> MakeDisassemblyTable(const CELF& elf, CDwarf* dwarf)
{
    return std::unique_ptr<CTableModel>(new CDisassemblyTable(elf, dwarf));
}
