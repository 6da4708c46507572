// The page of every segment item: the eight program header fields.
#pragma once

#include <array>
#include <cstdint>

#include "framework/LayoutObject.h"
#include "framework/win32/Window.h"
#include "views/ElfTexts.h"

class CELF;

namespace Framework {
namespace Win32 {
class CEdit;
}
}

class CELFProgramView : public Framework::Win32::CWindow
{
public:
    // Hidden and disabled, boxes empty until the first SelectProgramHeader.
    CELFProgramView(HWND parent, CELF* elf);
    virtual ~CELFProgramView();

    int OnSize(unsigned int sizeType, unsigned int width, unsigned int height) override;

    void SelectProgramHeader(uint16_t index);
    void ArrangeToParent();
    void UpdateFields();

private:
    CELF* m_elf;
    uint16_t m_index;
    Framework::LayoutObjectPtr m_layout;
    std::array<Framework::Win32::CEdit*, SegmentRowCount> m_values;
};
