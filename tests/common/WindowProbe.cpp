#include "tests/common/WindowProbe.h"

#include <cstring>

#include <algorithm>

namespace TestSupport {

// Converts by the ANSI code page in two passes: the first call has no output buffer and only
// returns the length, the second fills a string of that size. The source length is passed
// explicitly, so no terminator is counted or written.
std::wstring Widen(const std::string& text)
{
    // MultiByteToWideChar treats a source length of 0 as an error, so empty text is answered
    // before it.
    if (text.empty())
        return std::wstring();
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &result[0], length);
    return result;
}

// The reverse of Widen, in the same two passes. A character that the ANSI code page lacks comes
// out as the system's default character, as no other one is given.
std::string Narrow(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int length =
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &result[0], length, nullptr, nullptr);
    return result;
}

std::wstring WindowsPath(const std::string& path)
{
    std::wstring wide = Widen(path);
    for (wchar_t& c : wide)
        if (c == L'/')
            c = L'\\';
    return wide;
}

std::wstring TextOf(HWND window)
{
    DWORD_PTR length = 0;
    // The time limit keeps a hung window from blocking the test. A window that does not answer
    // gives the same empty text as one that has none.
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return std::wstring();
    // Room for the text, its terminator and one spare: a text of 5 characters gets a buffer of 7.
    // WM_GETTEXT counts the terminator in the size it is given.
    std::vector<wchar_t> buffer(length + 2, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                        5000, &copied);
    // Ends the text even if the window filled the whole buffer, so that building the string cannot
    // run past it. If nothing was copied, the zeros from the vector's construction give an empty
    // string.
    buffer.back() = L'\0';
    return std::wstring(buffer.data());
}

