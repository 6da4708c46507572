#include "elf/Dwarf.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include <dwarf.h>
#include <libdwarf.h>

#include "elf/DwarfLineProgram.h"
#include "elf/DwarfSections.h"
#include "elf/Elf.h"

namespace {

// Deeper DIE nesting than any compiler writes; a file nesting further is
// read down to here.
const unsigned MaxDieDepth = 200;
// Links to an abstract origin or a declaration followed to find a name.
const unsigned MaxNameLinks = 8;
// Spans of a block of the address index: a look-up scans at most a few
// blocks of them, however many spans lie between an address and the span
// that covers it.
const unsigned SpanBlock = 64;

// 16777216 as "16,777,216".
std::string Grouped(uint64_t value)
{
    std::string digits = std::to_string(value);
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

std::string Hex(uint64_t value)
{
    char text[24];
    snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// libdwarf's records, each released when its holder goes, however its scope
// is left (a std::bad_alloc of our own among them).
class CError : private boost::noncopyable
{
public:
    explicit CError(Dwarf_Debug dbg)
        : m_dbg(dbg)
    {
    }
    ~CError() { Clear(); }

    Dwarf_Error* Out() { return &m_error; }
    bool IsSet() const { return m_error != nullptr; }
    // The message, and the record released. Also after a call that did not
    // fail: dwarf_highpc_b, for one, can leave the error of a first attempt
    // in place and succeed with another.
    std::string Take()
    {
        std::string message = m_error != nullptr ? dwarf_errmsg(m_error) : "unknown error";
        Clear();
        return message;
    }
    void Clear()
    {
        if (m_error != nullptr)
            dwarf_dealloc_error(m_dbg, m_error);
        m_error = nullptr;
    }

private:
    Dwarf_Debug m_dbg;
    Dwarf_Error m_error = nullptr;
};

class CDie : private boost::noncopyable
{
public:
    CDie() = default;
    ~CDie() { Reset(); }
    Dwarf_Die* Out() { return &m_die; }
    Dwarf_Die Get() const { return m_die; }
    void Reset(Dwarf_Die die = nullptr)
    {
        if (m_die != nullptr)
            dwarf_dealloc_die(m_die);
        m_die = die;
    }
    Dwarf_Die Release()
    {
        Dwarf_Die die = m_die;
        m_die = nullptr;
        return die;
    }

private:
    Dwarf_Die m_die = nullptr;
};

class CAttribute : private boost::noncopyable
{
public:
    ~CAttribute()
    {
        if (m_attribute != nullptr)
            dwarf_dealloc_attribute(m_attribute);
    }
    Dwarf_Attribute* Out() { return &m_attribute; }
    Dwarf_Attribute Get() const { return m_attribute; }

private:
    Dwarf_Attribute m_attribute = nullptr;
};

struct Function
{
    std::vector<DwarfRange> ranges;
    int parent = -1;
    bool inlined = false;
    Dwarf_Off die = 0;
    uint64_t callFile = 0;
    uint32_t callLine = 0;
};

bool Holds(const std::vector<DwarfRange>& ranges, uint64_t address)
{
    for (const DwarfRange& range : ranges)
        if (address >= range.start && address < range.end)
            return true;
    return false;
}

// Bytes the ranges cover, each byte once.
uint64_t CoveredBytes(std::vector<DwarfRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](const DwarfRange& a, const DwarfRange& b) { return a.start < b.start; });
    uint64_t covered = 0, reached = 0;
    bool any = false;
    for (const DwarfRange& range : ranges)
    {
        const uint64_t start = any ? std::max(range.start, reached) : range.start;
        if (range.end > start)
            covered += range.end - start;
        reached = any ? std::max(reached, range.end) : range.end;
        any = true;
    }
    return covered;
}

struct LineCount
{
    bool counted = false; // the program could be read up to its end
    uint64_t rows = 0;
    std::string problem;
};

class CCountSink : public CDwarfLineSink
{
public:
    uint64_t rows = 0;
    void Row(const DwarfLineState&) override { ++rows; }
};

} // namespace

struct CDwarf::Impl
{
    struct UnitData
    {
        Dwarf_Off die = 0;
        uint64_t base = 0; // DW_AT_low_pc, the base of DWARF 2-4 range lists
        bool hasLines = false;
        uint64_t lineOffset = 0; // DW_AT_stmt_list
        bool functionsRead = false;
        std::vector<Function> functions;
    };

    // A program's file numbers as CDwarf's files.
    struct ProgramFiles
    {
        int64_t base = 1;
        std::vector<uint32_t> files;
    };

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

    ~Impl() { Close(); }

