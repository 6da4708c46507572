/*
 * Plans, decodes and searches line rows. Read first counts what each program would yield, so that
 * the row limit is checked and memory reserved before rows are stored, then runs the programs
 * again through CRowSink, which appends to m_rows and interns file names. Problems become rows of
 * their own, so a reader of the rows meets them in place. Values too large for a row's fields go
 * to m_wide, and m_programs tells which rows came from which program. FindRow builds its index
 * from the finished rows at its first call, so Read has to come before it.
 */
#include "elf/DwarfLineTable.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>

namespace {

// Spans of a block of the address index: a look-up scans at most a few
// blocks of them, however many spans lie between an address and the span
// that covers it.
const unsigned SpanBlock = 64;

// 16777216 as "16,777,216".
std::string Grouped(uint64_t value)
{
    // Works from the right, so the positions still to be handled do not move: 16777216 has 8
    // digits, a comma goes in at 5, then at 2, and at 2 the loop ends.
    std::string digits = std::to_string(value);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

std::string Hex(uint64_t value)
{
    // The longest text is "0x", 16 digits and the terminator: 19 characters.
    char text[24];
    snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// Lets a program run for its number of rows alone: nothing is stored, so counting a huge program
// costs time but no memory for rows.
class CCountSink : public CDwarfLineSink
{
public:
    uint64_t rows = 0;
    void Row(const DwarfLineState&) override { ++rows; }
};

} // namespace

const CDwarfLineTable::Count& CDwarfLineTable::CountUnitProgram(const DwarfLineSections& sections, uint64_t offset)
{
    // The cache is keyed by offset alone, so a second call with the same offset gets the first
    // answer whatever sections it passes. The reference stays valid while other counts are added,
    // since map nodes do not move.
    const auto found = m_counts.find(offset);
    if (found != m_counts.end())
        return found->second;
    m_sections = sections;
    return m_counts.emplace(offset, CountProgram(offset)).first->second;
}

void CDwarfLineTable::Read(const DwarfLineSections& sections, bool loaded,
                           const std::unordered_map<uint64_t, uint32_t>& unitOf,
                           const std::vector<std::string>& general)
{
    // Set before any program is read: CountProgram and ReadPrograms take the sections from here,
    // not as arguments.
    m_sections = sections;
    m_loaded = loaded;
    try
    {
        ReadPrograms(unitOf, general);
    }
    catch (const std::bad_alloc&)
    {
        // Both exceptions mean the rows did not fit: bad_alloc when the allocator refuses,
        // length_error when a vector is asked for more than it can ever hold.
        Fail();
    }
    catch (const std::length_error&)
    {
        Fail();
    }
}

const std::string& CDwarfLineTable::GetProgramFileName(uint64_t offset, uint64_t number)
{
    // No program is at hand here, so the list is not grown: a number outside it gives a name such
    // as "(file 9)". An offset without an entry gets an empty one, with the same result. The
    // reference points into m_files, which a later new name can reallocate.
    return m_files[FileOf(m_programFiles[offset], nullptr, number)];
}

// Interns names of the program's files as it grows them (a file it
// defines on the way, DWARF 2 to 4).
uint32_t CDwarfLineTable::Intern(const std::string& name)
{
    const auto found = m_fileIndex.find(name);
    if (found != m_fileIndex.end())
        return found->second;
    // The index is the size before the push, so m_files[index] is the name just added; names are
    // not removed singly, which keeps indexes held by rows valid.
    const uint32_t index = static_cast<uint32_t>(m_files.size());
    m_files.push_back(name);
    m_fileIndex.emplace(name, index);
    return index;
}

uint32_t CDwarfLineTable::FileOf(ProgramFiles& files, const CDwarfLineProgram* program, uint64_t number)
{
    // Signed, so that a number below the base turns negative instead of wrapping: with base 1,
    // number 3 is index 2 and number 0 is index -1, which ends as "(file 0)".
    const int64_t index = int64_t(number) - files.base;
    // The program's own list can grow while it runs. Only the names added since the last look are
    // interned, and only when a row asks for one of them.
    if (index >= 0 && program != nullptr && uint64_t(index) >= files.files.size() &&
        uint64_t(index) < program->GetFiles().size())
        for (size_t i = files.files.size(); i < program->GetFiles().size(); ++i)
            files.files.push_back(Intern(program->GetFiles()[i]));
    if (index >= 0 && uint64_t(index) < files.files.size())
        return files.files[size_t(index)];
    return Intern("(file " + std::to_string(number) + ")");
}

// Turns each state a running program emits into a stored row. It holds references only, so the
// table, the file list and the program must outlive the run.
class CDwarfLineTable::CRowSink : public CDwarfLineSink
{
public:
    CRowSink(CDwarfLineTable& table, ProgramFiles& files, const CDwarfLineProgram& program)
        : m_table(table)
        , m_files(files)
        , m_program(program)
    {
    }

    void Row(const DwarfLineState& state) override
    {
        DwarfLineRow row;
        // Keeps the low 32 bits: 0x100000010 is stored as 0x10, and the flag set below sends
        // GetRowAddress to the full value.
        row.address = static_cast<uint32_t>(state.address);
        row.line = state.line;
        row.column = static_cast<uint16_t>(state.column);
        row.file = m_table.FileOf(m_files, &m_program, state.file);
        row.flags = state.flags;
        if (state.address > UINT32_MAX || state.column > UINT16_MAX)
        {
            row.flags |= DwarfRowWide;
            // Pushed before the row itself, so m_rows.size() is the index the row is about to get.
            // Rows only grow, which leaves m_wide sorted by row for the binary searches.
            m_table.m_wide.push_back({static_cast<uint32_t>(m_table.m_rows.size()), state.address, state.column});
        }
        m_table.m_rows.push_back(row);
    }

private:
    CDwarfLineTable& m_table;
    ProgramFiles& m_files;
    const CDwarfLineProgram& m_program;
};

void CDwarfLineTable::AddProblemRow(const std::string& text)
{
    DwarfLineRow row;
    row.flags = DwarfRowProblem;
    // In a problem row the file field is an index into m_problems, not m_files; the flag tells
    // which.
    row.file = static_cast<uint32_t>(m_problems.size());
    m_problems.push_back(text);
    m_rows.push_back(row);
}

// The rows of the program at offset, counted: a unit's from the units'
// count.
CDwarfLineTable::Count CDwarfLineTable::CountProgram(uint64_t offset)
{
    // Looks in the cache but does not fill it: CountUnitProgram alone stores counts.
    const auto found = m_counts.find(offset);
    if (found != m_counts.end())
        return found->second;
    Count count;
    CDwarfLineProgram program;
    if (program.Read(m_sections, offset, false))
    {
        CCountSink sink;
        // Rows emitted before a failure are counted as well, since the second run will store them
        // before it fails at the same place.
        count.counted = program.Run(sink);
        count.rows = sink.rows;
    }
    count.problem = program.GetProblem();
    return count;
}

// Every program: those one after the other from the start of the
// section (as readelf reads it) up to one whose header cannot be read,
// and those units name elsewhere, in the order of their offsets, each
// once. Their rows are counted before any is kept: past CDwarf::MaxLineRows
// (a program counting as a row too, so that empty ones cannot pile up)
// reading stops, and a row says where.
void CDwarfLineTable::ReadPrograms(const std::unordered_map<uint64_t, uint32_t>& unitOf,
                                   const std::vector<std::string>& general)
{
    struct Planned
    {
        uint64_t offset;
        uint64_t rows;
    };
    std::vector<Planned> plan;
    uint64_t total = 0;
    bool stopped = false;
    auto add = [&](uint64_t offset) {
        const uint64_t rows = CountProgram(offset).rows;
        // Planned even when it goes over the limit, so that the second pass meets a program that
        // does not fit and writes the row saying so.
        plan.push_back({offset, rows});
        // Written as a subtraction so that the sum cannot overflow; total never passes
        // MaxLineRows, because it grows only when this test fails. The extra 1 also pays for the
        // problem row a program may end with.
        if (rows + 1 > CDwarf::MaxLineRows - total)
            stopped = true;
        else
            total += rows + 1;
    };
    if (m_loaded)
    {
        for (uint64_t at = 0; at < m_sections.line.size && !stopped;)
        {
            // Added before its header is tried, so a program with an unreadable header is still in
            // the plan and shows its problem.
            add(at);
            CDwarfLineProgram program;
            // An end that does not lie past the start would keep the loop at the same offset
            // forever.
            if (!program.Read(m_sections, at, false) || program.GetEnd() <= at)
                break;
            at = program.GetEnd();
        }
        std::vector<uint64_t> elsewhere;
        for (const auto& unit : unitOf)
            elsewhere.push_back(unit.first);
        // A hash map has no order of its own; sorting makes the program at which the limit is
        // reached the same on each run.
        std::sort(elsewhere.begin(), elsewhere.end());
        // Only this first part of the plan is sorted while offsets are being appended, so the
        // binary search stops here. The appended ones need no search among themselves, as map keys
        // are unique.
        const size_t walked = plan.size();
        for (uint64_t offset : elsewhere)
            if (!stopped && !std::binary_search(plan.begin(), plan.begin() + walked, Planned{offset, 0},
                                                [](const Planned& a, const Planned& b) { return a.offset < b.offset; }))
                add(offset);
        // Programs found elsewhere may lie between the walked ones.
        std::sort(plan.begin(), plan.end(), [](const Planned& a, const Planned& b) { return a.offset < b.offset; });
    }
    // else the section's problem, or the units', tells.
    m_rows.reserve(static_cast<size_t>(total + 1));
    // The limit is applied anew, since sorting may have changed which program is the first not to
    // fit. With 10 rows left, a program of 9 fits and one of 10 does not.
    uint64_t rowsLeft = CDwarf::MaxLineRows;
    for (const Planned& planned : plan)
    {
        const uint64_t offset = planned.offset;
        if (planned.rows + 1 > rowsLeft)
        {
            const uint32_t first = static_cast<uint32_t>(m_rows.size());
            AddProblemRow("Reading stopped at the line program at " + Hex(offset) + ": its " + Grouped(planned.rows) +
                          " rows would pass the " + Grouped(CDwarf::MaxLineRows) + " rows this program reads");
            m_programs.push_back({first, CDwarf::NoUnit});
            break;
        }
        rowsLeft -= planned.rows + 1;
        // Kept for Fail, which names this offset if memory runs out during the program.
        m_readingAt = offset;
        const auto unit = unitOf.find(offset);
        const uint32_t first = static_cast<uint32_t>(m_rows.size());
        CDwarfLineProgram program;
        // Kept for the calls' files of a unit's functions.
        ProgramFiles unnamed;
        // A reference into a std::map, so it stays good while other programs add their entries. A
        // program no unit names gets the local list, dropped after its rows are stored.
        ProgramFiles& files = unit != unitOf.end() ? m_programFiles[offset] : unnamed;
        files = ProgramFiles();
        bool whole = program.Read(m_sections, offset, true);
        if (whole)
        {
            files.base = program.GetFileBase();
            // Interned in the program's order, so that position i of the list answers for file
            // number base + i.
            for (const std::string& name : program.GetFiles())
                files.files.push_back(Intern(name));
            CRowSink sink(*this, files, program);
            whole = program.Run(sink);
        }
        // Comes after the rows that were decoded, so those before the failure stay visible.
        if (!whole)
            AddProblemRow(program.GetProblem());
        // A program that gave neither rows nor a problem gets no entry, so first rows in
        // m_programs strictly increase, as GetRowUnit's search needs.
        if (m_rows.size() > first)
        {
            // Stops IsSpan from joining this row to the first one of the next program, whose
            // address has nothing to do with it.
            m_rows.back().flags |= DwarfRowLastOfProgram;
            m_programs.push_back({first, unit == unitOf.end() ? CDwarf::NoUnit : unit->second});
        }
    }
    const uint32_t first = static_cast<uint32_t>(m_rows.size());
    for (const std::string& problem : general)
        AddProblemRow(problem);
    if (m_rows.size() > first)
        m_programs.push_back({first, CDwarf::NoUnit});
}

void CDwarfLineTable::Fail()
{
    // Taken before Release empties the rows.
    const size_t read = m_rows.size();
    // Memory is given back first, because the problem row below has to allocate.
    Release();
    AddProblemRow("There is not enough memory for the line rows: reading stopped in the line program at " +
                  Hex(m_readingAt) + " after " + std::to_string(read) + " rows");
    m_programs.push_back({0, CDwarf::NoUnit});
}

void CDwarfLineTable::Release()
{
    // Swapping with an empty temporary frees the storage, where clear() would keep the capacity.
    // The counts in m_counts stay.
    std::vector<DwarfLineRow>().swap(m_rows);
    std::vector<Program>().swap(m_programs);
    std::vector<WideRow>().swap(m_wide);
    std::vector<std::string>().swap(m_files);
    std::vector<std::string>().swap(m_problems);
    std::unordered_map<std::string, uint32_t>().swap(m_fileIndex);
    std::map<uint64_t, ProgramFiles>().swap(m_programFiles);
}

// A row whose code runs to the next row's address.
bool CDwarfLineTable::IsSpan(size_t row) const
{
    const std::vector<DwarfLineRow>& all = m_rows;
    // The last row has no next row to end it.
    if (row + 1 >= all.size())
        return false;
    const DwarfLineRow& line = all[row];
    const DwarfLineRow& next = all[row + 1];
    const uint8_t stops = DwarfRowEndSequence | DwarfRowProblem | DwarfRowLastOfProgram | DwarfRowWide;
    // The next row may be an end of sequence, as its address is where the code ends. Wide rows are
    // left out on both sides because their stored addresses are cut to 32 bits. Of rows at 0x100,
    // 0x100 and 0x108 only the second is a span; the first covers no bytes.
    return (line.flags & stops) == 0 && (next.flags & (DwarfRowProblem | DwarfRowWide)) == 0 &&
           next.address > line.address;
}

// The span rows by start, with the highest end of each block of them.
void CDwarfLineTable::BuildSpans()
{
    if (m_spansBuilt)
        return;
    const std::vector<DwarfLineRow>& all = m_rows;
    std::vector<uint32_t> rows;
    for (size_t i = 0; i + 1 < all.size(); ++i)
        if (IsSpan(i))
            rows.push_back(static_cast<uint32_t>(i));
    // Stable, so among spans with the same start the later row stays last, and FindRow, scanning
    // backwards, meets it first.
    std::stable_sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) { return all[a].address < all[b].address; });
    // Rounded up, so a part-filled block has an end too: 65 spans make 2 blocks.
    std::vector<uint32_t> ends((rows.size() + SpanBlock - 1) / SpanBlock, 0);
    for (size_t i = 0; i < rows.size(); ++i)
        ends[i / SpanBlock] = std::max(ends[i / SpanBlock], all[rows[i] + 1].address);
    m_spanRows = std::move(rows);
    m_blockEnds = std::move(ends);
    m_spansBuilt = true;
}

