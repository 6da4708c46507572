// The DWARF tables: every row of every unit's line program ("Source Lines")
// and one row per compilation unit ("Compilation Units"), as libdwarf reads
// them through CDwarf. The rows are decoded when the table is made, that is
// when its tree item is first selected.
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "elf/Dwarf.h"
#include "views/AddressLookup.h"
#include "views/ElfTableModel.h"
#include "views/Tables.h"

namespace {

// The values are the column numbers of LineColumns, so both lists must keep the same order: a
// column added in one place only would put texts under the wrong headers.
enum LineColumn
{
    LineAddress,
    LineFile,
    LineNumber,
    LineColumnNumber,
    LineStatement,
    LineFlags,
    LineUnit
};

const TableColumn LineColumns[] = {
    {L"Address", SortKind::Number},        {L"File", SortKind::Text},      {L"Line", SortKind::Number},
    {L"Column", SortKind::Number},         {L"Statement", SortKind::Text}, {L"Flags", SortKind::Text},
    {L"Compilation Unit", SortKind::Text},
};

// In step with UnitColumns, as LineColumn is with LineColumns.
enum UnitColumn
{
    UnitName,
    UnitDirectory,
    UnitProducer,
    UnitLanguage,
    UnitVersion,
    UnitRanges,
    UnitCodeSize,
    UnitLines
};

// Address Ranges sorts as text. That still follows the first range's start while the addresses fit
// in 32 bits, because AppendAddress pads them all to eight digits.
const TableColumn UnitColumns[] = {
    {L"Name", SortKind::Text},        {L"Directory", SortKind::Text},       {L"Producer", SortKind::Text},
    {L"Language", SortKind::Text},    {L"DWARF Version", SortKind::Number}, {L"Address Ranges", SortKind::Text},
    {L"Code Size", SortKind::Number}, {L"Lines", SortKind::Number},
};

// The flag names llvm-dwarfdump gives a row, is_stmt aside.
const struct
{
    uint8_t flag;
    const wchar_t* name;
} FlagNames[] = {
    {DwarfRowBasicBlock, L"basic_block"},
    {DwarfRowPrologueEnd, L"prologue_end"},
    {DwarfRowEpilogueBegin, L"epilogue_begin"},
    {DwarfRowEndSequence, L"end_sequence"},
};

void AppendFlags(std::wstring& out, uint8_t flags)
{
    // A flag of its own, not a test of whether out is empty: out may already hold text that the
    // caller put there.
    bool first = true;
    for (const auto& name : FlagNames)
        if ((flags & name.flag) != 0)
        {
            if (!first)
                out += L' ';
            out += name.name;
            first = false;
        }
}

std::string BaseName(const std::string& path)
{
    // Only GetAddressName shortens names with this; the File and Name columns show them as the
    // DWARF data gives them.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An address in 32 bits as "0x%08X", one past them whole, "0x%016llX".
void AppendAddress(std::wstring& out, uint64_t address)
{
    if (address <= UINT32_MAX)
    {
        AppendHex8(out, static_cast<uint32_t>(address));
        return;
    }
    // The high half brings the "0x" and eight digits, and the low half adds eight more without a
    // prefix: 0x123456789 becomes 0x0000000123456789.
    AppendHex8(out, static_cast<uint32_t>(address >> 32));
    wchar_t low[16];
    swprintf(low, 16, L"%08X", static_cast<unsigned>(address));
    out += low;
}

// The unit as other tables name it: its name, or where it is when its name
// could not be read.
void AppendUnitLabel(std::wstring& out, const DwarfUnit& unit)
{
    if (!unit.nameUnreadable)
    {
        AppendWide(out, unit.name);
        return;
    }
    // The longest text has 32 characters (15 before the number, 16 digits and the bracket), so it
    // fits with its terminator.
    char text[48];
    snprintf(text, sizeof text, "(the unit at 0x%llx)", static_cast<unsigned long long>(unit.offset));
    AppendWide(out, text);
}

// Ranks of narrow texts in the order of their wide forms code by code, so
// that a Text column sorts by numbers instead of a string per row.
std::vector<uint32_t> RankTexts(const std::vector<std::wstring>& texts)
{
    // order lists the text numbers in sorted order, and ranks is its inverse: for "b", "a", "b"
    // order is 1, 0, 2 and the ranks are 1, 0, 1.
    std::vector<uint32_t> order(texts.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return texts[a] < texts[b]; });
    std::vector<uint32_t> ranks(texts.size());
    uint32_t rank = 0;
    for (size_t i = 0; i < order.size(); ++i)
    {
        // Equal texts share a rank. Were they ranked apart, rows that show the same text would no
        // longer compare equal and would lose their order among themselves.
        if (i > 0 && texts[order[i]] != texts[order[i - 1]])
            ++rank;
        ranks[order[i]] = rank;
    }
    return ranks;
}

// Holds the document's CDwarf, or one of its own for a table made alone.
class CDwarfTableModel : public CElfTableModel
{
protected:
    template <unsigned Count>
    CDwarfTableModel(const CELF& elf, const TableColumn (&columns)[Count], CDwarf* dwarf)
        : CElfTableModel(elf, columns)
        , m_own(dwarf == nullptr ? new CDwarf(elf) : nullptr)
        , m_dwarf(dwarf == nullptr ? *m_own : *dwarf)
    {
    }

