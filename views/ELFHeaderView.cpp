/*
 * Shows the file header as a form: a grid of labels and value boxes, one row per field. The
 * constructor makes the window first, because the boxes are its children, then fills the grid,
 * writes the texts and arranges the page. A later resize arranges the same grid again and leaves
 * the texts alone.
 */
#include "views/ELFHeaderView.h"

#include "elf/Elf.h"
#include "framework/GridLayout.h"
#include "framework/win32/Controls.h"
#include "framework/win32/Drawing.h"
#include "framework/win32/LayoutWindow.h"
#include "views/PageSupport.h"

using namespace Framework;
using namespace Framework::Win32;

namespace {

const wchar_t kClassName[] = L"CELFHeaderView";

} // namespace

CELFHeaderView::CELFHeaderView(HWND parent, CELF* elf)
    : m_elf(elf)
    , m_values()
{
    RegisterPageClass(kClassName);
    CreatePageWindow(*this, kClassName, parent);

    for (CEdit*& box : m_values)
        box = CreateValueBox(hwnd);

    std::shared_ptr<CGridLayout> grid = CGridLayout::Create(2, HeaderRowCount + 1, 5);
    m_layout = grid;
    FillForm(*grid, hwnd, HeaderLabels.data(), m_values.data(), HeaderRowCount);
    // The last row takes the height the form does not need.
    grid->SetItem(1, HeaderRowCount, CLayoutStretch::Create(1, 1));

    UpdateFields();
    ArrangeToParent();
}

CELFHeaderView::~CELFHeaderView()
{
    // The window goes while the layout still exists, because OnSize dereferences m_layout.
    Destroy();
    m_layout.reset();
}

int CELFHeaderView::OnSize(unsigned int, unsigned int, unsigned int)
{
    ArrangeToParent();
    return 1;
}

void CELFHeaderView::ArrangeToParent()
{
    ArrangeFormPage(*this, *m_layout);
}

void CELFHeaderView::UpdateFields()
{
    const HeaderTexts texts = GetHeaderTexts(*m_elf->GetHeader());
    for (unsigned row = 0; row < HeaderRowCount; ++row)
        m_values[row]->SetText(texts[row].c_str());
}
