/*
 * Keeps, for each unit, a flat list of the functions and inlined calls that have code, in the
 * order Walk meets them in the DIE tree, and answers address queries from it. Find fills a unit's
 * list on its first query with a libdwarf handle and afterwards only scans it, then follows parent
 * indexes outwards to build the chain. Reset has to size the unit table first, since Find gives an
 * empty chain for an index beyond it. FunctionName keeps no state: it turns a DIE offset, such as
 * the one in a DwarfCall, into a name by reading the DIEs again.
 */
#include "elf/DwarfInlineFrames.h"

#include <new>

#include <dwarf.h>

namespace {

// Links to an abstract origin or a declaration followed to find a name.
const unsigned MaxNameLinks = 8;

// The end is exclusive: with {0x100, 0x110}, 0x10F is held and 0x110 is not.
bool Holds(const std::vector<DwarfRange>& ranges, uint64_t address)
{
    for (const DwarfRange& range : ranges)
        if (address >= range.start && address < range.end)
            return true;
    return false;
}

} // namespace

void CDwarfInlineFrames::Reset(size_t units)
{
    // Swapping in a new vector drops the old lists and their read marks together; a resize would
    // keep the entries of units still in range.
    std::vector<Unit>(units).swap(m_units);
}

std::vector<DwarfCall> CDwarfInlineFrames::Find(Dwarf_Debug dbg, CDwarfDieReader& reader, size_t unit,
                                                Dwarf_Off unitDie, unsigned version, uint64_t base, uint64_t address)
{
    std::vector<DwarfCall> chain;
    if (unit >= m_units.size())
        return chain;
    Unit& data = m_units[unit];
    if (!data.read && dbg != nullptr)
    {
        // Marked before the walk, so a unit that fails to read is not tried again at each query. A
        // null dbg leaves the mark unset.
        data.read = true;
        CDwarfError error(dbg);
        CDwarfDie die;
        if (dwarf_offdie_b(dbg, unitDie, true, die.Out(), error.Out()) == DW_DLV_OK)
        {
            try
            {
                Walk(dbg, reader, die.Get(), version, base, data.functions, -1, 0);
            }
            catch (const std::bad_alloc&)
            {
                // No chains then, rather than some.
                std::vector<Function>().swap(data.functions);
            }
        }
    }
    // The innermost function or call holding the address: the last one
    // found, since a call is read after the function it lies in.
    int function = -1;
    // With function 0 at [0x100, 0x200) and a call 1 inlined into it at [0x120, 0x140), address
    // 0x130 finds 1 first and the chain becomes 1, 0; 0x150 finds only 0.
    for (size_t i = data.functions.size(); i-- > 0;)
        if (Holds(data.functions[i].ranges, address))
        {
            function = static_cast<int>(i);
            break;
        }
    while (function >= 0 && chain.size() <= MaxDepth)
    {
        const Function& entry = data.functions[size_t(function)];
        chain.push_back(entry.call);
        if (!entry.call.inlined)
            break;
        function = entry.parent;
    }
    return chain;
}

void CDwarfInlineFrames::Walk(Dwarf_Debug dbg, CDwarfDieReader& reader, Dwarf_Die parent, unsigned version,
                              uint64_t base, std::vector<Function>& functions, int function, unsigned depth)
{
    if (depth >= MaxDepth)
        return;
    CDwarfError error(dbg);
    CDwarfDie child;
    int result = dwarf_child(parent, child.Out(), error.Out());
    while (result == DW_DLV_OK)
    {
        Dwarf_Half tag = 0;
        // A DIE that is not recorded, such as a lexical block, passes its enclosing function on,
        // so calls inside it still link to that function.
        int inner = function;
        if (dwarf_tag(child.Get(), &tag, error.Out()) != DW_DLV_OK)
            error.Clear();
        else if (tag == DW_TAG_subprogram || tag == DW_TAG_inlined_subroutine)
        {
            Function entry;
            reader.Ranges(child.Get(), version, base, entry.ranges, nullptr);
            // Declarations and abstract instances have no addresses, so they get no entry and can
            // be nobody's parent.
            if (!entry.ranges.empty())
            {
                entry.parent = function;
                entry.call.inlined = tag == DW_TAG_inlined_subroutine;
                if (dwarf_dieoffset(child.Get(), &entry.call.die, error.Out()) != DW_DLV_OK)
                    error.Clear();
                Dwarf_Unsigned value = 0;
                if (entry.call.inlined && reader.Unsigned(child.Get(), DW_AT_call_file, value))
                    entry.call.callFile = value;
                if (entry.call.inlined && reader.Unsigned(child.Get(), DW_AT_call_line, value))
                    entry.call.callLine = static_cast<uint32_t>(value);
                // Links are indexes because push_back may move the entries. A parent's index is
                // always lower than its child's, so following parents ends.
                inner = static_cast<int>(functions.size());
                functions.push_back(std::move(entry));
            }
        }
        error.Clear();
        Walk(dbg, reader, child.Get(), version, base, functions, inner, depth + 1);
        Dwarf_Die sibling = nullptr;
        result = dwarf_siblingof_c(child.Get(), &sibling, error.Out());
        // The sibling is looked up from child, so child may be replaced only now. At the end of
        // the list, or on an error, the loop stops and what was recorded stays.
        child.Reset(result == DW_DLV_OK ? sibling : nullptr);
    }
}

std::string CDwarfInlineFrames::FunctionName(Dwarf_Debug dbg, CDwarfDieReader& reader, Dwarf_Off offset)
{
    std::string plain;
    // The limit also ends a circle of references.
    for (unsigned link = 0; link < MaxNameLinks; ++link)
    {
        CDwarfError error(dbg);
        CDwarfDie die;
        if (dwarf_offdie_b(dbg, offset, true, die.Out(), error.Out()) != DW_DLV_OK)
            break;
        std::string name = reader.String(die.Get(), DW_AT_linkage_name);
        if (name.empty())
            name = reader.String(die.Get(), DW_AT_MIPS_linkage_name);
        // Only the first plain name is kept, and the search goes on: a later DIE may still have a
        // linkage name, which wins.
        if (plain.empty() && name.empty())
            plain = reader.String(die.Get(), DW_AT_name);
        Dwarf_Off next = 0;
        const bool linked = name.empty() && (reader.Reference(die.Get(), DW_AT_abstract_origin, next) ||
                                             reader.Reference(die.Get(), DW_AT_specification, next));
        if (!name.empty())
            return name;
        if (!linked)
            break;
        offset = next;
    }
    return plain;
}
