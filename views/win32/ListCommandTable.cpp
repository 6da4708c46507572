/*
 * Finds commands by key or menu identifier and builds the popup menu from the same rows. Callbacks
 * are asked again on each call, so nothing here goes stale, and a command not offered now is
 * passed over by all three.
 */
#include "views/win32/ListCommandTable.h"

// The result points into m_commands, so a later Add may invalidate it.
const ListCommand* CListCommandTable::ForKey(WORD key, bool control, bool shift, bool alt) const
{
    for (const ListCommand& command : m_commands)
    {
        const ListKey& wanted = command.key;
        // Offered comes last: its callback runs only for a row whose key matches.
        if (wanted.key != 0 && wanted.key == key && wanted.control == control && wanted.shift == shift &&
            wanted.alt == alt && Offered(command))
            return &command;
    }
    return nullptr;
}

const ListCommand* CListCommandTable::ForId(UINT id) const
{
    for (const ListCommand& command : m_commands)
    {
        if (command.id == id && Offered(command))
            return &command;
    }
    return nullptr;
}

HMENU CListCommandTable::MakeMenu() const
{
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr)
        return nullptr;
    for (const ListCommand& command : m_commands)
    {
        if (command.text.empty() || !Offered(command))
            continue;
        UINT flags = MF_STRING;
        if (command.enabled && !command.enabled())
            flags |= MF_GRAYED;
        if (command.checked && command.checked())
            flags |= MF_CHECKED;
        AppendMenuW(menu, flags, command.id, command.text.c_str());
    }
    return menu;
}
