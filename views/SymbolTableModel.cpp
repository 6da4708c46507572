/*
 * Presents an ELF symbol table as rows and columns, decoding cells from the file's bytes when
 * asked rather than keeping their texts. The shown name depends on state: SetDemangled fills a
 * pointer per row, and cell text, search and address names use that pointer's text where there is
 * one and the file's bytes otherwise. SortedRows gathers small keys once per row and then sorts
 * row numbers, leaving demangled names to the base class. Address lookups go through an index,
 * either the document's or one made on first use. The row pointers lead into the store behind
 * m_names, which must live as long as they are held.
 */
#include "views/SymbolTableModel.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

#include "elf/Elf.h"
#include "elf/ElfConstants.h"
#include "elf/SymbolIndex.h"
#include "elf/SymbolVersions.h"
#include "views/VersionOrder.h"
#include "framework/Text.h"
#include "views/AddressLookup.h"
#include "views/Demangle.h"
#include "views/ElfDocument.h"
#include "views/TableText.h"

namespace {

// Ranks of the sixteen values of a four-bit field by their shown text, so
// that the sort compares small numbers instead of texts.
template <typename TextOf>
std::array<uint8_t, 16> TextRanks(TextOf textOf)
{
    // Rank v is the position of v's text among the sorted texts. If the texts at sorted positions
    // 2 and 3 are equal, both values get rank 2 and the next one gets 4, so comparing ranks gives
    // the same answer as comparing texts.
    std::array<std::wstring, 16> texts;
    for (unsigned v = 0; v < 16; ++v)
        texts[v] = textOf(v);
    std::array<unsigned, 16> byText;
    std::iota(byText.begin(), byText.end(), 0u);
    std::stable_sort(byText.begin(), byText.end(), [&](unsigned a, unsigned b) { return texts[a] < texts[b]; });
    std::array<uint8_t, 16> ranks = {};
    for (unsigned rank = 0; rank < 16; ++rank)
    {
        // Equal texts (none today) share a rank.
        const unsigned v = byText[rank];
        // Going up through the sorted positions means the predecessor's rank is already final when
        // an equal text copies it.
        ranks[v] =
            static_cast<uint8_t>(rank > 0 && texts[v] == texts[byText[rank - 1]] ? ranks[byText[rank - 1]] : rank);
    }
    return ranks;
}

// order(a, b) is negative, zero or positive: one call a comparison, however
// dear the keys.
template <typename Order>
void StableSort(std::vector<unsigned>& rows, bool descending, Order order, CWorkSteps& steps)
{
    // The row breaks ties, ascending either way.
    if (descending)
        std::sort(rows.begin(), rows.end(), [&](unsigned a, unsigned b) {
            steps.Step();
            // Descending swaps the operands and leaves the row test alone, so rows with equal keys
            // stay in table order. std::sort promises nothing about equal elements, hence the
            // explicit tie-break.
            const int result = order(b, a);
            return result < 0 || (result == 0 && a < b);
        });
    else
        std::sort(rows.begin(), rows.end(), [&](unsigned a, unsigned b) {
            steps.Step();
            const int result = order(a, b);
            return result < 0 || (result == 0 && a < b);
        });
}

// Compares instead of subtracting, because the difference of unsigned keys wraps: as uint32_t, 1 -
// 2 is 4294967295.
template <typename Key>
int Order(Key a, Key b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Code by code, each byte the character of its code: the order of the names'
// wide texts.
int CompareBytes(const char* a, size_t aLength, const char* b, size_t bLength)
{
    // memcmp compares bytes as unsigned values, so 0xE9 comes after 'z' (0x7A), just as the
    // widened characters do.
    const int common = std::memcmp(a, b, std::min(aLength, bLength));
    if (common != 0)
        return common;
    // With the shared part equal, the shorter name comes first: "foo" before "foobar".
    return aLength < bLength ? -1 : (aLength > bLength ? 1 : 0);
}

void AppendBytes(const char* data, size_t length, std::wstring& out)
{
    // The program's C locale turns each byte into the character of its code
    // (Framework::ToWide), so the text is made without a narrow copy.
    const size_t at = out.size();
    // Grows the buffer once and then fills it by index. The cast through unsigned char keeps byte
    // 0xE9 as character 0xE9 where plain char is signed and would be sign-extended.
    out.resize(at + length);
    for (size_t i = 0; i < length; ++i)
        out[at + i] = static_cast<wchar_t>(static_cast<unsigned char>(data[i]));
}

} // namespace

// Keeps the tableName pointer, not a copy of the text, because FindAddressRow hands it to the
// document later; the string must therefore live as long as the model.
CSymbolTableModel::CSymbolTableModel(const CELF& elf, const char* tableName, CElfDocument* document)
    : m_table(elf, tableName)
    , m_tableName(tableName)
    , m_document(document)
    , m_arm(elf.GetHeader()->e_machine == ElfMachineArm)
{
    // Versions are looked up for ".dynsym" alone; another name, or null, gives -1 and leaves
    // m_versions empty.
    const int index = tableName != nullptr && std::strcmp(tableName, CSymbolTable::DynamicSymbolTableName) == 0
                          ? elf.FindSectionIndex(tableName)
                          : -1;
    if (index >= 0)
    {
        // An object without versions is dropped again, so that a non-null m_versions is the one
        // test for whether the Version column exists.
        m_versions.reset(new CSymbolVersions(elf, static_cast<unsigned>(index)));
        if (!m_versions->HasVersions())
            m_versions.reset();
    }
}

// Defined here because the header merely forward-declares the classes held by unique_ptr, and
// deleting them needs their full definitions.
CSymbolTableModel::~CSymbolTableModel() = default;

unsigned CSymbolTableModel::GetColumnCount() const
{
    // The extra column is SymbolColumnVersion, the last enumerator, so the other columns keep
    // their numbers whether it is there or not.
    return m_versions ? SymbolColumnCount + 1 : SymbolColumnCount;
}

// An unknown column, or Version in a table without versions, gets an empty string and not null,
// since the copy code assigns the result straight to a wstring.
const wchar_t* CSymbolTableModel::GetColumnHeader(unsigned column) const
{
    if (column == SymbolColumnVersion && m_versions)
        return L"Version";
    return column < SymbolColumnCount ? SymbolColumnHeaders[column] : L"";
}

// The Number columns must be the ones GetSortNumber has a case for. Version counts as Text here,
// although SortedRows gives it keys of its own.
SortKind CSymbolTableModel::GetSortKind(unsigned column) const
{
    switch (column)
    {
    case SymbolColumnAddress:
    case SymbolColumnSize:
    case SymbolColumnSection:
        return SortKind::Number;
    default:
        return SortKind::Text;
    }
}

unsigned CSymbolTableModel::GetRowCount() const
{
    return m_table.GetCount();
}

// Null covers three cases: demangling is off, the row is past the end, or the name has no
// different demangled form. Callers then fall back to the file's bytes.
const std::string* CSymbolTableModel::DemangledName(unsigned row) const
{
    return m_demangled && row < m_demangledNames.size() ? m_demangledNames[row] : nullptr;
}

// Appends the name as shown. A change to what is shown here must be repeated in CellContains,
// which makes the same choices without building the text.
void CSymbolTableModel::AppendName(unsigned row, std::wstring& out) const
{
    if (const std::string* name = DemangledName(row))
    {
        AppendBytes(name->data(), name->size(), out);
        return;
    }
    if (row >= GetRowCount())
        return;
    const CByteRange name = m_table.GetNameBytes(m_table.GetSymbol(row));
    AppendBytes(reinterpret_cast<const char*>(name.data), name.size, out);
    if (name.cut)
        out += L"...";
}

void CSymbolTableModel::AppendCellText(unsigned row, unsigned column, std::wstring& out) const
{
    const ELFSYMBOL symbol = m_table.GetSymbol(row);
    switch (column)
    {
    case SymbolColumnName:
        AppendName(row, out);
        break;
    case SymbolColumnAddress:
        out += L"0x";
        Framework::AppendHex(out, symbol.st_value, 8);
        break;
    case SymbolColumnSize:
        out += L"0x";
        Framework::AppendHex(out, symbol.st_size, 8);
        break;
    case SymbolColumnType:
        out += SymbolTypeText(symbol.st_info);
        break;
    case SymbolColumnBinding:
        out += SymbolBindingText(symbol.st_info);
        break;
    case SymbolColumnSection:
        out += SymbolSectionText(symbol.st_shndx);
        break;
    case SymbolColumnVersion:
        // The row is checked before GetSuffix is asked, so a row past the end adds nothing, as
        // with names.
        if (m_versions && row < GetRowCount())
        {
            const std::string suffix = m_versions->GetSuffix(row);
            AppendBytes(suffix.data(), suffix.size(), out);
        }
        break;
    default:
        break;
    }
}

uint64_t CSymbolTableModel::GetSortNumber(unsigned row, unsigned column) const
{
    const ELFSYMBOL symbol = m_table.GetSymbol(row);
    switch (column)
    {
    case SymbolColumnAddress:
        return symbol.st_value;
    case SymbolColumnSize:
        return symbol.st_size;
    case SymbolColumnSection:
        return symbol.st_shndx;
    default:
        return 0;
    }
}

// Keys are indexed by row number, not by position, so they stay valid while rows is reordered. The
// method changes no member, so a step that throws loses nothing but local vectors.
std::vector<unsigned> CSymbolTableModel::SortedRows(unsigned column, bool descending, CWorkSteps& steps) const
{
    std::vector<unsigned> rows(GetRowCount());
    std::iota(rows.begin(), rows.end(), 0u);
    switch (column)
    {
    case SymbolColumnName: {
        // Demangled texts are not the bytes in the string table, so the base class sorts them by
        // their cell texts.
        if (m_demangled)
            return CTableModel::SortedRows(column, descending, steps);
        // In place in the string table: no text per row, each name's
        // bytes found once rather than at every comparison. Every name but
        // the empty ones starts with the names' common start; the eight
        // bytes after it, kept with the row, settle most comparisons
        // without reading the names, which lie all over the string table.
        struct Name
        {
            uint64_t key; // the bytes after the common start, big-endian, zeros past the end
            const char* data;
            size_t length;
            unsigned row;
        };
        std::vector<Name> names(rows.size());
        const Name* named = nullptr; // the first name that is not empty
        size_t common = 0;
        for (unsigned row : rows)
        {
            steps.Step();
            Name& name = names[row];
            m_table.GetNameBytes(row, name.data, name.length);
            name.row = row;
            // Empty names are left out of the common start, which a single one would otherwise cut
            // to nothing. Their key becomes 0.
            if (name.length == 0)
                continue;
            if (named == nullptr)
            {
                named = &name;
                common = name.length;
            }
            // Shortens the common start to what this name shares with the first non-empty one.
            // With "_ZN3foo", "_ZN3bar" and "_ZdlPv" it goes from 7 to 4 to 2.
            size_t same = 0;
            while (same < common && same < name.length && name.data[same] == named->data[same])
                ++same;
            common = same;
        }
        for (Name& name : names)
        {
            // Eight shifts fill all 64 bits, the earliest byte highest, so comparing two keys as
            // numbers compares the bytes in order. After a common start of 2, "_ZN3foo" gives the
            // bytes of "N3foo" and three zeros.
            for (size_t i = common; i < common + 8; ++i)
                name.key = name.key << 8 | (i < name.length ? static_cast<unsigned char>(name.data[i]) : 0u);
        }
        std::sort(names.begin(), names.end(), [&](const Name& a, const Name& b) {
            steps.Step();
            int order = a.key < b.key ? -1 : (b.key < a.key ? 1 : 0);
            // Equal keys do not prove equal names: they may differ after the eight bytes, or one
            // may simply be empty. Taking the smallest of the three lengths keeps the subtractions
            // below from wrapping for an empty name, which is shorter than the common start.
            if (order == 0)
            {
                // The bytes before from are the same in both.
                const size_t from = std::min({common, a.length, b.length});
                order = CompareBytes(a.data + from, a.length - from, b.data + from, b.length - from);
            }
            // Negated before the tie-break, as 0 stays 0 and equal names still fall to the row
            // test.
            if (descending)
                order = -order;
            // The row breaks ties, ascending either way.
            return order < 0 || (order == 0 && a.row < b.row);
        });
        for (size_t at = 0; at < names.size(); ++at)
            rows[at] = names[at].row;
        break;
    }
    case SymbolColumnType:
    case SymbolColumnBinding: {
        const auto typeRanks = TextRanks([](unsigned v) { return SymbolTypeText(static_cast<uint8_t>(v)); });
        // The binding is the high half of st_info, so v is shifted into place for the text
        // function. For st_info 0x12 the type is 2 and the binding 1.
        const auto bindingRanks = TextRanks([](unsigned v) { return SymbolBindingText(static_cast<uint8_t>(v << 4)); });
        const bool type = column == SymbolColumnType;
        std::vector<uint8_t> keys(rows.size());
        for (unsigned row : rows)
        {
            steps.Step();
            const uint8_t info = m_table.GetSymbol(row).st_info;
            keys[row] = type ? typeRanks[info & 0xF] : bindingRanks[info >> 4];
        }
        StableSort(
            rows, descending, [&](unsigned a, unsigned b) { return Order(keys[a], keys[b]); }, steps);
        break;
    }
    case SymbolColumnVersion: {
        // By the version's name, its numbers as numbers: GLIBC_2.36 after
        // GLIBC_2.6.
        std::vector<std::string> keys(rows.size());
        // Without versions the keys stay empty, but there is still one for each row.
        if (m_versions)
        {
            for (unsigned row : rows)
            {
                steps.Step();
                keys[row] = VersionSortKey(m_versions->GetSuffix(row));
            }
        }
        return RowsByVersion(keys, descending, steps);
    }
    case SymbolColumnAddress:
    case SymbolColumnSize:
    case SymbolColumnSection: {
        std::vector<uint32_t> keys(rows.size());
        for (unsigned row : rows)
        {
            steps.Step();
            // Nothing is lost in the cast: the fields of a 16-byte entry are at most 32 bits wide,
            // and the keys take half the room of the base class's 64-bit ones.
            keys[row] = static_cast<uint32_t>(GetSortNumber(row, column));
        }
        StableSort(
            rows, descending, [&](unsigned a, unsigned b) { return Order(keys[a], keys[b]); }, steps);
        break;
    }
    // An unknown column leaves the rows in table order.
    default:
        break;
    }
    return rows;
}

bool CSymbolTableModel::CellContains(unsigned row, unsigned column, const std::wstring& text, bool matchCase) const
{
    if (column != SymbolColumnName)
        return CTableModel::CellContains(row, column, text, matchCase);
    if (const std::string* name = DemangledName(row))
        return BytesContain(name->data(), name->size(), text, matchCase);
    if (row >= GetRowCount())
        return false;
    const CByteRange name = m_table.GetNameBytes(m_table.GetSymbol(row));
    // A cut name is shown with "..." after it, so the shown text is built and searched; other
    // names are searched in place without making a string.
    if (name.cut)
        return TextContains(GetCellText(row, column), text, matchCase); // with its "..."
    return BytesContain(reinterpret_cast<const char*>(name.data), name.size, text, matchCase);
}

bool CSymbolTableModel::IsSearched(unsigned column) const
{
    // The base RowContains skips columns that answer false here. NotFoundMessage speaks of names
    // alone and has to change if another column is searched.
    return column == SymbolColumnName;
}

std::wstring CSymbolTableModel::NotFoundMessage(const std::wstring& text) const
{
    return L"No symbol name contains \"" + text + L"\".";
}

// On false, span is left as the caller passed it.
bool CSymbolTableModel::GetAddressSpan(unsigned row, AddressSpan& span) const
{
    if (row >= GetRowCount())
        return false;
    const ELFSYMBOL entry = m_table.GetSymbol(row);
    // An undefined or thread-local symbol holds no address (as the
    // document's index has it).
    if (!HoldsAddresses(entry))
        return false;
    const SymbolSpan symbol = GetSymbolSpan(m_table, entry, m_arm);
    span.start = symbol.start;
    span.size = symbol.size;
    span.marker = symbol.marker;
    return true;
}

bool CSymbolTableModel::FindAddressRow(uint32_t address, unsigned rows, unsigned& row, CWorkSteps& steps) const
{
    const CSymbolIndex* index = nullptr;
    if (m_document != nullptr)
        index = &m_document->GetSymbolIndex(m_tableName, steps);
    else
    {
        // Made on the first lookup and kept. If a step throws while it is being built, m_ownIndex
        // stays null and the next call starts afresh.
        if (m_ownIndex == nullptr)
            m_ownIndex.reset(new CSymbolIndex(m_table, m_arm ? ElfMachineArm : 0, steps));
        index = m_ownIndex.get();
    }
    uint32_t symbol = 0;
    if (!index->FindHolding(address, symbol))
        return false;
    // The index answers for the whole table, while the caller may ask about its first rows alone.
    // If the best symbol is row 250 and rows is 100, another symbol among rows 0 to 99 may still
    // hold the address.
    if (symbol < rows)
    {
        row = symbol;
        return true;
    }
    // The best symbol lies past the rows asked about: look at those alone.
    return CTableModel::FindAddressRow(address, rows, row, steps);
}

std::wstring CSymbolTableModel::GetAddressName(unsigned row) const
{
    std::wstring name;
    AppendName(row, name);
    return name;
}

void CSymbolTableModel::ShareDemangledNames(CDemangledNames& names)
{
    // The order matters: switching off drops the row pointers into the old store before m_ownNames
    // frees it, and switching on again looks every name up in the shared one.
    const bool demangled = m_demangled;
    SetDemangled(false);
    m_names = &names;
    m_ownNames.reset();
    SetDemangled(demangled);
}

bool CSymbolTableModel::SetDemangled(bool demangled, CWorkSteps& steps)
{
    if (demangled == m_demangled)
        return false;
    bool changed = false;
    if (demangled)
    {
        // A store of its own is made when none has been shared. It is kept after switching off, so
        // switching on again uses it once more.
        if (m_names == nullptr)
        {
            m_ownNames.reset(new CDemangledNames);
            m_names = m_ownNames.get();
        }
        // Filled apart from the member and swapped in after the last step that can throw, so an
        // interrupted switch leaves the shown names unchanged.
        std::vector<const std::string*> names(GetRowCount());
        for (unsigned row = 0; row < names.size(); ++row)
        {
            steps.Step();
            // A cut name is shown as it is, with its "...".
            const CByteRange name = m_table.GetNameBytes(m_table.GetSymbol(row));
            names[row] = name.cut ? nullptr : m_names->Find(reinterpret_cast<const char*>(name.data), name.size);
            changed = changed || names[row] != nullptr;
        }
        m_demangledNames.swap(names);
    }
    else
    {
        for (const std::string* name : m_demangledNames)
            changed = changed || name != nullptr;
        // Swapping with a temporary gives the memory back, which clear() need not do.
        std::vector<const std::string*>().swap(m_demangledNames);
    }
    m_demangled = demangled;
    return changed;
}

SymbolTexts CSymbolTableModel::GetTexts(unsigned row) const
{
    SymbolTexts texts;
    // Stops before Version, which has no place among the six texts. AppendCellText appends, so it
    // relies on the fresh, empty strings.
    for (unsigned column = 0; column < SymbolColumnCount; ++column)
        AppendCellText(row, column, texts[column]);
    return texts;
}
