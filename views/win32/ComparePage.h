// The "Compare" page: the open file beside another build of it. It starts
// with one line and a "Choose File..." button; a file chosen there or
// dropped on the page is read as File > Open reads one, as a second document
// beside the open one, and the page then shows both files, the totals size
// counts and each memory region's bytes in both (drawn as bars), and the
// lists "Section Changes" and "Symbol Changes" with the list commands of
// every list page. The chosen file is the old build, the open one the new,
// until "Swap" exchanges them.
#pragma once

#include <memory>
#include <string>

#include "framework/win32/Window.h"

class CBuildComparison;
class CCompareBars;
class CElfDocument;
class CListCommands;
class CListPane;
class CNameDisplay;
class CPageHost;
class CTableModel;

namespace Framework {
namespace Win32 {
class CButton;
class CEdit;
class CStatic;
} // namespace Win32
} // namespace Framework

// What the page needs of the window that shows the document.
class CCompareHost
{
public:
    // The open file's path, as its window's caption shows it.
    virtual std::wstring GetDocumentPath() const = 0;
    // Reads a file as File > Open reads one. Throws std::exception with the
    // message the user is shown when the file is refused or unreadable.
    virtual std::unique_ptr<CElfDocument> OpenOtherBuild(const std::wstring& path) = 0;

protected:
    ~CCompareHost() = default;
};

extern const wchar_t* const CompareIntroText; // "Compare this file with another build of it: ..."

class CComparePage : public Framework::Win32::CWindow
{
public:
    // Hidden and disabled like every page. document, names and the hosts
    // outlive the page; pages, when given, shows the Disassembly page at a
    // symbol's new address (while the open file is the new build).
    CComparePage(HWND parent, CElfDocument& document, CNameDisplay* names, CCompareHost& host,
                 CPageHost* pages = nullptr);
    ~CComparePage() override;

    int OnSize(unsigned int sizeType, unsigned int width, unsigned int height) override;
    int OnCommand(WPARAM command, unsigned int notificationCode, HWND control) override;
    int OnNotify(WPARAM controlId, NMHDR* header) override;
    // A file dropped on the page is the other build.
    int OnWndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnDestroy() override;

    // Reads path as the other build and compares; a file that is refused
    // leaves the page as it was, after saying why. False then.
    bool CompareWith(const std::wstring& path);
    // The common Open dialog, then CompareWith.
    void ChooseFile();
    // Exchanges old and new.
    void Swap();
    void SetShowUnchanged(bool show);

    // For the tests: null or empty before a file is compared.
    const CBuildComparison* GetComparison() const { return m_comparison.get(); }
    bool IsSwapped() const { return m_swapped; }
    HWND GetChooseButton() const;
    HWND GetSwapButton() const;
    HWND GetUnchangedBox() const;
    HWND GetSectionList() const;
    HWND GetSymbolList() const;
    std::wstring GetFilesText() const;
    std::wstring GetTotalsText() const;
    const CTableModel* GetSectionTable() const { return m_sectionTable.get(); }
    const CTableModel* GetSymbolTable() const { return m_symbolTable.get(); }
    CListCommands* GetSectionCommands() const;
    CListCommands* GetSymbolCommands() const;

    void ArrangeToParent();

private:
    // Shows the comparison of the two documents in their present roles;
    // throws std::bad_alloc with the page as it was.
    void ShowComparison();
    void ShowLists();
    void ReleaseLists();
    const CElfDocument& OldDocument() const;
    const CElfDocument& NewDocument() const;
    std::wstring OldPath() const;
    std::wstring NewPath() const;
    void Tell(const std::wstring& message) const;

    CElfDocument& m_document;
    CNameDisplay* m_names;
    CCompareHost& m_host;
    CPageHost* m_pages;
    std::unique_ptr<CElfDocument> m_other;
    std::wstring m_otherPath;
    bool m_swapped = false; // the open file is the old build
    bool m_showUnchanged = false;
    std::unique_ptr<CBuildComparison> m_comparison;
    std::unique_ptr<Framework::Win32::CStatic> m_intro;
    std::unique_ptr<Framework::Win32::CButton> m_choose;
    std::unique_ptr<Framework::Win32::CButton> m_swap;
    std::unique_ptr<Framework::Win32::CButton> m_unchanged;
    std::unique_ptr<Framework::Win32::CEdit> m_files;
    std::unique_ptr<Framework::Win32::CEdit> m_totals;
    std::unique_ptr<CCompareBars> m_bars;
    std::unique_ptr<Framework::Win32::CStatic> m_sectionCaption;
    std::unique_ptr<Framework::Win32::CStatic> m_symbolCaption;
    std::unique_ptr<CTableModel> m_sectionTable;
    std::unique_ptr<CTableModel> m_symbolTable;
    std::unique_ptr<CListPane> m_sectionList;
    std::unique_ptr<CListPane> m_symbolList;
    bool m_columnsSet = false;
};
