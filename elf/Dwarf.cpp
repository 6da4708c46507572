/*
 * Reads a file's DWARF into a list of units and a table of line rows, and answers which source
 * lines and inlined calls an address belongs to. Nothing is read until a getter or lookup needs
 * it: the units come first, because the line table names the first unit of each program, and the
 * rows follow. Impl holds the libdwarf handle, the section bytes and the flags that say what was
 * loaded. Its unit data runs parallel to the public unit list, so one index serves both. Reading
 * problems become text in that list or in the line table, and the readable rest is kept.
 */
#include "elf/Dwarf.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <unordered_map>

#include <dwarf.h>
#include <libdwarf.h>

#include "elf/DwarfInlineFrames.h"
#include "elf/DwarfLibdwarf.h"
#include "elf/DwarfLineProgram.h"
#include "elf/DwarfLineTable.h"
#include "elf/DwarfSections.h"
#include "elf/Elf.h"
#include "elf/ElfConstants.h"

namespace {

// 16777216 as "16,777,216".
std::string Grouped(uint64_t value)
{
    // Works from the right, so that an inserted comma never shifts a place still to be visited.
    // 16777216 has 8 digits: a comma goes in at 5 (16777,216), then at 2 (16,777,216), and the
    // loop ends with at at 2.
    std::string digits = std::to_string(value);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

std::string Hex(uint64_t value)
{
    // The longest text is 0x, 16 digits and the terminator: 19 bytes.
    char text[24];
    snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// Bytes the ranges cover, each byte once.
uint64_t CoveredBytes(std::vector<DwarfRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](const DwarfRange& a, const DwarfRange& b) { return a.start < b.start; });
    // reached is the highest end seen so far; bytes below it were counted already.
    uint64_t covered = 0, reached = 0;
    bool any = false;
    for (const DwarfRange& range : ranges)
    {
        // Counts only what lies past reached. For [0,10), [5,20) and [30,40) it adds 10, then 20 -
        // 10 = 10, then 10: 30 bytes.
        const uint64_t start = any ? std::max(range.start, reached) : range.start;
        // A range that is empty, reversed or wholly inside earlier ones adds nothing, and the
        // unsigned difference cannot wrap.
        if (range.end > start)
            covered += range.end - start;
        // The maximum matters for nested ranges: after [0,100), a range [10,20) must not pull
        // reached back to 20, or later ranges would be counted twice.
        reached = any ? std::max(reached, range.end) : range.end;
        any = true;
    }
    return covered;
}

} // namespace

struct CDwarf::Impl
{
    // What later lookups need of a unit but its public record does not show. Each entry added to
    // the units gets one here too, even an entry that only tells a problem; without it the indexes
    // would drift apart.
    struct UnitData
    {
        // Kept as an offset, because the entry's handle is released once ReadUnits goes on to the
        // next unit. Stays 0 when libdwarf cannot tell it.
        Dwarf_Off die = 0;
        uint64_t base = 0; // DW_AT_low_pc, the base of DWARF 2-4 range lists
        bool hasLines = false;
        uint64_t lineOffset = 0; // DW_AT_stmt_list
    };

    // Absent and Failed are kept apart because CountUnitLines tells each unit of a missing
    // section, but leaves a section that could not be loaded properly to that section's own
    // problem.
    enum class LineSection
    {
        Unread,
        Absent,
        Failed,
        Loaded
    };

    Impl(CDwarf& owner, const CELF& elf)
        : owner(owner)
        , elf(elf)
    {
    }

    // The body runs before the members are destroyed, so libdwarf is finished while the
    // CDwarfSections it was opened on still exists.
    ~Impl() { Close(); }

    void Close()
    {
        // Clearing dbg afterwards makes a second call harmless: LoadUnits may close the handle
        // before the destructor does.
        if (dbg != nullptr)
            dwarf_object_finish(dbg);
        dbg = nullptr;
    }