    // Declared before m_dwarf, and must stay so: members are initialised in the order of
    // declaration, and m_dwarf refers to *m_own when no CDwarf was passed. Null when one was.
    std::unique_ptr<CDwarf> m_own;
    CDwarf& m_dwarf;
};

// A row's number is its index in CDwarf's line rows, so m_rows and the GetRow... calls of m_dwarf
// take the same number. A row flagged DwarfRowProblem is no line: its file field numbers a problem
// for GetProblem, not a file for GetFileName. The flag has to be tested before that field is used.
class CSourceLineTable : public CDwarfTableModel
{
public:
    CSourceLineTable(const CELF& elf, CDwarf* dwarf)
        : CDwarfTableModel(elf, LineColumns, dwarf)
        , m_rows(m_dwarf.GetLineRows())
        , m_units(m_dwarf.GetUnits())
    {
    }

    unsigned GetRowCount() const override { return static_cast<unsigned>(m_rows.size()); }

    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        if (row >= m_rows.size())
            return;
        const DwarfLineRow& line = m_rows[row];
        // A problem row fills two columns, its message under File and its unit; the others stay
        // blank, as its remaining fields describe no line.
        if ((line.flags & DwarfRowProblem) != 0)
        {
            if (column == LineFile)
                AppendWide(out, m_dwarf.GetProblem(line.file));
            else if (column == LineUnit)
                AppendUnit(out, row);
            return;
        }
        switch (column)
        {
        case LineAddress:
            AppendAddress(out, m_dwarf.GetRowAddress(row));
            break;
        case LineFile:
            AppendWide(out, m_dwarf.GetFileName(line.file));
            break;
        case LineNumber:
            AppendDecimal(out, line.line);
            break;
        case LineColumnNumber:
            AppendDecimal(out, m_dwarf.GetRowColumn(row));
            break;
        case LineStatement:
            if ((line.flags & DwarfRowStatement) != 0)
                out += L"yes";
            break;
        case LineFlags:
            AppendFlags(out, line.flags);
            break;
        case LineUnit:
            AppendUnit(out, row);
            break;
        default:
            break;
        }
    }

    uint64_t GetSortNumber(unsigned row, unsigned column) const override
    {
        // Problem rows count as 0 in the number columns, so they gather at the low end.
        if (row >= m_rows.size() || (m_rows[row].flags & DwarfRowProblem) != 0)
            return 0;
        switch (column)
        {
        case LineAddress:
            return m_dwarf.GetRowAddress(row);
        case LineNumber:
            return m_rows[row].line;
        case LineColumnNumber:
            return m_dwarf.GetRowColumn(row);
        default:
            return 0;
        }
    }

