/*
 * Reads the attributes of one DIE through libdwarf and turns them into strings, numbers, offsets
 * and address ranges. Each reader first fetches the attribute and then asks for its value in a way
 * that suits its form, carrying libdwarf's result code along: OK, no entry or error. String and
 * Ranges can say through an optional problem text why a value that is there could not be read,
 * while Unsigned, Reference and Offset only return false. Ranges tries the low and high addresses
 * before DW_AT_ranges, which it hands to RangeList or OldRanges depending on the DWARF version and
 * form, and appends to the caller's vector.
 */
#include "elf/DwarfLibdwarf.h"

#include <cstdio>

#include <dwarf.h>

namespace {

std::string Hex(uint64_t value)
{
    // The longest text is "0x", 16 digits and the terminator, 19 bytes.
    char text[24];
    snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

// An absent attribute gives an empty string and leaves problem alone, so a caller can tell it from
// one that is there but unreadable.
std::string CDwarfDieReader::String(Dwarf_Die die, Dwarf_Half name, std::string* problem)
{
    CDwarfError error(m_dbg);
    CDwarfAttribute attribute;
    std::string text;
    int result = dwarf_attr(die, name, attribute.Out(), error.Out());
    if (result == DW_DLV_OK)
    {
        // The characters belong to libdwarf and are not freed here; the assignment to text copies
        // them.
        char* value = nullptr;
        result = dwarf_formstring(attribute.Get(), &value, error.Out());
        if (result == DW_DLV_OK && value != nullptr)
            text = value;
        else if (result == DW_DLV_NO_ENTRY && problem != nullptr)
            *problem = NoString(attribute.Get());
    }
    // Reached by a failure of either call, as both store into result.
    if (result == DW_DLV_ERROR && problem != nullptr)
        *problem = error.Take();
    return text;
}

// Why an attribute that is there gives no string: an index into
// .debug_str_offsets in a file without one, for one.
std::string CDwarfDieReader::NoString(Dwarf_Attribute attribute)
{
    CDwarfError error(m_dbg);
    Dwarf_Half form = 0;
    const char* name = nullptr;
    if (dwarf_whatform(attribute, &form, error.Out()) != DW_DLV_OK || dwarf_get_FORM_name(form, &name) != DW_DLV_OK ||
        name == nullptr)
        return "libdwarf finds no string for it";
    std::string text = std::string("libdwarf finds no string for its ") + name;
    // These forms hold an index that is resolved through .debug_str_offsets, so only for them does
    // the lack of that section explain the missing string.
    const bool indexed = form == DW_FORM_strx || form == DW_FORM_strx1 || form == DW_FORM_strx2 ||
                         form == DW_FORM_strx3 || form == DW_FORM_strx4 || form == DW_FORM_GNU_str_index;
    if (indexed && !m_hasStringOffsets)
        text += ", and the file has no .debug_str_offsets";
    return text;
}

// The value counts only when this returns true; callers keep their own default otherwise.
bool CDwarfDieReader::Unsigned(Dwarf_Die die, Dwarf_Half name, Dwarf_Unsigned& value)
{
    CDwarfError error(m_dbg);
    CDwarfAttribute attribute;
    int result = dwarf_attr(die, name, attribute.Out(), error.Out());
    if (result == DW_DLV_OK)
        result = dwarf_formudata(attribute.Get(), &value, error.Out());
    return result == DW_DLV_OK;
}

bool CDwarfDieReader::Reference(Dwarf_Die die, Dwarf_Half name, Dwarf_Off& offset)
{
    CDwarfError error(m_dbg);
    CDwarfAttribute attribute;
    Dwarf_Bool isInfo = true;
    int result = dwarf_attr(die, name, attribute.Out(), error.Out());
    if (result == DW_DLV_OK)
        result = dwarf_global_formref_b(attribute.Get(), &offset, &isInfo, error.Out());
    // An offset outside .debug_info is refused, because FunctionName looks the result up there and
    // would land on an unrelated DIE. The offset may have been written even when this returns
    // false.
    return result == DW_DLV_OK && isInfo;
}

// Like Reference, but without the check on the section, so the caller has to know which section
// the offset belongs to.
bool CDwarfDieReader::Offset(Dwarf_Die die, Dwarf_Half name, Dwarf_Off& offset)
{
    CDwarfError error(m_dbg);
    CDwarfAttribute attribute;
    Dwarf_Bool isInfo = true;
    int result = dwarf_attr(die, name, attribute.Out(), error.Out());
    if (result == DW_DLV_OK)
        result = dwarf_global_formref_b(attribute.Get(), &offset, &isInfo, error.Out());
    return result == DW_DLV_OK;
}

void CDwarfDieReader::Ranges(Dwarf_Die die, unsigned version, uint64_t base, std::vector<DwarfRange>& ranges,
                             std::string* problem)
{
    CDwarfError error(m_dbg);
    Dwarf_Addr low = 0;
    int result = dwarf_lowpc(die, &low, error.Out());
    if (result == DW_DLV_OK)
    {
        Dwarf_Addr high = 0;
        bool offset = false;
        if (HighPc(die, high, offset))
        {
            // A low_pc of 0x1000 with a high_pc of constant form 0x20 gives [0x1000, 0x1020).
            if (offset)
                high += low;
            // An empty or reversed span adds nothing, and DW_AT_ranges is not consulted then
            // either.
            if (high > low)
                ranges.push_back({low, high});
            return;
        }
    }
    // Also reached with a low_pc but no high_pc, as in a unit whose low_pc is only the base
    // address for its range list.
    error.Clear();
    CDwarfAttribute attribute;
    result = dwarf_attr(die, DW_AT_ranges, attribute.Out(), error.Out());
    if (result != DW_DLV_OK)
        return;
    Dwarf_Half form = 0;
    result = dwarf_whatform(attribute.Get(), &form, error.Out());
    Dwarf_Unsigned value = 0;
    if (result == DW_DLV_OK)
    {
        // This form holds an index into a table of range lists; the others hold an offset into the
        // section. The value keeps whichever it was, for the message below.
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
    // DWARF 5 moved range lists to .debug_rnglists with a new encoding, so the two kinds need
    // different libdwarf calls.
    const bool list = version >= 5 || form == DW_FORM_rnglistx;
    if (result == DW_DLV_OK && list)
        result = RangeList(attribute.Get(), form, value, ranges, error);
    else if (result == DW_DLV_OK)
        result = OldRanges(die, value, base, ranges, error);
    // Ranges appended before a failure stay in the vector, with or without a problem text.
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
bool CDwarfDieReader::HighPc(Dwarf_Die die, Dwarf_Addr& high, bool& offset)
{
    CDwarfError error(m_dbg);
    CDwarfAttribute attribute;
    if (dwarf_attr(die, DW_AT_high_pc, attribute.Out(), error.Out()) != DW_DLV_OK)
        return false;
    Dwarf_Half form = 0;
    int result = dwarf_whatform(attribute.Get(), &form, error.Out());
    if (result == DW_DLV_OK)
    {
        // Every form that is not an address, direct or indexed, is taken as a size.
        offset = form != DW_FORM_addr && form != DW_FORM_addrx && form != DW_FORM_addrx1 && form != DW_FORM_addrx2 &&
                 form != DW_FORM_addrx3 && form != DW_FORM_addrx4 && form != DW_FORM_GNU_addr_index;
        Dwarf_Unsigned value = 0;
        result = offset ? dwarf_formudata(attribute.Get(), &value, error.Out())
                        : dwarf_formaddr(attribute.Get(), &high, error.Out());
        if (offset)
            high = value;
    }
    // On false, Ranges goes on to DW_AT_ranges as if there were no high_pc.
    return result == DW_DLV_OK;
}

int CDwarfDieReader::RangeList(Dwarf_Attribute attribute, Dwarf_Half form, Dwarf_Unsigned value,
                               std::vector<DwarfRange>& ranges, CDwarfError& error)
{
    Dwarf_Rnglists_Head head = nullptr;
    Dwarf_Unsigned count = 0;
    Dwarf_Unsigned globalOffset = 0;
    int result = dwarf_rnglists_get_rle_head(attribute, form, value, &head, &count, &globalOffset, error.Out());
    if (result != DW_DLV_OK)
        return result;
    // Frees the head on every way out. It is set up only after the call succeeded, so there is
    // always a head to free.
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
        // An unavailable entry is one whose address could not be looked up; it is skipped and the
        // rest still read. After an error the loop condition ends the loop.
        if (result != DW_DLV_OK || unavailable)
            continue;
        // The cooked values are final addresses with the base already applied, which is why no
        // base is passed in. Base address and end entries describe no code and fall to the
        // default.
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

// Unlike in RangeList, entries here are relative to a base that this code has to add. The base is
// a copy, so a change made by the list ends with it.
int CDwarfDieReader::OldRanges(Dwarf_Die die, Dwarf_Unsigned offset, uint64_t base, std::vector<DwarfRange>& ranges,
                               CDwarfError& error)
{
    Dwarf_Ranges* list = nullptr;
    Dwarf_Signed count = 0;
    Dwarf_Unsigned bytes = 0;
    Dwarf_Off realOffset = 0;
    const int result = dwarf_get_ranges_b(m_dbg, offset, die, &realOffset, &list, &count, &bytes, error.Out());
    if (result != DW_DLV_OK)
        return result;
    struct CList
    {
        Dwarf_Debug dbg;
        Dwarf_Ranges* list;
        Dwarf_Signed count;
        ~CList() { dwarf_dealloc_ranges(dbg, list, count); }
    } held{m_dbg, list, count};
    for (Dwarf_Signed i = 0; i < count; ++i)
    {
        if (list[i].dwr_type == DW_RANGES_END)
            break;
        // With base 0x8000, the entry (0x10, 0x30) gives [0x8010, 0x8030); after a selection entry
        // of 0x9000 the same pair gives [0x9010, 0x9030).
        if (list[i].dwr_type == DW_RANGES_ADDRESS_SELECTION)
            base = list[i].dwr_addr2;
        else if (list[i].dwr_addr2 > list[i].dwr_addr1)
            ranges.push_back({base + list[i].dwr_addr1, base + list[i].dwr_addr2});
    }
    return DW_DLV_OK;
}
