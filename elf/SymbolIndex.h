// The addresses of a symbol table's symbols, for the two questions asked of
// them: which symbol holds an address (Go to Address in the symbol lists)
// and which one names it as readelf names a RELR address ("main + 0x10").
// One index per table, built once (watched) and shared by every list and
// table of the document that asks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "elf/AddressIndex.h"
#include "elf/SymbolTable.h"

// A mapping symbol's name: ARM's "$a", "$t" and "$d", AArch64's and RISC-V's
// "$x" and "$d", each alone or with a ".N" form, and RISC-V's "$x" followed
// by the instruction set ("$xrv32i2p1_m2p0"). They mark what kind of bytes
// follow, not a function or an object.
bool IsMappingSymbolName(const char* name, size_t length);

// The addresses a symbol holds: start to start + size - 1, start alone for
// size 0. A marker (a section, file or mapping symbol, a zero-size absolute
// one or a zero-size untyped one in data) names an address only where no
// other symbol holds it.
struct SymbolSpan
{
    uint32_t start = 0;
    uint32_t size = 0;
    bool marker = false;
};

// st_value for st_size bytes; in ARM files (arm) a function's value (and an
// IFUNC's) has its Thumb bit (bit 0) cleared.
SymbolSpan GetSymbolSpan(const CSymbolTable& table, const ELFSYMBOL& symbol, bool arm);
// A symbol whose value is an address it holds: defined, and not
// thread-local (a TLS symbol's value is an offset into each thread's block:
// at 0x4 it would name a library's header).
bool HoldsAddresses(const ELFSYMBOL& symbol);

class CSymbolIndex
{
public:
    // table must outlive the object; machine: e_machine. steps: one per
    // symbol and per comparison; a step that throws leaves nothing built.
    CSymbolIndex(const CSymbolTable& table, uint16_t machine, CWorkSteps& steps);

    const CSymbolTable& GetTable() const { return m_table; }

    // The symbol whose span holds address: one that is no marker before a
    // marker, then the narrowest, then the first in the table.
    bool FindHolding(uint32_t address, uint32_t& index) const;
    // Of the defined function, object and untyped symbols with a name, the
    // one at the greatest value at or below address, the first in the table
    // of those at that value; false below them all.
    bool FindAtOrBelow(uint32_t address, uint32_t& index) const;

private:
    const CSymbolTable& m_table;
    CAddressIndex m_holding;
    CAddressIndex m_atOrBelow;
};
