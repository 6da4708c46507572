#include "elf/Dwarf.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include <dwarf.h>
#include <libdwarf.h>

#include "elf/DwarfSections.h"
#include "elf/Elf.h"

namespace {

// Deeper DIE nesting than any compiler writes; a file nesting further is
// read down to here.
const unsigned MaxDieDepth = 200;
// Links to an abstract origin or a declaration followed to find a name.
const unsigned MaxNameLinks = 8;
// Spans looked at behind the one starting last at or before an address,
// for sequences that overlap (code the linker dropped, left at address 0).
const unsigned MaxSpanLookBack = 64;

std::string Hex(uint64_t value)
{
    char text[24];
    snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

struct Span
{
    uint32_t start;
    uint32_t end;
    uint32_t row;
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

} // namespace

struct CDwarf::Impl
{
    struct UnitData
    {
        Dwarf_Off die = 0;
        uint64_t base = 0; // DW_AT_low_pc, the base of DWARF 2-4 range lists
        int64_t fileBase = 0;
        std::vector<uint32_t> files; // line-table file number - fileBase -> CDwarf file
        bool functionsRead = false;
        std::vector<Function> functions;
    };

    Impl(CDwarf& owner, const CELF& elf)
        : owner(owner)
        , elf(elf)
    {
    }

    ~Impl()
    {
        if (dbg != nullptr)
            dwarf_object_finish(dbg);
    }

    static void OnError(Dwarf_Error error, Dwarf_Ptr argument)
    {
        // Reached only by a call given no error pointer; every call here
        // passes one. libdwarf returns DW_DLV_ERROR after it.
        static_cast<Impl*>(argument)->general.push_back(dwarf_errmsg(error));
    }

    // Also after a call that did not fail: dwarf_highpc_b, for one, can
    // leave the error of a first attempt in place and succeed with another.
    std::string Take(Dwarf_Error& error)
    {
        std::string message = error != nullptr ? dwarf_errmsg(error) : "unknown error";
        if (error != nullptr)
            dwarf_dealloc_error(dbg, error);
        error = nullptr;
        return message;
    }

    bool Open()
    {
        if (opened)
            return dbg != nullptr;
        opened = true;
        sections.reset(new CDwarfSections(elf));
        // libdwarf's record of every allocation (so that dwarf_finish can
        // free what its user did not) tripled the time of a million line
        // rows; every record handed out here is deallocated where it is
        // used, as the sanitizers' leak checks of the tests and the fuzz
        // target confirm.
        dwarf_set_de_alloc_flag(0);
        Dwarf_Error error = nullptr;
        const int result =
            dwarf_object_init_b(sections->GetInterface(), OnError, this, DW_GROUPNUMBER_ANY, &dbg, &error);
        if (result == DW_DLV_ERROR)
        {
            general.push_back("libdwarf cannot read the DWARF of this file: " + Take(error));
            dbg = nullptr;
        }
        else if (result != DW_DLV_OK)
            dbg = nullptr;
        return dbg != nullptr;
    }

    std::string StringAttribute(Dwarf_Die die, Dwarf_Half name)
    {
        Dwarf_Error error = nullptr;
        Dwarf_Attribute attribute = nullptr;
        std::string text;
        int result = dwarf_attr(die, name, &attribute, &error);
        if (result == DW_DLV_OK)
        {
            char* value = nullptr;
            result = dwarf_formstring(attribute, &value, &error);
            if (result == DW_DLV_OK && value != nullptr)
                text = value;
            dwarf_dealloc_attribute(attribute);
        }
        if (error != nullptr)
            Take(error);
        return text;
    }

    bool UnsignedAttribute(Dwarf_Die die, Dwarf_Half name, Dwarf_Unsigned& value)
    {
        Dwarf_Error error = nullptr;
        Dwarf_Attribute attribute = nullptr;
        int result = dwarf_attr(die, name, &attribute, &error);
        if (result == DW_DLV_OK)
        {
            result = dwarf_formudata(attribute, &value, &error);
            dwarf_dealloc_attribute(attribute);
        }
        if (error != nullptr)
            Take(error);
        return result == DW_DLV_OK;
    }

    bool ReferenceAttribute(Dwarf_Die die, Dwarf_Half name, Dwarf_Off& offset)
    {
        Dwarf_Error error = nullptr;
        Dwarf_Attribute attribute = nullptr;
        Dwarf_Bool isInfo = true;
        int result = dwarf_attr(die, name, &attribute, &error);
        if (result == DW_DLV_OK)
        {
            result = dwarf_global_formref_b(attribute, &offset, &isInfo, &error);
            dwarf_dealloc_attribute(attribute);
        }
        if (error != nullptr)
            Take(error);
        return result == DW_DLV_OK && isInfo;
    }

    // The DIE's code addresses: low_pc and high_pc, or its range list. A
    // list that cannot be read gives what was read before the error.
    void ReadRanges(Dwarf_Die die, unsigned version, uint64_t base, std::vector<DwarfRange>& ranges,
                    std::string* problem)
    {
        Dwarf_Error error = nullptr;
        Dwarf_Addr low = 0;
        int result = dwarf_lowpc(die, &low, &error);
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
        if (error != nullptr)
            Take(error);
        Dwarf_Attribute attribute = nullptr;
        result = dwarf_attr(die, DW_AT_ranges, &attribute, &error);
        if (result != DW_DLV_OK)
        {
            if (error != nullptr)
                Take(error);
            return;
        }
        Dwarf_Half form = 0;
        result = dwarf_whatform(attribute, &form, &error);
        Dwarf_Unsigned value = 0;
        if (result == DW_DLV_OK)
        {
            if (form == DW_FORM_rnglistx)
                result = dwarf_formudata(attribute, &value, &error);
            else
            {
                Dwarf_Off offset = 0;
                Dwarf_Bool isInfo = true;
                result = dwarf_global_formref_b(attribute, &offset, &isInfo, &error);
                value = offset;
            }
        }
        if (result == DW_DLV_OK && (version >= 5 || form == DW_FORM_rnglistx))
            result = ReadRangeList(attribute, form, value, ranges, error);
        else if (result == DW_DLV_OK)
            result = ReadOldRanges(die, value, base, ranges, error);
        if (error != nullptr)
        {
            const std::string message = Take(error);
            if (result == DW_DLV_ERROR && problem != nullptr)
                *problem = "Its address ranges stopped: " + message;
        }
        dwarf_dealloc_attribute(attribute);
    }

    // DW_AT_high_pc, an address or (offset set) a size after low_pc. Read
    // through the attribute rather than dwarf_highpc_b, which on a form it
    // does not expect makes an error, then tries again and overwrites it: an
    // error record lost to its user (a leak once libdwarf keeps no record
    // of its allocations).
    bool HighPc(Dwarf_Die die, Dwarf_Addr& high, bool& offset)
    {
        Dwarf_Error error = nullptr;
        Dwarf_Attribute attribute = nullptr;
        if (dwarf_attr(die, DW_AT_high_pc, &attribute, &error) != DW_DLV_OK)
        {
            if (error != nullptr)
                Take(error);
            return false;
        }
        Dwarf_Half form = 0;
        int result = dwarf_whatform(attribute, &form, &error);
        if (result == DW_DLV_OK)
        {
            offset = form != DW_FORM_addr && form != DW_FORM_addrx && form != DW_FORM_addrx1 &&
                     form != DW_FORM_addrx2 && form != DW_FORM_addrx3 && form != DW_FORM_addrx4 &&
                     form != DW_FORM_GNU_addr_index;
            Dwarf_Unsigned value = 0;
            result = offset ? dwarf_formudata(attribute, &value, &error) : dwarf_formaddr(attribute, &high, &error);
            if (offset)
                high = value;
        }
        if (error != nullptr)
            Take(error);
        dwarf_dealloc_attribute(attribute);
        return result == DW_DLV_OK;
    }

    int ReadRangeList(Dwarf_Attribute attribute, Dwarf_Half form, Dwarf_Unsigned value, std::vector<DwarfRange>& ranges,
                      Dwarf_Error& error)
    {
        Dwarf_Rnglists_Head head = nullptr;
        Dwarf_Unsigned count = 0;
        Dwarf_Unsigned globalOffset = 0;
        int result = dwarf_rnglists_get_rle_head(attribute, form, value, &head, &count, &globalOffset, &error);
        if (result != DW_DLV_OK)
            return result;
        for (Dwarf_Unsigned i = 0; i < count && result == DW_DLV_OK; ++i)
        {
            unsigned length = 0;
            unsigned code = 0;
            Dwarf_Unsigned raw1 = 0, raw2 = 0, cooked1 = 0, cooked2 = 0;
            Dwarf_Bool unavailable = false;
            result = dwarf_get_rnglists_entry_fields_a(head, i, &length, &code, &raw1, &raw2, &unavailable, &cooked1,
                                                       &cooked2, &error);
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
        dwarf_dealloc_rnglists_head(head);
        return result;
    }

    int ReadOldRanges(Dwarf_Die die, Dwarf_Unsigned offset, uint64_t base, std::vector<DwarfRange>& ranges,
                      Dwarf_Error& error)
    {
        Dwarf_Ranges* list = nullptr;
        Dwarf_Signed count = 0;
        Dwarf_Unsigned bytes = 0;
        Dwarf_Off realOffset = 0;
        const int result = dwarf_get_ranges_b(dbg, offset, die, &realOffset, &list, &count, &bytes, &error);
        if (result != DW_DLV_OK)
            return result;
        for (Dwarf_Signed i = 0; i < count; ++i)
        {
            if (list[i].dwr_type == DW_RANGES_END)
                break;
            if (list[i].dwr_type == DW_RANGES_ADDRESS_SELECTION)
                base = list[i].dwr_addr2;
            else if (list[i].dwr_addr2 > list[i].dwr_addr1)
                ranges.push_back({base + list[i].dwr_addr1, base + list[i].dwr_addr2});
        }
        dwarf_dealloc_ranges(dbg, list, count);
        return DW_DLV_OK;
    }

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

    void AddProblemRow(uint32_t unit, const std::string& text)
    {
        DwarfLineRow row;
        row.unit = unit;
        row.flags = DwarfRowProblem;
        row.file = static_cast<uint32_t>(owner.m_problems.size());
        owner.m_problems.push_back(text);
        rows.push_back(row);
    }

    // The file names of the line table, with their directory where the
    // table gives one.
    void ReadFiles(Dwarf_Line_Context context, Dwarf_Unsigned version, UnitData& data)
    {
        Dwarf_Error error = nullptr;
        Dwarf_Signed base = 0, count = 0, end = 0, directories = 0;
        if (dwarf_srclines_files_indexes(context, &base, &count, &end, &error) != DW_DLV_OK ||
            dwarf_srclines_include_dir_count(context, &directories, &error) != DW_DLV_OK)
        {
            Take(error);
            return;
        }
        data.fileBase = base;
        const Dwarf_Signed firstDirectory = version == 5 ? 0 : 1;
        for (Dwarf_Signed i = base; i < end; ++i)
        {
            const char* name = nullptr;
            Dwarf_Unsigned directory = 0, time = 0, length = 0;
            Dwarf_Form_Data16* md5 = nullptr;
            std::string text;
            if (dwarf_srclines_files_data_b(context, i, &name, &directory, &time, &length, &md5, &error) == DW_DLV_OK)
            {
                text = name != nullptr ? name : "";
                const char* directoryName = nullptr;
                if (!text.empty() && text[0] != '/' && Dwarf_Signed(directory) >= firstDirectory &&
                    Dwarf_Signed(directory) < firstDirectory + directories &&
                    dwarf_srclines_include_dir_data(context, Dwarf_Signed(directory), &directoryName, &error) ==
                        DW_DLV_OK &&
                    directoryName != nullptr && directoryName[0] != '\0')
                    text = std::string(directoryName) + "/" + text;
                if (error != nullptr)
                    Take(error);
            }
            else
            {
                Take(error);
                text = "(file " + std::to_string(i) + ")";
            }
            data.files.push_back(Intern(text));
        }
    }

    uint32_t FileOf(const UnitData& data, Dwarf_Unsigned number)
    {
        const int64_t index = int64_t(number) - data.fileBase;
        if (index >= 0 && index < int64_t(data.files.size()))
            return data.files[size_t(index)];
        return Intern("(file " + std::to_string(number) + ")");
    }

    void ReadLines(Dwarf_Die die, uint32_t unitIndex, UnitData& data)
    {
        Dwarf_Error error = nullptr;
        Dwarf_Unsigned version = 0;
        Dwarf_Small tables = 0;
        Dwarf_Line_Context context = nullptr;
        int result = dwarf_srclines_b(die, &version, &tables, &context, &error);
        if (result == DW_DLV_NO_ENTRY)
            return;
        if (result == DW_DLV_ERROR)
        {
            AddProblemRow(unitIndex, "The line program could not be read: " + Take(error));
            return;
        }
        ReadFiles(context, version, data);
        Dwarf_Line* lines = nullptr;
        Dwarf_Signed count = 0;
        result = tables == 1 ? dwarf_srclines_from_linecontext(context, &lines, &count, &error) : DW_DLV_NO_ENTRY;
        if (result == DW_DLV_ERROR)
            AddProblemRow(unitIndex, "The line program's rows could not be read: " + Take(error));
        const size_t first = rows.size();
        for (Dwarf_Signed i = 0; result == DW_DLV_OK && i < count; ++i)
        {
            Dwarf_Line line = lines[i];
            DwarfLineRow row;
            row.unit = unitIndex;
            Dwarf_Addr address = 0;
            Dwarf_Unsigned number = 0, column = 0, file = 0, isa = 0, discriminator = 0;
            Dwarf_Bool statement = false, endSequence = false, block = false, prologueEnd = false,
                       epilogueBegin = false;
            if (dwarf_lineaddr(line, &address, &error) != DW_DLV_OK ||
                dwarf_lineno(line, &number, &error) != DW_DLV_OK ||
                dwarf_lineoff_b(line, &column, &error) != DW_DLV_OK ||
                dwarf_line_srcfileno(line, &file, &error) != DW_DLV_OK ||
                dwarf_linebeginstatement(line, &statement, &error) != DW_DLV_OK ||
                dwarf_lineendsequence(line, &endSequence, &error) != DW_DLV_OK ||
                dwarf_lineblock(line, &block, &error) != DW_DLV_OK ||
                dwarf_prologue_end_etc(line, &prologueEnd, &epilogueBegin, &isa, &discriminator, &error) != DW_DLV_OK)
            {
                AddProblemRow(unitIndex, "Row " + std::to_string(i) + " could not be read: " + Take(error));
                break;
            }
            row.address = static_cast<uint32_t>(address);
            row.line = static_cast<uint32_t>(number);
            row.column = static_cast<uint32_t>(column);
            row.file = FileOf(data, file);
            row.flags = (statement ? DwarfRowStatement : 0) | (endSequence ? DwarfRowEndSequence : 0) |
                        (block ? DwarfRowBasicBlock : 0) | (prologueEnd ? DwarfRowPrologueEnd : 0) |
                        (epilogueBegin ? DwarfRowEpilogueBegin : 0);
            rows.push_back(row);
        }
        owner.m_units[unitIndex].lineCount = static_cast<uint32_t>(rows.size() - first);
        if (error != nullptr)
            Take(error);
        dwarf_srclines_dealloc_b(context);
    }

    void ReadUnit(Dwarf_Die die, DwarfUnit& unit, UnitData& data)
    {
        Dwarf_Error error = nullptr;
        if (dwarf_dieoffset(die, &data.die, &error) != DW_DLV_OK)
            Take(error);
        char* name = nullptr;
        const int result = dwarf_diename(die, &name, &error);
        if (result == DW_DLV_OK && name != nullptr)
            unit.name = name;
        else if (error != nullptr)
            Take(error);
        unit.directory = StringAttribute(die, DW_AT_comp_dir);
        unit.producer = StringAttribute(die, DW_AT_producer);
        Dwarf_Unsigned language = 0;
        if (UnsignedAttribute(die, DW_AT_language, language))
        {
            unit.hasLanguage = true;
            unit.language = static_cast<uint32_t>(language);
        }
        Dwarf_Addr low = 0;
        if (dwarf_lowpc(die, &low, &error) == DW_DLV_OK)
            data.base = low;
        else
            Take(error);
        ReadRanges(die, unit.version, data.base, unit.ranges, &unit.problem);
        for (const DwarfRange& range : unit.ranges)
            unit.codeSize += range.end - range.start;
    }

    void Load()
    {
        if (loaded)
            return;
        loaded = true;
        // A file without DWARF sections costs nothing, and shows nothing.
        if (!HasLines(elf) && !HasUnits(elf))
            return;
        Dwarf_Unsigned offset = 0;
        for (bool open = Open(); open;)
        {
            Dwarf_Error error = nullptr;
            Dwarf_Die die = nullptr;
            Dwarf_Unsigned length = 0, typeOffset = 0, next = 0;
            Dwarf_Half version = 0, addressSize = 0, lengthSize = 0, extensionSize = 0, type = 0;
            Dwarf_Off abbreviations = 0;
            Dwarf_Sig8 signature;
            const int result =
                dwarf_next_cu_header_e(dbg, true, &die, &length, &version, &abbreviations, &addressSize, &lengthSize,
                                       &extensionSize, &signature, &typeOffset, &next, &type, &error);
            if (result == DW_DLV_NO_ENTRY)
                break;
            DwarfUnit unit;
            unit.offset = offset;
            if (result == DW_DLV_ERROR)
            {
                unit.problem = "The unit header at " + Hex(offset) + " could not be read: " + Take(error);
                owner.m_units.push_back(unit);
                unitData.emplace_back();
                break;
            }
            unit.version = version;
            const uint32_t index = static_cast<uint32_t>(owner.m_units.size());
            owner.m_units.push_back(unit);
            unitData.emplace_back();
            ReadUnit(die, owner.m_units[index], unitData[index]);
            ReadLines(die, index, unitData[index]);
            if (error != nullptr)
                Take(error);
            dwarf_dealloc_die(die);
            offset = next;
        }
        std::vector<std::string> problems = general;
        const std::vector<std::string>& inflation = sections->GetProblems();
        problems.insert(problems.end(), inflation.begin(), inflation.end());
        for (const std::string& problem : problems)
        {
            DwarfUnit unit;
            unit.problem = problem;
            AddProblemRow(static_cast<uint32_t>(owner.m_units.size()), problem);
            owner.m_units.push_back(unit);
            unitData.emplace_back();
        }
        owner.m_rows = std::move(rows);
    }

    // Functions and inlined calls of a unit with their code addresses, each
    // with the function or call it lies in.
    void ReadFunctions(uint32_t unitIndex)
    {
        UnitData& data = unitData[unitIndex];
        if (data.functionsRead)
            return;
        data.functionsRead = true;
        Dwarf_Error error = nullptr;
        Dwarf_Die die = nullptr;
        if (dwarf_offdie_b(dbg, data.die, true, &die, &error) != DW_DLV_OK)
        {
            Take(error);
            return;
        }
        WalkFunctions(die, owner.m_units[unitIndex].version, data, -1, 0);
        dwarf_dealloc_die(die);
    }

    void WalkFunctions(Dwarf_Die parent, unsigned version, UnitData& data, int function, unsigned depth)
    {
        if (depth >= MaxDieDepth)
            return;
        Dwarf_Error error = nullptr;
        Dwarf_Die child = nullptr;
        int result = dwarf_child(parent, &child, &error);
        while (result == DW_DLV_OK)
        {
            Dwarf_Half tag = 0;
            int inner = function;
            if (dwarf_tag(child, &tag, &error) != DW_DLV_OK)
                Take(error);
            else if (tag == DW_TAG_subprogram || tag == DW_TAG_inlined_subroutine)
            {
                Function entry;
                ReadRanges(child, version, data.base, entry.ranges, nullptr);
                if (!entry.ranges.empty())
                {
                    entry.parent = function;
                    entry.inlined = tag == DW_TAG_inlined_subroutine;
                    if (dwarf_dieoffset(child, &entry.die, &error) != DW_DLV_OK)
                        Take(error);
                    Dwarf_Unsigned value = 0;
                    if (entry.inlined && UnsignedAttribute(child, DW_AT_call_file, value))
                        entry.callFile = value;
                    if (entry.inlined && UnsignedAttribute(child, DW_AT_call_line, value))
                        entry.callLine = static_cast<uint32_t>(value);
                    inner = static_cast<int>(data.functions.size());
                    data.functions.push_back(std::move(entry));
                }
            }
            if (error != nullptr)
                Take(error);
            WalkFunctions(child, version, data, inner, depth + 1);
            Dwarf_Die sibling = nullptr;
            result = dwarf_siblingof_c(child, &sibling, &error);
            dwarf_dealloc_die(child);
            child = sibling;
        }
        if (error != nullptr)
            Take(error);
    }

    // The linkage name where the DIE or those it links to (its abstract
    // origin, the declaration it completes) give one, as addr2line -C shows it demangled; else the
    // first plain name.
    std::string FunctionName(Dwarf_Off offset)
    {
        std::string plain;
        for (unsigned link = 0; link < MaxNameLinks; ++link)
        {
            Dwarf_Error error = nullptr;
            Dwarf_Die die = nullptr;
            if (dwarf_offdie_b(dbg, offset, true, &die, &error) != DW_DLV_OK)
            {
                Take(error);
                break;
            }
            std::string name = StringAttribute(die, DW_AT_linkage_name);
            if (name.empty())
                name = StringAttribute(die, DW_AT_MIPS_linkage_name);
            if (plain.empty() && name.empty())
                plain = StringAttribute(die, DW_AT_name);
            Dwarf_Off next = 0;
            const bool linked = name.empty() && (ReferenceAttribute(die, DW_AT_abstract_origin, next) ||
                                                 ReferenceAttribute(die, DW_AT_specification, next));
            if (error != nullptr)
                Take(error);
            dwarf_dealloc_die(die);
            if (!name.empty())
                return name;
            if (!linked)
                break;
            offset = next;
        }
        return plain;
    }

    void BuildSpans()
    {
        if (spansBuilt)
            return;
        spansBuilt = true;
        const std::vector<DwarfLineRow>& all = owner.m_rows;
        for (size_t i = 0; i + 1 < all.size(); ++i)
        {
            const DwarfLineRow& row = all[i];
            const DwarfLineRow& next = all[i + 1];
            if ((row.flags & (DwarfRowEndSequence | DwarfRowProblem)) != 0 || (next.flags & DwarfRowProblem) != 0 ||
                next.unit != row.unit || next.address <= row.address)
                continue;
            spans.push_back({row.address, next.address, static_cast<uint32_t>(i)});
        }
        std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
    }

    int FindRow(uint32_t address)
    {
        BuildSpans();
        auto after = std::upper_bound(spans.begin(), spans.end(), address,
                                      [](uint32_t value, const Span& span) { return value < span.start; });
        for (unsigned step = 0; step < MaxSpanLookBack && after != spans.begin(); ++step)
        {
            --after;
            if (address < after->end)
                return static_cast<int>(after->row);
        }
        return -1;
    }

    CDwarf& owner;
    const CELF& elf;
    std::unique_ptr<CDwarfSections> sections;
    Dwarf_Debug dbg = nullptr;
    bool opened = false;
    bool loaded = false;
    std::vector<std::string> general;
    std::vector<UnitData> unitData;
    std::vector<DwarfLineRow> rows;
    std::unordered_map<std::string, uint32_t> fileIndex;
    bool spansBuilt = false;
    std::vector<Span> spans;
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
    m_impl->Load();
    return m_units;
}

const std::vector<DwarfLineRow>& CDwarf::GetLineRows()
{
    m_impl->Load();
    return m_rows;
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
    m_impl->Load();
    return m_impl->FindRow(address);
}

std::vector<DwarfFrame> CDwarf::FindSource(uint32_t address)
{
    m_impl->Load();
    std::vector<DwarfFrame> frames;
    const int rowIndex = m_impl->FindRow(address);
    if (rowIndex < 0)
        return frames;
    const DwarfLineRow& row = m_rows[size_t(rowIndex)];
    m_impl->ReadFunctions(row.unit);
    Impl::UnitData& data = m_impl->unitData[row.unit];
    // The innermost function or call holding the address: the last one
    // found, since a call is read after the function it lies in.
    int function = -1;
    for (size_t i = data.functions.size(); i-- > 0;)
        if (Holds(data.functions[i].ranges, address))
        {
            function = static_cast<int>(i);
            break;
        }
    DwarfFrame frame;
    frame.file = m_files[row.file];
    frame.line = row.line;
    while (function >= 0)
    {
        const Function& entry = data.functions[size_t(function)];
        frame.function = m_impl->FunctionName(entry.die);
        frames.push_back(frame);
        if (!entry.inlined || frames.size() > MaxDieDepth)
            return frames;
        frame = DwarfFrame();
        frame.file = m_files[m_impl->FileOf(data, entry.callFile)];
        frame.line = entry.callLine;
        function = entry.parent;
    }
    frames.push_back(frame);
    return frames;
}
