#include "views/win32/ListCommands.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <new>

#include "framework/win32/WaitCursor.h"
#include "views/AddressLookup.h"
#include "views/WatchedTable.h"
#include "views/win32/GoToAddressDialog.h"
#include "views/win32/ListResource.h"
#include "views/win32/NameDisplay.h"
#include "views/win32/ResolveAddressesDialog.h"
#include "views/win32/RowWork.h"

using Framework::Win32::CListViewControl;
using Framework::Win32::CWaitCursor;

namespace {

WNDPROC ProcedureOf(HWND list)
{
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(list, GWLP_WNDPROC));
}

} // namespace

CListCommands::CListCommands(HWND list, CTableModel& table, ListKind kind, CNameDisplay* names,
                             const wchar_t* findTitle, CSourceNamer* sources)
    : m_list(list)
    , m_previous(ProcedureOf(list))
    , m_table(table)
    , m_kind(kind)
    , m_names(table.HasDemangledNames() ? names : nullptr)
    , m_sources(sources)
    , m_selection(m_list, CListViewControl(list, m_previous), kind)
    , m_order(m_list, CListViewControl(list, m_previous), table, kind, m_selection)
    , m_clipboard(m_list, table, m_selection, m_order)
    , m_find(m_list, table, m_selection, m_order, findTitle)
{
    AddListCommands();
    if (m_names != nullptr)
    {
        // A list that joins a document showing demangled names shows them too.
        if (m_names->IsDemangled())
            m_table.SetDemangled(true);
        m_names->Add(this);
    }
    // The list's procedure is replaced directly, the object found through
    // GWLP_USERDATA (which the list view leaves to its owner): the common
    // controls' subclassing looks a window property up twice per message,
    // each a server round trip under Wine.
    SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ListProcedure));
}

CListCommands::~CListCommands()
{
    const HWND list = m_list.Handle();
    if (IsWindow(list))
    {
        SetWindowLongPtrW(list, GWLP_USERDATA, 0);
        // Only when nobody replaced it since; else ListProcedure passes
        // every message on to the class's procedure from now on.
        if (ProcedureOf(list) == &ListProcedure)
            SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
    }
    if (m_names != nullptr)
        m_names->Remove(this);
}

void CListCommands::AddListCommands()
{
    const auto anySelected = [this] { return m_list.GetSelectedCount() > 0; };
    const auto hasNames = [this] { return m_table.HasDemangledNames(); };
    const auto hasAddresses = [this] { return m_table.HasAddresses(); };
    const auto demangled = [this] { return IsDemangled(); };
    const auto copy = [this] { CopySelection(); };
    const auto copyWithNames = [this] { CopySelection(true); };
    const auto selectAll = [this] { SelectAll(); };
    const auto switchNames = [this] { SetDemangled(!IsDemangled()); };
    const auto goToAddress = [this] { GoToAddress(); };
    const auto find = [this] { Find(); };
    const auto findNext = [this] { FindNext(false); };
    const auto findPrevious = [this] { FindNext(true); };
    const auto control = [](WORD key) { return ListKey{key, true, false}; };
    const ListKey noKey;
    // In the menu's order; Find and Find Next have a key alone.
    // id, text, key, offered, enabled, checked, run
    ListCommand commands[] = {
        {ID_LIST_COPY, L"Copy", control('C'), nullptr, anySelected, nullptr, copy},
        {ID_LIST_SELECT_ALL, L"Select All", control('A'), nullptr, nullptr, nullptr, selectAll},
        {ID_LIST_COPY_WITH_NAMES, L"Copy with Column Names", noKey, nullptr, anySelected, nullptr, copyWithNames},
        {ID_LIST_DEMANGLE, L"Show Demangled Names", noKey, hasNames, nullptr, demangled, switchNames},
        {ID_LIST_GO_TO_ADDRESS, L"Go to Address...", control('G'), hasAddresses, nullptr, nullptr, goToAddress},
        {ID_LIST_FIND, L"", control('F'), nullptr, nullptr, nullptr, find},
        {ID_LIST_FIND_NEXT, L"", {VK_F3, false, false}, nullptr, nullptr, nullptr, findNext},
        {ID_LIST_FIND_PREVIOUS, L"", {VK_F3, false, true}, nullptr, nullptr, nullptr, findPrevious},
    };
    for (ListCommand& command : commands)
        m_commands.Add(std::move(command));
}

