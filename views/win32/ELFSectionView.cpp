#include "views/win32/ELFSectionView.h"

#include "elf/Elf.h"
#include "framework/FlatLayout.h"
#include "framework/GridLayout.h"
#include "framework/win32/LayoutWindow.h"
#include "views/ElfTexts.h"
#include "views/win32/MemoryView.h"

using namespace Framework;
using namespace Framework::Win32;

CELFSectionView::CELFSectionView(HWND parent, CELF* elf)
    : CFormPage(L"CELFSectionView", parent, elf, SectionRowCount, Fit::Margin)
    , m_index(0xFFFF)
    , m_memoryView(nullptr)
{
    const RECT initial = {0, 0, 1, 1};
    m_memoryView = new CMemoryViewPtr(hwnd, initial);

    std::shared_ptr<CGridLayout> grid = CreateForm(SectionLabels.data(), SectionRowCount);
    // Before it joins the column, which reads the factor once: all extra
    // height goes to the hex view.
    grid->SetVerticalStretch(0);

    std::shared_ptr<CVerticalLayout> column = CVerticalLayout::Create(5);
    column->AppendItem(grid);
    column->AppendItem(CLayoutWindow::CreateWithStretch(200, 200, 1, 1, m_memoryView, true));
    m_layout = column;

    ArrangeToParent();
}

int CELFSectionView::OnSetFocus()
{
    m_memoryView->SetFocus();
    return 0;
}

void CELFSectionView::SelectSection(uint16_t index)
{
    m_index = index;
    UpdateFields();
}

void CELFSectionView::UpdateFields()
{
    const ELFSECTIONHEADER* section = m_elf->GetSectionHeader(m_index);
    if (!ShowTexts(section, &GetSectionTexts))
        return;

    // Only the bytes that lie in the file; a section without bytes in the
    // file (SHT_NOBITS) empties the dump instead of leaving the previous
    // section's bytes under this one's header.
    CByteRange bytes = m_elf->GetSectionBytes(m_index);
    if (section->sh_type == ElfSectionNoBits)
        bytes = CByteRange();
    m_memoryView->SetData(bytes.data, bytes.size);
}
