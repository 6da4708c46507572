#include "views/win32/TablePage.h"

#include <new>
#include <string>

#include "views/ShownRows.h"
#include "views/TableModel.h"
#include "views/win32/ListCommands.h"
#include "views/win32/NameDisplay.h"

namespace {

const wchar_t kClassName[] = L"CTablePage";

} // namespace

CTablePage::CTablePage(HWND parent, std::unique_ptr<CTableModel> table, CNameDisplay* names, CSourceNamer* sources,
                       CElfDocument* document)
    : CListPage(kClassName, parent, LVS_OWNERDATA, false)
    , m_tableRows(table->GetTotalRowCount())
    , m_table(ShownRowsOf(std::move(table)))
{
    try
    {
        const std::wstring line = ShownRowsLine(m_tableRows, m_table->GetRowCount());
        if (!line.empty())
            Pane().SetRowsLine(line);
        if (names != nullptr)
            m_table->ShareDemangledNames(names->GetDemangledNames());
        if (names != nullptr && names->IsDemangled())
            m_table->SetDemangled(true);
        Pane().SetColumns(*m_table);
        Pane().SetRowCount(m_table->GetRowCount(), LVSICF_NOINVALIDATEALL);
        Pane().FitColumns(*m_table);
        ArrangeToParent();
        Pane().SetCommands(std::unique_ptr<CListCommands>(
            new CListCommands(GetList(), *m_table, ListKind::OwnerData, names, L"Find", sources)));
        if (document != nullptr)
            Pane().GetCommands()->OfferResolveAddresses(*document);
    }
    catch (...)
    {
        // The destructor does not run for a constructor that throws.
        Destroy();
        throw;
    }
}

CTablePage::~CTablePage()
{
    // The commands go with the window, before the table.
    Destroy();
    Pane().ReleaseCommands();
}

unsigned long long CTablePage::GetTableRowCount() const
{
    return m_tableRows;
}