    static void OnError(Dwarf_Error error, Dwarf_Ptr argument)
    {
        // Reached only by a call given no error pointer; every call here
        // passes one. libdwarf returns DW_DLV_ERROR after it.
        static_cast<Impl*>(argument)->general.push_back(dwarf_errmsg(error));
    }

    CDwarfSections& Sections()
    {
        if (sections == nullptr)
            sections.reset(new CDwarfSections(elf));
        return *sections;
    }

    bool Open()
    {
        // The flag records the attempt, not its success, so a file libdwarf refused is not tried
        // again and its problem is told once.
        if (opened)
            return dbg != nullptr;
        opened = true;
        // libdwarf's record of every allocation (so that dwarf_finish can
        // free what its user did not) tripled the time of a million line
        // rows when libdwarf still decoded them; every record handed out
        // here is released by its holder (elf/DwarfLibdwarf.h), as the
        // sanitizers' leak checks of the tests and the fuzz target confirm.
        dwarf_set_de_alloc_flag(0);
        // There is no handle yet to tie the error to.
        CDwarfError error(nullptr);
        const int result =
            dwarf_object_init_b(Sections().GetInterface(), OnError, this, DW_GROUPNUMBER_ANY, &dbg, error.Out());
        // Only an error leaves a message; DW_DLV_NO_ENTRY just means there is nothing to read, and
        // dbg stays null.
        if (result == DW_DLV_ERROR)
        {
            general.push_back("libdwarf cannot read the DWARF of this file: " + error.Take());
            dbg = nullptr;
        }
        else if (result != DW_DLV_OK)
            dbg = nullptr;
        reader = CDwarfDieReader(dbg, elf.FindSection(".debug_str_offsets") != nullptr);
        return dbg != nullptr;
    }

    void ReadUnit(Dwarf_Die die, DwarfUnit& unit, UnitData& data)
    {
        CDwarfError error(dbg);
        // A failure here costs only the offset; the rest of the unit is still read. The error is
        // cleared so that the same object can serve the next call.
        if (dwarf_dieoffset(die, &data.die, error.Out()) != DW_DLV_OK)
            error.Clear();
        std::vector<std::string> unreadable;
        std::string problem;
        unit.name = reader.String(die, DW_AT_name, &problem);
        // Each string's problem is moved to the list and then cleared, so that the next string is
        // not blamed for it.
        if (!problem.empty())
        {
            unit.nameUnreadable = true;
            unreadable.push_back("its name: " + problem);
            problem.clear();
        }
        unit.directory = reader.String(die, DW_AT_comp_dir, &problem);
        if (!problem.empty())
        {
            unreadable.push_back("its directory: " + problem);
            problem.clear();
        }
        unit.producer = reader.String(die, DW_AT_producer, &problem);
        if (!problem.empty())
        {
            unreadable.push_back("its producer: " + problem);
            problem.clear();
        }
        Dwarf_Unsigned language = 0;
        if (reader.Unsigned(die, DW_AT_language, language))
        {
            unit.hasLanguage = true;
            unit.language = static_cast<uint32_t>(language);
        }
        // Read before the ranges, which take it as their base. Without a low pc the base stays 0.
        Dwarf_Addr low = 0;
        if (dwarf_lowpc(die, &low, error.Out()) == DW_DLV_OK)
            data.base = low;
        error.Clear();
        std::string ranges;
        reader.Ranges(die, unit.version, data.base, unit.ranges, &ranges);
        // An object's ranges lie in sections of their own, each from address
        // 0 (as its relocations leave them): no two are the same bytes.
        if (elf.GetHeader()->e_type == 1) // ET_REL
            for (const DwarfRange& range : unit.ranges)
                unit.codeSize += range.end - range.start;
        else
            unit.codeSize = CoveredBytes(unit.ranges);
        Dwarf_Off lines = 0;
        if (reader.Offset(die, DW_AT_stmt_list, lines))
        {
            // Offset 0 is a valid place for a line program, so this flag, not the offset, tells
            // whether the unit names one.
            data.hasLines = true;
            data.lineOffset = lines;
        }
        // Joins the parts into one text: with name and producer unreadable and a range problem R,
        // it reads "Could not be read: its name: ...; its producer: .... R".
        for (const std::string& text : unreadable)
            unit.problem += (unit.problem.empty() ? "Could not be read: " : "; ") + text;
        if (!ranges.empty())
            unit.problem += (unit.problem.empty() ? "" : ". ") + ranges;
    }

