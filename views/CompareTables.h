// The lists of the comparison of two builds: "Section Changes" and "Symbol
// Changes". Both read the files through the comparison, which must outlive
// them, start sorted by the size of the change, largest first, and leave
// out the rows that did not change unless asked to show them.
#pragma once

#include <memory>
#include <string>

#include "views/TableModel.h"

class CBuildComparison;
struct BerkeleyTotals;

extern const wchar_t* const CompareTitle;        // "Compare"
extern const wchar_t* const SectionChangesTitle; // "Section Changes"
extern const wchar_t* const SymbolChangesTitle;  // "Symbol Changes"

// Section, Kind, Old Size, New Size, Change, Change (%), Status.
std::unique_ptr<CTableModel> MakeSectionChangeTable(const CBuildComparison& comparison, bool showUnchanged);
// Name, Type, Section, Old Address, New Address, Old Size, New Size,
// Change, Status, Matched By. Names can be shown demangled; Go to Address
// finds the new addresses.
std::unique_ptr<CTableModel> MakeSymbolChangeTable(const CBuildComparison& comparison, bool showUnchanged);

// "+192", "-4", "0".
std::wstring SignedText(int64_t change);
// The change as a share of the old size, to a tenth: "+12.5 %", "-100.0 %";
// empty when there was nothing before.
std::wstring PercentText(uint64_t oldSize, uint64_t newSize);
// size -B's numbers of both builds and the change, one line each:
// "text 92 -> 184 (+92)".
std::wstring TotalsText(const BerkeleyTotals& oldTotals, const BerkeleyTotals& newTotals);
