// The page of the tree item "Header": the thirteen file header fields after
// e_ident as a form of labels and read-only boxes.
#pragma once

#include "views/win32/FormPage.h"

class CELFHeaderView : public CFormPage
{
public:
    // Comes back hidden and disabled, texts written, laid out for the
    // parent's client size.
    CELFHeaderView(HWND parent, CELF* elf);

    void UpdateFields();
};