    // The units from their entries in .debug_info, as far as libdwarf reads
    // them.
    void ReadUnits(std::vector<DwarfUnit>& units, std::vector<UnitData>& data)
    {
        // Problems of a compressed .debug_info (claims 0 bytes, names zstd)
        // that libdwarf, which then sees an empty section, never asks about.
        CByteRange bytes;
        Sections().Load(".debug_info", bytes);
        Dwarf_Unsigned offset = 0;
        for (bool open = Open(); open;)
        {
            // Tested before the next header is read, so at most MaxUnits units are read; the entry
            // added here tells where reading stopped.
            if (units.size() == MaxUnits)
            {
                DwarfUnit unit;
                unit.offset = offset;
                unit.problem = "Reading stopped at the unit at " + Hex(offset) + ": the units past the first " +
                               Grouped(MaxUnits) + " are not read";
                units.push_back(unit);
                data.emplace_back();
                break;
            }
            // Made anew in each round, so the previous unit's entry and error are released before
            // the next is read.
            CDwarfError error(dbg);
            CDwarfDie die;
            Dwarf_Unsigned length = 0, typeOffset = 0, next = 0;
            Dwarf_Half version = 0, addressSize = 0, lengthSize = 0, extensionSize = 0, type = 0;
            Dwarf_Off abbreviations = 0;
            Dwarf_Sig8 signature;
            // Set before the call, so that LoadUnits can name this unit if memory runs out from
            // here on.
            readingAt = offset;
            // libdwarf keeps its own place in the section from call to call; offset only follows
            // along, through next, for the unit's record and the messages.
            const int result =
                dwarf_next_cu_header_e(dbg, true, die.Out(), &length, &version, &abbreviations, &addressSize,
                                       &lengthSize, &extensionSize, &signature, &typeOffset, &next, &type, error.Out());
            if (result == DW_DLV_NO_ENTRY)
                break;
            DwarfUnit unit;
            unit.offset = offset;
            // A broken header gives no dependable place for the next unit, so the walk ends here;
            // the units before it are kept.
            if (result == DW_DLV_ERROR)
            {
                unit.problem = "The unit header at " + Hex(offset) + " could not be read: " + error.Take();
                units.push_back(unit);
                data.emplace_back();
                break;
            }
            unit.version = version;
            // Added first and then filled in place. The references to the last elements hold
            // because ReadUnit adds nothing to either list.
            units.push_back(unit);
            data.emplace_back();
            ReadUnit(die.Get(), units.back(), data.back());
            offset = next;
        }
    }

    // The sections line programs read.
    LineSection LoadLineSections(bool strings)
    {
        // Loaded on the first call; later calls get the remembered state.
        if (lineSection == LineSection::Unread)
        {
            // Load can succeed and still report a problem, so a longer problem list is what tells
            // Failed from Loaded.
            const size_t problems = Sections().GetProblems().size();
            if (!Sections().Load(".debug_line", lineSections.line))
                lineSection = LineSection::Absent;
            else
                lineSection = Sections().GetProblems().size() > problems ? LineSection::Failed : LineSection::Loaded;
        }
        // Counting rows needs only .debug_line, so the string sections wait until a caller asks
        // for them, and are then loaded once.
        if (strings && !stringsLoaded)
        {
            stringsLoaded = true;
            lineSections.hasLineStr = Sections().Load(".debug_line_str", lineSections.lineStr);
            lineSections.hasStr = Sections().Load(".debug_str", lineSections.str);
        }
        return lineSection;
    }

