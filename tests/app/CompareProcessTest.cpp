// The Compare page of Zentrel.exe started as its own process with the new
// build of the test firmware, driven with the real mouse and keyboard: the
// button, the common Open dialog typed into, Enter, the lists read back
// against nm's and size's reports of both builds; Swap; Show unchanged; a
// drop on the page, and files that are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>

#include "tests/common/BuildReports.h"
#include "tests/common/ElfBuilder.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Program.h"
#include "tests/common/TempFile.h"
#include "tests/common/WindowProbe.h"

using namespace TestSupport;

namespace {

std::string ReadReport(const std::string& name)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(FixturePath(name));
    return std::string(bytes.begin(), bytes.end());
}

POINT CenterOf(HWND window)
{
    RECT rect = {};
    GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

HWND ChildWithText(HWND parent, const wchar_t* className, const std::wstring& text)
{
    for (HWND child : ChildrenOf(parent, className))
        if (TextOf(child) == text)
            return child;
    return nullptr;
}

// The viewer showing compare-new.elf, its Compare page selected.
class CompareProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        newPath = WindowsPath(FixturePath("compare-new.elf"));
        oldPath = WindowsPath(FixturePath("compare-old.elf"));
        program.reset(new CProgram(ZENTREL_EXE, L"\"" + newPath + L"\""));
        ASSERT_TRUE(program->Started());
        frame = WaitForFrameWithTree(program->Id(), &tree);
        ASSERT_NE(nullptr, frame);
        HTREEITEM item = RemoteTopLevelItem(program->Process(), tree, L"Compare");
        ASSERT_NE(nullptr, item);
        // "Compare" is the last item of the tree.
        EXPECT_EQ(nullptr, reinterpret_cast<HTREEITEM>(
                               SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))));
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        ASSERT_TRUE(WaitUntil([&] { return (page = VisibleDescendant(frame, L"CComparePage")) != nullptr; }));
        SetForegroundWindow(frame);
        WaitUntil([&] { return GetForegroundWindow() == frame; }, 5000);
    }

    void TearDown() override
    {
        if (program)
            program->Kill(0);
    }

    HWND Button(const wchar_t* text) const { return ChildWithText(page, L"Button", text); }
    std::vector<HWND> Lists() const { return ChildrenOf(page, WC_LISTVIEWW); }
    bool ListsShown() const
    {
        const std::vector<HWND> lists = Lists();
        return lists.size() == 2 && IsWindowVisible(lists[0]) && IsWindowVisible(lists[1]) &&
               SendMessageW(lists[1], LVM_GETITEMCOUNT, 0, 0) > 0;
    }

    // The rows of a list as the reference describes them: name, the sizes
    // of each side that has the row, the status.
    std::vector<ReportedChange> ShownChanges(HWND list, int nameColumn, int oldColumn, int newColumn,
                                             int statusColumn) const
    {
        const std::vector<std::wstring> names = RemoteListColumn(program->Process(), list, nameColumn);
        const std::vector<std::wstring> olds = RemoteListColumn(program->Process(), list, oldColumn);
        const std::vector<std::wstring> news = RemoteListColumn(program->Process(), list, newColumn);
        const std::vector<std::wstring> statuses = RemoteListColumn(program->Process(), list, statusColumn);
        std::vector<ReportedChange> changes;
        for (size_t row = 0; row < names.size() && row < olds.size() && row < news.size() && row < statuses.size();
             ++row)
        {
            ReportedChange change;
            change.name = Narrow(names[row]);
            change.inOld = !olds[row].empty();
            change.inNew = !news[row].empty();
            change.oldSize = change.inOld ? std::stoull(olds[row]) : 0;
            change.newSize = change.inNew ? std::stoull(news[row]) : 0;
            change.status = Narrow(statuses[row]);
            changes.push_back(change);
        }
        std::sort(changes.begin(), changes.end());
        return changes;
    }

    // The error box of a refused file: its text, then OK.
    std::wstring DismissErrorBox() const
    {
        HWND box = WaitForModalOf(program->Id(), L"#32770", 20000);
        if (box == nullptr)
            return L"<no box>";
        WaitUntil([&] { return !TextOf(GetDlgItem(box, 0xFFFF)).empty(); });
        const std::wstring text = TextOf(GetDlgItem(box, 0xFFFF));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        WaitForNoModalOf(program->Id(), 10000);
        return text;
    }

    std::wstring newPath, oldPath;
    std::unique_ptr<CProgram> program;
    HWND frame = nullptr, tree = nullptr, page = nullptr;
};

