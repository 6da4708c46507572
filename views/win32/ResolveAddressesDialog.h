// Resolve Addresses: a modal, resizable dialog with a box for any text (a
// crash log, a backtrace, a fault dump) and under it an owner-data list of
// every address the text holds, one row per address and frame
// (views/ResolvedAddresses.h), made again a moment after the text stops
// changing. The list has the lists' commands (Ctrl+C, Ctrl+A, sort, Find);
// Enter, a double click or "Go to" on a row goes to the row of the list the
// dialog was opened from that holds its address.
#pragma once

#include <windows.h>

#include <vector>

#include "views/TableModel.h"

class CElfDocument;

// table, order: the list it is opened from (order: row shown -> model row,
// empty for the model's order). True, with row set to the row shown that
// holds the address chosen; false when closed without one. The text is
// kept in the document for the next time.
bool ShowResolveAddressesDialog(HWND owner, CElfDocument& document, const CTableModel& table,
                                const std::vector<unsigned>& order, int& row);
