#include "views/win32/DisassemblyPage.h"

#include <windows.h>

#include "views/DisassemblyTable.h"
#include "views/win32/ListCommands.h"
#include "views/win32/ListResource.h"

namespace {

// Rows Backspace can go back to; the oldest are forgotten past it.
const size_t MaxBackSteps = 1000;

} // namespace

CDisassemblyPage::Parts CDisassemblyPage::Split(std::unique_ptr<CDisassemblyTable> table)
{
    Parts parts;
    parts.table = table.get();
    parts.owned.reset(table.release());
    return parts;
}

CDisassemblyPage::CDisassemblyPage(HWND parent, std::unique_ptr<CDisassemblyTable> table, CNameDisplay* names,
                                   CSourceNamer* sources)
    : CDisassemblyPage(parent, Split(std::move(table)), names, sources)
{
}

CDisassemblyPage::CDisassemblyPage(HWND parent, Parts parts, CNameDisplay* names, CSourceNamer* sources)
    : CTablePage(parent, std::move(parts.owned), names, sources)
    , m_disassembly(parts.table)
{
    ListCommand follow;
    follow.id = ID_DISASSEMBLY_FOLLOW;
    follow.key = ListKey{VK_RETURN, false, false};
    follow.run = [this] { Follow(); };
    GetCommands()->AddCommand(std::move(follow));
    ListCommand back;
    back.id = ID_DISASSEMBLY_BACK;
    back.key = ListKey{VK_BACK, false, false};
    back.run = [this] { Back(); };
    GetCommands()->AddCommand(back);
    // Alt+Left too, as browsers go back.
    back.id = ID_DISASSEMBLY_BACK_ALT;
    back.key = ListKey{VK_LEFT, false, false, true};
    GetCommands()->AddCommand(std::move(back));
}

bool CDisassemblyPage::ShowAddress(uint32_t address)
{
    return GetCommands()->GoToAddress(address);
}

void CDisassemblyPage::Follow()
{
    CListCommands& commands = *GetCommands();
    const int shown = commands.GetFocusedRow();
    uint32_t target = 0;
    if (shown < 0 || !m_disassembly->GetTarget(commands.ModelRow(shown), target))
        return;
    AddressSpan here;
    if (!GetTable().GetAddressSpan(commands.ModelRow(shown), here) || !ShowAddress(target))
    {
        MessageBeep(MB_OK);
        return;
    }
    if (m_back.size() == MaxBackSteps)
        m_back.erase(m_back.begin());
    m_back.push_back(here.start);
}

void CDisassemblyPage::Back()
{
    if (m_back.empty())
        return;
    const uint32_t address = m_back.back();
    m_back.pop_back();
    ShowAddress(address);
}
