#include "framework/win32/Window.h"

#include <atomic>
#include <exception>

namespace Framework {
namespace Win32 {

namespace {

const wchar_t ThisProperty[] = L"CWindow::this";

// GetPropW is a server round trip under Wine (some 25 us), and a list view
// being filled sends its parent several notifications per row. So each
// thread keeps the last few bindings it read from the property. An entry is
// only ever copied from the property. Every write or removal of the property
// by this framework, and every object's destruction, bumps the generation
// after the fact, which empties every thread's cache before its next lookup:
// a handle value reused after its window was destroyed, or an object deleted
// while bound, is never reached through a stale entry.
std::atomic<unsigned> bindingGeneration(0);

struct CBindingCache
{
    static const int Size = 4;
    unsigned generation = 0;
    HWND windows[Size] = {};
    CWindow* objects[Size] = {};
    int next = 0;
};

thread_local CBindingCache bindingCache;

void ForgetBindings()
{
    bindingGeneration.fetch_add(1, std::memory_order_acq_rel);
}

CWindow* LookUpBinding(HWND window)
{
    CBindingCache& cache = bindingCache;
    const unsigned generation = bindingGeneration.load(std::memory_order_acquire);
    if (cache.generation != generation)
    {
        cache = CBindingCache();
        cache.generation = generation;
    }
    for (int i = 0; i < CBindingCache::Size; ++i)
    {
        if (cache.windows[i] == window && window != nullptr)
        {
            return cache.objects[i];
        }
    }
    CWindow* object = static_cast<CWindow*>(GetPropW(window, ThisProperty));
    if (object != nullptr)
    {
        cache.windows[cache.next] = window;
        cache.objects[cache.next] = object;
        cache.next = (cache.next + 1) % CBindingCache::Size;
    }
    return object;
}

int SignedLow(LPARAM value)
{
    return static_cast<short>(LOWORD(value));
}
int SignedHigh(LPARAM value)
{
    return static_cast<short>(HIWORD(value));
}

// What the window procedure makes of a handler's result. "Default
// processing" is OnWndProc, then DefWindowProcW when that returns non-zero.
enum class ResultRule
{
    Standard,            // 0: return 0; non-zero: default processing
    Returned,            // returned as it is; never default processing
    ReturnedOrDefWindow, // non-zero returned; 0: DefWindowProcW alone, no OnWndProc
    ReturnedOrDefault,   // non-zero returned; 0: default processing
    OneOrDefault,        // non-zero: return 1; 0: default processing
    AlwaysOne,           // ignored; return 1
    AlwaysZero,          // ignored; return 0
    AlwaysDefault,       // ignored; default processing
};

// The handlers whose result does not follow the standard rule. Every other
// message, handled or not, does.
struct MessageRule
{
    UINT message;
    ResultRule rule;
};

const MessageRule ResultRules[] = {
    {WM_NOTIFY, ResultRule::Returned},
    {WM_CTLCOLORSTATIC, ResultRule::ReturnedOrDefWindow},
    {WM_DRAWITEM, ResultRule::OneOrDefault},
    {WM_COPY, ResultRule::AlwaysOne},
    {WM_ERASEBKGND, ResultRule::ReturnedOrDefault},
    {WM_TIMER, ResultRule::AlwaysZero},
    {WM_SETFOCUS, ResultRule::AlwaysDefault},
    {WM_KILLFOCUS, ResultRule::AlwaysDefault},
};

ResultRule RuleOf(UINT message)
{
    for (const MessageRule& entry : ResultRules)
    {
        if (entry.message == message)
        {
            return entry.rule;
        }
    }
    return ResultRule::Standard;
}

// True on a thread while its failure box is up: an exception in a message
// that the box's own loop dispatches is then counted as handled without a
// second box, so a handler that fails on every paint cannot pile them up.
thread_local bool reportingFailure = false;

void ReportFailure(HWND window, const char* text)
{
    if (reportingFailure)
        return;
    reportingFailure = true;
    MessageBoxA(GetAncestor(window, GA_ROOT), text, nullptr, MB_ICONERROR);
    reportingFailure = false;
}

} // namespace

const char* const UnexpectedErrorMessage = "An unexpected error occurred.";

CRect::CRect(int left, int top, int right, int bottom)
{
    SetRect(&rect, left, top, right, bottom);
}

CWindow::CWindow()
    : hwnd(nullptr)
{
}

CWindow::~CWindow()
{
    // Owners destroy the native window first. Should one outlive its object
    // all the same, unbind it so its messages go to DefWindowProcW rather than
    // to a deleted object.
    if (hwnd != nullptr && IsWindow(hwnd) && GetPropW(hwnd, ThisProperty) == static_cast<HANDLE>(this))
    {
        RemovePropW(hwnd, ThisProperty);
    }
    ForgetBindings();
}

int CWindow::OnCommand(WPARAM, unsigned int, HWND)
{
    return 1;
}
int CWindow::OnSysCommand(WPARAM, LPARAM)
{
    return 1;
}
int CWindow::OnNotify(WPARAM, NMHDR*)
{
    return 0;
}
int CWindow::OnWndProc(UINT, WPARAM, LPARAM)
{
    return 1;
}
int CWindow::OnSize(unsigned int, unsigned int, unsigned int)
{
    return 1;
}
int CWindow::OnLeftButtonUp(int, int)
{
    return 1;
}
int CWindow::OnLeftButtonDown(int, int)
{
    return 1;
}
int CWindow::OnLeftButtonDblClk(int, int)
{
    return 1;
}
int CWindow::OnRightButtonUp(int, int)
{
    return 1;
}
int CWindow::OnMouseMove(WPARAM, int, int)
{
    return 1;
}
int CWindow::OnMouseWheel(unsigned int)
{
    return 1;
}
int CWindow::OnVScroll(unsigned int, unsigned int)
{
    return 1;
}
int CWindow::OnHScroll(unsigned int, unsigned int)
{
    return 1;
}
int CWindow::OnSysKeyDown(WPARAM)
{
    return 1;
}
int CWindow::OnKeyDown(WPARAM)
{
    return 1;
}
int CWindow::OnKeyUp(WPARAM)
{
    return 1;
}
int CWindow::OnDestroy()
{
    return 1;
}
int CWindow::OnCtlColorStatic(HDC, HWND)
{
    return 0;
}
int CWindow::OnActivate(unsigned int, bool, HWND)
{
    return 1;
}
int CWindow::OnActivateApp(bool, DWORD)
{
    return 1;
}
int CWindow::OnSetCursor(HWND, unsigned int, unsigned int)
{
    return 1;
}
int CWindow::OnDrawItem(WPARAM, DRAWITEMSTRUCT*)
{
    return 0;
}
int CWindow::OnCopy()
{
    return 1;
}
int CWindow::OnPaint()
{
    return 1;
}
int CWindow::OnMouseLeave()
{
    return 1;
}
int CWindow::OnEraseBkgnd()
{
    return 0;
}
int CWindow::OnTimer(WPARAM)
{
    return 1;
}
int CWindow::OnSetFocus()
{
    return 1;
}
int CWindow::OnKillFocus()
{
    return 1;
}

bool CWindow::IsClassRegistered(const wchar_t* className)
{
    WNDCLASSW scratch;
    return GetClassInfoW(GetModuleHandleW(nullptr), className, &scratch) != FALSE;
}

void CWindow::RegisterWindowClass(const wchar_t* className, HBRUSH background)
{
    if (IsClassRegistered(className))
        return;
    WNDCLASSEXW windowClass = WNDCLASSEXW();
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = 0;
    windowClass.lpfnWndProc = &CWindow::WindowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass);
}

void CWindow::RunMessageLoop(CWindow* window)
{
    // GetMessageW's result is deliberately not examined: WM_QUIT must not end
    // the loop, only the disappearance of the window does.
    while (IsWindow(window->hwnd))
    {
        MSG message;
        GetMessageW(&message, nullptr, 0, 0);
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// An exception must not unwind through the system's code that called us: it
// is reported here and the message counts as handled. The binding still goes
// with WM_NCDESTROY when the last handler fails.
LRESULT CALLBACK CWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try
    {
        return Dispatch(window, message, wParam, lParam);
    }
    catch (const std::exception& error)
    {
        ReportFailure(window, error.what());
    }
    catch (...)
    {
        ReportFailure(window, UnexpectedErrorMessage);
    }
    if (message == WM_NCDESTROY)
    {
        RemovePropW(window, ThisProperty);
        ForgetBindings();
    }
    return 0;
}

LRESULT CWindow::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindow* object = LookUpBinding(window);
    if (object == nullptr)
    {
        return DefWindowProcW(window, message, wParam, lParam);
    }

    int result = 1;
    switch (message)
    {
    case WM_COMMAND:
        result = object->OnCommand(wParam, HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        break;
    case WM_SYSCOMMAND:
        result = object->OnSysCommand(wParam, lParam);
        break;
    case WM_NOTIFY:
        result = object->OnNotify(wParam, reinterpret_cast<NMHDR*>(lParam));
        break;
    case WM_SIZE:
        result = object->OnSize(static_cast<unsigned int>(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_LBUTTONUP:
        result = object->OnLeftButtonUp(SignedLow(lParam), SignedHigh(lParam));
        break;
    case WM_LBUTTONDOWN:
        result = object->OnLeftButtonDown(SignedLow(lParam), SignedHigh(lParam));
        break;
    case WM_LBUTTONDBLCLK:
        result = object->OnLeftButtonDblClk(SignedLow(lParam), SignedHigh(lParam));
        break;
    case WM_RBUTTONUP:
        result = object->OnRightButtonUp(SignedLow(lParam), SignedHigh(lParam));
        break;
    case WM_MOUSEMOVE:
        result = object->OnMouseMove(wParam, SignedLow(lParam), SignedHigh(lParam));
        break;
    case WM_MOUSEWHEEL:
        result = object->OnMouseWheel(HIWORD(wParam));
        break;
    case WM_VSCROLL:
        result = object->OnVScroll(LOWORD(wParam), HIWORD(wParam));
        break;
    case WM_HSCROLL:
        result = object->OnHScroll(LOWORD(wParam), HIWORD(wParam));
        break;
    case WM_SYSKEYDOWN:
        result = object->OnSysKeyDown(wParam);
        break;
    case WM_KEYDOWN:
        result = object->OnKeyDown(wParam);
        break;
    case WM_KEYUP:
        result = object->OnKeyUp(wParam);
        break;
    case WM_DESTROY:
        result = object->OnDestroy();
        break;
    case WM_CTLCOLORSTATIC:
        result = object->OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        break;
    case WM_ACTIVATE:
        result = object->OnActivate(LOWORD(wParam), HIWORD(wParam) != 0, reinterpret_cast<HWND>(lParam));
        break;
    case WM_ACTIVATEAPP:
        result = object->OnActivateApp(LOWORD(wParam) != 0, static_cast<DWORD>(lParam));
        break;
    case WM_SETCURSOR:
        result = object->OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_DRAWITEM:
        result = object->OnDrawItem(wParam, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        break;
    case WM_COPY:
        result = object->OnCopy();
        break;
    case WM_PAINT:
        result = object->OnPaint();
        break;
    case WM_MOUSELEAVE:
        result = object->OnMouseLeave();
        break;
    case WM_ERASEBKGND:
        result = object->OnEraseBkgnd();
        break;
    case WM_TIMER:
        result = object->OnTimer(wParam);
        break;
    case WM_SETFOCUS:
        result = object->OnSetFocus();
        break;
    case WM_KILLFOCUS:
        result = object->OnKillFocus();
        break;
    case WM_NCDESTROY: {
        // The last message of the window: take the binding away with it, as
        // Win32 asks of every property an application adds.
        LRESULT last = 0;
        if (object->OnWndProc(message, wParam, lParam) != 0)
        {
            last = DefWindowProcW(window, message, wParam, lParam);
        }
        RemovePropW(window, ThisProperty);
        ForgetBindings();
        return last;
    }
    default:
        break;
    }

    switch (RuleOf(message))
    {
    case ResultRule::Standard:
        if (result == 0)
        {
            return 0;
        }
        break;
    case ResultRule::Returned:
        return result;
    case ResultRule::ReturnedOrDefWindow:
        if (result != 0)
        {
            return result;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    case ResultRule::ReturnedOrDefault:
        if (result != 0)
        {
            return result;
        }
        break;
    case ResultRule::OneOrDefault:
        if (result != 0)
        {
            return 1;
        }
        break;
    case ResultRule::AlwaysOne:
        return 1;
    case ResultRule::AlwaysZero:
        return 0;
    case ResultRule::AlwaysDefault:
        break;
    }

    if (object->OnWndProc(message, wParam, lParam) == 0)
    {
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void CWindow::Create(DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style, const RECT& rect,
                     HWND parent, void* param)
{
    hwnd = CreateWindowExW(exStyle, className, text, style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, nullptr, GetModuleHandleW(nullptr), param);
}

BOOL CWindow::AttachHandle()
{
    const BOOL bound = SetPropW(hwnd, ThisProperty, static_cast<HANDLE>(this));
    ForgetBindings();
    return bound;
}

BOOL CWindow::Destroy()
{
    return DestroyWindow(hwnd);
}
BOOL CWindow::Show(int command)
{
    return ShowWindow(hwnd, command);
}
BOOL CWindow::Enable(bool enable)
{
    return EnableWindow(hwnd, enable ? TRUE : FALSE);
}
BOOL CWindow::SetText(const wchar_t* text)
{
    return SetWindowTextW(hwnd, text);
}
BOOL CWindow::SetTextA(const char* text)
{
    return SetWindowTextA(hwnd, text);
}
HWND CWindow::SetFocus()
{
    return ::SetFocus(hwnd);
}
BOOL CWindow::SetMenu(HMENU menu)
{
    return ::SetMenu(hwnd, menu);
}
HWND CWindow::GetParent()
{
    return ::GetParent(hwnd);
}
BOOL CWindow::GetClientRect(RECT* rect)
{
    return ::GetClientRect(hwnd, rect);
}

RECT CWindow::GetClientRect()
{
    RECT rect = {0, 0, 0, 0};
    ::GetClientRect(hwnd, &rect);
    return rect;
}

BOOL CWindow::SetSize(int width, int height)
{
    return SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
}

BOOL CWindow::SetPosition(int x, int y)
{
    return SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

BOOL CWindow::Redraw()
{
    return RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CWindow::Center(HWND parent)
{
    RECT own = {0, 0, 0, 0};
    GetWindowRect(hwnd, &own);

    RECT reference = {0, 0, 0, 0};
    if (parent != nullptr)
    {
        ::GetClientRect(parent, &reference);
    }
    else
    {
        // The full screen, not the work area.
        HDC screen = GetDC(nullptr);
        reference.right = GetDeviceCaps(screen, HORZRES);
        reference.bottom = GetDeviceCaps(screen, VERTRES);
        ReleaseDC(nullptr, screen);
    }

    int x = (own.left - own.right + reference.right) / 2;
    int y = (own.top - own.bottom + reference.bottom) / 2;
    if (parent != nullptr)
    {
        POINT origin = {0, 0};
        ClientToScreen(parent, &origin);
        x += origin.x;
        y += origin.y;
    }
    SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

} // namespace Win32
} // namespace Framework
