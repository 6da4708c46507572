/*
 * Presents the comparison of two builds as two table models and a few short texts. Each table
 * keeps a reference to the comparison and a list of row numbers that ShownRows makes once, in the
 * constructor. A request for a cell goes from the table's row through that list to the
 * comparison's record, and its text or sort number is made afresh. Text and sort number are
 * separate switches over the same column numbers, so a column that moves has to move in both and
 * in the column array. The symbol table also keeps whether names are shown demangled, and a cache
 * of demangled names that is its own or a shared one.
 */
#include "views/CompareTables.h"

#include <algorithm>
#include <vector>

#include "elf/BuildComparison.h"
#include "elf/Elf.h"
#include "elf/MemoryMap.h"
#include "views/Demangle.h"
#include "views/ElfTableModel.h"
#include "views/ElfTexts.h"

const wchar_t* const CompareTitle = L"Compare";
const wchar_t* const SectionChangesTitle = L"Section Changes";
const wchar_t* const SymbolChangesTitle = L"Symbol Changes";

// Only the plus needs adding: to_wstring writes the minus itself, and zero stays bare.
std::wstring SignedText(int64_t change)
{
    return (change > 0 ? L"+" : L"") + std::to_wstring(change);
}

std::wstring PercentText(uint64_t oldSize, uint64_t newSize)
{
    // A share of nothing has no value, and the division below would fail.
    if (oldSize == 0)
        return std::wstring();
    // Tenths of a percent, rounded half away from zero, in integers: sizes
    // are below 2^32, so the product fits.
    const int64_t change = int64_t(newSize) - int64_t(oldSize);
    const int64_t scaled = change * 1000;
    // Half the divisor is added away from zero because integer division cuts towards zero. From
    // 2000 to 2001, scaled is 1000 and half is 1000, so 2000 / 2000 gives 1 tenth; from 2000 to
    // 1999 the same steps give -1.
    const int64_t half = int64_t(oldSize) / 2;
    const int64_t tenths = (scaled >= 0 ? scaled + half : scaled - half) / int64_t(oldSize);
    // The sign is taken off before the digits are split: at -5 tenths, -5 / 10 would lose the
    // minus and -5 % 10 would put it after the point. This way the text is "-0.5 %".
    const int64_t magnitude = tenths < 0 ? -tenths : tenths;
    // The sign follows the rounded value, so a change too small to show reads "0.0 %" with neither
    // plus nor minus.
    return std::wstring(tenths > 0   ? L"+"
                        : tenths < 0 ? L"-"
                                     : L"") +
           std::to_wstring(magnitude / 10) + L"." + std::to_wstring(magnitude % 10) + L" %";
}

std::wstring TotalsText(const BerkeleyTotals& oldTotals, const BerkeleyTotals& newTotals)
{
    const struct
    {
        const wchar_t* name;
        uint64_t oldValue, newValue;
    } lines[] = {{L"text", oldTotals.text, newTotals.text},
                 {L"data", oldTotals.data, newTotals.data},
                 {L"bss", oldTotals.bss, newTotals.bss},
                 {L"dec", oldTotals.Total(), newTotals.Total()}};
    std::wstring text;
    for (const auto& line : lines)
    {
        // The break goes before each line but the first, so the text does not end in an empty
        // line.
        if (!text.empty())
            text += L"\r\n";
        text += line.name;
        // Both values are made signed before the subtraction; from 184 to 92 an unsigned
        // difference would wrap, where this gives -92.
        text += L" " + std::to_wstring(line.oldValue) + L" -> " + std::to_wstring(line.newValue) + L" (" +
                SignedText(int64_t(line.newValue) - int64_t(line.oldValue)) + L")";
    }
    return text;
}