std::vector<ReportedChange> WithoutSame(std::vector<ReportedChange> changes)
{
    changes.erase(
        std::remove_if(changes.begin(), changes.end(), [](const ReportedChange& c) { return c.status == "Same"; }),
        changes.end());
    return changes;
}

// Added and Removed, Grown and Shrunk, change places.
std::vector<ReportedChange> Swapped(std::vector<ReportedChange> changes)
{
    for (ReportedChange& c : changes)
    {
        std::swap(c.inOld, c.inNew);
        std::swap(c.oldSize, c.newSize);
        const std::pair<const char*, const char*> opposite[] = {
            {"Added", "Removed"}, {"Removed", "Added"}, {"Grown", "Shrunk"}, {"Shrunk", "Grown"}};
        for (const auto& [from, to] : opposite)
            if (c.status == from)
            {
                c.status = to;
                break;
            }
    }
    std::sort(changes.begin(), changes.end());
    return changes;
}

} // namespace

TEST_F(CompareProcess, ChooseTheOldBuildSwapAndShowUnchanged)
{
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    EXPECT_NE(nullptr, ChildWithText(page, L"Static",
                                     L"Compare this file with another build of it: choose the other file, or drop it "
                                     L"here."));
    HWND choose = Button(L"Choose File...");
    ASSERT_NE(nullptr, choose);
    EXPECT_FALSE(ListsShown());

    // The button, the common dialog, the old build's path typed, Enter.
    ClickAt(CenterOf(choose));
    HWND dialog = WaitForModalOf(program->Id(), L"#32770", 20000);
    ASSERT_NE(nullptr, dialog);
    TypeText(oldPath);
    Press({VK_RETURN});
    ASSERT_TRUE(WaitUntil([&] { return ListsShown(); })) << "no comparison shown";
    EXPECT_TRUE(VisibleDialogs(program->Id()).empty());

    const std::vector<HWND> lists = Lists();
    const std::vector<ReportedChange> symbols =
        SymbolChangesFromNm(ReadReport("compare-old.elf.nm"), ReadReport("compare-new.elf.nm"));
    std::vector<ReportedChange> sections =
        SectionChangesFromSizeA(ReadReport("compare-old.elf.size-A"), ReadReport("compare-new.elf.size-A"));
    // Symbols: Name, ..., Old Size 5, New Size 6, ..., Status 8. Sections:
    // Section, Kind, Old Size 2, New Size 3, ..., Status 6.
    EXPECT_EQ(ShownChanges(lists[1], 0, 5, 6, 8), WithoutSame(symbols));
    std::vector<ReportedChange> shownSections = ShownChanges(lists[0], 0, 2, 3, 6);
    // size -A does not list the symbol and string tables.
    shownSections.erase(std::remove_if(shownSections.begin(), shownSections.end(),
                                       [](const ReportedChange& c) {
                                           return c.name == ".symtab" || c.name == ".strtab" || c.name == ".shstrtab";
                                       }),
                        shownSections.end());
    EXPECT_EQ(shownSections, WithoutSame(sections));
    // Largest change first: the buffer that grew by 192 bytes.
    EXPECT_EQ(L"buffer", RemoteListCellText(program->Process(), lists[1], 0, 0));
    EXPECT_EQ(L"+192", RemoteListCellText(program->Process(), lists[1], 0, 7));

    // The files: the chosen one is the old build.
    HWND files = nullptr;
    for (HWND edit : ChildrenOf(page, L"Edit"))
        if (TextOf(edit).rfind(L"Old: ", 0) == 0)
            files = edit;
    ASSERT_NE(nullptr, files);
    const std::wstring filesText = TextOf(files);
    EXPECT_EQ(0u, filesText.find(L"Old: " + oldPath + L", ")) << Narrow(filesText);
    EXPECT_NE(std::wstring::npos, filesText.find(L"\r\nNew: " + newPath + L", ")) << Narrow(filesText);

    // Ctrl+D on the added function's row: its code in the Disassembly page,
    // at its new address (a Thumb function: bit 0 cleared).
    const std::vector<std::wstring> names = RemoteListColumn(program->Process(), lists[1], 0);
    const auto added = std::find(names.begin(), names.end(), L"added_function");
    ASSERT_NE(added, names.end());
    const int addedRow = static_cast<int>(added - names.begin());
    const unsigned long value = std::stoul(RemoteListCellText(program->Process(), lists[1], addedRow, 4), nullptr, 16);
    wchar_t address[16];
    swprintf(address, 16, L"0x%08X", static_cast<unsigned>(value & ~1ul));
    const RECT row = RemoteListRowRect(program->Process(), lists[1], addedRow);
    ClickAt({row.left + 20, (row.top + row.bottom) / 2});
    Press({VK_CONTROL, 'D'});
    HWND code = nullptr;
    int selected = -1;
    ASSERT_TRUE(WaitUntil([&] {
        HWND disassembly = VisibleDescendant(frame, L"CTablePage");
        code = disassembly ? VisibleDescendant(disassembly, WC_LISTVIEWW) : nullptr;
        selected =
            code ? static_cast<int>(SendMessageW(code, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)) : -1;
        return selected >= 0;
    })) << "no Disassembly page with a row selected";
    EXPECT_EQ(address, RemoteListCellText(program->Process(), code, selected, 0));
    // Back to the comparison, as it was.
    HTREEITEM compare = RemoteTopLevelItem(program->Process(), tree, L"Compare");
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(compare));
    ASSERT_TRUE(WaitUntil([&] { return VisibleDescendant(frame, L"CComparePage") == page; }));

    // Swap: the open file is the old build now.
    ClickAt(CenterOf(Button(L"Swap Old and New")));
    EXPECT_TRUE(WaitUntil([&] { return TextOf(files).rfind(L"Old: " + newPath, 0) == 0; })) << Narrow(TextOf(files));
    EXPECT_TRUE(WaitUntil([&] { return RemoteListCellText(program->Process(), lists[1], 0, 7) == L"-192"; }));
    EXPECT_EQ(ShownChanges(lists[1], 0, 5, 6, 8), WithoutSame(Swapped(symbols)));

    // Show unchanged: the rows that did not change as well.
    const LRESULT changed = SendMessageW(lists[1], LVM_GETITEMCOUNT, 0, 0);
    ClickAt(CenterOf(Button(L"Show unchanged")));
    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(lists[1], LVM_GETITEMCOUNT, 0, 0) > changed; }));
    const std::vector<ReportedChange> all = ShownChanges(lists[1], 0, 5, 6, 8);
    EXPECT_EQ(all, Swapped(symbols));
}

