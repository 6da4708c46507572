#include "views/ELFSectionView.h"

#include "elf/Elf.h"
#include "framework/FlatLayout.h"
#include "framework/GridLayout.h"
#include "framework/win32/Controls.h"
#include "framework/win32/LayoutWindow.h"
#include "views/MemoryView.h"
#include "views/PageSupport.h"

using namespace Framework;
using namespace Framework::Win32;

namespace {

const wchar_t kClassName[] = L"CELFSectionView";

} // namespace

CELFSectionView::CELFSectionView(HWND parent, CELF* elf)
    : m_elf(elf)
    , m_index(0xFFFF)
    , m_values()
    , m_memoryView(nullptr)
{
    RegisterPageClass(kClassName);
    CreatePageWindow(*this, kClassName, parent);

    for (CEdit*& box : m_values)
        box = CreateValueBox(hwnd);
    const RECT initial = {0, 0, 1, 1};
    m_memoryView = new CMemoryViewPtr(hwnd, initial);

    std::shared_ptr<CGridLayout> grid = CGridLayout::Create(2, SectionRowCount, 5);
    FillForm(*grid, hwnd, SectionLabels.data(), m_values.data(), SectionRowCount);
    // Before it joins the column, which reads the factor once: all extra
    // height goes to the hex view.
    grid->SetVerticalStretch(0);

    std::shared_ptr<CVerticalLayout> column = CVerticalLayout::Create(5);
    m_layout = column;
    column->AppendItem(grid);
    column->AppendItem(CLayoutWindow::CreateWithStretch(200, 200, 1, 1, m_memoryView, true));

    ArrangeToParent();
}

CELFSectionView::~CELFSectionView()
{
    Destroy();
    m_layout.reset();
}

int CELFSectionView::OnSize(unsigned int, unsigned int, unsigned int)
{
    ArrangeToParent();
    return 1;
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

void CELFSectionView::ArrangeToParent()
{
    const RECT r = FitToParent(*this);
    m_layout->SetRect(r.left + 10, r.top + 10, r.right - 10, r.bottom - 10);
    m_layout->RefreshGeometry();
    Redraw();
}

void CELFSectionView::UpdateFields()
{
    const ELFSECTIONHEADER* section = m_elf->GetSectionHeader(m_index);
    // An index past the table (none is passed by the shell) leaves the page.
    if (section == nullptr)
        return;
    const SectionTexts texts = GetSectionTexts(*section);
    for (unsigned row = 0; row < SectionRowCount; ++row)
        m_values[row]->SetText(texts[row].c_str());

    // Only the bytes that lie in the file; a section without bytes in the
    // file (SHT_NOBITS) empties the dump instead of leaving the previous
    // section's bytes under this one's header.
    CByteRange bytes = m_elf->GetSectionBytes(m_index);
    if (section->sh_type == ElfSectionNoBits)
        bytes = CByteRange();
    m_memoryView->SetData(bytes.data, bytes.size);
}