namespace {

// A signed number as a key that sorts as the number does.
uint64_t SignedKey(int64_t value)
{
    // Flipping the top bit puts negative numbers in the lower half of the unsigned range: -1
    // becomes 0x7fffffffffffffff, 0 becomes 0x8000000000000000 and 1 follows it.
    return uint64_t(value) ^ (uint64_t(1) << 63);
}

// The rows shown: every row, or those that changed, ordered by the size of
// the change, largest first (equal sizes in the comparison's order).
template <class Change, class ChangeOf, class StatusOf>
std::vector<uint32_t> ShownRows(const std::vector<Change>& changes, bool showUnchanged, ChangeOf changeOf,
                                StatusOf statusOf)
{
    std::vector<uint32_t> rows;
    // The status decides, not the size: a record of unchanged size is still listed when its status
    // is something other than Same.
    for (uint32_t i = 0; i < changes.size(); ++i)
        if (showUnchanged || statusOf(changes[i]) != ChangeStatus::Same)
            rows.push_back(i);
    // The sign is dropped for the order, so a change of -500 comes before one of +192.
    auto magnitude = [&](uint32_t row) {
        const int64_t change = changeOf(changes[row]);
        return change < 0 ? uint64_t(-change) : uint64_t(change);
    };
    // The sort has to be stable to keep the comparison's order among equal sizes. Rows whose size
    // did not change end up last.
    std::stable_sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) { return magnitude(a) > magnitude(b); });
    return rows;
}

// A column's place here is its case number in AppendCellText and GetSortNumber. Each column marked
// Number needs a case in GetSortNumber, or its rows all sort as 0.
const TableColumn SectionColumns[] = {{L"Section", SortKind::Text},    {L"Kind", SortKind::Text},
                                      {L"Old Size", SortKind::Number}, {L"New Size", SortKind::Number},
                                      {L"Change", SortKind::Number},   {L"Change (%)", SortKind::Number},
                                      {L"Status", SortKind::Text}};

class CSectionChangeTable : public CElfTableModel
{
public:
    CSectionChangeTable(const CBuildComparison& comparison, bool showUnchanged)
        : CElfTableModel(comparison.GetNew(), SectionColumns)
        , m_comparison(comparison)
    {
        // The row list is fixed from here on; showing or hiding unchanged rows takes a new table.
        m_rows = ShownRows(
            comparison.GetSections(), showUnchanged, [](const SectionChange& c) { return c.Change(); },
            [](const SectionChange& c) { return c.status; });
    }

    unsigned GetRowCount() const override { return unsigned(m_rows.size()); }

    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        if (row >= m_rows.size())
            return;
        const SectionChange& change = m_comparison.GetSections()[m_rows[row]];
        switch (column)
        {
        case 0:
            AppendWide(out, m_comparison.GetSectionName(change));
            break;
        case 1:
            out += KindText(change);
            break;
        case 2:
            // An empty cell means the section is not in that build, while "0" means it is there
            // with no bytes.
            if (change.InOld())
                AppendDecimal(out, change.oldSize);
            break;
        case 3:
            if (change.InNew())
                AppendDecimal(out, change.newSize);
            break;
        case 4:
            out += SignedText(change.Change());
            break;
        case 5:
            // A section found in one build only gets no percentage, though its change in bytes is
            // still shown in the column before.
            if (change.InOld() && change.InNew())
                out += PercentText(change.oldSize, change.newSize);
            break;
        case 6:
            out += ChangeStatusName(change.status);
            break;
        }
    }

    uint64_t GetSortNumber(unsigned row, unsigned column) const override
    {
        if (row >= m_rows.size())
            return 0;
        const SectionChange& change = m_comparison.GetSections()[m_rows[row]];
        switch (column)
        {
        case 2:
            return change.oldSize;
        case 3:
            return change.newSize;
        case 4:
            return SignedKey(change.Change());
        case 5:
            // Tenths of a percent; a section that is new sorts above all.
            if (!change.InOld() || change.oldSize == 0)
                return ~0ull;
            // Multiplying before dividing keeps the tenths, and the cast keeps the division
            // signed. From 200 to 150 this is -50 * 1000 / 200 = -250, or -25.0 %, which SignedKey
            // places below no change. An old size of 0 has already returned above, so the divisor
            // is not zero.
            return SignedKey(change.Change() * 1000 / int64_t(change.oldSize));
        }
        return 0;
    }

