// The page of the tree item "Symbols": the ".symtab" entries in a six-column
// report list, filled once.
#pragma once

#include "framework/win32/Window.h"

class CELF;

namespace Framework {
namespace Win32 {
class CListView;
}
}

class CELFSymbolView : public Framework::Win32::CWindow
{
public:
    // Hidden and disabled, the list filled.
    CELFSymbolView(HWND parent, CELF* elf);
    virtual ~CELFSymbolView();

    // Handled here: no default processing.
    int OnSize(unsigned int sizeType, unsigned int width, unsigned int height) override;

    void ArrangeToParent();
    void ListSymbols();
    // The process is ending: the list leaves the window tree, so that its
    // parents' destruction does not free its rows one by one; the system
    // frees them with the process. The page and its teardown are unchanged.
    void LeaveListToProcessEnd();

private:
    Framework::Win32::CListView* m_listView;
    CELF* m_elf;
};
