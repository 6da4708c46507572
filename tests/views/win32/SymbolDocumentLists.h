// The symbol pages of one document built from a byte-made file, for the
// tests of the list commands' parts: both lists, sharing the document's
// Show Demangled Names, driven as a user drives them (ListDriving.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/common/ElfBuilder.h"
#include "tests/views/win32/ListDriving.h"
#include "views/win32/ELFSymbolView.h"
#include "views/win32/ListCommands.h"
#include "views/win32/NameDisplay.h"

namespace ListDriving {

using namespace TestSupport;

// An image whose ".symtab" and ".dynsym" both hold these names (with
// addresses 0x1000 + 16 * index), linked to ".strtab".
inline Bytes SymbolImage(const std::vector<std::string>& names)
{
    CStringTable strings;
    std::vector<ELFSYMBOL> symbols;
    for (size_t i = 0; i < names.size(); ++i)
    {
        ELFSYMBOL s = ELFSYMBOL();
        s.st_name = names[i].empty() ? 0 : strings.Add(names[i]);
        s.st_value = static_cast<uint32_t>(0x1000 + 16 * i);
        s.st_info = 0x12;
        s.st_shndx = 1;
        symbols.push_back(s);
    }
    CElfBuilder builder;
    const unsigned strtab = builder.AddSection(".strtab", ElfSectionStringTable, strings.GetBytes());
    for (const char* table : {".symtab", ".dynsym"})
    {
        const unsigned index = builder.AddSection(table, ElfSectionSymbolTable, ToBytes(symbols));
        builder.Section(index).sh_link = strtab;
        builder.Section(index).sh_entsize = 16;
    }
    return builder.Build().bytes;
}

// Both symbol pages of one document, sharing its name display.
class CDocumentLists
{
public:
    explicit CDocumentLists(const std::vector<std::string>& names)
        : m_parent(600, 400)
        , m_file(new ViewsTest::CLoadedElf(SymbolImage(names)))
    {
        for (const char* table : {".symtab", ".dynsym"})
        {
            m_pages.emplace_back(new CELFSymbolView(m_parent.hwnd, m_file->elf.get(), table, &m_names));
            lists.push_back(TestSupport::ChildrenOf(m_pages.back()->hwnd, L"SysListView32").front());
        }
        Show(0);
    }
    ~CDocumentLists()
    {
        m_pages.clear();
        ViewsTest::PumpMessages();
    }
    // The page of list i shown and focused, the other hidden.
    void Show(size_t i)
    {
        for (size_t p = 0; p < m_pages.size(); ++p)
        {
            EnableWindow(m_pages[p]->hwnd, p == i);
            ShowWindow(m_pages[p]->hwnd, p == i ? SW_SHOW : SW_HIDE);
        }
        SetForegroundWindow(GetAncestor(m_parent.hwnd, GA_ROOT));
        SetFocus(lists[i]);
        ViewsTest::PumpMessages();
    }
    std::vector<std::wstring> Names(size_t i) const
    {
        std::vector<std::wstring> names;
        const int count = static_cast<int>(SendMessageW(lists[i], LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < count; ++row)
            names.push_back(ViewsTest::ListCellText(lists[i], row, 0));
        return names;
    }

    std::vector<HWND> lists;
    CNameDisplay& Names() { return m_names; }
    CListCommands& Commands(size_t i) { return *m_pages[i]->GetCommands(); }

private:
    ViewsTest::CParentWindow m_parent;
    std::unique_ptr<ViewsTest::CLoadedElf> m_file;
    CNameDisplay m_names;
    std::vector<std::unique_ptr<CELFSymbolView>> m_pages;
};

// Each row's lParam, which must be the model row it shows.
inline std::vector<unsigned> RowParams(HWND list)
{
    std::vector<unsigned> params;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row)
    {
        LVITEMW item = {};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        params.push_back(static_cast<unsigned>(item.lParam));
    }
    return params;
}

// count mangled names out of order. The work looks at the keyboard every
// 4,096 steps: a step per row read or compared by the model, two per cell
// a list rewrites, one per name it switches.
inline std::vector<std::string> ManyMangledNames(unsigned count = 3000)
{
    std::vector<std::string> names;
    for (unsigned i = 0; i < count; ++i)
    {
        char name[16];
        snprintf(name, sizeof name, "_Z5n%04ui", i * 7919 % 10000);
        names.push_back(name);
    }
    return names;
}

} // namespace ListDriving
