// The commands of a list as rows of one table: its context menu's items, in
// the table's order, and its keys, so that a command is one row. The list's
// own rows come first; a page adds its own after them
// (CListCommands::AddCommand).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <windows.h>

// The key that gives a command: a virtual key, with Ctrl, Shift and Alt
// held exactly so.
struct ListKey
{
    WORD key = 0; // 0: the command has no key
    bool control = false;
    bool shift = false;
    bool alt = false;
};

struct ListCommand
{
    // The menu item's identifier, one per command of a list (ListResource.h).
    UINT id = 0;
    // The menu item's text; empty for a command given by its key alone.
    std::wstring text;
    ListKey key;
    // Whether the list has the command now, in its menu and by its key (Go
    // to Address for a table with addresses); null: always.
    std::function<bool()> offered;
    // The menu item grayed when false; its key still runs it (and the
    // command then does nothing). Null: always enabled.
    std::function<bool()> enabled;
    // The menu item checked when true; null: never.
    std::function<bool()> checked;
    std::function<void()> run;
};

class CListCommandTable
{
public:
    void Add(ListCommand command) { m_commands.push_back(std::move(command)); }

    // The command offered for a key pressed with Ctrl and Shift so; null
    // when there is none.
    const ListCommand* ForKey(WORD key, bool control, bool shift, bool alt = false) const;
    // The command offered with this menu item; null when there is none.
    const ListCommand* ForId(UINT id) const;
    // A popup menu of the offered commands that have a text, in order, each
    // grayed and checked as the command says now; null when the system has
    // no menu to give. The caller destroys it.
    HMENU MakeMenu() const;

    const std::vector<ListCommand>& GetCommands() const { return m_commands; }

private:
    static bool Offered(const ListCommand& command) { return !command.offered || command.offered(); }

    std::vector<ListCommand> m_commands;
};
