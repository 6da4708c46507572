/*
 * One form serves all segments: selecting one stores its index and rewrites the same boxes.
 */
#include "views/win32/ELFProgramView.h"

#include "elf/Elf.h"
#include "framework/GridLayout.h"
#include "views/ElfTexts.h"

using namespace Framework;

CELFProgramView::CELFProgramView(HWND parent, CELF* elf)
    : CFormPage(L"CELFProgramView", parent, elf, SegmentRowCount, Fit::PreferredHeight)
    , m_index(0xFFFF)
{
    std::shared_ptr<CGridLayout> grid = CreateForm(SegmentLabels.data(), SegmentRowCount + 1);
    grid->SetItem(1, SegmentRowCount, CLayoutStretch::Create(1, 1));
    m_layout = grid;

    // No texts until a segment is selected.
    ArrangeToParent();
}

// The index is stored first because UpdateFields reads it from m_index.
void CELFProgramView::SelectProgramHeader(uint16_t index)
{
    m_index = index;
    UpdateFields();
}

// Looks the header up again on each call instead of keeping a pointer to it.
void CELFProgramView::UpdateFields()
{
    ShowTexts(m_elf->GetProgramHeader(m_index), &GetSegmentTexts);
}
