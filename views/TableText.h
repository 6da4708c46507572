// What the list commands compute over a CTableModel, portable so that it is
// tested natively: name matching, Find's walk over the rows shown, and the
// clipboard text of rows (counted first, then written in place, so that a
// copy allocates its memory once).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "views/TableModel.h"

// True when name contains text; without matchCase, letters compare without
// case (ASCII and Latin-1, the characters that a name's bytes become).
bool TextContains(const std::wstring& name, const std::wstring& text, bool matchCase);
// The same over a name's bytes, each byte standing for the character of the
// same code (what the names' conversion gives in the program's C locale).
bool BytesContain(const char* name, size_t length, const std::wstring& text, bool matchCase);

// The row shown (position in order: row -> model row; empty means the
// model's order) nearest after from (before it when backwards), wrapping
// round and ending with from itself, of which a searched column
// (CTableModel::IsSearched) contains text. from may be -1 (no row): the
// search then starts at the first (or last) row. -1 when no row matches or
// text is empty.
int FindRow(const CTableModel& table, const std::vector<unsigned>& order, int from, bool backwards,
            const std::wstring& text, bool matchCase);

// A cell as a copy writes it: in double quotes, inner quotes doubled, when it
// holds a tab, CR, LF or double quote, so that a copied row stays one row of
// cells; as it is otherwise.
size_t CopiedCellLength(const std::wstring& cell);
wchar_t* WriteCopiedCell(const std::wstring& cell, wchar_t* out);

// The copied text of rows (model rows, in the order given): cells separated
// by tabs, each line ended by CR LF, after a line of the column headers when
// withHeaders. The length has no terminating NUL; Write writes exactly that
// many characters and returns the end. Length is 64-bit: a 32-bit process
// can be asked for more than it can address.
uint64_t CopiedTextLength(const CTableModel& table, const std::vector<unsigned>& rows, bool withHeaders);
wchar_t* WriteCopiedText(const CTableModel& table, const std::vector<unsigned>& rows, bool withHeaders, wchar_t* out);
std::wstring CopiedText(const CTableModel& table, const std::vector<unsigned>& rows, bool withHeaders);

// Column widths that fit room: the widths wanted when they fit together,
// else the widest cut to one width (at least least, so that a narrow room
// leaves each a part to see) and the rest as wanted.
std::vector<int> FitWidthsToRoom(const std::vector<int>& wanted, int room, int least);
