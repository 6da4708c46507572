// Zentrel.exe started as a user starts it: the readelf pages chosen in the
// tree with the keys, their rows selected and copied with the keys,
// and the clipboard read back against readelf's report and the table model.
#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include "app/Resource.h"
#include "elf/Elf.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Program.h"
#include "tests/common/WindowProbe.h"
#include "views/TableText.h"
#include "views/Tables.h"

using namespace TestSupport;

namespace {

std::wstring WindowsPath(const std::string& path)
{
    std::wstring wide = Widen(path);
    for (wchar_t& c : wide)
        if (c == L'/')
            c = L'\\';
    return wide;
}

void Click(HWND window, int x, int y)
{
    RECT area = {};
    GetWindowRect(window, &area);
    SetCursorPos(area.left + x, area.top + y);
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
}

// The keys of text typed one after the other (letters, digits, blanks).
void Type(const std::wstring& text)
{
    for (wchar_t c : text)
    {
        const WORD key = static_cast<WORD>(c == L' ' ? VK_SPACE : towupper(c));
        const bool shift = iswupper(c) != 0;
        std::vector<WORD> chord;
        if (shift)
            chord.push_back(VK_SHIFT);
        chord.push_back(key);
        Press(chord);
    }
}

HWND FocusOf(DWORD thread)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

// The list of the table page shown, or null.
HWND ShownTableList(HWND document)
{
    for (HWND child : DescendantsOf(document))
        if (ClassOf(child) == L"CTablePage" && IsWindowVisible(child))
        {
            const std::vector<HWND> lists = ChildrenOf(child, L"SysListView32");
            return lists.empty() ? nullptr : lists.front();
        }
    return nullptr;
}

int ColumnCount(HWND list)
{
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return header != nullptr ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

class ReadelfPages : public testing::Test
{
protected:
    void Open(const std::string& fixture)
    {
        path = FixturePath(fixture);
        viewer.reset(new CProgram(ZENTREL_EXE, L"\"" + WindowsPath(path) + L"\""));
        ASSERT_TRUE(viewer->Started());
        ASSERT_TRUE(WaitUntil([&] {
            const std::vector<HWND> frames = TopLevelWindows(viewer->Id(), L"ZentrelFrame");
            frame = frames.empty() ? nullptr : frames.front();
            if (frame == nullptr || !IsWindowVisible(frame))
                return false;
            const std::vector<HWND> clients = ChildrenOf(frame, L"MDIClient");
            const std::vector<HWND> documents =
                clients.empty() ? std::vector<HWND>() : ChildrenOf(clients.front(), L"OptionWindow");
            document = documents.empty() ? nullptr : documents.front();
            return document != nullptr;
        }));
        for (HWND child : DescendantsOf(document))
            if (ClassOf(child) == L"SysTreeView32")
                tree = child;
        ASSERT_NE(nullptr, tree);
        thread = GetWindowThreadProcessId(frame, nullptr);
    }

    // Picks the table's item as a user would: "ELF" typed into the tree
    // selects the ELF Header, the first of the tables; Down goes from there
    // to the others in their order. Returns the list of the table page that
    // comes up with this many columns.
    HWND Choose(ElfTable table, int columns)
    {
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        const CELF elf(bytes.data(), bytes.size());
        const std::vector<ElfTable> tables = GetTables(elf);
        const auto at = std::find(tables.begin(), tables.end(), table);
        if (tables.empty() || tables.front() != ElfTable::Header || at == tables.end())
            return nullptr;
        SetForegroundWindow(frame);
        WaitUntil([&] { return GetForegroundWindow() == frame; }, 5000);
        Click(tree, 8, 8);
        if (!WaitUntil([&] { return FocusOf(thread) == tree; }))
            return nullptr;
        Sleep(1100); // the tree's search starts afresh after a pause
        Type(L"ELF");
        HWND list = nullptr;
        const auto shown = [&](int count) {
            return WaitUntil([&] {
                list = ShownTableList(document);
                return list != nullptr && ColumnCount(list) == count;
            });
        };
        if (!shown(2))
            return nullptr;
        for (auto step = tables.begin(); step != at; ++step)
            Press({VK_DOWN});
        return shown(columns) ? list : nullptr;
    }

    // Every row selected with Ctrl+A after a click on the first one, copied
    // with Ctrl+C: the clipboard's text.
    std::wstring CopyAll(HWND list)
    {
        PutClipboardText(L"(nothing copied)");
        Click(list, 40, 30);
        if (!WaitUntil([&] { return FocusOf(thread) == list; }))
            return L"(the list has no focus)";
        Press({VK_CONTROL, 'A'});
        WaitUntil([&] {
            return SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) == SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
        });
        Press({VK_CONTROL, 'C'});
        std::wstring text;
        WaitUntil([&] {
            text = ReadClipboardText();
            return text != L"(nothing copied)" && text != L"<clipboard busy>";
        });
        return text;
    }

    void TearDown() override
    {
        if (frame != nullptr && IsWindow(frame))
        {
            PostMessageW(frame, WM_COMMAND, ID_FILE_QUIT, 0);
            DWORD code = ~0u;
            EXPECT_TRUE(viewer->WaitForExit(20000, &code));
            EXPECT_EQ(0u, code);
        }
    }

    std::string path;
    std::unique_ptr<CProgram> viewer;
    HWND frame = nullptr;
    HWND document = nullptr;
    HWND tree = nullptr;
    DWORD thread = 0;
};

std::vector<std::wstring> LinesOf(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    std::wistringstream in(text);
    for (std::wstring line; std::getline(in, line);)
    {
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The ELF Header's rows, copied, are readelf -h's lines.
TEST_F(ReadelfPages, ElfHeaderCopiesReadelfsLines)
{
    ASSERT_NO_FATAL_FAILURE(Open("prog.elf"));
    HWND list = Choose(ElfTable::Header, 2);
    ASSERT_NE(nullptr, list);
    const ReadelfReport report = ReadFixtureReadelf("prog.elf");
    const std::vector<std::wstring> lines = LinesOf(CopyAll(list));
    ASSERT_EQ(report.header.lines.size(), lines.size());
    std::map<std::string, int> seen;
    for (const std::wstring& line : lines)
    {
        const size_t tab = line.find(L'\t');
        ASSERT_NE(std::wstring::npos, tab) << Narrow(line);
        std::string field = Narrow(line.substr(0, tab));
        if (seen[field]++ != 0)
            field += "#2";
        const auto expected = report.header.lines.find(field);
        ASSERT_NE(report.header.lines.end(), expected) << field;
        EXPECT_EQ(expected->second, Narrow(line.substr(tab + 1))) << field;
    }
}

// The version definitions of a library, the groups of a C++ object and the
// attributes of an ARM program, copied, are the rows of the table the
// program shows them from.
TEST_F(ReadelfPages, VersionAndGroupPagesCopyTheirRows)
{
    struct Case
    {
        const char* fixture;
        ElfTable table;
        int columns;
    };
    const Case cases[] = {
        {"libversioned.so", ElfTable::VersionDefinitions, 4},
        {"groups.o", ElfTable::Groups, 4},
        {"arm-hard.elf", ElfTable::Attributes, 4},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.fixture);
        ASSERT_NO_FATAL_FAILURE(Open(test.fixture));
        HWND list = Choose(test.table, test.columns);
        ASSERT_NE(nullptr, list);
        const std::vector<uint8_t> bytes = ReadFileBytes(path);
        const CELF elf(bytes.data(), bytes.size());
        const std::unique_ptr<CTableModel> table = MakeTable(elf, test.table);
        std::vector<unsigned> rows;
        for (unsigned row = 0; row < table->GetRowCount(); ++row)
            rows.push_back(row);
        ASSERT_GT(rows.size(), 1u);
        EXPECT_EQ(CopiedText(*table, rows, false), CopyAll(list));
        TearDown();
        frame = nullptr;
    }
}

} // namespace