std::wstring ClassOf(HWND window)
{
    // Starts zeroed, so a failed call, as for a window destroyed meanwhile, gives an empty name.
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::vector<HWND> ChildrenOf(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

std::vector<HWND> ChildrenOf(HWND parent, const wchar_t* className)
{
    std::vector<HWND> matching;
    for (HWND child : ChildrenOf(parent))
    {
        // Compares without regard to case, as Windows does for class names. VisibleDescendant and
        // VisibleThreadDialogs compare exactly instead.
        if (lstrcmpiW(ClassOf(child).c_str(), className) == 0)
            matching.push_back(child);
    }
    return matching;
}

std::vector<HWND> ChildrenInPlaceOrder(HWND parent, const wchar_t* className)
{
    std::vector<HWND> found = ChildrenOf(parent, className);
    // Tops decide first and lefts only between equal tops: corners (left, top) of (200, 10), (10,
    // 40) and (10, 10) come out as (10, 10), (200, 10), (10, 40). A control one pixel higher goes
    // first whatever its left. The stable sort keeps the z-order of controls that share a corner.
    std::stable_sort(found.begin(), found.end(), [](HWND a, HWND b) {
        const RECT ra = RectInParent(a);
        const RECT rb = RectInParent(b);
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    return found;
}

bool ChildPlace::operator==(const ChildPlace& other) const
{
    return className == other.className && EqualRect(&rect, &other.rect) && visible == other.visible &&
           header == other.header && (!header || EqualRect(&headerRect, &other.headerRect));
}

std::vector<ChildPlace> ReadChildPlaces(HWND parent)
{
    std::vector<ChildPlace> places;
    for (HWND child : ChildrenOf(parent))
    {
        ChildPlace place = {};
        place.className = ClassOf(child);
        place.rect = RectInParent(child);
        place.visible = IsWindowVisible(child) != FALSE;
        if (lstrcmpiW(place.className.c_str(), WC_LISTVIEWW) == 0)
        {
            const HWND header = reinterpret_cast<HWND>(SendMessageW(child, LVM_GETHEADER, 0, 0));
            if (header != nullptr)
            {
                place.headerRect = RectInParent(header);
                place.header = IsWindowVisible(header) && place.headerRect.bottom > place.headerRect.top &&
                               place.headerRect.right > place.headerRect.left;
            }
        }
        places.push_back(place);
    }
    return places;
}

std::string DescribePlaces(const std::vector<ChildPlace>& places)
{
    std::string text;
    for (const ChildPlace& place : places)
    {
        const RECT& r = place.rect;
        text += Narrow(place.className) + " (" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
                std::to_string(r.right) + "," + std::to_string(r.bottom) + ")" + (place.visible ? "" : " hidden");
        if (place.header)
        {
            const RECT& h = place.headerRect;
            text += " header (" + std::to_string(h.left) + "," + std::to_string(h.top) + ")-(" +
                    std::to_string(h.right) + "," + std::to_string(h.bottom) + ")";
        }
        else if (lstrcmpiW(place.className.c_str(), WC_LISTVIEWW) == 0)
            text += " no header";
        text += "\n";
    }
    return text;
}

namespace {

// Callback for the three Enum functions used here. list is the address of the caller's vector,
// which outlives its use because those functions return only when the enumeration is over.
// Returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectWindow(HWND window, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

} // namespace

std::vector<HWND> DescendantsOf(HWND parent)
{
    std::vector<HWND> all;
    // EnumChildWindows goes down into the children of children itself, so no recursion is needed.
    EnumChildWindows(parent, &CollectWindow, reinterpret_cast<LPARAM>(&all));
    return all;
}

HWND VisibleDescendant(HWND root, const wchar_t* className)
{
    for (HWND child : DescendantsOf(root))
        if (ClassOf(child) == className && IsWindowVisible(child))
            return child;
    return nullptr;
}

std::vector<HWND> TopLevelWindows(DWORD processId, const wchar_t* className)
{
    std::vector<HWND> all;
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&all));
    std::vector<HWND> matching;
    for (HWND window : all)
    {
        // Stays 0 for a window destroyed since the enumeration, which then matches no real process
        // ID.
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != processId)
            continue;
        if (className != nullptr && lstrcmpiW(ClassOf(window).c_str(), className) != 0)
            continue;
        matching.push_back(window);
    }
    return matching;
}

std::vector<HWND> VisibleDialogs(DWORD processId)
{
    std::vector<HWND> visible;
    for (HWND window : TopLevelWindows(processId, L"#32770"))
    {
        if (IsWindowVisible(window))
            visible.push_back(window);
    }
    return visible;
}

// Asks for the windows of one thread directly, so CModalWatcher does not pick up a dialog that
// another thread of the process has opened.
std::vector<HWND> VisibleThreadDialogs(DWORD threadId)
{
    std::vector<HWND> all;
    EnumThreadWindows(threadId, &CollectWindow, reinterpret_cast<LPARAM>(&all));
    std::vector<HWND> visible;
    for (HWND window : all)
    {
        if (ClassOf(window) == L"#32770" && IsWindowVisible(window))
            visible.push_back(window);
    }
    return visible;
}

// Tests the condition before the clock, so found runs at least once even with a limit of 0. The
// limit is only looked at between polls: a slow found is not interrupted, and the call can last
// longer than milliseconds.
bool WaitUntil(const std::function<bool()>& found, DWORD milliseconds)
{
    DWORD start = GetTickCount();
    for (;;)
    {
        // Windows of the calling thread need their messages dispatched to make progress and to
        // answer other threads; a condition that depends on them might not come true without this.
        PumpMessages();
        if (found())
            return true;
        // The unsigned subtraction stays right when the tick count wraps after about 49.7 days:
        // from 0xFFFFFFF0 to 0x10 it gives 0x20, that is 32 ms.
        if (GetTickCount() - start > milliseconds)
            return false;
        Sleep(50);
    }
}

HWND FocusOf(DWORD threadId)
{
    GUITHREADINFO info = {};
    // GetGUIThreadInfo fails unless the structure's size is filled in first.
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(threadId, &info) ? info.hwndFocus : nullptr;
}

HWND WaitForFrameWithTree(DWORD processId, HWND* tree)
{
    HWND frame = nullptr;
    HWND shown = nullptr;
    // Looks the frame up anew at each poll, since it may not exist yet at the first ones. The tree
    // is searched for only once the frame is visible.
    const bool found = WaitUntil([&] {
        const std::vector<HWND> frames = TopLevelWindows(processId, L"ZentrelFrame");
        frame = frames.empty() ? nullptr : frames.front();
        return frame != nullptr && IsWindowVisible(frame) &&
               (shown = VisibleDescendant(frame, L"SysTreeView32")) != nullptr;
    });
    // Both results hang on found and not on the handles: after a wait that ran out, frame can
    // still hold a window that never showed a tree.
    if (tree != nullptr)
        *tree = found ? shown : nullptr;
    return found ? frame : nullptr;
}

bool ModalWindowIsSetUp(HWND window)
{
    if (ClassOf(window) == L"#32768")
    {
        HMENU menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
        // GetMenuItemCount gives -1 on failure, so the comparison turns down a failed call as well
        // as a menu that is still empty.
        return menu != nullptr && GetMenuItemCount(menu) > 0;
    }
    // One control with text is enough. A dialog whose controls all lack text does not pass, so a
    // caller that waits for it uses up its whole time.
    for (HWND child : DescendantsOf(window))
    {
        if (!TextOf(child).empty())
            return true;
    }
    return false;
}

// The watched thread is the one that runs this constructor, so create the watcher on the thread
// that will open the modal window. m_thread is declared last and therefore initialised last: Watch
// starts when the other members, the two flags included, are ready.
CModalWatcher::CModalWatcher(const wchar_t* className, std::function<void(HWND)> act, Check ready, Windows which)
    : m_threadId(GetCurrentThreadId())
    , m_className(className)
    , m_act(std::move(act))
    , m_ready(std::move(ready))
    , m_which(which)
    , m_thread([this] { Watch(); })
{
}

CModalWatcher::~CModalWatcher()
{
    // The flag has to be set before the join, or a watcher that finds no window would loop for
    // ever. The join lets a readiness wait or an act in progress run to its end, and dispatches no
    // messages meanwhile, so act must not depend on this thread at that point.
    m_stop = true;
    m_thread.join();
}

HWND CModalWatcher::Find() const
{
    // Dialogs are looked for among the watched thread's windows. Another class goes through
    // FindWindowW, which searches the top-level windows of the whole desktop without regard to
    // thread, and the one window it gives is then tested for visibility.
    if (m_className == L"#32770")
    {
        const std::vector<HWND> dialogs = VisibleThreadDialogs(m_threadId);
        return dialogs.empty() ? nullptr : dialogs.front();
    }
    HWND window = FindWindowW(m_className.c_str(), nullptr);
    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

void CModalWatcher::Watch()
{
    while (!m_stop)
    {
        if (HWND window = Find())
        {
            WaitUntil([&] { return m_ready(window); }, 10000);
            // Set before act runs: when act ends the window, the test's thread may go on and ask
            // Seen() before act has returned.
            m_seen = true;
            m_act(window);
            if (m_which == Windows::First)
                return;
            // Without this wait, a window still on screen for a moment after act would be found
            // again and handed to act a second time.
            while (!m_stop && IsWindow(window) && IsWindowVisible(window))
                Sleep(10);
            continue;
        }
        // Often enough that a test that shows many boxes is not slowed.
        Sleep(5);
    }
}

// The record and its buffer are addresses of this process, so the tree must belong to it too;
// RemoteTreeItemText is for the others. The zeroed buffer gives empty text when the message fails.
std::wstring TreeItemText(HWND tree, HTREEITEM item)
{
    wchar_t text[1024] = {};
    TVITEMW record = {};
    record.mask = TVIF_TEXT | TVIF_HANDLE;
    record.hItem = item;
    record.pszText = text;
    record.cchTextMax = 1024;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record));
    return text;
}

