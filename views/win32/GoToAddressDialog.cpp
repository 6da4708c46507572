#include "views/win32/GoToAddressDialog.h"

#include <exception>
#include <string>

#include "views/AddressLookup.h"
#include "views/DwarfSourceNamer.h"
#include "views/win32/ListResource.h"

namespace {

// A text that reaches the limit may have been cut: ParseHexAddress refuses it.
constexpr int kAddressTextLimit = static_cast<int>(kMaxAddressText);

struct GoToRequest
{
    const CTableModel* table;
    const std::vector<unsigned>* order;
    int row;
    CSourceNamer* sources; // the document's, or null
};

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

std::wstring TextOf(HWND window)
{
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, &text[0], static_cast<int>(text.size()))));
    return text;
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

// Says what the typed text names and keeps the found row; OK is enabled only
// with a row, so Enter on anything else does nothing. An empty box says
// nothing yet. What follows the name on the line (a source position, say)
// is appended to it here, before the line is fitted to its room.
void Describe(HWND dialog, GoToRequest& request)
{
    const std::wstring text = TextOf(GetDlgItem(dialog, IDC_GOTO_ADDRESS));
    int row = -1;
    std::wstring line = text.empty() ? std::wstring() : DescribeAddress(*request.table, *request.order, text, row);
    if (row >= 0 && request.sources != nullptr)
        line = WithSource(line, *request.sources, text);
    request.row = row;
    ShowLine(GetDlgItem(dialog, IDC_GOTO_RESULT), line);
    EnableWindow(GetDlgItem(dialog, IDOK), row >= 0);
}

INT_PTR CALLBACK GoToDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    GoToRequest* request = reinterpret_cast<GoToRequest*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message)
    {
    case WM_INITDIALOG: {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        request = reinterpret_cast<GoToRequest*>(lParam);
        HWND edit = GetDlgItem(dialog, IDC_GOTO_ADDRESS);
        SendMessageW(edit, EM_LIMITTEXT, kAddressTextLimit, 0);
        Describe(dialog, *request);
        SetFocus(edit);
        return FALSE;
    }
    case WM_COMMAND:
        if (request == nullptr)
            break;
        if (LOWORD(wParam) == IDC_GOTO_ADDRESS && HIWORD(wParam) == EN_CHANGE)
        {
            Describe(dialog, *request);
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK)
        {
            if (request->row >= 0)
                EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL)
        {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

} // namespace

bool ShowGoToAddressDialog(HWND owner, const CTableModel& table, const std::vector<unsigned>& order,
                           CSourceNamer* sources, int& row)
{
    GoToRequest request = {&table, &order, -1, sources};
    if (request.sources != nullptr)
    {
        try
        {
            request.sources->Prepare();
        }
        catch (const std::exception&)
        {
            request.sources = nullptr;
        }
    }
    const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_GOTO_ADDRESS), owner,
                                           &GoToDialogProc, reinterpret_cast<LPARAM>(&request));
    if (result != IDOK || request.row < 0)
        return false;
    row = request.row;
    return true;
}
