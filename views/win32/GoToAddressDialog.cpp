#include "views/win32/GoToAddressDialog.h"

#include <exception>
#include <string>

#include "framework/win32/Dialog.h"
#include "views/AddressLookup.h"
#include "views/DwarfSourceNamer.h"
#include "views/win32/ListResource.h"
#include "views/win32/RowWork.h"

namespace {

// A text that reaches the limit may have been cut: ParseHexAddress refuses it.
constexpr int kAddressTextLimit = static_cast<int>(kMaxAddressText);

// "NAME + 0xOFF (demo.cpp:6)": the source position after the row's name
// (ShowLine cuts the whole line to its room).
std::wstring WithSource(const std::wstring& line, CSourceNamer& sources, const std::wstring& text)
{
    uint32_t address = 0;
    if (!ParseHexAddress(text, address))
        return line;
    try
    {
        const std::wstring source = sources.NameSource(address);
        return source.empty() ? line : line + L" (" + source + L")";
    }
    catch (const std::exception&)
    {
        return line; // out of memory: the row's name alone
    }
}

// line as the control shows it in its font: whole, or cut with "..." past
// its width.
void ShowLine(HWND control, const std::wstring& line)
{
    RECT room = {};
    GetClientRect(control, &room);
    HDC dc = GetDC(control);
    std::wstring shown = line;
    if (dc != nullptr)
    {
        const HGDIOBJ font = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
        shown = FitToWidth(line, room.right - room.left, [dc](const std::wstring& text) {
            SIZE size = {};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
            return static_cast<long>(size.cx);
        });
        if (font != nullptr)
            SelectObject(dc, font);
        ReleaseDC(control, dc);
    }
    SetWindowTextW(control, shown.c_str());
}

class CGoToAddressDialog final : public Framework::Win32::CModalDialog
{
public:
    CGoToAddressDialog(const CTableModel& table, const std::vector<unsigned>& order, CSourceNamer* sources)
        : m_table(table)
        , m_order(order)
        , m_sources(sources)
    {
    }

    // The row shown that the confirmed address is in.
    int GetRow() const { return m_row; }

private:
    void OnInit() override
    {
        HWND edit = Item(IDC_GOTO_ADDRESS);
        SendMessageW(edit, EM_LIMITTEXT, kAddressTextLimit, 0);
        Describe();
        SetFocus(edit);
    }

    bool OnCommand(WORD id, WORD code) override
    {
        if (id != IDC_GOTO_ADDRESS || code != EN_CHANGE)
            return false;
        Describe();
        return true;
    }

    // Enter goes only to a found row.
    void OnOk() override
    {
        if (m_row >= 0)
            End(IDOK);
    }

    // Says what the typed text names and keeps the found row; OK is enabled
    // only with a row, so Enter on anything else does nothing. An empty box
    // says nothing yet. What follows the name on the line (a source
    // position, say) is appended to it here, before the line is fitted to
    // its room. The search is watched: Esc stops it, and the dialog ends as
    // if cancelled (a search that runs out of memory, too).
    void Describe()
    {
        const std::wstring text = ItemText(IDC_GOTO_ADDRESS);
        int row = -1;
        std::wstring line;
        if (!text.empty())
        {
            CRowWork work(Handle(), L"Finding the address", m_table.GetRowCount());
            line = DescribeAddress(m_table, m_order, text, row, work);
        }
        if (row >= 0 && m_sources != nullptr)
            line = WithSource(line, *m_sources, text);
        m_row = row;
        ShowLine(Item(IDC_GOTO_RESULT), line);
        EnableWindow(Item(IDOK), row >= 0);
    }

    const CTableModel& m_table;
    const std::vector<unsigned>& m_order;
    CSourceNamer* m_sources; // the document's, or null
    int m_row = -1;
};

} // namespace

bool ShowGoToAddressDialog(HWND owner, const CTableModel& table, const std::vector<unsigned>& order,
                           CSourceNamer* sources, int& row)
{
    if (sources != nullptr)
    {
        try
        {
            sources->Prepare();
        }
        catch (const std::exception&)
        {
            sources = nullptr;
        }
    }
    // The table's index made before the dialog shows, so that each key
    // typed costs a search alone; Esc while it is made goes nowhere.
    try
    {
        CRowWork work(owner, L"Finding the address", table.GetRowCount());
        unsigned any = 0;
        table.FindAddressRow(0, table.GetRowCount(), any, work);
    }
    catch (const CWorkStopped&)
    {
        return false;
    }
    catch (const std::exception&)
    {
        // Made again, or found out of memory, as the first key is typed.
    }
    CGoToAddressDialog dialog(table, order, sources);
    if (dialog.Run(owner, IDD_GOTO_ADDRESS) != IDOK || dialog.GetRow() < 0)
        return false;
    row = dialog.GetRow();
    return true;
}