TEST_F(CompareProcess, DropsOnThePageAndFilesThatAreRefused)
{
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    CTempFolder folder(L"zentrel-compare");
    CElfBuilder builder;
    Bytes wide = builder.Build().bytes;
    wide[4] = 2; // ELFCLASS64
    const struct
    {
        const char* what;
        std::wstring path;
        const wchar_t* message;
    } refused[] = {
        {"not an ELF file", folder.Write(L"notes.txt", Bytes{'h', 'e', 'l', 'l', 'o'}),
         L"This file isn't a valid ELF file."},
        {"a 64-bit file", folder.Write(L"wide.elf", wide),
         L"This ELF file format is not supported. Only 32-bits LSB ordered ELFs are supported."},
    };
    for (const auto& r : refused)
    {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(PostDroppedFiles(program->Process(), page, {r.path}));
        EXPECT_EQ(r.message, DismissErrorBox());
        EXPECT_FALSE(ListsShown()) << "a refused file leaves the page as it was";
    }

    // The old build dropped on the page is compared, not opened.
    ASSERT_TRUE(PostDroppedFiles(program->Process(), page, {oldPath}));
    ASSERT_TRUE(WaitUntil([&] { return ListsShown(); }));
    EXPECT_EQ(L"buffer", RemoteListCellText(program->Process(), Lists()[1], 0, 0));
    // A refused file now leaves that comparison shown.
    ASSERT_TRUE(PostDroppedFiles(program->Process(), page, {refused[0].path}));
    EXPECT_EQ(refused[0].message, DismissErrorBox());
    EXPECT_TRUE(ListsShown());
    // The new build against itself: nothing changed.
    ASSERT_TRUE(PostDroppedFiles(program->Process(), page, {newPath}));
    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(Lists()[1], LVM_GETITEMCOUNT, 0, 0) == 0; }));
    // A drop elsewhere still opens the file in place of the document.
    ASSERT_TRUE(PostDroppedFiles(program->Process(), frame, {oldPath}));
    EXPECT_TRUE(WaitUntil([&] { return VisibleDescendant(frame, L"CComparePage") == nullptr; }));
    EXPECT_TRUE(WaitUntil([&] {
        for (HWND child : DescendantsOf(frame))
            if (TextOf(child) == oldPath)
                return true;
        return false;
    }));
}