    // Each unit's Lines: its program's rows counted, not kept.
    void CountUnitLines(std::vector<DwarfUnit>& units, const std::vector<UnitData>& data)
    {
        for (size_t i = 0; i < units.size(); ++i)
        {
            DwarfUnit& unit = units[i];
            // A real unit that names no line program has a known count of 0. An entry of version 0
            // stands for a problem, not a unit, and gets no count.
            if (!data[i].hasLines)
            {
                unit.hasLineCount = unit.version != 0; // none: 0 rows
                continue;
            }
            const LineSection state = LoadLineSections(false);
            if (state == LineSection::Absent)
            {
                unit.problem += (unit.problem.empty() ? "" : ". ") + std::string("Its line program at ") +
                                Hex(data[i].lineOffset) + " is in a .debug_line the file lacks";
                continue;
            }
            // The section's own problem has a row of its own.
            if (state != LineSection::Loaded)
                continue;
            // Units that share a program each show its full count.
            const CDwarfLineTable::Count& count = lines.CountUnitProgram(lineSections, data[i].lineOffset);
            unit.hasLineCount = true;
            unit.lineCount = count.rows;
            if (!count.problem.empty())
                unit.problem += (unit.problem.empty() ? "" : ". ") + count.problem;
        }
    }

    // The problems of the file's DWARF as a whole not yet told, in the order
    // they happened.
    std::vector<std::string> GeneralProblems() const
    {
        std::vector<std::string> problems = general;
        // Looks at the pointer rather than calling Sections(), which would create the object in a
        // const method.
        if (sections != nullptr)
        {
            const std::vector<std::string>& inflation = sections->GetProblems();
            problems.insert(problems.end(), inflation.begin(), inflation.end());
        }
        return problems;
    }

    void LoadUnits()
    {
        if (unitsLoaded)
            return;
        // A file without DWARF sections costs nothing, and shows nothing.
        if (!HasLines(elf) && !HasUnits(elf))
        {
            unitsLoaded = true;
            return;
        }
        // Filled locally and handed over together at the end, so that the public units and
        // unitData match in length whatever happens in between.
        std::vector<DwarfUnit> units;
        std::vector<UnitData> data;
        try
        {
            ReadUnits(units, data);
            CountUnitLines(units, data);
            // Problems of the file as a whole become entries of their own after the units,
            // gathered last so that those met while counting lines are included.
            for (const std::string& problem : GeneralProblems())
            {
                DwarfUnit unit;
                unit.problem = problem;
                units.push_back(unit);
                data.emplace_back();
            }
        }
        catch (const std::bad_alloc&)
        {
            // What libdwarf holds of the units read goes too.
            const size_t read = units.size();
            // Swapping with an empty vector gives the storage back, which clear() would not; the
            // message below needs some memory itself.
            std::vector<DwarfUnit>().swap(units);
            std::vector<UnitData>().swap(data);
            Close();
            // Lets Open make a new handle, and with it a new reader, as the present one was made
            // for the handle just closed.
            opened = false;
            DwarfUnit unit;
            unit.offset = readingAt;
            unit.problem = "There is not enough memory for the units: reading stopped at the unit at " +
                           Hex(readingAt) + " after " + std::to_string(read) + " units";
            units.push_back(unit);
            data.emplace_back();
        }
        owner.m_units = std::move(units);
        unitData = std::move(data);
        frames.Reset(unitData.size());
        // Set last, also after a shortage of memory that was told in the list, so that is not
        // retried. If even the message could not be stored, the exception leaves the flag unset
        // and the next call starts over.
        unitsLoaded = true;
    }

