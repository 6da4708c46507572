// What a page may ask of the window that shows it, the one way a page tells
// something to a window above it: the window hands the page itself through
// this interface, and the page calls it. (The hex view's selection signal,
// OnSelectionChange, is the one other way, fixed by its design.)
#pragma once

class CPageHost
{
public:
    // Shows the page of a section header index (its item in the tree).
    virtual void ShowSection(unsigned index) = 0;

protected:
    ~CPageHost() = default;
};