    // The text columns take few distinct values: each sorts by the rank of
    // its value's text.
    using CTableModel::SortedRows;
    // keys[row] is the rank of the row's text, and the row numbers are sorted by it. If file 0 is
    // "b.c" and file 1 is "a.c", the ranks are 1 and 0; rows with the files 1, 0, 1 get the keys
    // 0, 1, 0 and come out as rows 0, 2, 1, or descending as 1, 0, 2.
    std::vector<unsigned> SortedRows(unsigned column, bool descending, CWorkSteps& steps) const override
    {
        // The number columns sort in the base class.
        if (column != LineFile && column != LineUnit && column != LineFlags && column != LineStatement)
            return CTableModel::SortedRows(column, descending, steps);
        std::vector<uint32_t> keys(m_rows.size());
        if (column == LineFile || column == LineUnit)
        {
            // Problem rows show their problem in File: ranked among the names.
            // Rows of no unit rank as the empty text after the units.
            const size_t names = column == LineFile ? FileCount() : m_units.size() + 1;
            // Laid out as one text per file or unit number first, so that the number is the index,
            // and for File one more text per problem row after them. All are ranked together.
            std::vector<std::wstring> texts(names);
            for (size_t i = 0; i < names; ++i)
                if (column == LineFile)
                    AppendWide(texts[i], m_dwarf.GetFileName(uint32_t(i)));
                else if (i < m_units.size())
                    AppendUnitLabel(texts[i], m_units[i]);
            std::vector<uint32_t> problemRows;
            for (uint32_t row = 0; row < m_rows.size(); ++row)
                if (column == LineFile && (m_rows[row].flags & DwarfRowProblem) != 0)
                {
                    problemRows.push_back(row);
                    texts.emplace_back();
                    AppendWide(texts.back(), m_dwarf.GetProblem(m_rows[row].file));
                }
            const std::vector<uint32_t> ranks = RankTexts(texts);
            // Problem texts start right after the names and were appended in row order. This loop
            // must visit the rows in that same order, as the n-th problem row takes the n-th rank
            // from here: with 3 file names the first one reads ranks[3].
            size_t problem = names;
            for (uint32_t row = 0; row < m_rows.size(); ++row)
            {
                steps.Step();
                const DwarfLineRow& line = m_rows[row];
                if (column == LineUnit)
                {
                    // A unit number past the units means the row has none. It takes the extra last
                    // text, which was left empty and so has the lowest rank.
                    const uint32_t unit = m_dwarf.GetRowUnit(row);
                    keys[row] = ranks[unit < m_units.size() ? unit : m_units.size()];
                }
                else
                    keys[row] = (line.flags & DwarfRowProblem) != 0 ? ranks[problem++] : ranks[line.file];
            }
        }
        else
        {
            // At most 32 distinct flag sets (and "" for problem rows).
            std::vector<std::wstring> texts(64);
            // The index is the flag set itself. Sets that differ only in a flag the column does
            // not show give the same text and so the same rank: under Flags, a row sorts alike
            // with and without DwarfRowStatement.
            for (unsigned flags = 0; flags < 32; ++flags)
            {
                if (column == LineFlags)
                    AppendFlags(texts[flags], static_cast<uint8_t>(flags));
                else if ((flags & DwarfRowStatement) != 0)
                    texts[flags] = L"yes";
            }
            const std::vector<uint32_t> ranks = RankTexts(texts);
            for (uint32_t row = 0; row < m_rows.size(); ++row)
            {
                steps.Step();
                // Entry 32 lies past the flag sets and was left empty, so problem rows sort
                // together with the rows whose cell is blank. The mask keeps the index of the
                // others below 32.
                keys[row] = (m_rows[row].flags & DwarfRowProblem) != 0 ? ranks[32] : ranks[m_rows[row].flags & 31];
            }
        }
        std::vector<unsigned> rows(m_rows.size());
        std::iota(rows.begin(), rows.end(), 0u);
        // Descending swaps the operands instead of reversing the result. With the stable sort,
        // rows of equal keys therefore stay in ascending row order in both directions.
        auto less = [&](unsigned a, unsigned b) {
            steps.Step();
            return descending ? keys[b] < keys[a] : keys[a] < keys[b];
        };
        std::stable_sort(rows.begin(), rows.end(), less);
        return rows;
    }

