// "Show Demangled Names" as the lists of one document show it: the
// document's state (views/Demangle.h, CNameState) and the lists that show
// it, which switch together. The document window makes one object for its
// document and hands it to each page with names. The state holds the
// document's demangled names too, which those pages' tables share.
#pragma once

#include <algorithm>
#include <vector>

#include "views/Demangle.h"

class CListCommands;

class CNameDisplay
{
public:
    // A state of its own (a page shown alone).
    CNameDisplay()
        : m_state(m_own)
    {
    }
    // The document's state, which must outlive the object.
    explicit CNameDisplay(CNameState& state)
        : m_state(state)
    {
    }
    CNameDisplay(const CNameDisplay&) = delete;
    CNameDisplay& operator=(const CNameDisplay&) = delete;

    bool IsDemangled() const { return m_state.demangled; }

    // The lists that show the state; each registers while it exists.
    void Add(CListCommands* list) { m_lists.push_back(list); }
    void Remove(CListCommands* list)
    {
        m_lists.erase(std::remove(m_lists.begin(), m_lists.end(), list), m_lists.end());
    }
    const std::vector<CListCommands*>& GetLists() const { return m_lists; }

    // Set by CListCommands once every list shows the new names.
    void Set(bool demangled) { m_state.demangled = demangled; }

    // Each distinct name of the file demangled once, for every list.
    CDemangledNames& GetDemangledNames() { return m_state.names; }

private:
    CNameState m_own;
    CNameState& m_state;
    std::vector<CListCommands*> m_lists;
};
