/*
 * Builds a page's value boxes, pairs them with labels in a grid and fits that grid to the parent.
 * The boxes come first, in the constructor; CreateForm then wraps them and returns the grid
 * without storing it. Until m_layout is set, ArrangeToParent does nothing, so resizes during
 * construction are harmless.
 */
#include "views/win32/FormPage.h"

#include "framework/GridLayout.h"
#include "framework/win32/Controls.h"
#include "framework/win32/LayoutWindow.h"
#include "views/win32/PageSupport.h"

using namespace Framework;
using namespace Framework::Win32;

namespace {

const int32_t kMargin = 10;

} // namespace

CFormPage::CFormPage(const wchar_t* className, HWND parent, CELF* elf, unsigned boxCount, Fit fit)
    : m_elf(elf)
    , m_fit(fit)
{
    RegisterPageClass(className);
    CreatePageWindow(*this, className, parent);

    // A placeholder size: the boxes get their real places when the layout is arranged.
    const RECT initial = {0, 0, 1, 1};
    m_values.reserve(boxCount);
    for (unsigned i = 0; i < boxCount; ++i)
        m_values.push_back(new CEdit(hwnd, initial, L"", ES_READONLY, WS_EX_CLIENTEDGE));
}

CFormPage::~CFormPage()
{
    Destroy();
    m_layout.reset();
}

int CFormPage::OnSize(unsigned int, unsigned int, unsigned int)
{
    ArrangeToParent();
    return 1;
}

std::shared_ptr<CGridLayout> CFormPage::CreateForm(const wchar_t* const* labels, uint32_t rows)
{
    std::shared_ptr<CGridLayout> grid = CGridLayout::Create(2, rows, 5);
    // The box count drives both loops, so labels needs at least that many entries and rows must
    // not be smaller.
    const uint32_t filled = static_cast<uint32_t>(m_values.size());
    for (uint32_t row = 0; row < filled; ++row)
        grid->SetItem(0, row, CLayoutWindow::Create(100, 20, new CStatic(hwnd, labels[row], 0)));
    // The items take over the boxes here, so a second call would wrap the same ones twice.
    for (uint32_t row = 0; row < filled; ++row)
        grid->SetItem(1, row, CLayoutWindow::Create(100, 20, m_values[row]));
    return grid;
}

void CFormPage::ArrangeToParent()
{
    // A resize that arrives while the page is being built finds no layout yet.
    if (!m_layout)
        return;
    const RECT r = FitToParent(*this);
    // With r.bottom 300 and a preferred height of 200, PreferredHeight gives 500 and Margin 290.
    const int32_t bottom = m_fit == Fit::PreferredHeight
                               ? LayoutMath::Add(r.bottom, static_cast<int32_t>(m_layout->GetPreferredHeight()))
                               : r.bottom - kMargin;
    m_layout->SetRect(r.left + kMargin, r.top + kMargin, r.right - kMargin, bottom);
    m_layout->RefreshGeometry();
    Redraw();
}

void CFormPage::SetBoxText(size_t row, const std::wstring& text)
{
    // The row is not checked here; SetTexts stops at the last box.
    m_values[row]->SetText(text.c_str());
}