private:
    // As the Memory Map names kinds; "Not loaded" for the rest.
    const wchar_t* KindText(const SectionChange& change) const
    {
        const ELFSECTIONHEADER* header = m_comparison.GetSectionHeader(change);
        // The null test has to stay first, as both later calls read through the pointer.
        return header != nullptr && IsAllocated(*header) ? MemoryKindName(KindOf(*header)) : L"Not loaded";
    }

    const CBuildComparison& m_comparison;
    // Indexes into m_comparison.GetSections(), one for each table row, in the order first shown.
    std::vector<uint32_t> m_rows;
};

// As with SectionColumns, the order here gives the case numbers used below.
const TableColumn SymbolColumns[] = {{L"Name", SortKind::Text},          {L"Type", SortKind::Text},
                                     {L"Section", SortKind::Text},       {L"Old Address", SortKind::Number},
                                     {L"New Address", SortKind::Number}, {L"Old Size", SortKind::Number},
                                     {L"New Size", SortKind::Number},    {L"Change", SortKind::Number},
                                     {L"Status", SortKind::Text},        {L"Matched By", SortKind::Text}};

class CSymbolChangeTable : public CElfTableModel
{
public:
    CSymbolChangeTable(const CBuildComparison& comparison, bool showUnchanged)
        : CElfTableModel(comparison.GetNew(), SymbolColumns)
        , m_comparison(comparison)
    {
        // A symbol's change and status are asked of the comparison, not of the record, so the
        // lambdas capture it. They are used only during this call.
        m_rows = ShownRows(
            comparison.GetSymbols(), showUnchanged,
            [&comparison](const SymbolChange& c) { return comparison.GetChange(c); },
            [&comparison](const SymbolChange& c) { return comparison.GetStatus(c); });
    }

    unsigned GetRowCount() const override { return unsigned(m_rows.size()); }

    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        if (row >= m_rows.size())
            return;
        const SymbolChange& change = m_comparison.GetSymbols()[m_rows[row]];
        switch (column)
        {
        case 0:
            AppendName(change, out);
            break;
        case 1:
            out += SymbolTypeText(m_comparison.GetSymbol(change).st_info);
            break;
        case 2:
            AppendWide(out, m_comparison.GetSymbolSectionName(change));
            break;
        case 3:
            // oldIndex is used only after InOld, and newIndex only after InNew: a symbol missing
            // from one build has no entry in that build's table.
            if (change.InOld())
                AppendHex8(out, m_comparison.GetOldSymbols().GetSymbol(change.oldIndex).st_value);
            break;
        case 4:
            if (change.InNew())
                AppendHex8(out, m_comparison.GetNewSymbols().GetSymbol(change.newIndex).st_value);
            break;
        case 5:
            if (change.InOld())
                AppendDecimal(out, m_comparison.GetOldSize(change));
            break;
        case 6:
            if (change.InNew())
                AppendDecimal(out, m_comparison.GetNewSize(change));
            break;
        case 7:
            out += SignedText(m_comparison.GetChange(change));
            break;
        case 8:
            out += ChangeStatusName(m_comparison.GetStatus(change));
            break;
        case 9:
            out += MatchText(change.match);
            break;
        }
    }

    uint64_t GetSortNumber(unsigned row, unsigned column) const override
    {
        if (row >= m_rows.size())
            return 0;
        const SymbolChange& change = m_comparison.GetSymbols()[m_rows[row]];
        switch (column)
        {
        case 3:
            // A symbol without an old address sorts as address 0, although its cell is empty.
            return change.InOld() ? m_comparison.GetOldSymbols().GetSymbol(change.oldIndex).st_value : 0;
        case 4:
            return change.InNew() ? m_comparison.GetNewSymbols().GetSymbol(change.newIndex).st_value : 0;
        case 5:
            return m_comparison.GetOldSize(change);
        case 6:
            return m_comparison.GetNewSize(change);
        case 7:
            return SignedKey(m_comparison.GetChange(change));
        }
        return 0;
    }

    bool HasAddresses() const override { return true; }
    // Spans are those of the new build, so a symbol that exists only in the old one has none and
    // cannot be found by address.
    bool GetAddressSpan(unsigned row, AddressSpan& span) const override
    {
        if (row >= m_rows.size())
            return false;
        const SymbolChange& change = m_comparison.GetSymbols()[m_rows[row]];
        if (!change.InNew())
            return false;
        const ELFSYMBOL symbol = m_comparison.GetNewSymbols().GetSymbol(change.newIndex);
        // An undefined symbol is defined in some other file, so its value marks no place in this
        // one.
        if (symbol.st_shndx == ElfSectionIndexUndefined)
            return false;
        span.start = symbol.st_value;
        span.size = symbol.st_size;
        return true;
    }
    std::wstring GetAddressName(unsigned row) const override
    {
        std::wstring name;
        if (row < m_rows.size())
            AppendName(m_comparison.GetSymbols()[m_rows[row]], name);
        return name;
    }

    using CTableModel::SetDemangled;
    // Returns whether a shown name will read differently, so the caller can tell if the switch has
    // an effect. The search stops at the first such name, and it serves both directions, since a
    // name that changes when demangled changes back as well.
    bool SetDemangled(bool demangled, CWorkSteps& steps) override
    {
        if (demangled == m_demangled)
            return false;
        bool changes = false;
        for (uint32_t row : m_rows)
        {
            steps.Step();
            const CByteRange name = m_comparison.GetSymbolName(m_comparison.GetSymbols()[row]);
            // Cut names are passed over because AppendName shows them as they are in either state.
            if (!name.cut && Names().Find(reinterpret_cast<const char*>(name.data), name.size) != nullptr)
            {
                changes = true;
                break;
            }
        }
        // Set only after the search: Find can throw std::bad_alloc, and the table then still shows
        // what it showed before. It is set even when no name changes.
        m_demangled = demangled;
        return changes;
    }
    bool HasDemangledNames() const override { return true; }
    void ShareDemangledNames(CDemangledNames& names) override
    {
        // The table only points to the shared cache, which therefore has to outlive its use here.
        // The table's own cache, if it had made one, is released with the texts it held.
        m_names = &names;
        m_ownNames.reset();
    }

