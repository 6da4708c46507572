/*
 * Shows one program header at a time in a fixed form of labels and value boxes. The constructor
 * builds window, boxes and grid in that order and writes no texts; SelectProgramHeader stores an
 * index and has UpdateFields fetch that header and rewrite the boxes. Resizing arranges the grid
 * without touching the selection.
 */
#include "views/ELFProgramView.h"

#include "elf/Elf.h"
#include "framework/GridLayout.h"
#include "framework/win32/Controls.h"
#include "views/PageSupport.h"

using namespace Framework;
using namespace Framework::Win32;

namespace {

const wchar_t kClassName[] = L"CELFProgramView";

} // namespace

CELFProgramView::CELFProgramView(HWND parent, CELF* elf)
    : m_elf(elf)
    , m_index(0xFFFF)
    , m_values()
{
    RegisterPageClass(kClassName);
    CreatePageWindow(*this, kClassName, parent);

    for (CEdit*& box : m_values)
        box = CreateValueBox(hwnd);

    std::shared_ptr<CGridLayout> grid = CGridLayout::Create(2, SegmentRowCount + 1, 5);
    m_layout = grid;
    FillForm(*grid, hwnd, SegmentLabels.data(), m_values.data(), SegmentRowCount);
    // One row past the last field, stretching to take the spare height.
    grid->SetItem(1, SegmentRowCount, CLayoutStretch::Create(1, 1));

    // No texts until a segment is selected.
    ArrangeToParent();
}

CELFProgramView::~CELFProgramView()
{
    Destroy();
    m_layout.reset();
}

int CELFProgramView::OnSize(unsigned int, unsigned int, unsigned int)
{
    ArrangeToParent();
    return 1;
}

void CELFProgramView::SelectProgramHeader(uint16_t index)
{
    m_index = index;
    UpdateFields();
}

void CELFProgramView::ArrangeToParent()
{
    ArrangeFormPage(*this, *m_layout);
}

// Uses the stored index, so it can be called again to refresh the same segment.
void CELFProgramView::UpdateFields()
{
    const ELFPROGRAMHEADER* segment = m_elf->GetProgramHeader(m_index);
    // An index past the table (none is passed by the shell) leaves the page.
    if (segment == nullptr)
        return;
    const SegmentTexts texts = GetSegmentTexts(*segment);
    for (unsigned row = 0; row < SegmentRowCount; ++row)
        m_values[row]->SetText(texts[row].c_str());
}
