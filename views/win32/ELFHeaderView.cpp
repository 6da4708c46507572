/*
 * Builds the header form and fills it in the constructor, as a file has just one header and
 * nothing needs selecting first.
 */
#include "views/win32/ELFHeaderView.h"

#include "elf/Elf.h"
#include "framework/GridLayout.h"
#include "views/ElfTexts.h"

using namespace Framework;

CELFHeaderView::CELFHeaderView(HWND parent, CELF* elf)
    : CFormPage(L"CELFHeaderView", parent, elf, HeaderRowCount, Fit::PreferredHeight)
{
    // Field rows run from 0 to HeaderRowCount - 1, which leaves row HeaderRowCount for the
    // stretch.
    std::shared_ptr<CGridLayout> grid = CreateForm(HeaderLabels.data(), HeaderRowCount + 1);
    // The last row takes the height the form does not need.
    grid->SetItem(1, HeaderRowCount, CLayoutStretch::Create(1, 1));
    m_layout = grid;

    UpdateFields();
    ArrangeToParent();
}

void CELFHeaderView::UpdateFields()
{
    SetTexts(GetHeaderTexts(*m_elf->GetHeader()));
}
