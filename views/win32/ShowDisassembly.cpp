#include "views/win32/ShowDisassembly.h"

#include "views/TableModel.h"
#include "views/win32/ListCommands.h"
#include "views/win32/ListResource.h"

namespace {

// The address of the focused row; false when no row has the focus or it
// holds no address.
bool FocusedAddress(const CListCommands& commands, const CTableModel& table, uint32_t& address)
{
    const int shown = commands.GetFocusedRow();
    if (shown < 0)
        return false;
    AddressSpan span;
    if (!table.GetAddressSpan(commands.ModelRow(shown), span))
        return false;
    address = span.start;
    return true;
}

} // namespace

ListCommand ShowDisassemblyCommand(CListCommands& commands, const CTableModel& table,
                                   std::function<void(uint32_t)> show)
{
    ListCommand command;
    command.id = ID_LIST_SHOW_DISASSEMBLY;
    // The key beside the text, as menus show one.
    command.text = L"Show Disassembly\tCtrl+D";
    command.key = ListKey{'D', true, false};
    command.offered = [&table] { return table.HasAddresses(); };
    command.enabled = [&commands, &table] {
        uint32_t address = 0;
        return FocusedAddress(commands, table, address);
    };
    command.run = [&commands, &table, show] {
        uint32_t address = 0;
        if (FocusedAddress(commands, table, address))
            show(address);
    };
    return command;
}
