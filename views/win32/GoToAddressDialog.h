// Go to Address: a modal dialog that reads a hexadecimal address and says,
// as it is typed, which row of a table holds it.
#pragma once

#include <windows.h>

#include <vector>

#include "views/TableModel.h"

class CSourceNamer;

// order: row shown -> model row (empty: the model's order). sources: the
// document's source positions, named after the row's name, or null. True,
// with row set to the row shown that holds the address, when the user
// confirms an address that a row holds; false when the dialog is cancelled,
// row left as it was.
bool ShowGoToAddressDialog(HWND owner, const CTableModel& table, const std::vector<unsigned>& order,
                           CSourceNamer* sources, int& row);
