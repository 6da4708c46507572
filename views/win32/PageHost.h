// What a page may ask of the window that shows it, the one way a page tells
// something to a window above it: the window hands the page itself through
// this interface, and the page calls it. (The hex view's selection signal,
// OnSelectionChange, is the one other way, fixed by its design.)
#pragma once

#include <cstdint>

class CPageHost
{
public:
    // Shows the page of a section header index (its item in the tree).
    virtual void ShowSection(unsigned index) = 0;
    // Selects "Disassembly" in the tree and the row there that holds
    // address, with the focus on its list.
    virtual void ShowDisassembly(uint32_t address) = 0;

protected:
    ~CPageHost() = default;
};