    void Close()
    {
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
        if (opened)
            return dbg != nullptr;
        opened = true;
        // libdwarf's record of every allocation (so that dwarf_finish can
        // free what its user did not) tripled the time of a million line
        // rows; every record handed out here is deallocated by its holder,
        // as the sanitizers' leak checks of the tests and the fuzz target
        // confirm.
        dwarf_set_de_alloc_flag(0);
        CError error(nullptr);
        const int result =
            dwarf_object_init_b(Sections().GetInterface(), OnError, this, DW_GROUPNUMBER_ANY, &dbg, error.Out());
        if (result == DW_DLV_ERROR)
        {
            general.push_back("libdwarf cannot read the DWARF of this file: " + error.Take());
            dbg = nullptr;
        }
        else if (result != DW_DLV_OK)
            dbg = nullptr;
        return dbg != nullptr;
    }

    // The attribute's text; its libdwarf message in problem when it is there
    // but cannot be read.
    std::string StringAttribute(Dwarf_Die die, Dwarf_Half name, std::string* problem = nullptr)
    {
        CError error(dbg);
        CAttribute attribute;
        std::string text;
        int result = dwarf_attr(die, name, attribute.Out(), error.Out());
        if (result == DW_DLV_OK)
        {
            char* value = nullptr;
            result = dwarf_formstring(attribute.Get(), &value, error.Out());
            if (result == DW_DLV_OK && value != nullptr)
                text = value;
            else if (result == DW_DLV_NO_ENTRY && problem != nullptr)
                *problem = NoString(attribute.Get());
        }
        if (result == DW_DLV_ERROR && problem != nullptr)
            *problem = error.Take();
        return text;
    }

    // Why an attribute that is there gives no string: an index into
    // .debug_str_offsets in a file without one, for one.
    std::string NoString(Dwarf_Attribute attribute)
    {
        CError error(dbg);
        Dwarf_Half form = 0;
        const char* name = nullptr;
        if (dwarf_whatform(attribute, &form, error.Out()) != DW_DLV_OK ||
            dwarf_get_FORM_name(form, &name) != DW_DLV_OK || name == nullptr)
            return "libdwarf finds no string for it";
        std::string text = std::string("libdwarf finds no string for its ") + name;
        const bool indexed = form == DW_FORM_strx || form == DW_FORM_strx1 || form == DW_FORM_strx2 ||
                             form == DW_FORM_strx3 || form == DW_FORM_strx4 || form == DW_FORM_GNU_str_index;
        if (indexed && elf.FindSection(".debug_str_offsets") == nullptr)
            text += ", and the file has no .debug_str_offsets";
        return text;
    }

    bool UnsignedAttribute(Dwarf_Die die, Dwarf_Half name, Dwarf_Unsigned& value)
    {
        CError error(dbg);
        CAttribute attribute;
        int result = dwarf_attr(die, name, attribute.Out(), error.Out());
        if (result == DW_DLV_OK)
            result = dwarf_formudata(attribute.Get(), &value, error.Out());
        return result == DW_DLV_OK;
    }

    bool ReferenceAttribute(Dwarf_Die die, Dwarf_Half name, Dwarf_Off& offset)
    {
        CError error(dbg);
        CAttribute attribute;
        Dwarf_Bool isInfo = true;
        int result = dwarf_attr(die, name, attribute.Out(), error.Out());
        if (result == DW_DLV_OK)
            result = dwarf_global_formref_b(attribute.Get(), &offset, &isInfo, error.Out());
        return result == DW_DLV_OK && isInfo;
    }

    // A section offset (DW_AT_stmt_list): DW_FORM_sec_offset, or data4 and
    // data8 before DWARF 4.
    bool OffsetAttribute(Dwarf_Die die, Dwarf_Half name, Dwarf_Off& offset)
    {
        CError error(dbg);
        CAttribute attribute;
        Dwarf_Bool isInfo = true;
        int result = dwarf_attr(die, name, attribute.Out(), error.Out());
        if (result == DW_DLV_OK)
            result = dwarf_global_formref_b(attribute.Get(), &offset, &isInfo, error.Out());
        return result == DW_DLV_OK;
    }