LRESULT CALLBACK CListCommands::ListProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CListCommands* commands = reinterpret_cast<CListCommands*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (commands == nullptr)
        return CallWindowProcW(reinterpret_cast<WNDPROC>(GetClassLongPtrW(window, GCLP_WNDPROC)), window, message,
                               wParam, lParam);
    try
    {
        // A context menu asked for from the keyboard comes with no position.
        if (message == WM_CONTEXTMENU && lParam == -1)
        {
            commands->ShowContextMenuAtFocus();
            return 0;
        }
        // A key with Alt comes as a system key, which the list view tells
        // nobody of: a command of such a key is run here.
        if (message == WM_SYSKEYDOWN)
            if (const ListCommand* command = commands->m_commands.ForKey(
                    static_cast<WORD>(wParam), IsKeyDown(VK_CONTROL), IsKeyDown(VK_SHIFT), true))
            {
                command->run();
                return 0;
            }
        commands->m_selection.BeforeInput(message, wParam);
    }
    catch (...)
    {
        commands->Tell(kListNoMemory, MB_ICONERROR);
    }
    return CallWindowProcW(commands->m_previous, window, message, wParam, lParam);
}

bool CListCommands::IsDemangled() const
{
    return m_names != nullptr ? m_names->IsDemangled() : m_ownDemangled;
}

bool CListCommands::OnNotify(const NMHDR* header)
{
    if (header == nullptr || header->hwndFrom != m_list.Handle())
        return false;
    try
    {
        switch (header->code)
        {
        case LVN_COLUMNCLICK:
            SortByColumn(reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem);
            return true;
        case LVN_KEYDOWN: {
            const WORD key = reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey;
            const ListCommand* command = m_commands.ForKey(key, IsKeyDown(VK_CONTROL), IsKeyDown(VK_SHIFT));
            if (command == nullptr)
                return false;
            command->run();
            return true;
        }
        case NM_RCLICK: {
            POINT where = {};
            GetCursorPos(&where);
            ShowContextMenu(where);
            return true;
        }
        default:
            return false;
        }
    }
    catch (...)
    {
        // Each command keeps its state when it cannot get its memory; what
        // is left is saying so.
        Tell(kListNoMemory, MB_ICONERROR);
        return true;
    }
}

void CListCommands::GoToAddress()
{
    if (!m_table.HasAddresses())
        return;
    int row = -1;
    bool found = false;
    {
        const CModalScope modal;
        found = ShowGoToAddressDialog(m_list.Handle(), m_table, m_order.GetOrder(), m_sources, row);
    }
    SetFocus(m_list.Handle());
    if (found && row >= 0 && row < m_list.GetItemCount())
        m_selection.SelectOnly(row);
}

bool CListCommands::GoToAddress(uint32_t address)
{
    if (!m_table.HasAddresses())
        return false;
    const int row = FindAddressRow(m_table, m_order.GetOrder(), address);
    if (row < 0 || row >= m_list.GetItemCount())
        return false;
    m_selection.SelectOnly(row);
    return true;
}

void CListCommands::OfferResolveAddresses(CElfDocument& document)
{
    m_document = &document;
    m_commands.Add({ID_LIST_RESOLVE_ADDRESSES, L"Resolve Addresses...", ListKey{'G', true, true}, nullptr, nullptr,
                    nullptr, [this] { ResolveAddresses(); }});
}

