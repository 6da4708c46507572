// Go to Address: reading the address a user types and finding the row of a
// table that holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "views/TableModel.h"

// The edit box holds at most one character less than this: a text that
// reaches it may have been cut by the box (a paste too long), and is no
// address, as no cut text may read as another address.
constexpr size_t kMaxAddressText = 256;

// A hexadecimal address, with or without "0x" (or "0X"), at most eight
// digits, blanks around it allowed; false for anything else, and for a
// text of kMaxAddressText characters or more.
bool ParseHexAddress(const std::wstring& text, uint32_t& address);

// The row shown (position in order: row -> model row; empty means the
// model's order) whose span holds address: a row that is no marker before
// a marker, then the narrowest span, then the first in the order shown. -1
// when none holds it or the table has no addresses.
int FindAddressRow(const CTableModel& table, const std::vector<unsigned>& order, uint32_t address);

// What the line under the edit box says for the typed text: "NAME + 0xOFFSET"
// (just "NAME" at the span's start), "No row contains the address
// 0x080000A0.", or "Not a hexadecimal address.". row receives the row shown,
// or -1.
std::wstring DescribeAddress(const CTableModel& table, const std::vector<unsigned>& order, const std::wstring& text,
                             int& row);

// A mapping symbol's name: ARM's "$a", "$t" and "$d", AArch64's and RISC-V's
// "$x" and "$d", each alone or with a ".N" form, and RISC-V's "$x" followed
// by the instruction set ("$xrv32i2p1_m2p0"). They mark what kind of bytes
// follow, not a function or an object.
bool IsMappingSymbolName(const char* name, size_t length);

// text as it fits room (in the units of width, which measures a text): the
// whole of it, or its longest start that fits followed by "...".
std::wstring FitToWidth(const std::wstring& text, long room, const std::function<long(const std::wstring&)>& width);
