/*
 * Asks for a region's capacity and shows the usage it gives while the user types. Each change of
 * the edit box runs Describe, which parses the text, sets m_capacity and m_valid together and
 * enables OK to match. ShowCapacityDialog hands the capacity to its caller only after OK.
 */
#include "views/win32/CapacityDialog.h"

#include "elf/DeclaredRegions.h"
#include "framework/win32/Dialog.h"
#include "views/RegionTexts.h"
#include "views/win32/ListResource.h"

namespace {

class CCapacityDialog final : public Framework::Win32::CModalDialog
{
public:
    CCapacityDialog(const std::wstring& title, uint64_t used, uint64_t current)
        : m_title(title)
        , m_used(used)
        , m_current(current)
    {
    }

    uint64_t GetCapacity() const { return m_capacity; }

private:
    void OnInit() override
    {
        SetWindowTextW(Item(IDC_CAPACITY_REGION), m_title.c_str());
        HWND edit = Item(IDC_CAPACITY_TEXT);
        SendMessageW(edit, EM_LIMITTEXT, 32, 0);
        if (m_current != 0)
            SetWindowTextW(edit, std::to_wstring(m_current).c_str());
        SendMessageW(edit, EM_SETSEL, 0, -1);
        // When m_current is 0 the box is left empty and no text change calls Describe, so it is
        // called here to set the first line and OK.
        Describe();
        SetFocus(edit);
    }

    bool OnCommand(WORD id, WORD code) override
    {
        if (id != IDC_CAPACITY_TEXT || code != EN_CHANGE)
            return false;
        Describe();
        return true;
    }

    void OnOk() override
    {
        // Text that does not parse keeps the dialog open.
        if (m_valid)
            End(IDOK);
    }

    // The usage at the capacity typed; OK only for a capacity or an empty box.
    void Describe()
    {
        const std::wstring text = ItemText(IDC_CAPACITY_TEXT);
        std::wstring line;
        // Reset first, so that an empty box leaves 0, which the caller takes as no capacity typed.
        m_capacity = 0;
        m_valid = true;
        if (text.find_first_not_of(L" \t") == std::wstring::npos)
            line = L"Empty: the capacity the file gives, if any.";
        else if (ParseCapacity(text, m_capacity))
            line = RegionUsageText(m_used, m_capacity);
        else
        {
            m_valid = false;
            line = L"Not a capacity: bytes, 0x and hexadecimal, or K, M, G (of 1024).";
        }
        SetWindowTextW(Item(IDC_CAPACITY_RESULT), line.c_str());
        EnableWindow(Item(IDOK), m_valid);
    }

    const std::wstring m_title;
    const uint64_t m_used;
    const uint64_t m_current;
    uint64_t m_capacity = 0;
    bool m_valid = true;
};

} // namespace

// After a cancel, capacity keeps the value the caller had in it.
bool ShowCapacityDialog(HWND owner, const std::wstring& title, uint64_t used, uint64_t current, uint64_t& capacity)
{
    CCapacityDialog dialog(title, used, current);
    if (dialog.Run(owner, IDD_REGION_CAPACITY) != IDOK)
        return false;
    capacity = dialog.GetCapacity();
    return true;
}
