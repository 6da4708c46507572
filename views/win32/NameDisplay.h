// "Show Demangled Names" of one document: off when the document opens, and
// one state for every list of it that has names (both symbol lists, the
// Relocations table), so the document owns one object and hands it to each
// such page. It holds the document's demangled names too, which those
// pages' tables share.
#pragma once

#include <algorithm>
#include <vector>

#include "views/Demangle.h"

class CListCommands;

class CNameDisplay
{
public:
    bool IsDemangled() const { return m_demangled; }

    // The lists that show the state; each registers while it exists.
    void Add(CListCommands* list) { m_lists.push_back(list); }
    void Remove(CListCommands* list)
    {
        m_lists.erase(std::remove(m_lists.begin(), m_lists.end(), list), m_lists.end());
    }
    const std::vector<CListCommands*>& GetLists() const { return m_lists; }

    // Set by CListCommands once every list shows the new names.
    void Set(bool demangled) { m_demangled = demangled; }

    // Each distinct name of the file demangled once, for every list.
    CDemangledNames& GetDemangledNames() { return m_names; }

    // For another file, once the pages of the last one are gone: off, and
    // no name known.
    void Reset()
    {
        m_demangled = false;
        m_names.Clear();
    }

private:
    bool m_demangled = false;
    std::vector<CListCommands*> m_lists;
    CDemangledNames m_names;
};
