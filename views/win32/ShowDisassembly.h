// "Show Disassembly" on a row of a list with addresses (the symbol lists,
// Section Table, Relocations, Source Lines, the memory map's lists): Ctrl+D
// or the menu item shows the Disassembly page at the row's address.
#pragma once

#include <cstdint>
#include <functional>

#include "views/win32/ListCommandTable.h"

class CListCommands;
class CTableModel;

// The command for the list of commands over table; show is given the
// address of the focused row. Both must outlive the command.
ListCommand ShowDisassemblyCommand(CListCommands& commands, const CTableModel& table,
                                   std::function<void(uint32_t)> show);