void CListCommands::ResolveAddresses()
{
    if (m_document == nullptr)
        return;
    int row = -1;
    bool found = false;
    {
        const CModalScope modal;
        found = ShowResolveAddressesDialog(m_list.Handle(), *m_document, m_table, m_order.GetOrder(), row);
    }
    SetFocus(m_list.Handle());
    if (found && row >= 0 && row < m_list.GetItemCount())
        m_selection.SelectOnly(row);
}

void CListCommands::ApplyDemangled(bool demangled, CRowWork& work)
{
    if (!m_table.SetDemangled(demangled, work))
        return;
    int written = 0;
    try
    {
        // The names are the first column of every table that has them.
        const CWatchedTable watched(m_table, work);
        m_order.Rewrite(0, watched, m_list.GetItemCount(), written);
    }
    catch (...)
    {
        // Out of memory or stopped: back to the names the list showed (the
        // row it stopped in too), as far as they fit again.
        work.Close();
        m_table.SetDemangled(!demangled);
        try
        {
            CRowWork restoring(m_list.Handle(), L"Restoring the names", static_cast<uint64_t>(written) + 1, false);
            const CWatchedTable watched(m_table, restoring);
            int restored = 0;
            m_order.Rewrite(0, watched, written + 1, restored);
        }
        catch (const std::bad_alloc&)
        {
        }
        throw;
    }
}

bool CListCommands::SetDemangled(bool demangled)
{
    if (!m_table.HasDemangledNames() || demangled == IsDemangled())
        return true;
    const std::vector<CListCommands*> lists =
        m_names != nullptr ? m_names->GetLists() : std::vector<CListCommands*>{this};
    const CWaitCursor wait;
    size_t done = 0;
    bool stopped = false;
    try
    {
        // One watched work over every list's rows: each name looked at,
        // and rewritten where the list holds its texts.
        uint64_t steps = 0;
        for (const CListCommands* list : lists)
        {
            const uint64_t rows = list->m_table.GetRowCount();
            steps += list->m_kind == ListKind::Ordinary ? 2 * rows : rows;
        }
        CRowWork work(m_list.Handle(), L"Switching names", steps);
        for (; done < lists.size(); ++done)
            lists[done]->ApplyDemangled(demangled, work);
    }
    catch (const CWorkStopped&)
    {
        stopped = true;
    }
    catch (const std::bad_alloc&)
    {
    }
    if (done < lists.size())
    {
        // The lists switched before the one that failed or stopped go back.
        for (size_t i = 0; i < done; ++i)
        {
            try
            {
                CRowWork restoring(m_list.Handle(), L"Restoring the names",
                                   static_cast<uint64_t>(std::max(lists[i]->m_list.GetItemCount(), 0)), false);
                lists[i]->ApplyDemangled(!demangled, restoring);
            }
            catch (const std::bad_alloc&)
            {
            }
        }
        if (!stopped)
            Tell(L"The names could not be switched: there is not enough memory. They are shown as they were.",
                 MB_ICONERROR);
        return false;
    }
    if (m_names != nullptr)
        m_names->Set(demangled);
    else
        m_ownDemangled = demangled;
    return true;
}

void CListCommands::ShowContextMenuAtFocus()
{
    // Below the focused row's name, or at the list's corner without one.
    POINT where = {0, 0};
    const int focused = m_list.GetFocusedItem();
    RECT row = {};
    if (focused >= 0 && m_list.GetItemRect(focused, row, LVIR_LABEL))
        where = {row.left, row.bottom};
    ClientToScreen(m_list.Handle(), &where);
    ShowContextMenu(where);
}

void CListCommands::ShowContextMenu(POINT screen)
{
    HMENU menu = m_commands.MakeMenu();
    if (menu == nullptr)
        return;
    UINT id = 0;
    {
        const CModalScope modal;
        id = static_cast<UINT>(
            TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_list.Handle(), nullptr));
    }
    DestroyMenu(menu);
    if (const ListCommand* command = id != 0 ? m_commands.ForId(id) : nullptr)
        command->run();
}