    // The DIE's code addresses: low_pc and high_pc, or its range list. A
    // list that cannot be read gives what was read before the error.
    void ReadRanges(Dwarf_Die die, unsigned version, uint64_t base, std::vector<DwarfRange>& ranges,
                    std::string* problem)
    {
        CError error(dbg);
        Dwarf_Addr low = 0;
        int result = dwarf_lowpc(die, &low, error.Out());
        if (result == DW_DLV_OK)
        {
            Dwarf_Addr high = 0;
            bool offset = false;
            if (HighPc(die, high, offset))
            {
                if (offset)
                    high += low;
                if (high > low)
                    ranges.push_back({low, high});
                return;
            }
        }
        error.Clear();
        CAttribute attribute;
        result = dwarf_attr(die, DW_AT_ranges, attribute.Out(), error.Out());
        if (result != DW_DLV_OK)
            return;
        Dwarf_Half form = 0;
        result = dwarf_whatform(attribute.Get(), &form, error.Out());
        Dwarf_Unsigned value = 0;
        if (result == DW_DLV_OK)
        {
            if (form == DW_FORM_rnglistx)
                result = dwarf_formudata(attribute.Get(), &value, error.Out());
            else
            {
                Dwarf_Off offset = 0;
                Dwarf_Bool isInfo = true;
                result = dwarf_global_formref_b(attribute.Get(), &offset, &isInfo, error.Out());
                value = offset;
            }
        }
        const bool list = version >= 5 || form == DW_FORM_rnglistx;
        if (result == DW_DLV_OK && list)
            result = ReadRangeList(attribute.Get(), form, value, ranges, error);
        else if (result == DW_DLV_OK)
            result = ReadOldRanges(die, value, base, ranges, error);
        if (problem == nullptr)
            return;
        // An attribute that names ranges libdwarf finds nowhere is no unit
        // without code.
        const std::string where =
            form == DW_FORM_rnglistx ? "(range list " + std::to_string(value) + ")" : "at " + Hex(value);
        if (result == DW_DLV_ERROR)
            *problem = "Its address ranges " + where + " could not be read: " + error.Take();
        else if (result == DW_DLV_NO_ENTRY)
            *problem = "Its address ranges " + where + " could not be read: " +
                       (list ? "they are not in .debug_rnglists" : "they are not in .debug_ranges");
    }

    // DW_AT_high_pc, an address or (offset set) a size after low_pc. Read
    // through the attribute rather than dwarf_highpc_b, which on a form it
    // does not expect makes an error, then tries again and overwrites it: an
    // error record lost to its user (a leak once libdwarf keeps no record
    // of its allocations).
    bool HighPc(Dwarf_Die die, Dwarf_Addr& high, bool& offset)
    {
        CError error(dbg);
        CAttribute attribute;
        if (dwarf_attr(die, DW_AT_high_pc, attribute.Out(), error.Out()) != DW_DLV_OK)
            return false;
        Dwarf_Half form = 0;
        int result = dwarf_whatform(attribute.Get(), &form, error.Out());
        if (result == DW_DLV_OK)
        {
            offset = form != DW_FORM_addr && form != DW_FORM_addrx && form != DW_FORM_addrx1 &&
                     form != DW_FORM_addrx2 && form != DW_FORM_addrx3 && form != DW_FORM_addrx4 &&
                     form != DW_FORM_GNU_addr_index;
            Dwarf_Unsigned value = 0;
            result = offset ? dwarf_formudata(attribute.Get(), &value, error.Out())
                            : dwarf_formaddr(attribute.Get(), &high, error.Out());
            if (offset)
                high = value;
        }
        return result == DW_DLV_OK;
    }

    int ReadRangeList(Dwarf_Attribute attribute, Dwarf_Half form, Dwarf_Unsigned value, std::vector<DwarfRange>& ranges,
                      CError& error)
    {
        Dwarf_Rnglists_Head head = nullptr;
        Dwarf_Unsigned count = 0;
        Dwarf_Unsigned globalOffset = 0;
        int result = dwarf_rnglists_get_rle_head(attribute, form, value, &head, &count, &globalOffset, error.Out());
        if (result != DW_DLV_OK)
            return result;
        struct CHead
        {
            Dwarf_Rnglists_Head head;
            ~CHead() { dwarf_dealloc_rnglists_head(head); }
        } held{head};
        for (Dwarf_Unsigned i = 0; i < count && result == DW_DLV_OK; ++i)
        {
            unsigned length = 0;
            unsigned code = 0;
            Dwarf_Unsigned raw1 = 0, raw2 = 0, cooked1 = 0, cooked2 = 0;
            Dwarf_Bool unavailable = false;
            result = dwarf_get_rnglists_entry_fields_a(head, i, &length, &code, &raw1, &raw2, &unavailable, &cooked1,
                                                       &cooked2, error.Out());
            if (result != DW_DLV_OK || unavailable)
                continue;
            switch (code)
            {
            case DW_RLE_offset_pair:
            case DW_RLE_start_end:
            case DW_RLE_start_length:
            case DW_RLE_startx_endx:
            case DW_RLE_startx_length:
                if (cooked2 > cooked1)
                    ranges.push_back({cooked1, cooked2});
                break;
            default:
                break;
            }
        }
        return result;
    }

