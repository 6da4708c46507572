// The page of every section item: nine section header fields above a hex
// dump of the section's bytes that lie in the file.
#pragma once

#include <cstdint>

#include "views/win32/FormPage.h"

class CMemoryViewPtr;

class CELFSectionView : public CFormPage
{
public:
    // Hidden and disabled, boxes empty and the hex view without data until
    // the first SelectSection.
    CELFSectionView(HWND parent, CELF* elf);

    // Hands the focus on to the hex view.
    int OnSetFocus() override;

    void SelectSection(uint16_t index);
    void UpdateFields();

private:
    uint16_t m_index;
    CMemoryViewPtr* m_memoryView; // owned by its layout item
};
