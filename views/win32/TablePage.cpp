#include "views/win32/TablePage.h"

#include <algorithm>
#include <new>
#include <string>

#include "framework/win32/Controls.h"
#include "views/ShownRows.h"
#include "views/TableModel.h"
#include "views/win32/ListCommands.h"
#include "views/win32/NameDisplay.h"
#include "views/win32/PageSupport.h"

using namespace Framework::Win32;

namespace {

const wchar_t kClassName[] = L"CTablePage";

// Room around a text in a header item and in a cell, beyond its width.
constexpr int kHeaderPadding = 24;
constexpr int kCellPadding = 16;
// The line above a list that shows only a table's first rows.
constexpr int kLineHeight = 16;
constexpr int kMargin = 10;

} // namespace

CTablePage::CTablePage(HWND parent, std::unique_ptr<CTableModel> table, CNameDisplay* names, CSourceNamer* sources)
    : m_tableRows(table->GetTotalRowCount())
    , m_table(ShownRowsOf(std::move(table)))
{
    RegisterPageClass(kClassName);
    CreatePageWindow(*this, kClassName, parent);
    try
    {
        const std::wstring line = ShownRowsLine(m_tableRows, m_table->GetRowCount());
        if (!line.empty())
            m_rowsLine.reset(new CStatic(hwnd, line.c_str(), SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS));
        if (names != nullptr)
            m_table->ShareDemangledNames(names->GetDemangledNames());
        if (names != nullptr && names->IsDemangled())
            m_table->SetDemangled(true);
        const RECT initial = {0, 0, 1, 1};
        m_listView.reset(new CListView(hwnd, initial, LVS_REPORT | LVS_OWNERDATA, WS_EX_CLIENTEDGE));
        m_listView->SetExtendedListViewStyle(m_listView->GetExtendedListViewStyle() | LVS_EX_FULLROWSELECT);
        for (unsigned i = 0; i < m_table->GetColumnCount(); ++i)
        {
            LVCOLUMNW column = LVCOLUMNW();
            column.mask = LVCF_TEXT;
            column.pszText = const_cast<wchar_t*>(m_table->GetColumnHeader(i));
            m_listView->InsertColumn(static_cast<int>(i), &column);
        }
        // Every row the list is given, or it says why not.
        if (!m_listView->Control().SetItemCount(static_cast<int>(m_table->GetRowCount()), LVSICF_NOINVALIDATEALL))
            throw std::bad_alloc();
        FitColumns();
        ArrangeToParent();
        m_commands.reset(new CListCommands(m_listView->hwnd, *m_table, ListKind::OwnerData, names, L"Find", sources));
    }
    catch (...)
    {
        // The destructor does not run for a constructor that throws.
        m_commands.reset();
        Destroy();
        throw;
    }
}

CTablePage::~CTablePage()
{
    Destroy();
    m_commands.reset();
}

HWND CTablePage::GetList() const
{
    return m_listView ? m_listView->hwnd : nullptr;
}

int CTablePage::OnSize(unsigned int, unsigned int, unsigned int)
{
    ArrangeToParent();
    return 0;
}

int CTablePage::OnDestroy()
{
    m_commands.reset();
    return CWindow::OnDestroy();
}

int CTablePage::OnNotify(WPARAM, NMHDR* header)
{
    if (header == nullptr || !m_listView || header->hwndFrom != m_listView->hwnd)
        return 0;
    switch (header->code)
    {
    case LVN_GETDISPINFOW: {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
        if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0)
            return 0;
        item.pszText[0] = L'\0';
        if (item.iItem < 0 || static_cast<unsigned>(item.iItem) >= m_table->GetRowCount() || item.iSubItem < 0)
            return 0;
        try
        {
            const unsigned row = m_commands ? m_commands->ModelRow(item.iItem) : static_cast<unsigned>(item.iItem);
            const std::wstring text = m_table->GetCellText(row, static_cast<unsigned>(item.iSubItem));
            // The list's buffer is short (260 characters): a longer text is
            // cut there, and ends with "..." to say so.
            const size_t room = static_cast<size_t>(item.cchTextMax - 1);
            const bool cut = text.size() > room && room >= 3;
            const size_t length = std::min(text.size(), cut ? room - 3 : room);
            wchar_t* end = std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), item.pszText);
            if (cut)
                end = std::copy_n(L"...", 3, end);
            *end = L'\0';
        }
        catch (...)
        {
            // A cell that does not fit is drawn empty.
        }
        return 0;
    }
    case LVN_ODFINDITEMW:
        // Typing in the list finds nothing: Ctrl+F does.
        return -1;
    default:
        return m_commands && m_commands->OnNotify(header) ? 1 : 0;
    }
}

void CTablePage::ArrangeToParent()
{
    const RECT r = FitToParent(*this);
    const int width = r.right - 2 * kMargin;
    int top = kMargin;
    if (m_rowsLine)
    {
        m_rowsLine->SetPosition(kMargin, top);
        m_rowsLine->SetSize(width > 0 ? width : 0, kLineHeight);
        top += kLineHeight + kMargin / 2;
    }
    const int height = r.bottom - top - kMargin;
    m_listView->SetPosition(kMargin, top);
    m_listView->SetSize(width > 0 ? width : 0, height > 0 ? height : 0);
}

unsigned long long CTablePage::GetTableRowCount() const
{
    return m_tableRows;
}

std::wstring CTablePage::GetRowsLine() const
{
    if (!m_rowsLine)
        return std::wstring();
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(m_rowsLine->hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(m_rowsLine->hwnd, &text[0], static_cast<int>(text.size()))));
    return text;
}

void CTablePage::FitColumns()
{
    const CListViewControl list = m_listView->Control();
    const unsigned rows = std::min(m_table->GetRowCount(), kFittedRows);
    std::wstring text;
    for (unsigned column = 0; column < m_table->GetColumnCount(); ++column)
    {
        int width = list.GetStringWidth(m_table->GetColumnHeader(column)) + kHeaderPadding;
        for (unsigned row = 0; row < rows; ++row)
        {
            text.clear();
            m_table->AppendCellText(row, column, text);
            width = std::max(width, list.GetStringWidth(text.c_str()) + kCellPadding);
        }
        m_listView->SetColumnWidth(static_cast<int>(column), width);
    }
}
