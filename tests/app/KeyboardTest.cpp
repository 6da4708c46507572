// The keyboard between the document's tree and its pages, with real keys
// under Wine: where the focus is after a file opens, Tab, F6 and Enter from
// the tree into the page, Shift+Tab and Shift+F6 back from anywhere in it.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "app/Zentrel.h"
#include "app/ZentrelFrame.h"
#include "tests/common/Fixtures.h"
#include "tests/common/WindowProbe.h"

using namespace TestSupport;

namespace {

bool FocusBecomes(HWND window)
{
    return WaitUntil([&] { return GetFocus() == window; }, 10000);
}

// prog.elf has every kind of page: header, sections, segments, symbols.
const char kFile[] = "prog.elf";

class KeyboardTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (frame && IsWindow(frame->hwnd))
            frame->Destroy();
        frame.reset();
        PumpMessages();
    }

    // Opened after the frame is shown, or, as from the command line, before.
    void Open(bool beforeShown = false)
    {
        const std::string path = TestSupport::FixturePath(kFile);
        frame.reset(new CZentrelFrame(beforeShown ? path : std::string()));
        frame->Show(SW_SHOW);
        SetForegroundWindow(frame->hwnd);
        PumpMessages();
        if (!beforeShown)
            frame->Load(path);
        PumpMessages();
        ASSERT_NE(nullptr, frame->GetDocument());
        items = ReadTree(Tree());
    }

    HWND Tree() const { return frame->GetDocument()->GetTreeView()->hwnd; }
    HWND Document() const { return frame->GetDocument()->hwnd; }
    HTREEITEM Selection() const
    {
        return reinterpret_cast<HTREEITEM>(SendMessageW(Tree(), TVM_GETNEXTITEM, TVGN_CARET, 0));
    }
    void Select(HTREEITEM item)
    {
        SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        PumpMessages();
    }
    const TreeItem& Item(const std::wstring& text) const
    {
        const TreeItem* item = FindItem(items, text);
        if (item == nullptr)
            throw std::runtime_error("no tree item " + Narrow(text));
        return *item;
    }

    std::unique_ptr<CZentrelFrame> frame;
    std::vector<TreeItem> items;
};

TEST_F(KeyboardTest, TheTreeHasTheFocusOnceAFileOpens)
{
    for (bool beforeShown : {false, true})
    {
        SCOPED_TRACE(beforeShown ? "opened before the frame was shown" : "opened in the shown frame");
        Open(beforeShown);
        EXPECT_TRUE(FocusBecomes(Tree()));
        // Arrow keys work at once: Header, then Sections, then its first child.
        ASSERT_EQ(Selection(), Item(L"Header").handle);
        Press({VK_DOWN});
        EXPECT_TRUE(WaitUntil([&] { return Selection() == Item(L"Sections").handle; }, 10000));
        Press({VK_DOWN});
        EXPECT_TRUE(WaitUntil([&] { return Selection() == Item(L"Sections").children.at(0).handle; }, 10000));
        TearDown();
    }
}

// Which control of the page a key from the tree must focus.
enum class Target
{
    List,      // the page's list view
    FirstEdit, // a form page's first value box
    Tree       // no page: the focus stays
};

struct IntoPageCase
{
    const char* what;
    const wchar_t* item;
    int child; // -1: the item itself; else that child of it
    std::vector<WORD> into;
    std::vector<WORD> back;
    Target target;
};

const IntoPageCase kIntoPage[] = {
    {"Tab on Header", L"Header", -1, {VK_TAB}, {VK_SHIFT, VK_TAB}, Target::FirstEdit},
    {"F6 on Header", L"Header", -1, {VK_F6}, {VK_SHIFT, VK_F6}, Target::FirstEdit},
    {"Enter on Header", L"Header", -1, {VK_RETURN}, {VK_SHIFT, VK_F6}, Target::FirstEdit},
    {"Tab on a section", L"Sections", 1, {VK_TAB}, {VK_SHIFT, VK_F6}, Target::FirstEdit},
    {"F6 on a segment", L"Segments", 0, {VK_F6}, {VK_SHIFT, VK_TAB}, Target::FirstEdit},
    {"Tab on Symbols", L"Symbols", -1, {VK_TAB}, {VK_SHIFT, VK_TAB}, Target::List},
    {"F6 on Symbols", L"Symbols", -1, {VK_F6}, {VK_SHIFT, VK_F6}, Target::List},
    {"Enter on Symbols", L"Symbols", -1, {VK_RETURN}, {VK_SHIFT, VK_TAB}, Target::List},
    {"Tab on Sections, which has no page", L"Sections", -1, {VK_TAB}, {}, Target::Tree},
    {"Enter on Segments, which has no page", L"Segments", -1, {VK_RETURN}, {}, Target::Tree},
};

