// Go to Address: reading the address a user types and finding the row of a
// table that holds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "views/TableModel.h"

// A hexadecimal address, with or without "0x" (or "0X"), at most eight
// digits, blanks around it allowed; false for anything else.
bool ParseHexAddress(const std::wstring& text, uint32_t& address);

// The row shown (position in order: row -> model row; empty means the
// model's order) whose span holds address: the narrowest span, then the
// first in the order shown. -1 when none holds it or the table has no
// addresses.
int FindAddressRow(const CTableModel& table, const std::vector<unsigned>& order, uint32_t address);

// What the line under the edit box says for the typed text: "NAME + 0xOFFSET"
// (just "NAME" at the span's start), "No row contains the address
// 0x080000A0.", or "Not a hexadecimal address.". row receives the row shown,
// or -1.
std::wstring DescribeAddress(const CTableModel& table, const std::vector<unsigned>& order, const std::wstring& text,
                             int& row);