    bool HasAddresses() const override { return true; }

    // From the row's address to the next row's, within its sequence.
    bool GetAddressSpan(unsigned row, AddressSpan& span) const override
    {
        // The last row has no next row to end its span.
        if (row + 1 >= m_rows.size())
            return false;
        const DwarfLineRow& line = m_rows[row];
        const DwarfLineRow& next = m_rows[row + 1];
        const uint8_t stops = DwarfRowProblem | DwarfRowEndSequence | DwarfRowLastOfProgram | DwarfRowWide;
        // No span for a row whose successor does not continue it: at the end of a sequence or of a
        // line program the next row belongs to other code. Problem rows and wide addresses are
        // left out on either side. Of rows at 0x1000, 0x1004 and 0x1004 the first spans 4 bytes
        // and the second none, so the code from 0x1004 goes to the third.
        if ((line.flags & stops) != 0 || (next.flags & (DwarfRowProblem | DwarfRowWide)) != 0 ||
            next.address <= line.address)
            return false;
        span.start = line.address;
        span.size = next.address - line.address;
        return true;
    }

    // Through an index of the rows' spans, made when Go to Address first
    // asks: a line program of millions of rows is a search per keystroke.
    bool FindAddressRow(uint32_t address, unsigned rows, unsigned& row, CWorkSteps& steps) const override
    {
        return m_addressRows.Find(*this, address, rows, row, steps);
    }

    std::wstring GetAddressName(unsigned row) const override
    {
        std::wstring name;
        // The name stays empty for a problem row, whose file and line name no source position.
        if (row < m_rows.size() && (m_rows[row].flags & DwarfRowProblem) == 0)
        {
            AppendWide(name, BaseName(m_dwarf.GetFileName(m_rows[row].file)));
            name += L':';
            AppendDecimal(name, m_rows[row].line);
        }
        return name;
    }

private:
    void AppendUnit(std::wstring& out, unsigned row) const
    {
        const uint32_t unit = m_dwarf.GetRowUnit(row);
        if (unit < m_units.size())
            AppendUnitLabel(out, m_units[unit]);
    }

    // One more than the highest file number a line row uses, so that ranks[line.file] in
    // SortedRows stays in range: files 0, 2 and 5 give 6. Problem rows are passed over, since
    // their file field counts something else. Without line rows it is 0.
    size_t FileCount() const
    {
        uint32_t count = 0;
        for (const DwarfLineRow& line : m_rows)
            if ((line.flags & DwarfRowProblem) == 0)
                count = std::max(count, line.file + 1);
        return count;
    }

    // References into the CDwarf, not copies: it has to live as long as the table, and its rows
    // and units must stay in place.
    const std::vector<DwarfLineRow>& m_rows;
    const std::vector<DwarfUnit>& m_units;
    CAddressRows m_addressRows;
};

// A row's number is its unit's index in CDwarf's units. Units with a problem keep their row, so
// their missing values have to be left blank cell by cell.
class CCompilationUnitTable : public CDwarfTableModel
{
public:
    CCompilationUnitTable(const CELF& elf, CDwarf* dwarf)
        : CDwarfTableModel(elf, UnitColumns, dwarf)
        , m_units(m_dwarf.GetUnits())
    {
    }

    unsigned GetRowCount() const override { return static_cast<unsigned>(m_units.size()); }

