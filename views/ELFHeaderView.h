// The page of the tree item "Header": the thirteen file header fields after
// e_ident as a form of labels and read-only boxes.
#pragma once

#include <array>

#include "framework/LayoutObject.h"
#include "framework/win32/Window.h"
#include "views/ElfTexts.h"

class CELF;

namespace Framework {
namespace Win32 {
class CEdit;
}
}

class CELFHeaderView : public Framework::Win32::CWindow
{
public:
    // Comes back hidden and disabled, texts written, laid out for the
    // parent's client size.
    CELFHeaderView(HWND parent, CELF* elf);
    virtual ~CELFHeaderView();

    int OnSize(unsigned int sizeType, unsigned int width, unsigned int height) override;

    void ArrangeToParent();
    void UpdateFields();

private:
    CELF* m_elf;
    Framework::LayoutObjectPtr m_layout;
    std::array<Framework::Win32::CEdit*, HeaderRowCount> m_values;
};
