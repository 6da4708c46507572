// The page of every segment item: the eight program header fields.
#pragma once

#include <cstdint>

#include "views/win32/FormPage.h"

class CELFProgramView : public CFormPage
{
public:
    // Hidden and disabled, boxes empty until the first SelectProgramHeader.
    CELFProgramView(HWND parent, CELF* elf);

    void SelectProgramHeader(uint16_t index);
    void UpdateFields();

private:
    uint16_t m_index;
};