    int ReadOldRanges(Dwarf_Die die, Dwarf_Unsigned offset, uint64_t base, std::vector<DwarfRange>& ranges,
                      CError& error)
    {
        Dwarf_Ranges* list = nullptr;
        Dwarf_Signed count = 0;
        Dwarf_Unsigned bytes = 0;
        Dwarf_Off realOffset = 0;
        const int result = dwarf_get_ranges_b(dbg, offset, die, &realOffset, &list, &count, &bytes, error.Out());
        if (result != DW_DLV_OK)
            return result;
        struct CList
        {
            Dwarf_Debug dbg;
            Dwarf_Ranges* list;
            Dwarf_Signed count;
            ~CList() { dwarf_dealloc_ranges(dbg, list, count); }
        } held{dbg, list, count};
        for (Dwarf_Signed i = 0; i < count; ++i)
        {
            if (list[i].dwr_type == DW_RANGES_END)
                break;
            if (list[i].dwr_type == DW_RANGES_ADDRESS_SELECTION)
                base = list[i].dwr_addr2;
            else if (list[i].dwr_addr2 > list[i].dwr_addr1)
                ranges.push_back({base + list[i].dwr_addr1, base + list[i].dwr_addr2});
        }
        return DW_DLV_OK;
    }

    void ReadUnit(Dwarf_Die die, DwarfUnit& unit, UnitData& data)
    {
        CError error(dbg);
        if (dwarf_dieoffset(die, &data.die, error.Out()) != DW_DLV_OK)
            error.Clear();
        std::vector<std::string> unreadable;
        std::string problem;
        unit.name = StringAttribute(die, DW_AT_name, &problem);
        if (!problem.empty())
        {
            unit.nameUnreadable = true;
            unreadable.push_back("its name: " + problem);
            problem.clear();
        }
        unit.directory = StringAttribute(die, DW_AT_comp_dir, &problem);
        if (!problem.empty())
        {
            unreadable.push_back("its directory: " + problem);
            problem.clear();
        }
        unit.producer = StringAttribute(die, DW_AT_producer, &problem);
        if (!problem.empty())
        {
            unreadable.push_back("its producer: " + problem);
            problem.clear();
        }
        Dwarf_Unsigned language = 0;
        if (UnsignedAttribute(die, DW_AT_language, language))
        {
            unit.hasLanguage = true;
            unit.language = static_cast<uint32_t>(language);
        }
        Dwarf_Addr low = 0;
        if (dwarf_lowpc(die, &low, error.Out()) == DW_DLV_OK)
            data.base = low;
        error.Clear();
        std::string ranges;
        ReadRanges(die, unit.version, data.base, unit.ranges, &ranges);
        // An object's ranges lie in sections of their own, each from address
        // 0 (as its relocations leave them): no two are the same bytes.
        if (elf.GetHeader()->e_type == 1) // ET_REL
            for (const DwarfRange& range : unit.ranges)
                unit.codeSize += range.end - range.start;
        else
            unit.codeSize = CoveredBytes(unit.ranges);
        Dwarf_Off lines = 0;
        if (OffsetAttribute(die, DW_AT_stmt_list, lines))
        {
            data.hasLines = true;
            data.lineOffset = lines;
        }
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
            CError error(dbg);
            CDie die;
            Dwarf_Unsigned length = 0, typeOffset = 0, next = 0;
            Dwarf_Half version = 0, addressSize = 0, lengthSize = 0, extensionSize = 0, type = 0;
            Dwarf_Off abbreviations = 0;
            Dwarf_Sig8 signature;
            readingAt = offset;
            const int result =
                dwarf_next_cu_header_e(dbg, true, die.Out(), &length, &version, &abbreviations, &addressSize,
                                       &lengthSize, &extensionSize, &signature, &typeOffset, &next, &type, error.Out());
            if (result == DW_DLV_NO_ENTRY)
                break;
            DwarfUnit unit;
            unit.offset = offset;
            if (result == DW_DLV_ERROR)
            {
                unit.problem = "The unit header at " + Hex(offset) + " could not be read: " + error.Take();
                units.push_back(unit);
                data.emplace_back();
                break;
            }
            unit.version = version;
            units.push_back(unit);
            data.emplace_back();
            ReadUnit(die.Get(), units.back(), data.back());
            offset = next;
        }
    }

    // The sections line programs read.
    LineSection LoadLineSections(bool strings)
    {
        if (lineSection == LineSection::Unread)
        {
            const size_t problems = Sections().GetProblems().size();
            if (!Sections().Load(".debug_line", lineSections.line))
                lineSection = LineSection::Absent;
            else
                lineSection = Sections().GetProblems().size() > problems ? LineSection::Failed : LineSection::Loaded;
        }
        if (strings && !stringsLoaded)
        {
            stringsLoaded = true;
            lineSections.hasLineStr = Sections().Load(".debug_line_str", lineSections.lineStr);
            lineSections.hasStr = Sections().Load(".debug_str", lineSections.str);
        }
        return lineSection;
    }

    const LineCount& CountLines(uint64_t offset)
    {
        auto found = lineCounts.find(offset);
        if (found != lineCounts.end())
            return found->second;
        LineCount count;
        CDwarfLineProgram program;
        if (program.Read(lineSections, offset, false))
        {
            CCountSink sink;
            count.counted = program.Run(sink);
            count.rows = sink.rows;
        }
        count.problem = program.GetProblem();
        return lineCounts.emplace(offset, count).first->second;
    }

    // Each unit's Lines: its program's rows counted, not kept.
    void CountUnitLines(std::vector<DwarfUnit>& units, const std::vector<UnitData>& data)
    {
        for (size_t i = 0; i < units.size(); ++i)
        {
            DwarfUnit& unit = units[i];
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
            const LineCount& count = CountLines(data[i].lineOffset);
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
        std::vector<DwarfUnit> units;
        std::vector<UnitData> data;
        try
        {
            ReadUnits(units, data);
            CountUnitLines(units, data);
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
            std::vector<DwarfUnit>().swap(units);
            std::vector<UnitData>().swap(data);
            Close();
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
        unitsLoaded = true;
    }

    // Interns names of the program's files as it grows them (a file it
    // defines on the way, DWARF 2 to 4).
    uint32_t Intern(const std::string& name)
    {
        const auto found = fileIndex.find(name);
        if (found != fileIndex.end())
            return found->second;
        const uint32_t index = static_cast<uint32_t>(owner.m_files.size());
        owner.m_files.push_back(name);
        fileIndex.emplace(name, index);
        return index;
    }

    uint32_t FileOf(ProgramFiles& files, const CDwarfLineProgram* program, uint64_t number)
    {
        const int64_t index = int64_t(number) - files.base;
        if (index >= 0 && program != nullptr && uint64_t(index) >= files.files.size() &&
            uint64_t(index) < program->GetFiles().size())
            for (size_t i = files.files.size(); i < program->GetFiles().size(); ++i)
                files.files.push_back(Intern(program->GetFiles()[i]));
        if (index >= 0 && uint64_t(index) < files.files.size())
            return files.files[size_t(index)];
        return Intern("(file " + std::to_string(number) + ")");
    }

    class CRowSink : public CDwarfLineSink
    {
    public:
        CRowSink(Impl& impl, ProgramFiles& files, const CDwarfLineProgram& program)
            : m_impl(impl)
            , m_files(files)
            , m_program(program)
        {
        }

        void Row(const DwarfLineState& state) override
        {
            CDwarf& owner = m_impl.owner;
            DwarfLineRow row;
            row.address = static_cast<uint32_t>(state.address);
            row.line = state.line;
            row.column = static_cast<uint16_t>(state.column);
            row.file = m_impl.FileOf(m_files, &m_program, state.file);
            row.flags = state.flags;
            if (state.address > UINT32_MAX || state.column > UINT16_MAX)
            {
                row.flags |= DwarfRowWide;
                owner.m_wide.push_back({static_cast<uint32_t>(owner.m_rows.size()), state.address, state.column});
            }
            owner.m_rows.push_back(row);
        }

    private:
        Impl& m_impl;
        ProgramFiles& m_files;
        const CDwarfLineProgram& m_program;
    };

    void AddProblemRow(const std::string& text)
    {
        DwarfLineRow row;
        row.flags = DwarfRowProblem;
        row.file = static_cast<uint32_t>(owner.m_problems.size());
        owner.m_problems.push_back(text);
        owner.m_rows.push_back(row);
    }

    // The rows of the program at offset, counted: a unit's from the units'
    // count.
    LineCount Count(uint64_t offset)
    {
        const auto found = lineCounts.find(offset);
        if (found != lineCounts.end())
            return found->second;
        LineCount count;
        CDwarfLineProgram program;
        if (program.Read(lineSections, offset, false))
        {
            CCountSink sink;
            count.counted = program.Run(sink);
            count.rows = sink.rows;
        }
        count.problem = program.GetProblem();
        return count;
    }

    // Every program: those one after the other from the start of the
    // section (as readelf reads it) up to one whose header cannot be read,
    // and those units name elsewhere, in the order of their offsets, each
    // once. Their rows are counted before any is kept: past MaxLineRows (a
    // program counting as a row too, so that empty ones cannot pile up)
    // reading stops, and a row says where.
    void ReadLines()
    {
        std::unordered_map<uint64_t, uint32_t> unitOf;
        for (size_t i = owner.m_units.size(); i-- > 0;)
            if (i < unitData.size() && unitData[i].hasLines)
                unitOf[unitData[i].lineOffset] = static_cast<uint32_t>(i);
        struct Planned
        {
            uint64_t offset;
            uint64_t rows;
        };
        std::vector<Planned> plan;
        uint64_t total = 0;
        bool stopped = false;
        auto add = [&](uint64_t offset) {
            const uint64_t rows = Count(offset).rows;
            plan.push_back({offset, rows});
            if (rows + 1 > MaxLineRows - total)
                stopped = true;
            else
                total += rows + 1;
        };
        if (LoadLineSections(true) == LineSection::Loaded)
        {
            for (uint64_t at = 0; at < lineSections.line.size && !stopped;)
            {
                add(at);
                CDwarfLineProgram program;
                if (!program.Read(lineSections, at, false) || program.GetEnd() <= at)
                    break;
                at = program.GetEnd();
            }
            std::vector<uint64_t> elsewhere;
            for (const auto& unit : unitOf)
                elsewhere.push_back(unit.first);
            std::sort(elsewhere.begin(), elsewhere.end());
            const size_t walked = plan.size();
            for (uint64_t offset : elsewhere)
                if (!stopped &&
                    !std::binary_search(plan.begin(), plan.begin() + walked, Planned{offset, 0},
                                        [](const Planned& a, const Planned& b) { return a.offset < b.offset; }))
                    add(offset);
            std::sort(plan.begin(), plan.end(), [](const Planned& a, const Planned& b) { return a.offset < b.offset; });
        }
        // else the section's problem, or the units', tells.
        owner.m_rows.reserve(static_cast<size_t>(total + 1));
        uint64_t rowsLeft = MaxLineRows;
        for (const Planned& planned : plan)
        {
            const uint64_t offset = planned.offset;
            if (planned.rows + 1 > rowsLeft)
            {
                const uint32_t first = static_cast<uint32_t>(owner.m_rows.size());
                AddProblemRow("Reading stopped at the line program at " + Hex(offset) + ": its " +
                              Grouped(planned.rows) + " rows would pass the " + Grouped(MaxLineRows) +
                              " rows this program reads");
                owner.m_programs.push_back({first, NoUnit});
                break;
            }
            rowsLeft -= planned.rows + 1;
            readingAt = offset;
            const auto unit = unitOf.find(offset);
            const uint32_t first = static_cast<uint32_t>(owner.m_rows.size());
            CDwarfLineProgram program;
            // Kept for the calls' files of a unit's functions.
            ProgramFiles unnamed;
            ProgramFiles& files = unit != unitOf.end() ? programFiles[offset] : unnamed;
            files = ProgramFiles();
            bool whole = program.Read(lineSections, offset, true);
            if (whole)
            {
                files.base = program.GetFileBase();
                for (const std::string& name : program.GetFiles())
                    files.files.push_back(Intern(name));
                CRowSink sink(*this, files, program);
                whole = program.Run(sink);
            }
            if (!whole)
                AddProblemRow(program.GetProblem());
            if (owner.m_rows.size() > first)
            {
                owner.m_rows.back().flags |= DwarfRowLastOfProgram;
                owner.m_programs.push_back({first, unit == unitOf.end() ? NoUnit : unit->second});
            }
        }
        const uint32_t first = static_cast<uint32_t>(owner.m_rows.size());
        for (const std::string& problem : GeneralProblems())
            AddProblemRow(problem);
        if (owner.m_rows.size() > first)
            owner.m_programs.push_back({first, NoUnit});
    }

    void LoadLines()
    {
        if (linesLoaded)
            return;
        LoadUnits();
        if (!HasLines(elf) && !HasUnits(elf))
        {
            linesLoaded = true;
            return;
        }
        try
        {
            ReadLines();
        }
        catch (const std::bad_alloc&)
        {
            FailLines();
        }
        catch (const std::length_error&)
        {
            FailLines();
        }
        linesLoaded = true;
    }

    // Out of memory: no rows but one saying so. Should even that fail, the
    // lines stay unread and the failure goes on to the caller.
    void FailLines()
    {
        const size_t read = owner.m_rows.size();
        ReleaseLines();
        AddProblemRow("There is not enough memory for the line rows: reading stopped in the line program at " +
                      Hex(readingAt) + " after " + std::to_string(read) + " rows");
        owner.m_programs.push_back({0, NoUnit});
    }

    void ReleaseLines()
    {
        std::vector<DwarfLineRow>().swap(owner.m_rows);
        std::vector<Program>().swap(owner.m_programs);
        std::vector<WideRow>().swap(owner.m_wide);
        std::vector<std::string>().swap(owner.m_files);
        std::vector<std::string>().swap(owner.m_problems);
        std::unordered_map<std::string, uint32_t>().swap(fileIndex);
        std::map<uint64_t, ProgramFiles>().swap(programFiles);
    }

    // Functions and inlined calls of a unit with their code addresses, each
    // with the function or call it lies in.
    void ReadFunctions(uint32_t unitIndex)
    {
        UnitData& data = unitData[unitIndex];
        if (data.functionsRead)
            return;
        data.functionsRead = true;
        if (!Open())
            return;
        CError error(dbg);
        CDie die;
        if (dwarf_offdie_b(dbg, data.die, true, die.Out(), error.Out()) != DW_DLV_OK)
            return;
        try
        {
            WalkFunctions(die.Get(), owner.m_units[unitIndex].version, data, -1, 0);
        }
        catch (const std::bad_alloc&)
        {
            // No chains then, rather than some.
            std::vector<Function>().swap(data.functions);
        }
    }

    void WalkFunctions(Dwarf_Die parent, unsigned version, UnitData& data, int function, unsigned depth)
    {
        if (depth >= MaxDieDepth)
            return;
        CError error(dbg);
        CDie child;
        int result = dwarf_child(parent, child.Out(), error.Out());
        while (result == DW_DLV_OK)
        {
            Dwarf_Half tag = 0;
            int inner = function;
            if (dwarf_tag(child.Get(), &tag, error.Out()) != DW_DLV_OK)
                error.Clear();
            else if (tag == DW_TAG_subprogram || tag == DW_TAG_inlined_subroutine)
            {
                Function entry;
                ReadRanges(child.Get(), version, data.base, entry.ranges, nullptr);
                if (!entry.ranges.empty())
                {
                    entry.parent = function;
                    entry.inlined = tag == DW_TAG_inlined_subroutine;
                    if (dwarf_dieoffset(child.Get(), &entry.die, error.Out()) != DW_DLV_OK)
                        error.Clear();
                    Dwarf_Unsigned value = 0;
                    if (entry.inlined && UnsignedAttribute(child.Get(), DW_AT_call_file, value))
                        entry.callFile = value;
                    if (entry.inlined && UnsignedAttribute(child.Get(), DW_AT_call_line, value))
                        entry.callLine = static_cast<uint32_t>(value);
                    inner = static_cast<int>(data.functions.size());
                    data.functions.push_back(std::move(entry));
                }
            }
            error.Clear();
            WalkFunctions(child.Get(), version, data, inner, depth + 1);
            Dwarf_Die sibling = nullptr;
            result = dwarf_siblingof_c(child.Get(), &sibling, error.Out());
            child.Reset(result == DW_DLV_OK ? sibling : nullptr);
        }
    }

    // The linkage name where the DIE or those it links to (its abstract
    // origin, the declaration it completes) give one, as addr2line -C shows
    // it demangled; else the first plain name.
    std::string FunctionName(Dwarf_Off offset)
    {
        std::string plain;
        for (unsigned link = 0; link < MaxNameLinks; ++link)
        {
            CError error(dbg);
            CDie die;
            if (dwarf_offdie_b(dbg, offset, true, die.Out(), error.Out()) != DW_DLV_OK)
                break;
            std::string name = StringAttribute(die.Get(), DW_AT_linkage_name);
            if (name.empty())
                name = StringAttribute(die.Get(), DW_AT_MIPS_linkage_name);
            if (plain.empty() && name.empty())
                plain = StringAttribute(die.Get(), DW_AT_name);
            Dwarf_Off next = 0;
            const bool linked = name.empty() && (ReferenceAttribute(die.Get(), DW_AT_abstract_origin, next) ||
                                                 ReferenceAttribute(die.Get(), DW_AT_specification, next));
            if (!name.empty())
                return name;
            if (!linked)
                break;
            offset = next;
        }
        return plain;
    }

    // A row whose code runs to the next row's address.
    bool IsSpan(size_t row) const
    {
        const std::vector<DwarfLineRow>& all = owner.m_rows;
        if (row + 1 >= all.size())
            return false;
        const DwarfLineRow& line = all[row];
        const DwarfLineRow& next = all[row + 1];
        const uint8_t stops = DwarfRowEndSequence | DwarfRowProblem | DwarfRowLastOfProgram | DwarfRowWide;
        return (line.flags & stops) == 0 && (next.flags & (DwarfRowProblem | DwarfRowWide)) == 0 &&
               next.address > line.address;
    }

    // The span rows by start, with the highest end of each block of them.
    void BuildSpans()
    {
        if (spansBuilt)
            return;
        const std::vector<DwarfLineRow>& all = owner.m_rows;
        std::vector<uint32_t> rows;
        for (size_t i = 0; i + 1 < all.size(); ++i)
            if (IsSpan(i))
                rows.push_back(static_cast<uint32_t>(i));
        std::stable_sort(rows.begin(), rows.end(),
                         [&](uint32_t a, uint32_t b) { return all[a].address < all[b].address; });
        std::vector<uint32_t> ends((rows.size() + SpanBlock - 1) / SpanBlock, 0);
        for (size_t i = 0; i < rows.size(); ++i)
            ends[i / SpanBlock] = std::max(ends[i / SpanBlock], all[rows[i] + 1].address);
        spanRows = std::move(rows);
        blockEnds = std::move(ends);
        spansBuilt = true;
    }

    // The row of the span starting last at or before address that covers
    // it (of sequences that overlap, as code the linker dropped left at
    // address 0, the nearest); -1.
    int FindRow(uint32_t address)
    {
        BuildSpans();
        const std::vector<DwarfLineRow>& all = owner.m_rows;
        size_t after = std::upper_bound(spanRows.begin(), spanRows.end(), address,
                                        [&](uint32_t value, uint32_t row) { return value < all[row].address; }) -
                       spanRows.begin();
        // The spans before `after` all start at or before the address: the
        // last of them ending past it, scanning its block first, then the
        // blocks before it by their highest end.
        while (after > 0)
        {
            const size_t block = (after - 1) / SpanBlock;
            if (blockEnds[block] > address)
                for (size_t i = after; i-- > block * SpanBlock;)
                    if (all[spanRows[i] + 1].address > address)
                        return static_cast<int>(spanRows[i]);
            after = block * SpanBlock;
        }
        return -1;
    }

    CDwarf& owner;
    const CELF& elf;
    std::unique_ptr<CDwarfSections> sections;
    Dwarf_Debug dbg = nullptr;
    bool opened = false;
    bool unitsLoaded = false;
    bool linesLoaded = false;
    uint64_t readingAt = 0; // the unit or line program being read
    std::vector<std::string> general;
    std::vector<UnitData> unitData;
    LineSection lineSection = LineSection::Unread;
    bool stringsLoaded = false;
    DwarfLineSections lineSections;
    std::map<uint64_t, LineCount> lineCounts;
    std::map<uint64_t, ProgramFiles> programFiles;
    std::unordered_map<std::string, uint32_t> fileIndex;
    bool spansBuilt = false;
    std::vector<uint32_t> spanRows;
    std::vector<uint32_t> blockEnds;
};

CDwarf::CDwarf(const CELF& elf)
    : m_impl(new Impl(*this, elf))
{
}

CDwarf::~CDwarf() = default;

bool CDwarf::HasLines(const CELF& elf)
{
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
    return m_rows;
}

uint32_t CDwarf::GetRowUnit(size_t row) const
{
    const auto after = std::upper_bound(m_programs.begin(), m_programs.end(), row,
                                        [](size_t value, const Program& program) { return value < program.firstRow; });
    return after == m_programs.begin() ? NoUnit : (after - 1)->unit;
}

uint64_t CDwarf::GetRowAddress(size_t row) const
{
    if (row >= m_rows.size() || (m_rows[row].flags & DwarfRowWide) == 0)
        return row < m_rows.size() ? m_rows[row].address : 0;
    const auto found = std::lower_bound(m_wide.begin(), m_wide.end(), row,
                                        [](const WideRow& wide, size_t value) { return wide.row < value; });
    return found != m_wide.end() && found->row == row ? found->address : m_rows[row].address;
}

uint64_t CDwarf::GetRowColumn(size_t row) const
{
    if (row >= m_rows.size() || (m_rows[row].flags & DwarfRowWide) == 0)
        return row < m_rows.size() ? m_rows[row].column : 0;
    const auto found = std::lower_bound(m_wide.begin(), m_wide.end(), row,
                                        [](const WideRow& wide, size_t value) { return wide.row < value; });
    return found != m_wide.end() && found->row == row ? found->column : m_rows[row].column;
}

std::string CDwarf::LanguageName(uint32_t language)
{
    const char* name = nullptr;
    if (dwarf_get_LANG_name(language, &name) == DW_DLV_OK && name != nullptr)
        return name;
    return "DW_LANG_unknown_" + Hex(language);
}

int CDwarf::FindLineRow(uint32_t address)
{
    m_impl->LoadLines();
    return m_impl->FindRow(address);
}

std::vector<DwarfFrame> CDwarf::FindSource(uint32_t address)
{
    m_impl->LoadLines();
    std::vector<DwarfFrame> frames;
    const int rowIndex = m_impl->FindRow(address);
    if (rowIndex < 0)
        return frames;
    const DwarfLineRow& row = m_rows[size_t(rowIndex)];
    DwarfFrame frame;
    frame.file = m_files[row.file];
    frame.line = row.line;
    const uint32_t unit = GetRowUnit(size_t(rowIndex));
    if (unit == NoUnit || unit >= m_impl->unitData.size() || !m_impl->unitData[unit].hasLines)
    {
        frames.push_back(frame);
        return frames;
    }
    m_impl->ReadFunctions(unit);
    Impl::UnitData& data = m_impl->unitData[unit];
    Impl::ProgramFiles& files = m_impl->programFiles[data.lineOffset];
    // The innermost function or call holding the address: the last one
    // found, since a call is read after the function it lies in.
    int function = -1;
    for (size_t i = data.functions.size(); i-- > 0;)
        if (Holds(data.functions[i].ranges, address))
        {
            function = static_cast<int>(i);
            break;
        }
    while (function >= 0)
    {
        const Function& entry = data.functions[size_t(function)];
        frame.function = m_impl->FunctionName(entry.die);
        frames.push_back(frame);
        if (!entry.inlined || frames.size() > MaxDieDepth)
            return frames;
        frame = DwarfFrame();
        frame.file = m_files[m_impl->FileOf(files, nullptr, entry.callFile)];
        frame.line = entry.callLine;
        function = entry.parent;
    }
    frames.push_back(frame);
    return frames;
}