private:
    void AppendName(const SymbolChange& change, std::wstring& out) const
    {
        const CByteRange name = m_comparison.GetSymbolName(change);
        const char* data = reinterpret_cast<const char*>(name.data);
        // Null means the bytes are shown as they stand: demangling is off, the name is cut, or it
        // reads the same demangled. Names() is not called in the first two cases, so no cache is
        // made for them.
        if (const std::string* readable = m_demangled && !name.cut ? Names().Find(data, name.size) : nullptr)
            AppendWide(out, *readable);
        else
            AppendWide(out, data, name.size);
        // The dots tell a shortened name from one that really ends there.
        if (name.cut)
            out += L"...";
    }

    static const wchar_t* MatchText(SymbolMatch match)
    {
        switch (match)
        {
        case SymbolMatch::ByName:
            return L"Name";
        case SymbolMatch::ByFile:
            return L"Name and file";
        case SymbolMatch::InOrder:
            return L"Name, in table order";
        // No match gives an empty cell, through the return after the switch.
        case SymbolMatch::None:
            break;
        }
        return L"";
    }

    // Gives the shared cache if there is one, or else makes the table's own on first use. Const
    // cell reads come here, which is why both members are mutable. The cache keeps views of the
    // names' bytes, not copies, so those bytes must stay in place as long as it is used.
    CDemangledNames& Names() const
    {
        if (m_names == nullptr)
        {
            m_ownNames.reset(new CDemangledNames);
            m_names = m_ownNames.get();
        }
        return *m_names;
    }

    const CBuildComparison& m_comparison;
    std::vector<uint32_t> m_rows;
    bool m_demangled = false;
    // Does not own: points to the shared cache or to m_ownNames, and is null until one of them is
    // needed or given.
    mutable CDemangledNames* m_names = nullptr;
    mutable std::unique_ptr<CDemangledNames> m_ownNames;
};

} // namespace

std::unique_ptr<CTableModel> MakeSectionChangeTable(const CBuildComparison& comparison, bool showUnchanged)
{
    return std::make_unique<CSectionChangeTable>(comparison, showUnchanged);
}

// The table starts with mangled names and without a cache; SetDemangled and ShareDemangledNames
// are called on it afterwards.
std::unique_ptr<CTableModel> MakeSymbolChangeTable(const CBuildComparison& comparison, bool showUnchanged)
{
    return std::make_unique<CSymbolChangeTable>(comparison, showUnchanged);
}
