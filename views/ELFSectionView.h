// The page of every section item: nine section header fields above a hex
// dump of the section's bytes that lie in the file.
#pragma once

#include <array>
#include <cstdint>

#include "framework/LayoutObject.h"
#include "framework/win32/Window.h"
#include "views/ElfTexts.h"

class CELF;
class CMemoryViewPtr;

namespace Framework {
namespace Win32 {
class CEdit;
}
}

class CELFSectionView : public Framework::Win32::CWindow
{
public:
    // Hidden and disabled, boxes empty and the hex view without data until
    // the first SelectSection.
    CELFSectionView(HWND parent, CELF* elf);
    virtual ~CELFSectionView();

    int OnSize(unsigned int sizeType, unsigned int width, unsigned int height) override;
    // Hands the focus on to the hex view.
    int OnSetFocus() override;

    void SelectSection(uint16_t index);
    void ArrangeToParent();
    void UpdateFields();

private:
    CELF* m_elf;
    uint16_t m_index;
    Framework::LayoutObjectPtr m_layout;
    std::array<Framework::Win32::CEdit*, SectionRowCount> m_values;
    CMemoryViewPtr* m_memoryView; // owned by its layout item
};
