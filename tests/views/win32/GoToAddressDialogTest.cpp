// The Go to Address dialog from the program's resources, driven with real
// keys under Wine: the line under the edit box read back after each key,
// Enter on an address that a row holds and on one that none holds, and Esc.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/common/WindowProbe.h"
#include "tests/views/win32/WindowTestSupport.h"
#include "views/win32/GoToAddressDialog.h"
#include "views/win32/ListResource.h"

namespace {

struct Entry
{
    const wchar_t* name;
    bool hasSpan;
    AddressSpan span;
};

// A name longer than the line has room for.
const std::wstring kLongName =
    L"std::vector<std::basic_string<char, std::char_traits<char>, std::allocator<char> >, "
    L"std::allocator<std::basic_string<char, std::char_traits<char>, "
    L"std::allocator<char> > > >::_M_realloc_insert(iterator, value_type&&)";

// Five rows; "marker" lies inside "buffer" and, holding one address, is the
// narrower; "unplaced" holds none. Two more with long names, in the model's
// order only.
const Entry kEntries[] = {
    {L"_start", true, {0x08048000, 0x20}},
    {L"main", true, {0x08048020, 0x40}},
    {L"buffer", true, {0x0804A000, 0x100}},
    {L"marker", true, {0x0804A010, 0}},
    {L"unplaced", false, {}},
    {L"Widget::area(int, int) const", true, {0x0804B000, 0x40}},
    {kLongName.c_str(), true, {0x0804C000, 0x10}},
};

class CAddressTable : public CTableModel
{
public:
    unsigned GetColumnCount() const override { return 1; }
    const wchar_t* GetColumnHeader(unsigned) const override { return L"Name"; }
    SortKind GetSortKind(unsigned) const override { return SortKind::Text; }
    unsigned GetRowCount() const override { return sizeof(kEntries) / sizeof(kEntries[0]); }
    void AppendCellText(unsigned row, unsigned, std::wstring& out) const override { out += kEntries[row].name; }
    uint64_t GetSortNumber(unsigned, unsigned) const override { return 0; }

