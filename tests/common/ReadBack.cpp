/*
 * Opens a file in the program's own frame window, inside the test process, and reads back what the
 * controls show. Inspect loads the path, takes the error texts that RecordAndClose left in g_boxes
 * during the load, then selects tree items in turn and reads the pages visible for each. Format
 * writes the result as lines of text. Apart from that, a watchdog thread ends the whole process
 * when an armed interval runs out before the next call to arm or disarm it.
 */
#include "tests/common/ReadBack.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <mutex>

#include <commctrl.h>

#include "app/ZentrelFrame.h"
#include "tests/common/Win32Support.h"
#include "tests/common/WindowProbe.h"
#include "views/win32/MemoryView.h"

namespace Proof {

namespace {

// ---- error boxes ---------------------------------------------------------

using TestSupport::ChildrenOf;
using TestSupport::ClassOf;
using TestSupport::PumpMessages;
using TestSupport::TextOf;

// Ignores case, as Windows does when it looks up a window class by name.
bool IsClass(HWND window, const wchar_t* name)
{
    return _wcsicmp(ClassOf(window).c_str(), name) == 0;
}

// The frame's error box is modal: its loop runs inside Load. The watcher
// records the text of each box and ends it.
std::mutex g_boxLock;
// Guarded by g_boxLock. Inspect empties it before each load, so a text belongs to the load that
// raised it.
std::vector<std::wstring> g_boxes;

// Joins the box's non-empty static texts with line breaks: "A", "" and "B" give "A\nB". A static
// without text, such as an icon, adds no empty line.
void RecordAndClose(HWND box)
{
    std::wstring text;
    for (HWND child : ChildrenOf(box, L"Static"))
    {
        const std::wstring part = TextOf(child);
        if (!part.empty())
            text += (text.empty() ? L"" : L"\n") + part;
    }
    {
        std::lock_guard<std::mutex> lock(g_boxLock);
        g_boxes.push_back(text);
    }
    // Posted, so that this call does not wait for the box to close; the box's own loop takes the
    // IDOK. The lock is already released here.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

// ---- watchdog ------------------------------------------------------------

HANDLE g_watchEvent = nullptr;
// Non-null also tells that g_watchLock and g_watchEvent exist: ArmWatchdog makes all three on its
// first call, and DisarmWatchdog checks this before it enters the lock.
HANDLE g_watchThread = nullptr;
std::string g_watchLabel;
DWORD g_watchMilliseconds = 0;
// Guards the label, the interval and the armed flag, which the arming thread writes and Watch
// reads.
CRITICAL_SECTION g_watchLock;
bool g_watchArmed = false;

// Each signal of the event ends the current wait and sends the loop round to read the settings
// afresh. Arming again therefore starts a full new interval, and disarming turns the wait into an
// endless one, which cannot time out.
DWORD WINAPI Watch(void*)
{
    for (;;)
    {
        EnterCriticalSection(&g_watchLock);
        const bool armed = g_watchArmed;
        const DWORD wait = armed ? g_watchMilliseconds : INFINITE;
        LeaveCriticalSection(&g_watchLock);
        if (WaitForSingleObject(g_watchEvent, wait) == WAIT_TIMEOUT)
        {
            // Not left again: the label stays as it is until the process ends.
            EnterCriticalSection(&g_watchLock);
            const std::string line = "TIMEOUT " + g_watchLabel + "\n";
            DWORD written = 0;
            // WriteFile goes past the C runtime's buffer, so text still held there is written
            // first and the TIMEOUT line comes after it.
            fflush(stdout);
            WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            // Ends all threads at once with exit code 3. An ordinary exit would run handlers and
            // destructors, which could wait for the very thread that hangs.
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }
}

// ---- reading the document ------------------------------------------------

HWND FindChildOfClass(HWND parent, const wchar_t* className)
{
    for (HWND child : ChildrenOf(parent))
        if (IsClass(child, className))
            return child;
    return nullptr;
}

// Reads the window's own style bit. IsWindowVisible would also demand that every parent be
// visible.
bool HasVisibleStyle(HWND window)
{
    return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

struct TreeItem
{
    HTREEITEM handle;
    int depth;
    unsigned sibling; // index among its siblings
    unsigned siblings;
};

// Lists the tree in display order, each parent ahead of its children. A level is gathered whole
// before its items are added, because each item records how many siblings there are. Roots A and
// B, with A1 under A, give A (depth 0, 0 of 2), A1 (depth 1, 0 of 1), B (depth 0, 1 of 2).
void CollectItems(HWND tree, HTREEITEM first, int depth, std::vector<TreeItem>& items)
{
    std::vector<HTREEITEM> level;
    for (HTREEITEM item = first; item; item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT,
                                                                                       reinterpret_cast<LPARAM>(item))))
        level.push_back(item);
    for (unsigned i = 0; i < level.size(); ++i)
    {
        items.push_back({level[i], depth, i, static_cast<unsigned>(level.size())});
        const HTREEITEM child = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(level[i])));
        if (child)
            CollectItems(tree, child, depth + 1, items);
    }
}

// The bytes the hex view was handed: it draws exactly these.
void ReadHexView(HWND window, ItemView& view)
{
    view.hasHex = true;
    auto* object = static_cast<Framework::Win32::CWindow*>(GetPropW(window, L"CWindow::this"));
    // The cast of a null pointer gives null, so a window without the property also ends here, with
    // hasHex set and the size and bytes left as they were.
    auto* memory = dynamic_cast<CMemoryViewPtr*>(object);
    if (!memory)
        return;
    view.hexSize = memory->GetDataSize();
    // With a size of 0 there is no last byte, and hexSize - 1 would wrap.
    if (view.hexSize != 0 && memory->GetData() != nullptr)
    {
        view.firstByte = memory->GetData()[0];
        view.lastByte = memory->GetData()[view.hexSize - 1];
    }
}

// rowLimit non-zero: only the first and last rowLimit rows.
bool IsTablePage(HWND page)
{
    // The memory map's lists are as long as the file's tables.
    return ClassOf(page) == L"CTablePage" || ClassOf(page) == L"CMemoryMapPage";
}

void ReadList(HWND list, ItemView& view, unsigned rowLimit)
{
    const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    // One buffer serves all headers and cells; a text that does not fit is cut to its size.
    std::wstring buffer(4096, L'\0');
    for (int c = 0; c < columns; ++c)
    {
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT;
        column.pszText = &buffer[0];
        column.cchTextMax = static_cast<int>(buffer.size());
        // Emptied each time, so a message that fails yields an empty header and not the previous
        // column's text.
        buffer[0] = 0;
        SendMessageW(list, LVM_GETCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
        view.columns.push_back(std::wstring(buffer.c_str()));
    }
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    view.listRows = rows;
    // A list of a hundred million rows: room for those read alone.
    const bool bounded = rowLimit != 0 && static_cast<unsigned>(rows) > 2 * rowLimit;
    view.rows.reserve(bounded ? 2 * rowLimit : static_cast<std::size_t>(std::max(rows, 0)));
    for (int r = 0; r < rows; ++r)
    {
        // Jumps from the first run to the last. With 1,000 rows and a limit of 32, r goes from 0
        // to 31 and then from 968 to 999. The target is above rowLimit whenever bounded holds, so
        // the jump happens once.
        if (bounded && static_cast<unsigned>(r) == rowLimit)
            r = rows - static_cast<int>(rowLimit);
        // Keeps the row's place in the list, which its place in view.rows no longer tells after a
        // jump.
        view.rowIndices.push_back(r);
        std::vector<std::wstring> cells;
        for (int c = 0; c < columns; ++c)
        {
            LVITEMW cell = {};
            cell.iSubItem = c;
            cell.pszText = &buffer[0];
            cell.cchTextMax = static_cast<int>(buffer.size());
            buffer[0] = 0;
            // The message returns the text's length, which cuts the shared buffer to this cell.
            const LRESULT length = SendMessageW(list, LVM_GETITEMTEXTW, r, reinterpret_cast<LPARAM>(&cell));
            cells.push_back(buffer.substr(0, static_cast<std::size_t>(std::max<LRESULT>(0, length))));
        }
        view.rows.push_back(std::move(cells));
    }
}

// A table page's list may have millions of rows, its texts made as they are
// asked for: with selectLimit non-zero only its first and last rows are read.
void ReadPage(HWND page, ItemView& view, unsigned selectLimit)
{
    struct Control
    {
        HWND window;
        RECT rect;
    };
    std::vector<Control> edits, labels;
    for (HWND child : ChildrenOf(page))
    {
        Control control = {child, {}};
        // Screen coordinates, so the boxes and labels can be compared with one another.
        GetWindowRect(child, &control.rect);
        // The static of a CTablePage is tested before the general case, so it becomes rowsLine and
        // never a label. A selectLimit of 2 reads the first and last 32 rows of a table page's
        // list; lists on other pages are read whole.
        if (IsClass(child, L"Edit"))
            edits.push_back(control);
        else if (IsClass(child, L"Static") && ClassOf(page) == L"CTablePage")
            view.rowsLine = TextOf(child);
        else if (IsClass(child, L"Static"))
            labels.push_back(control);
        else if (IsClass(child, L"CMemoryView"))
            ReadHexView(child, view);
        else if (IsClass(child, WC_LISTVIEWW))
            ReadList(child, view, IsTablePage(page) ? selectLimit * 16 : 0);
    }
    // Puts the fields in reading order, top to bottom and then left to right, whatever order the
    // child windows come in.
    std::sort(edits.begin(), edits.end(), [](const Control& a, const Control& b) {
        return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
    });
    // A box's label is the label left of it that shares most of its height.
    for (const Control& edit : edits)
    {
        const Control* best = nullptr;
        long bestOverlap = 0;
        for (const Control& label : labels)
        {
            // An edit from 10 to 30 and a label from 12 to 28 overlap by 16. A label from 40 to 56
            // gives -10, which never beats the starting 0, so an edit with no label beside it gets
            // an empty one.
            const long overlap =
                std::min(edit.rect.bottom, label.rect.bottom) - std::max(edit.rect.top, label.rect.top);
            if (label.rect.right <= edit.rect.left && overlap > bestOverlap)
            {
                best = &label;
                bestOverlap = overlap;
            }
        }
        view.fields.push_back({best ? TextOf(best->window) : std::wstring(), TextOf(edit.window)});
    }
}

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

} // namespace

void ArmWatchdog(const std::string& label, unsigned seconds)
{
    if (!g_watchThread)
    {
        // The lock and the event must exist before the thread starts, as it uses both at once.
        InitializeCriticalSection(&g_watchLock);
        // Auto-reset: one signal wakes Watch once, and a signal set while Watch is not waiting is
        // kept for its next wait.
        g_watchEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        g_watchThread = CreateThread(nullptr, 0, &Watch, nullptr, 0, nullptr);
    }
    EnterCriticalSection(&g_watchLock);
    g_watchLabel = label;
    g_watchMilliseconds = seconds * 1000;
    g_watchArmed = true;
    LeaveCriticalSection(&g_watchLock);
    // Signalled after the new settings are in place, so that Watch wakes to read them and not the
    // old ones.
    SetEvent(g_watchEvent);
}

void DisarmWatchdog()
{
    if (!g_watchThread)
        return;
    EnterCriticalSection(&g_watchLock);
    g_watchArmed = false;
    LeaveCriticalSection(&g_watchLock);
    SetEvent(g_watchEvent);
}

CInspector::CInspector()
{
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    // The watcher is made before the frame and released after it, so that a box raised while the
    // frame is set up or torn down is also answered.
    m_boxes.reset(new TestSupport::CModalWatcher(L"#32770", &RecordAndClose, TestSupport::ModalWindowIsSetUp,
                                                 TestSupport::CModalWatcher::Windows::Each));
    m_frame.reset(new CZentrelFrame(std::string()));
    m_frame->Center(nullptr);
    m_frame->Show(SW_SHOW);
    PumpMessages();
}

CInspector::~CInspector()
{
    // The window may already be gone, so Destroy is called only while its handle is valid.
    if (m_frame && IsWindow(m_frame->hwnd))
        m_frame->Destroy();
    m_frame.reset();
    m_boxes.reset();
}

// Goes through the frame's MDI client to its first OptionWindow with the visible style; null means
// that no document is shown.
HWND CInspector::FindDocument() const
{
    const HWND client = FindChildOfClass(m_frame->hwnd, L"MDIClient");
    if (!client)
        return nullptr;
    for (HWND child : ChildrenOf(client))
        if (IsClass(child, L"OptionWindow") && HasVisibleStyle(child))
            return child;
    return nullptr;
}

Inspection CInspector::Inspect(const std::string& path, unsigned selectLimit)
{
    Inspection result;
    result.path = path;
    {
        std::lock_guard<std::mutex> lock(g_boxLock);
        g_boxes.clear();
    }

    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    // A modal error box runs its loop in this call, so loadSeconds includes the time until the box
    // is closed.
    m_frame->Load(path);
    QueryPerformanceCounter(&end);
    result.loadSeconds = Seconds(start, end);
    PumpMessages();
    {
        std::lock_guard<std::mutex> lock(g_boxLock);
        for (const std::wstring& box : g_boxes)
            result.error += (result.error.empty() ? L"" : L"\n") + box;
    }

    const HWND document = FindDocument();
    result.opened = document != nullptr;
    if (!document)
        return result;
    result.caption = TextOf(document);
    const HWND tree = FindChildOfClass(document, WC_TREEVIEWW);
    const HWND pageArea = FindChildOfClass(document, L"Static");
    // Without a tree or a page area the result still counts as opened, with its caption but no
    // items.
    if (!tree || !pageArea)
        return result;

    std::vector<TreeItem> items;
    // The whole tree is listed before the first selection, which gives each item's sibling count
    // to the choice below.
    CollectItems(tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0, items);
    for (const TreeItem& item : items)
    {
        ItemView view;
        view.depth = item.depth;
        view.text = TestSupport::TreeItemText(tree, item.handle);
        // Roots are always selected. With a selectLimit of 2 and ten siblings, 0 and 1 pass the
        // first test, and 8 and 9 the second (8 + 2 >= 10); 0 as the limit selects everything.
        const bool select = selectLimit == 0 || item.depth == 0 || item.sibling < selectLimit ||
                            item.sibling + selectLimit >= item.siblings;
        // A skipped item keeps its depth and text in the result, so the tree's outline stays
        // complete.
        if (!select)
        {
            ++result.skippedItems;
            result.items.push_back(std::move(view));
            continue;
        }
        // Sent and not posted: the selection is made, and its notifications to the parent handled,
        // before the pages are looked at.
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item.handle));
        for (HWND page : ChildrenOf(pageArea))
        {
            if (!HasVisibleStyle(page))
                continue;
            // Two visible pages show up as "A+B", and what is read from both goes into the one
            // view.
            if (!view.page.empty())
                view.page += L"+";
            view.page += ClassOf(page);
            ReadPage(page, view, selectLimit);
        }
        result.items.push_back(std::move(view));
    }
    PumpMessages();
    return result;
}