namespace {

// Reads one item and, by calling itself for each child, the whole branch below it. TVGN_CHILD and
// TVGN_NEXT follow the tree's structure and not what is on screen, so collapsed items are read as
// well.
TreeItem ReadItem(HWND tree, HTREEITEM handle)
{
    TVITEMW item = {};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = handle;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));

    TreeItem result;
    result.handle = handle;
    result.text = TreeItemText(tree, handle);
    // Takes the item's lParam as a window handle, which makes sense only for a tree that stores
    // its page windows there.
    result.page = reinterpret_cast<HWND>(item.lParam);
    HTREEITEM child =
        reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(handle)));
    for (; child != nullptr; child = reinterpret_cast<HTREEITEM>(
                                 SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child))))
        result.children.push_back(ReadItem(tree, child));
    return result;
}

} // namespace

// The result is a snapshot: it does not follow later changes, and its handles are good only while
// the tree keeps those items.
std::vector<TreeItem> ReadTree(HWND tree)
{
    std::vector<TreeItem> items;
    HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    for (; item != nullptr; item = reinterpret_cast<HTREEITEM>(
                                SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
        items.push_back(ReadItem(tree, item));
    return items;
}

std::vector<std::wstring> TextsOf(const std::vector<TreeItem>& items)
{
    std::vector<std::wstring> texts;
    for (const TreeItem& item : items)
        texts.push_back(item.text);
    return texts;
}

// Looks at the given vector only; pass an item's children to search one level down. The result
// points into items, so keep that vector alive and unchanged while it is used.
const TreeItem* FindItem(const std::vector<TreeItem>& items, const std::wstring& text)
{
    for (const TreeItem& item : items)
    {
        if (item.text == text)
            return &item;
    }
    return nullptr;
}

// A chord of VK_CONTROL and 'C' becomes four events: Ctrl down, C down, C up, Ctrl up. They go out
// in one SendInput call, so that no other input comes between them.
void Press(const std::vector<WORD>& chord)
{
    std::vector<INPUT> inputs;
    for (WORD key : chord)
    {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
    }
    for (auto key = chord.rbegin(); key != chord.rend(); ++key)
    {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *key;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void TypeText(const std::wstring& text)
{
    std::vector<INPUT> inputs;
    for (wchar_t c : text)
    {
        for (DWORD up : {DWORD(0), DWORD(KEYEVENTF_KEYUP)})
        {
            INPUT input = {};
            input.type = INPUT_KEYBOARD;
            // With KEYEVENTF_UNICODE the character travels in wScan and wVk stays 0, so the
            // keyboard layout plays no part. A character outside the basic plane is sent as its
            // two surrogates, one after the other.
            input.ki.wScan = c;
            input.ki.dwFlags = KEYEVENTF_UNICODE | up;
            inputs.push_back(input);
        }
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void ClickAt(POINT screen, bool right)
{
    // The events below carry no position and act where the cursor is, so the cursor has to be
    // moved first.
    SetCursorPos(screen.x, screen.y);
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    inputs[1].type = INPUT_MOUSE;
    inputs[1].mi.dwFlags = right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(2, inputs, sizeof(INPUT));
}

// The process handle is kept but not closed here, so the caller must hold it open until this
// object is gone. A failed allocation leaves m_address null, and Write and Read then return false.
CRemoteMemory::CRemoteMemory(HANDLE process, size_t bytes)
    : m_process(process)
    , m_address(VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))
{
}

CRemoteMemory::~CRemoteMemory()
{
    if (m_address != nullptr)
        VirtualFreeEx(m_process, m_address, 0, MEM_RELEASE);
}

// offset counts bytes from the start of the block. The block's size is not kept, so the caller
// must see that offset + bytes stays within it. A partial transfer counts as a failure, in Read
// too.
bool CRemoteMemory::Write(const void* data, size_t bytes, size_t offset)
{
    SIZE_T written = 0;
    return m_address != nullptr &&
           WriteProcessMemory(m_process, static_cast<char*>(m_address) + offset, data, bytes, &written) &&
           written == bytes;
}

bool CRemoteMemory::Read(void* data, size_t bytes, size_t offset) const
{
    SIZE_T read = 0;
    return m_address != nullptr &&
           ReadProcessMemory(m_process, static_cast<const char*>(m_address) + offset, data, bytes, &read) &&
           read == bytes;
}

namespace {

constexpr int kRemoteTextChars = 1024;
constexpr UINT kRemoteAnswerMs = 20000;

// A cell's text read through memory that holds an LVITEMW and its buffer.
std::wstring ReadCell(CRemoteMemory& memory, HWND list, int item, int subItem)
{
    LVITEMW cell = LVITEMW();
    cell.iSubItem = subItem;
    // The buffer lies right behind the structure in the block, and pszText must be its address in
    // the list's process, not in this one. The structure is copied as raw bytes, so both processes
    // need the same layout of LVITEMW and thus the same pointer size.
    cell.pszText = reinterpret_cast<wchar_t*>(memory.Address() + sizeof(LVITEMW));
    cell.cchTextMax = kRemoteTextChars;
    // Written into the buffer before each request, because RemoteListColumn uses one block for row
    // after row: a cell for which the list writes nothing would otherwise show the previous row's
    // text.
    const wchar_t none = L'\0';
    DWORD_PTR length = 0;
    if (!memory.Write(&cell, sizeof(cell)) || !memory.Write(&none, sizeof(none), sizeof(LVITEMW)) ||
        !SendMessageTimeoutW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), memory.Address(), SMTO_ABORTIFHUNG,
                             kRemoteAnswerMs, &length))
        return std::wstring();
    std::wstring text(kRemoteTextChars, L'\0');
    if (!memory.Read(&text[0], kRemoteTextChars * sizeof(wchar_t), sizeof(LVITEMW)))
        return std::wstring();
    // The whole buffer was read, so the text is cut at its first terminator: "abc" leaves 3
    // characters. Without a terminator find gives npos, and the minimum makes that 1023.
    text.resize(std::min<size_t>(text.find(L'\0'), static_cast<size_t>(kRemoteTextChars - 1)));
    return text;
}

} // namespace

std::wstring RemoteListCellText(HANDLE process, HWND list, int item, int subItem)
{
    CRemoteMemory memory(process, sizeof(LVITEMW) + kRemoteTextChars * sizeof(wchar_t));
    return ReadCell(memory, list, item, subItem);
}

std::vector<std::wstring> RemoteListColumn(HANDLE process, HWND list, int subItem, int first, int count)
{
    CRemoteMemory memory(process, sizeof(LVITEMW) + kRemoteTextChars * sizeof(wchar_t));
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    std::vector<std::wstring> texts;
    // With first 2 and count 3, a list of 10 rows gives rows 2, 3 and 4, and a list of 4 rows
    // gives 2 and 3. Comparing the difference avoids first + count, which could overflow for a
    // large count.
    for (int row = first; row < rows && row - first < count; ++row)
        texts.push_back(ReadCell(memory, list, row, subItem));
    return texts;
}

int RemoteHeaderFormat(HANDLE process, HWND header, int index)
{
    CRemoteMemory memory(process, sizeof(HDITEMW));
    HDITEMW item = HDITEMW();
    item.mask = HDI_FORMAT;
    DWORD_PTR answer = 0;
    // Stops at the first step that fails. A successful send only means that the header replied; an
    // answer of 0 is its refusal, as for an index that does not exist.
    if (!memory.Write(&item, sizeof(item)) ||
        !SendMessageTimeoutW(header, HDM_GETITEMW, static_cast<WPARAM>(index), memory.Address(), SMTO_ABORTIFHUNG,
                             kRemoteAnswerMs, &answer) ||
        answer == 0 || !memory.Read(&item, sizeof(item)))
        return -1;
    return item.fmt;
}

std::wstring RemoteTreeItemText(HANDLE process, HWND tree, HTREEITEM item)
{
    // New pages from VirtualAllocEx are zeroed and this block serves one item only, so the text
    // buffer needs no clearing as in ReadCell.
    CRemoteMemory memory(process, sizeof(TVITEMW) + kRemoteTextChars * sizeof(wchar_t));
    TVITEMW entry = TVITEMW();
    entry.mask = TVIF_TEXT;
    entry.hItem = item;
    entry.pszText = reinterpret_cast<wchar_t*>(memory.Address() + sizeof(TVITEMW));
    entry.cchTextMax = kRemoteTextChars;
    DWORD_PTR answer = 0;
    std::wstring text(kRemoteTextChars, L'\0');
    if (!memory.Write(&entry, sizeof(entry)) ||
        !SendMessageTimeoutW(tree, TVM_GETITEMW, 0, memory.Address(), SMTO_ABORTIFHUNG, kRemoteAnswerMs, &answer) ||
        answer == 0 || !memory.Read(&text[0], kRemoteTextChars * sizeof(wchar_t), sizeof(TVITEMW)))
        return std::wstring();
    text.resize(std::min<size_t>(text.find(L'\0'), static_cast<size_t>(kRemoteTextChars - 1)));
    return text;
}

HTREEITEM RemoteTopLevelItem(HANDLE process, HWND tree, const std::wstring& text)
{
    // TVM_GETNEXTITEM takes and returns item handles as plain values, so it works across processes
    // without remote memory; only the texts need that.
    HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    while (item != nullptr && RemoteTreeItemText(process, tree, item) != text)
        item =
            reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
    return item;
}

RECT RemoteListRowRect(HANDLE process, HWND list, int item)
{
    CRemoteMemory memory(process, sizeof(RECT));
    // LVM_GETITEMRECT reads from the left field which rectangle is wanted and then overwrites the
    // structure with the result.
    RECT rect = {LVIR_BOUNDS, 0, 0, 0};
    DWORD_PTR answer = 0;
    if (!memory.Write(&rect, sizeof(rect)) ||
        !SendMessageTimeoutW(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), memory.Address(), SMTO_ABORTIFHUNG,
                             kRemoteAnswerMs, &answer) ||
        answer == 0 || !memory.Read(&rect, sizeof(rect)))
        return RECT{0, 0, 0, 0};
    // A RECT lies in memory like two points, (left, top) and (right, bottom), so both corners are
    // converted in one call.
    MapWindowPoints(list, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::wstring ReadClipboardText()
{
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return L"<clipboard busy>";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
    {
        if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(data)))
        {
            // The data belongs to the clipboard, so it is copied while locked and before the
            // clipboard is closed, and its handle is not freed.
            text = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

bool PutClipboardText(const std::wstring& text)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    // Counts the terminator, which CF_UNICODETEXT requires: "abc" takes 8 bytes.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    // From here on the system owns the memory, so it is not freed. The clipboard requires it to be
    // allocated as movable.
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
    return true;
}

HWND WaitForModalOf(DWORD processId, const wchar_t* className, DWORD milliseconds)
{
    HWND found = nullptr;
    const bool menu = std::wstring(className) == L"#32768";
    WaitUntil(
        [&] {
            // The loop does not stop at a match, so among several windows that qualify in one poll
            // the last one enumerated is returned.
            for (HWND window : TopLevelWindows(processId, className))
            {
                if (IsWindowVisible(window) && (menu || ModalWindowIsSetUp(window)))
                    found = window;
            }
            return found != nullptr;
        },
        milliseconds);
    return found;
}

bool WaitForNoModalOf(DWORD processId, DWORD milliseconds)
{
    return WaitUntil(
        [&] {
            for (const wchar_t* className : {L"#32770", L"#32768"})
            {
                for (HWND window : TopLevelWindows(processId, className))
                {
                    // This return leaves only the poll, and WaitUntil then tries again. Dialogs
                    // and menus must both be gone within the same poll.
                    if (IsWindowVisible(window))
                        return false;
                }
            }
            return true;
        },
        milliseconds);
}

} // namespace TestSupport
