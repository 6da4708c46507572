// The Disassembly page: the table page over the instructions of the code
// (views/DisassemblyTable.h), where Enter on a row with a Target goes to the
// row that holds it and Backspace (or Alt+Left) goes back, one step for each
// Enter.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "views/win32/TablePage.h"

class CDisassemblyTable;

class CDisassemblyPage : public CTablePage
{
public:
    CDisassemblyPage(HWND parent, std::unique_ptr<CDisassemblyTable> table, CNameDisplay* names = nullptr,
                     CSourceNamer* sources = nullptr);

    // Selects the row that holds address alone and scrolls to it; false,
    // changing nothing, when no row holds it.
    bool ShowAddress(uint32_t address);
    // Enter: to the focused row's Target, remembering the row left.
    void Follow();
    // Backspace, Alt+Left: to the row the last Enter left.
    void Back();

private:
    // The table as the base owns it, and as the page reads its targets.
    struct Parts
    {
        CDisassemblyTable* table;
        std::unique_ptr<CTableModel> owned;
    };
    static Parts Split(std::unique_ptr<CDisassemblyTable> table);
    CDisassemblyPage(HWND parent, Parts parts, CNameDisplay* names, CSourceNamer* sources);

    CDisassemblyTable* m_disassembly; // the table the base owns
    std::vector<uint32_t> m_back;     // the addresses of the rows Enter left
};