    bool HasAddresses() const override { return true; }
    bool GetAddressSpan(unsigned row, AddressSpan& span) const override
    {
        if (!kEntries[row].hasSpan)
            return false;
        span = kEntries[row].span;
        return true;
    }
    std::wstring GetAddressName(unsigned row) const override { return kEntries[row].name; }
};

// One key typed (down, then up).
void Type(WORD key)
{
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = key;
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

// Keys typed in one go (or a text pasted with Ctrl+V), then the answer they
// must leave in the box under the edit box, whole. Letters are typed as
// their key codes and come out in lower case. A line longer than the box is
// wide is wrapped onto more lines of it.
struct Step
{
    std::vector<WORD> keys;
    std::wstring line;
    const wchar_t* paste = nullptr;
    bool wrapped = false;
};

bool Shows(const std::wstring& shown, const Step& step)
{
    return shown == step.line;
}

// Whether the box shows its text on more lines than the text has.
bool Wraps(HWND box, const std::wstring& text)
{
    const LRESULT lines = SendMessageW(box, EM_GETLINECOUNT, 0, 0);
    return lines > static_cast<LRESULT>(std::count(text.begin(), text.end(), L'\n') + 1);
}

std::vector<WORD> Keys(const char* text)
{
    std::vector<WORD> keys;
    for (const char* c = text; *c != '\0'; ++c)
        keys.push_back(static_cast<WORD>(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c));
    return keys;
}

struct Session
{
    const char* what;
    std::vector<unsigned> order; // row shown -> model row
    std::vector<Step> steps;
    WORD last; // VK_RETURN or VK_ESCAPE
    bool accepted;
    int row; // what row holds afterwards; it starts as -7
};

const std::vector<unsigned> kReversed = {4, 3, 2, 1, 0};

std::vector<Session> Sessions()
{
    const WORD back = VK_BACK;
    const WORD enter = VK_RETURN;
    return {
        {"digits typed one by one, then an offset",
         kReversed,
         {{Keys("8"), L"No row contains the address 0x00000008."},
          {Keys("048"), L"No row contains the address 0x00008048."},
          {Keys("020"), L"main"},
          {{back}, L"No row contains the address 0x00804802."},
          {Keys("5"), L"main + 0x5"},
          {Keys("0"), L"No row contains the address 0x80480250."},
          {{back}, L"main + 0x5"}},
         VK_RETURN,
         true,
         3},
        {"0x and lower case; the narrower span wins",
         kReversed,
         {{Keys("0x"), L"Not a hexadecimal address."},
          {Keys("804a00f"), L"buffer + 0xF"},
          {{back, '0'}, L"buffer"},
          {{back, back, '1', '0'}, L"marker"},
          {Keys("  "), L"marker"}},
         VK_RETURN,
         true,
         1},
        {"the model's order without an order",
         {},
         {{Keys("804801f"), L"_start + 0x1F"}, {{back, back, '2', '0'}, L"main"}},
         VK_RETURN,
         true,
         1},
        // Each Enter that finds nothing is followed by keys that the dialog
        // must still see.
        {"Enter finds nothing and the dialog stays",
         kReversed,
         {{Keys("80000a0"), L"No row contains the address 0x080000A0."},
          {{enter, back, back}, L"No row contains the address 0x00080000."},
          {Keys("g"), L"Not a hexadecimal address."},
          {{enter, back}, L"No row contains the address 0x00080000."},
          {{back, back, back, back}, L"No row contains the address 0x00000008."},
          {{back}, L""},
          {{enter, '8', '0', '4', '8', '0', '0', '0'}, L"_start"}},
         VK_RETURN,
         true,
         4},
        {"nine digits are too many",
         kReversed,
         {{Keys("008048000"), L"Not a hexadecimal address."}, {{VK_HOME, VK_DELETE}, L"_start"}},
         VK_RETURN,
         true,
         4},
        // The box held 32 characters once and cut this paste to 0x08049000.
        {"a paste of 22 blanks and nine digits is no address",
         {},
         {{{}, L"Not a hexadecimal address.", L"                      0x080490001"},
          {{VK_BACK}, L"No row contains the address 0x08049000."},
          {{VK_BACK, VK_BACK, VK_BACK, VK_BACK, 'C'}, L"No row contains the address 0x0000804C."},
          {Keys("000"), L"" + kLongName, nullptr, true},
          {{VK_BACK, 'F'}, kLongName + L" + 0xF", nullptr, true}},
         VK_ESCAPE,
         false,
         -7},
        {"a name and its offset shown whole",
         {},
         {{Keys("804b03f"), L"Widget::area(int, int) const + 0x3F"}},
         VK_RETURN,
         true,
         5},
        {"Esc on a found address changes nothing", kReversed, {{Keys("8048020"), L"main"}}, VK_ESCAPE, false, -7},
        {"Esc on text that is no address",
         kReversed,
         {{Keys("zz"), L"Not a hexadecimal address."}},
         VK_ESCAPE,
         false,
         -7},
    };
}

// What the watcher saw of one dialog.
struct Seen
{
    std::wstring caption;
    std::wstring initialLine;
    bool editFocused = false;
    std::vector<std::wstring> lines;
    std::vector<bool> wrapped;
    bool closed = false;
};

TEST(GoToAddressDialog, LineFollowsTheTypingAndEnterGoesOnlyToAFoundRow)
{
    const CAddressTable table;
    ViewsTest::CParentWindow owner(200, 100);
    for (const Session& session : Sessions())
    {
        SCOPED_TRACE(session.what);
        Seen seen;
        int row = -7;
        bool accepted = true;
        {
            TestSupport::CModalWatcher watcher(L"#32770", [&](HWND dialog) {
                HWND edit = GetDlgItem(dialog, IDC_GOTO_ADDRESS);
                HWND line = GetDlgItem(dialog, IDC_GOTO_RESULT);
                seen.caption = TestSupport::TextOf(dialog);
                seen.initialLine = TestSupport::TextOf(line);
                GUITHREADINFO focus = {};
                focus.cbSize = sizeof(focus);
                seen.editFocused = GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &focus) &&
                                   focus.hwndFocus == edit && edit != nullptr;
                for (const Step& step : session.steps)
                {
                    // Every step changes the text, so that a line left as it
                    // was is not taken for the answer.
                    const std::wstring before = TestSupport::TextOf(edit);
                    if (step.paste != nullptr && TestSupport::PutClipboardText(step.paste))
                        TestSupport::Press({VK_CONTROL, 'V'});
                    for (WORD key : step.keys)
                        Type(key);
                    TestSupport::WaitUntil(
                        [&] { return TestSupport::TextOf(edit) != before && Shows(TestSupport::TextOf(line), step); },
                        5000);
                    const std::wstring shown = TestSupport::TextOf(line);
                    seen.lines.push_back(Shows(shown, step) ? step.line : shown);
                    seen.wrapped.push_back(Wraps(line, shown));
                }
                Type(session.last);
                seen.closed = TestSupport::WaitUntil([&] { return !IsWindow(dialog); }, 5000);
                // A dialog that stays would hold the test up for good.
                if (!seen.closed)
                    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            });
            accepted = ShowGoToAddressDialog(owner.hwnd, table, session.order, nullptr, row);
            EXPECT_TRUE(watcher.Seen());
        }
        std::vector<std::wstring> expected;
        std::vector<bool> wrapped;
        for (const Step& step : session.steps)
        {
            expected.push_back(step.line);
            wrapped.push_back(step.wrapped);
        }
        EXPECT_EQ(seen.caption, L"Go to Address");
        EXPECT_EQ(seen.initialLine, L"");
        EXPECT_TRUE(seen.editFocused);
        EXPECT_EQ(seen.lines, expected);
        EXPECT_EQ(seen.wrapped, wrapped);
        EXPECT_TRUE(seen.closed);
        EXPECT_EQ(accepted, session.accepted);
        EXPECT_EQ(row, session.row);
    }
}

} // namespace