    // The line programs, with the first unit naming each.
    void LoadLines()
    {
        if (linesLoaded)
            return;
        // Needed first: unitData supplies the program offsets that are mapped to units below.
        LoadUnits();
        if (!HasLines(elf) && !HasUnits(elf))
        {
            linesLoaded = true;
            return;
        }
        std::unordered_map<uint64_t, uint32_t> unitOf;
        // Goes backwards so that the first unit is written last and wins: if units 5 and 2 both
        // name 0x40, 5 is stored and then replaced by 2.
        for (size_t i = unitData.size(); i-- > 0;)
            if (unitData[i].hasLines)
                unitOf[unitData[i].lineOffset] = static_cast<uint32_t>(i);
        // Now the strings are wanted too, as file names may lie in them.
        const bool loaded = LoadLineSections(true) == LineSection::Loaded;
        // Called even when the section was not loaded, so that the table still receives the
        // general problems.
        lines.Read(lineSections, loaded, unitOf, GeneralProblems());
        linesLoaded = true;
    }

    CDwarf& owner;
    const CELF& elf;
    std::unique_ptr<CDwarfSections> sections;
    Dwarf_Debug dbg = nullptr;
    CDwarfDieReader reader;
    bool opened = false;
    bool unitsLoaded = false;
    bool linesLoaded = false;
    uint64_t readingAt = 0; // the unit being read
    std::vector<std::string> general;
    std::vector<UnitData> unitData;
    LineSection lineSection = LineSection::Unread;
    bool stringsLoaded = false;
    DwarfLineSections lineSections;
    CDwarfLineTable lines;
    CDwarfInlineFrames frames;
};

// Reads nothing yet. Both this object and Impl keep a reference to elf, which must outlive them.
CDwarf::CDwarf(const CELF& elf)
    : m_elf(elf)
    , m_impl(new Impl(*this, elf))
{
}

// Defined here, where Impl is a complete type, as destroying it requires.
CDwarf::~CDwarf() = default;

bool CDwarf::HasLines(const CELF& elf)
{
    // The .zdebug names are the older GNU form of compressed debug sections.
    return elf.FindSection(".debug_line") != nullptr || elf.FindSection(".zdebug_line") != nullptr;
}

bool CDwarf::HasUnits(const CELF& elf)
{
    return elf.FindSection(".debug_info") != nullptr || elf.FindSection(".zdebug_info") != nullptr;
}

const std::vector<DwarfUnit>& CDwarf::GetUnits()
{
    m_impl->LoadUnits();
    return m_units;
}

const std::vector<DwarfLineRow>& CDwarf::GetLineRows()
{
    m_impl->LoadLines();
    return m_impl->lines.GetRows();
}

// This and the getters below load nothing: their indexes must come from rows that GetLineRows or
// FindLineRow has already loaded.
const std::string& CDwarf::GetFileName(uint32_t file) const
{
    return m_impl->lines.GetFileName(file);
}

const std::string& CDwarf::GetProblem(uint32_t problem) const
{
    return m_impl->lines.GetProblem(problem);
}

uint32_t CDwarf::GetRowUnit(size_t row) const
{
    return m_impl->lines.GetRowUnit(row);
}

uint64_t CDwarf::GetRowAddress(size_t row) const
{
    return m_impl->lines.GetRowAddress(row);
}

uint64_t CDwarf::GetRowColumn(size_t row) const
{
    return m_impl->lines.GetRowColumn(row);
}

std::string CDwarf::LanguageName(uint32_t language)
{
    const char* name = nullptr;
    // The name belongs to libdwarf and is not freed. A code it does not know, such as 0x7abc,
    // becomes DW_LANG_unknown_0x7abc.
    if (dwarf_get_LANG_name(language, &name) == DW_DLV_OK && name != nullptr)
        return name;
    return "DW_LANG_unknown_" + Hex(language);
}

