#include "views/win32/RowWork.h"

namespace {

// Steps between looks at the clock; the time between looks at the keyboard
// (a look at the queue takes some 0.1 ms under Wine, the clock 3 ns: one
// every 4,096 steps added some 0.8 s to a sort of a million rows); how long
// the work runs unshown.
constexpr uint64_t kStepsPerLook = 4096;
constexpr DWORD kKeysEveryMs = 50;
constexpr DWORD kQuietMs = 2000;
constexpr DWORD kProgressEveryMs = 250;

bool EscapePressed()
{
    // A key that waits in the queue, or one held down now.
    MSG message;
    if (PeekMessageW(&message, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && message.wParam == VK_ESCAPE)
    {
        PeekMessageW(&message, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
        return true;
    }
    return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

} // namespace

CRowWork::CRowWork(HWND list, const wchar_t* what, uint64_t total, bool stoppable)
    : m_list(list)
    , m_what(what)
    , m_total(total > 0 ? total : 1)
    , m_stoppable(stoppable)
    , m_nextLook(kStepsPerLook)
    , m_start(GetTickCount())
{
}

CRowWork::~CRowWork()
{
    Close();
}

void CRowWork::Close()
{
    if (m_progress != nullptr)
        DestroyWindow(m_progress);
    m_progress = nullptr;
    m_closed = true;
}

void CRowWork::Look()
{
    m_nextLook = m_done + kStepsPerLook;
    const DWORD now = GetTickCount();
    // The first look sees a key that waited before the work began.
    if (m_stoppable && (m_keysAt == 0 || now - m_keysAt >= kKeysEveryMs))
    {
        m_keysAt = now != 0 ? now : 1;
        if (EscapePressed())
            throw CWorkStopped();
    }
    if (!m_closed && now - m_start >= kQuietMs && (m_progress == nullptr || now - m_shownAt >= kProgressEveryMs))
    {
        m_shownAt = now;
        ShowProgress();
    }
}

void CRowWork::ShowProgress()
{
    const unsigned percent = static_cast<unsigned>(m_done >= m_total ? 99 : m_done * 100 / m_total);
    const std::wstring text = m_what + L": " + std::to_wstring(percent) + (m_stoppable ? L" % (Esc stops)" : L" %");
    if (m_progress == nullptr)
    {
        RECT area = {};
        GetWindowRect(m_list, &area);
        m_progress =
            CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"STATIC", text.c_str(),
                            WS_POPUP | WS_BORDER | SS_CENTER | SS_CENTERIMAGE, area.left + 20, area.top + 40, 260, 28,
                            GetAncestor(m_list, GA_ROOT), nullptr, GetModuleHandleW(nullptr), nullptr);
        if (m_progress == nullptr)
            return;
        SendMessageW(m_progress, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        ShowWindow(m_progress, SW_SHOWNOACTIVATE);
    }
    else
        SetWindowTextW(m_progress, text.c_str());
    UpdateWindow(m_progress);
}