    void AppendCellText(unsigned row, unsigned column, std::wstring& out) const override
    {
        if (row >= m_units.size())
            return;
        const DwarfUnit& unit = m_units[row];
        switch (column)
        {
        case UnitName: {
            // Remembered because out may not be empty on entry. The ": " is written only if the
            // label added something: a unit "a.c" shows "a.c: " and the problem, one with an empty
            // name the problem alone.
            const size_t start = out.size();
            AppendUnitLabel(out, unit);
            if (!unit.problem.empty())
            {
                if (out.size() != start)
                    out += L": ";
                AppendWide(out, unit.problem);
            }
            break;
        }
        case UnitDirectory:
            AppendWide(out, unit.directory);
            break;
        case UnitProducer:
            AppendWide(out, unit.producer);
            break;
        case UnitLanguage:
            if (unit.hasLanguage)
                AppendWide(out, CDwarf::LanguageName(unit.language));
            break;
        case UnitVersion:
            // Version 0 stands for no version known: this cell, Code Size and Lines then stay
            // blank instead of showing a 0.
            if (unit.version != 0)
                AppendDecimal(out, unit.version);
            break;
        case UnitRanges:
            // Only the first range is written out, the others are counted: three ranges give
            // "[0x00001000, 0x00001080) and 2 more". The end is the first address past the range.
            if (!unit.ranges.empty())
            {
                out += L'[';
                AppendAddress(out, unit.ranges[0].start);
                out += L", ";
                AppendAddress(out, unit.ranges[0].end);
                out += L')';
                if (unit.ranges.size() > 1)
                {
                    out += L" and ";
                    AppendDecimal(out, unit.ranges.size() - 1);
                    out += L" more";
                }
            }
            break;
        case UnitCodeSize:
            if (unit.version != 0)
                AppendDecimal(out, unit.codeSize);
            break;
        case UnitLines:
            // A line count can be missing although the unit has a version; blank then tells it
            // from a unit with 0 lines.
            if (unit.version != 0 && unit.hasLineCount)
                AppendDecimal(out, unit.lineCount);
            break;
        default:
            break;
        }
    }

    uint64_t GetSortNumber(unsigned row, unsigned column) const override
    {
        if (row >= m_units.size())
            return 0;
        switch (column)
        {
        case UnitVersion:
            return m_units[row].version;
        case UnitCodeSize:
            return m_units[row].codeSize;
        case UnitLines:
            return m_units[row].lineCount;
        default:
            return 0;
        }
    }

    bool HasAddresses() const override { return true; }

    // Its ranges' lowest address to their highest.
    bool GetAddressSpan(unsigned row, AddressSpan& span) const override
    {
        if (row >= m_units.size() || m_units[row].ranges.empty())
            return false;
        // The ranges may come in any order, so both ends are searched for. Gaps between them count
        // as covered: 0x1000 to 0x1100 and 0x3000 to 0x3080 give a start of 0x1000 and a size of
        // 0x2080.
        uint64_t low = UINT64_MAX, high = 0;
        for (const DwarfRange& range : m_units[row].ranges)
        {
            low = std::min(low, range.start);
            high = std::max(high, range.end);
        }
        // A span starts at a 32-bit address, so a unit that lies wholly above them has none.
        if (low > UINT32_MAX)
            return false;
        span.start = static_cast<uint32_t>(low);
        span.size = static_cast<uint32_t>(std::min<uint64_t>(high - low, uint64_t(UINT32_MAX) + 1 - low));
        return true;
    }

    std::wstring GetAddressName(unsigned row) const override
    {
        std::wstring name;
        if (row < m_units.size())
            AppendWide(name, BaseName(m_units[row].name));
        return name;
    }

private:
    const std::vector<DwarfUnit>& m_units;
};

} // namespace

// With a null dwarf the table makes and owns a CDwarf over elf; one passed in stays the caller's
// and must outlive the table, which refers to its rows.
std::unique_ptr<CTableModel> MakeSourceLineTable(const CELF& elf, CDwarf* dwarf)
{
    return std::unique_ptr<CTableModel>(new CSourceLineTable(elf, dwarf));
}

std::unique_ptr<CTableModel> MakeCompilationUnitTable(const CELF& elf, CDwarf* dwarf)
{
    return std::unique_ptr<CTableModel>(new CCompilationUnitTable(elf, dwarf));
}