std::string Escape(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
    {
        char code[16];
        if (c >= 0x20 && c < 0x7F && c != L'\\')
            out += static_cast<char>(c);
        else if (static_cast<unsigned>(c) <= 0xFF)
            std::snprintf(code, sizeof(code), "\\x%02X", static_cast<unsigned>(c)), out += code;
        else
            std::snprintf(code, sizeof(code), "\\u%04X", static_cast<unsigned>(c)), out += code;
    }
    return out;
}

// Each record is one line that opens with its kind, and END closes the file's block even when
// nothing opened. The path is written unescaped.
std::string Format(const Inspection& inspection)
{
    std::string out = "FILE " + inspection.path + "\n";
    if (!inspection.error.empty())
        out += "ERROR " + Escape(inspection.error) + "\n";
    if (!inspection.opened)
        return out + "END\n";
    out += "CAPTION " + Escape(inspection.caption) + "\n";
    for (const ItemView& item : inspection.items)
    {
        out += "ITEM " + std::to_string(item.depth) + " " + Escape(item.text) + "\n";
        if (!item.page.empty())
            out += "PAGE " + Escape(item.page) + "\n";
        for (const Field& field : item.fields)
            out += "FIELD " + Escape(field.label) + "\t" + Escape(field.value) + "\n";
        if (item.hasHex)
        {
            char hex[64];
            // An empty view has no first or last byte, so dashes hold their places.
            if (item.hexSize == 0)
                std::snprintf(hex, sizeof(hex), "HEX 0 - -\n");
            else
                std::snprintf(hex, sizeof(hex), "HEX %u %02X %02X\n", static_cast<unsigned>(item.hexSize),
                              static_cast<unsigned>(item.firstByte), static_cast<unsigned>(item.lastByte));
            out += hex;
        }
        if (!item.columns.empty())
        {
            out += "COLUMNS";
            for (std::size_t c = 0; c < item.columns.size(); ++c)
                out += (c ? "\t" : " ") + Escape(item.columns[c]);
            out += "\n";
        }
        // A space comes before the first cell and a tab before each later one: cells "a" and "b"
        // give "ROW a\tb".
        for (const auto& row : item.rows)
        {
            out += "ROW";
            for (std::size_t c = 0; c < row.size(); ++c)
                out += (c ? "\t" : " ") + Escape(row[c]);
            out += "\n";
        }
    }
    return out + "END\n";
}

} // namespace Proof