TEST_F(KeyboardTest, KeysMoveTheFocusIntoThePageAndBack)
{
    Open();
    ASSERT_TRUE(FocusBecomes(Tree()));
    for (const IntoPageCase& test : kIntoPage)
    {
        SCOPED_TRACE(test.what);
        const TreeItem& parent = Item(test.item);
        const TreeItem& item = test.child < 0 ? parent : parent.children.at(static_cast<size_t>(test.child));
        Select(item.handle);
        ASSERT_EQ(GetFocus(), Tree());

        HWND expected = Tree();
        if (test.target == Target::List)
            expected = ChildrenOf(item.page, WC_LISTVIEWW).at(0);
        else if (test.target == Target::FirstEdit)
            expected = ChildrenOf(item.page, L"Edit").at(0);
        Press(test.into);
        if (test.target == Target::Tree)
        {
            // Down goes to the tree only if the key left the focus there.
            Press({VK_DOWN});
            EXPECT_TRUE(WaitUntil([&] { return Selection() != item.handle; }, 10000));
            EXPECT_EQ(GetFocus(), Tree());
            continue;
        }
        EXPECT_TRUE(FocusBecomes(expected)) << "focus on " << Narrow(ClassOf(GetFocus()));
        // The key moved the focus only.
        EXPECT_EQ(Selection(), item.handle);
        EXPECT_TRUE(IsWindowVisible(item.page));

        Press(test.back);
        EXPECT_TRUE(FocusBecomes(Tree())) << "focus on " << Narrow(ClassOf(GetFocus()));
        EXPECT_EQ(Selection(), item.handle);
    }
}

TEST_F(KeyboardTest, ShiftTabAndShiftF6GoBackFromAnyControlOfThePage)
{
    Open();
    const TreeItem& section = Item(L"Sections").children.at(1);
    Select(section.handle);
    std::vector<HWND> controls = ChildrenOf(section.page, L"Edit");
    ASSERT_GT(controls.size(), 3u);
    // The hex view under the form.
    for (HWND child : ChildrenOf(section.page))
    {
        if (ClassOf(child) != L"Edit" && ClassOf(child) != L"Static")
            controls.push_back(child);
    }
    ASSERT_EQ(controls.size(), ChildrenOf(section.page, L"Edit").size() + 1);
    const std::vector<std::vector<WORD>> backKeys = {{VK_SHIFT, VK_TAB}, {VK_SHIFT, VK_F6}};
    for (size_t i = 0; i < controls.size(); ++i)
    {
        SCOPED_TRACE("control " + std::to_string(i) + ", " + Narrow(ClassOf(controls[i])));
        SetFocus(controls[i]);
        ASSERT_EQ(GetFocus(), controls[i]);
        Press(backKeys[i % backKeys.size()]);
        EXPECT_TRUE(FocusBecomes(Tree()));
    }
}

TEST_F(KeyboardTest, TheDocumentPassesTheFocusToTheTree)
{
    Open();
    const TreeItem& symbols = Item(L"Symbols");
    Select(symbols.handle);
    HWND list = ChildrenOf(symbols.page, WC_LISTVIEWW).at(0);
    Press({VK_TAB});
    ASSERT_TRUE(FocusBecomes(list));
    // As when the frame is activated again.
    SetFocus(frame->hwnd);
    EXPECT_EQ(GetFocus(), Tree());
    SetFocus(list);
    SetFocus(Document());
    EXPECT_EQ(GetFocus(), Tree());
}

// The frame's menu opens from the tree with Alt, then a letter, as from any
// other window.
TEST_F(KeyboardTest, MenuKeysStillWorkInTheTree)
{
    Open();
    ASSERT_TRUE(FocusBecomes(Tree()));
    for (const std::vector<WORD>& keys : {std::vector<WORD>{VK_MENU}, std::vector<WORD>{VK_F10}})
    {
        std::wstring first;
        {
            CModalWatcher watcher(L"#32768", [&](HWND menuWindow) {
                HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
                wchar_t text[64] = L"";
                GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
                first = text;
                Press({VK_ESCAPE});
                Press({VK_ESCAPE});
            });
            Press(keys);
            Press({'F'});
            EXPECT_TRUE(WaitUntil([&] { return watcher.Seen(); }, 10000));
        }
        PumpMessages();
        EXPECT_EQ(first, L"&Open ELF...\tCtrl+O");
        EXPECT_TRUE(FocusBecomes(Tree()));
    }
}

} // namespace