int CDwarfLineTable::FindRow(uint32_t address)
{
    BuildSpans();
    const std::vector<DwarfLineRow>& all = m_rows;
    // The number of spans starting at or before the address.
    size_t after = std::upper_bound(m_spanRows.begin(), m_spanRows.end(), address,
                                    [&](uint32_t value, uint32_t row) { return value < all[row].address; }) -
                   m_spanRows.begin();
    // The spans before `after` all start at or before the address: the
    // last of them ending past it, scanning its block first, then the
    // blocks before it by their highest end.
    while (after > 0)
    {
        // With after at 130 the block is 129 / 64 = 2, and spans 129 and 128 are scanned; then
        // after becomes 128 and block 1 is next.
        const size_t block = (after - 1) / SpanBlock;
        // In the first block the highest end may belong to a span starting past the address; the
        // scan then finds nothing and the search goes on. Ends are exclusive: a span ending at
        // 0x108 does not cover 0x108.
        if (m_blockEnds[block] > address)
            for (size_t i = after; i-- > block * SpanBlock;)
                if (all[m_spanRows[i] + 1].address > address)
                    return static_cast<int>(m_spanRows[i]);
        after = block * SpanBlock;
    }
    return -1;
}

uint32_t CDwarfLineTable::GetRowUnit(size_t row) const
{
    // Finds the first program starting past the row and steps back one: with first rows 0, 10 and
    // 25, row 12 stops at 25 and belongs to the program at 10.
    const auto after = std::upper_bound(m_programs.begin(), m_programs.end(), row,
                                        [](size_t value, const Program& program) { return value < program.firstRow; });
    return after == m_programs.begin() ? CDwarf::NoUnit : (after - 1)->unit;
}

uint64_t CDwarfLineTable::GetRowAddress(size_t row) const
{
    // Ordinary rows are answered from the row itself, and a row past the end gives 0; only flagged
    // ones pay for the search.
    if (row >= m_rows.size() || (m_rows[row].flags & DwarfRowWide) == 0)
        return row < m_rows.size() ? m_rows[row].address : 0;
    const auto found = std::lower_bound(m_wide.begin(), m_wide.end(), row,
                                        [](const WideRow& wide, size_t value) { return wide.row < value; });
    return found != m_wide.end() && found->row == row ? found->address : m_rows[row].address;
}

uint64_t CDwarfLineTable::GetRowColumn(size_t row) const
{
    // Same route as GetRowAddress: a column of 70000 is held in the row as 4464, and in full in
    // m_wide.
    if (row >= m_rows.size() || (m_rows[row].flags & DwarfRowWide) == 0)
        return row < m_rows.size() ? m_rows[row].column : 0;
    const auto found = std::lower_bound(m_wide.begin(), m_wide.end(), row,
                                        [](const WideRow& wide, size_t value) { return wide.row < value; });
    return found != m_wide.end() && found->row == row ? found->column : m_rows[row].column;
}
