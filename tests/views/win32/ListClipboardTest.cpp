// The clipboard of a list (CListClipboard) on a symbol page built from a
// byte-made file: a copy that cannot get its memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/views/win32/SymbolDocumentLists.h"

using namespace ListDriving;

namespace {

// Address space taken so that no block of 4 MiB or more can be had while it
// is held: reservations of falling sizes, wherever the system places them,
// until none of 4 MiB fits. Smaller allocations still succeed.
class CAddressSpaceHeld
{
public:
    CAddressSpaceHeld()
    {
        for (SIZE_T size = SIZE_T(256) << 20; size >= (SIZE_T(4) << 20); size /= 2)
        {
            while (void* held = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS))
                m_held.push_back(held);
        }
    }
    ~CAddressSpaceHeld()
    {
        for (void* held : m_held)
            VirtualFree(held, 0, MEM_RELEASE);
    }
    bool Holds() const { return !m_held.empty(); }

private:
    std::vector<void*> m_held;
};

std::wstring LongCellText(HWND list, int row, int column)
{
    std::vector<wchar_t> buffer(8192, L'\0');
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(buffer.size());
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buffer.data();
}

TEST(CopyWithoutMemory, SaysSoAndChangesNothing)
{
    // 1,500 rows of one 4,095-character name: a copy of some 12 MiB.
    const std::vector<std::string> names(1500, std::string(4095, 'n'));
    CDocumentLists document(names);
    HWND list = document.lists[0];
    SetFocus(list);
    Press({VK_CONTROL, 'A'});
    ASSERT_TRUE(WaitFor([&] { return SelectedRows(list).size() == 1500u; }));
    const std::wstring sentinel = L"left alone";
    SetClipboardText(sentinel);
    std::wstring box;
    {
        const CAddressSpaceHeld held;
        ASSERT_TRUE(held.Holds());
        {
            // What the copy will ask for, beyond reach.
            HGLOBAL probe = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(12) << 20);
            ASSERT_EQ(probe, nullptr);
        }
        box = MessageBoxTextOf([&] {
            SetFocus(list);
            Press({VK_CONTROL, 'C'});
        });
    }
    EXPECT_EQ(box,
              L"The 1,500 selected rows could not be copied: there is not enough memory. The clipboard is "
              L"unchanged.");
    EXPECT_TRUE(ClipboardText() == sentinel);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1500);
    EXPECT_EQ(SelectedRows(list).size(), 1500u);
    EXPECT_TRUE(LongCellText(list, 1499, 0) == std::wstring(4095, L'n'));

    // With the memory back the same copy is made.
    SetFocus(list);
    Press({VK_CONTROL, 'C'});
    EXPECT_TRUE(WaitFor([&] { return ClipboardText() != sentinel; }));
    EXPECT_EQ(ClipboardText().size(), 1500u * (4095 + 46));
}

} // namespace