bool CDwarf::InCode(uint32_t address)
{
    // The code ranges are gathered once and sorted by start, which the binary search below relies
    // on.
    if (!m_codeFound)
    {
        for (unsigned i = 0; i < m_elf.GetSectionCount(); ++i)
        {
            const ELFSECTIONHEADER* section = m_elf.GetSectionHeader(i);
            // Both flags must be set. The range ends are kept in 64 bits: a section at 0xfffff000
            // of 0x1000 bytes ends at 0x100000000, which would wrap to 0 in 32.
            const uint32_t code = ElfSectionFlagAlloc | ElfSectionFlagExecute;
            // An executable section without bytes counts: a separate debug
            // file keeps the code's headers as SHT_NOBITS.
            if (section != nullptr && (section->sh_flags & code) == code && section->sh_size > 0)
                m_code.push_back({section->sh_addr, uint64_t(section->sh_addr) + section->sh_size});
        }
        std::sort(m_code.begin(), m_code.end(),
                  [](const DwarfRange& a, const DwarfRange& b) { return a.start < b.start; });
        m_codeFound = true;
    }
    // The last range starting at or below address; ranges may overlap (an
    // object's sections all start at 0), so those before it are looked at
    // too while they could reach it.
    auto after = std::upper_bound(m_code.begin(), m_code.end(), uint64_t(address),
                                  [](uint64_t value, const DwarfRange& range) { return value < range.start; });
    // Every range before after starts at or below address, so only its end is tested. With
    // [0,0x100) and [0x20,0x40), address 0x80 fails the second range and is found in the first. At
    // most 64 ranges are looked at.
    for (unsigned step = 0; after != m_code.begin() && step < 64; ++step)
        if (address < (--after)->end)
            return true;
    return false;
}

int CDwarf::FindLineRow(uint32_t address)
{
    m_impl->LoadLines();
    // A line row counts only for an address in an executable section; otherwise the answer is -1,
    // as when no row matches.
    return InCode(address) ? m_impl->lines.FindRow(address) : -1;
}

// Gives the frames from the innermost out: the line row supplies the first file and line, and the
// chain of inlined calls the functions and call sites. Empty when the address has no row.
std::vector<DwarfFrame> CDwarf::FindSource(uint32_t address)
{
    m_impl->LoadLines();
    CDwarfLineTable& lines = m_impl->lines;
    std::vector<DwarfFrame> frames;
    const int rowIndex = InCode(address) ? lines.FindRow(address) : -1;
    if (rowIndex < 0)
        return frames;
    const DwarfLineRow& row = lines.GetRows()[size_t(rowIndex)];
    DwarfFrame frame;
    frame.file = lines.GetFileName(row.file);
    frame.line = row.line;
    const uint32_t unit = lines.GetRowUnit(size_t(rowIndex));
    // Without a unit that has a line program there is no function to look up, so the answer is the
    // row's file and line alone.
    if (unit == NoUnit || unit >= m_impl->unitData.size() || !m_impl->unitData[unit].hasLines)
    {
        frames.push_back(frame);
        return frames;
    }
    const Impl::UnitData& data = m_impl->unitData[unit];
    // LoadUnits has normally opened the handle already, so this only fetches it; it is null when
    // the file could not be opened.
    const Dwarf_Debug dbg = m_impl->Open() ? m_impl->dbg : nullptr;
    const std::vector<DwarfCall> chain =
        m_impl->frames.Find(dbg, m_impl->reader, unit, data.die, m_units[unit].version, data.base, address);
    // Each call names the function of the frame in hand, and its call site starts the next frame.
    // With g at g.h:5 inlined into f at f.c:20, the frames are g at g.h:5, then f at f.c:20.
    for (const DwarfCall& call : chain)
    {
        frame.function = CDwarfInlineFrames::FunctionName(dbg, m_impl->reader, call.die);
        frames.push_back(frame);
        // A function that was not inlined is the outermost frame, so the answer is complete; the
        // depth limit ends an overlong chain.
        if (!call.inlined || frames.size() > CDwarfInlineFrames::MaxDepth)
            return frames;
        frame = DwarfFrame();
        // callFile is numbered within this unit's line program, unlike row.file, so the program's
        // offset is needed to find the name.
        frame.file = lines.GetProgramFileName(data.lineOffset, call.callFile);
        frame.line = call.callLine;
    }
    // Reached when the chain is empty or ends in an inlined call: the last place is still given,
    // without a function name.
    frames.push_back(frame);
    return frames;
}
