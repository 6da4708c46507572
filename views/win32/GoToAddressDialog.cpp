#include "views/win32/GoToAddressDialog.h"

#include <algorithm>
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

// "NAME + 0xOFF", then a line per frame of the source position, innermost
// first ("scale at util.h:5", "inlined into main at inline.cpp:16"), as the
// read-only box under the address shows them, wrapped to its width.
std::wstring WithSource(const std::wstring& line, CSourceNamer& sources, const std::wstring& text)
{
    uint32_t address = 0;
    if (!ParseHexAddress(text, address))
        return line;
    try
    {
        std::wstring answer = line;
        for (const std::wstring& frame : SourceFrameLines(sources.FindFrames(address)))
            answer += L"\r\n" + frame;
        return answer;
    }
    catch (const std::exception&)
    {
        return line; // out of memory: the row's name alone
    }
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
        // What the box and the buttons keep of the dialog's edges as it is
        // resized: the box its left and top, the buttons their right.
        RECT window = {};
        GetWindowRect(Handle(), &window);
        m_minimum = {window.right - window.left, window.bottom - window.top};
        RECT client = {};
        GetClientRect(Handle(), &client);
        m_box = PlaceOf(IDC_GOTO_RESULT);
        m_ok = PlaceOf(IDOK);
        m_cancel = PlaceOf(IDCANCEL);
        m_rightMargin = client.right - m_box.right;
        m_bottomMargin = client.bottom - m_box.bottom;
        HWND edit = Item(IDC_GOTO_ADDRESS);
        SendMessageW(edit, EM_LIMITTEXT, kAddressTextLimit, 0);
        Describe();
        SetFocus(edit);
    }

    RECT PlaceOf(int id) const
    {
        RECT place = {};
        GetWindowRect(Item(id), &place);
        MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&place), 2);
        return place;
    }

    bool OnMessage(UINT message, WPARAM, LPARAM lParam, INT_PTR& result) override
    {
        if (message == WM_GETMINMAXINFO)
        {
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = m_minimum;
            result = TRUE;
            return true;
        }
        if (message != WM_SIZE || m_minimum.x == 0)
            return false;
        RECT client = {};
        GetClientRect(Handle(), &client);
        const LONG right = client.right - m_rightMargin;
        MoveWindow(Item(IDC_GOTO_RESULT), m_box.left, m_box.top, std::max(right - m_box.left, 0L),
                   std::max(client.bottom - m_bottomMargin - m_box.top, 0L), TRUE);
        for (const auto& button : {std::make_pair(IDOK, m_ok), std::make_pair(IDCANCEL, m_cancel)})
        {
            const RECT& at = button.second;
            MoveWindow(Item(button.first), right - (m_box.right - at.left), at.top, at.right - at.left,
                       at.bottom - at.top, TRUE);
        }
        result = TRUE;
        return true;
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
        SetWindowTextW(Item(IDC_GOTO_RESULT), line.c_str());
        EnableWindow(Item(IDOK), row >= 0);
    }

    const CTableModel& m_table;
    const std::vector<unsigned>& m_order;
    CSourceNamer* m_sources; // the document's, or null
    int m_row = -1;
    POINT m_minimum = {};
    RECT m_box = {}, m_ok = {}, m_cancel = {};
    LONG m_rightMargin = 0, m_bottomMargin = 0;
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
