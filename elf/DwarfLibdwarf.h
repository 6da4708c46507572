// libdwarf's records held by owners that release them however a scope is
// left (a std::bad_alloc of our own among them), and the attributes of a
// DIE read through them: texts, numbers, references and code ranges.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/core/noncopyable.hpp>
#include <libdwarf.h>

#include "elf/Dwarf.h"

class CDwarfError : private boost::noncopyable
{
public:
    explicit CDwarfError(Dwarf_Debug dbg)
        : m_dbg(dbg)
    {
    }
    ~CDwarfError() { Clear(); }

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

class CDwarfDie : private boost::noncopyable
{
public:
    CDwarfDie() = default;
    ~CDwarfDie() { Reset(); }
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

class CDwarfAttribute : private boost::noncopyable
{
public:
    ~CDwarfAttribute()
    {
        if (m_attribute != nullptr)
            dwarf_dealloc_attribute(m_attribute);
    }
    Dwarf_Attribute* Out() { return &m_attribute; }
    Dwarf_Attribute Get() const { return m_attribute; }

private:
    Dwarf_Attribute m_attribute = nullptr;
};

// The attributes of the DIEs of one libdwarf handle.
class CDwarfDieReader
{
public:
    // hasStringOffsets: the file has .debug_str_offsets (said when an
    // index into it gives no string).
    explicit CDwarfDieReader(Dwarf_Debug dbg = nullptr, bool hasStringOffsets = false)
        : m_dbg(dbg)
        , m_hasStringOffsets(hasStringOffsets)
    {
    }

    // The attribute's text; its libdwarf message in problem when it is there
    // but cannot be read.
    std::string String(Dwarf_Die die, Dwarf_Half name, std::string* problem = nullptr);
    bool Unsigned(Dwarf_Die die, Dwarf_Half name, Dwarf_Unsigned& value);
    bool Reference(Dwarf_Die die, Dwarf_Half name, Dwarf_Off& offset);
    // A section offset (DW_AT_stmt_list): DW_FORM_sec_offset, or data4 and
    // data8 before DWARF 4.
    bool Offset(Dwarf_Die die, Dwarf_Half name, Dwarf_Off& offset);
    // The DIE's code addresses: low_pc and high_pc, or its range list. A
    // list that cannot be read gives what was read before the error, and
    // says why in problem.
    void Ranges(Dwarf_Die die, unsigned version, uint64_t base, std::vector<DwarfRange>& ranges, std::string* problem);

private:
    std::string NoString(Dwarf_Attribute attribute);
    bool HighPc(Dwarf_Die die, Dwarf_Addr& high, bool& offset);
    int RangeList(Dwarf_Attribute attribute, Dwarf_Half form, Dwarf_Unsigned value, std::vector<DwarfRange>& ranges,
                  CDwarfError& error);
    int OldRanges(Dwarf_Die die, Dwarf_Unsigned offset, uint64_t base, std::vector<DwarfRange>& ranges,
                  CDwarfError& error);

    Dwarf_Debug m_dbg;
    bool m_hasStringOffsets;
};
