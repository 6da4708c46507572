/*
 * Builds child windows for tests inside one shared host window, reads list headers back, and keeps
 * ELF bytes together with their parsed object. The first parent made creates the host, which
 * registers the window class both use; later parents reuse that host. Creating, resizing and
 * destroying a parent each end by pumping messages, so queued work is done before the test goes
 * on.
 */
#include "tests/views/win32/WindowTestSupport.h"

#include "tests/common/Fixtures.h"

namespace ViewsTest {

namespace {

const wchar_t kParentClass[] = L"ViewsTestParent";

void RegisterParentClass()
{
    WNDCLASSEXW wc = WNDCLASSEXW();
    if (GetClassInfoExW(GetModuleHandleW(nullptr), kParentClass, &wc))
        return;
    // The failed lookup used this structure as its output, so it is cleared before being filled
    // in.
    wc = WNDCLASSEXW();
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour passed as a class brush must be its index plus one: COLOR_WINDOW is 5, so 6
    // is stored.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kParentClass;
    RegisterClassExW(&wc);
}

// One shown top-level window for the whole run, so that focus and carets
// work. Hiding or destroying a top-level window costs Wine seconds without a
// window manager, so the test parents are children of this one.
HWND Host()
{
    static HWND host = nullptr;
    if (host == nullptr)
    {
        RegisterParentClass();
        host = CreateWindowExW(0, kParentClass, L"views test", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 1200, 900, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
        ShowWindow(host, SW_SHOWNORMAL);
        SetForegroundWindow(host);
        PumpMessages();
    }
    return host;
}

} // namespace

CParentWindow::CParentWindow(int width, int height)
{
    // Must come before CreateWindowExW, since the first call registers kParentClass.
    HWND host = Host();
    hwnd = CreateWindowExW(0, kParentClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height, host,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
    PumpMessages();
}

CParentWindow::~CParentWindow()
{
    // Also destroys whatever child windows are still inside.
    DestroyWindow(hwnd);
    PumpMessages();
}

void CParentWindow::SetClientSize(int width, int height)
{
    // No border: the client area is the window.
    SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
    PumpMessages();
}

std::wstring ListColumnText(HWND list, int column)
{
    // Starts empty, so a column that can't be read gives an empty string; headers are cut to 255
    // characters plus the terminator.
    wchar_t buffer[256] = L"";
    LVCOLUMNW lc = LVCOLUMNW();
    lc.mask = LVCF_TEXT;
    lc.pszText = buffer;
    lc.cchTextMax = 256;
    SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&lc));
    return buffer;
}

int ListColumnCount(HWND list)
{
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    return static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
}

CLoadedElf::CLoadedElf(const std::vector<uint8_t>& image)
    : bytes(image)
{
    // Parses the member copy, because the argument may be a temporary, as in FromFixture. Since
    // bytes is declared before elf, it is destroyed after it.
    elf.reset(new CELF(bytes.data(), bytes.size()));
}

std::unique_ptr<CLoadedElf> CLoadedElf::FromFixture(const std::string& name)
{
    return std::unique_ptr<CLoadedElf>(new CLoadedElf(TestSupport::ReadFileBytes(TestSupport::FixturePath(name))));
}

} // namespace ViewsTest
