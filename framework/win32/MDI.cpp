/*
 * Creates the MDI client and child windows and hands what their handlers leave over to the MDI
 * default procedures. The frame owns the client object and passes its handle to DefFrameProcW.
 */
#include "framework/win32/MDI.h"

namespace Framework {
namespace Win32 {

namespace {

const UINT_PTR ClientId = 3244;

} // namespace

CMDIClient::CMDIClient(HWND parent, HMENU windowMenu)
{
    CLIENTCREATESTRUCT create = {};
    create.hWindowMenu = windowMenu;
    create.idFirstChild = 0;
    hwnd = CreateWindowExW(0, L"MDICLIENT", L"", WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, 0, 0, 600, 600,
                           parent, reinterpret_cast<HMENU>(ClientId), GetModuleHandleW(nullptr), &create);
    ShowWindow(hwnd, SW_SHOW);
}

void CMDIClient::DestroyChild(HWND child)
{
    // Asking the client to destroy the child lets it keep its own records, such as the window
    // menu, in step.
    SendMessageW(hwnd, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
}

CMDIFrame::CMDIFrame()
    : client(nullptr)
{
}

CMDIFrame::~CMDIFrame()
{
    delete client;
    client = nullptr;
}

int CMDIFrame::OnWndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages reach the frame before CreateClient has run, so the client handle may still be null
    // here.
    HWND clientWindow = client != nullptr ? client->hwnd : nullptr;
    return static_cast<int>(DefFrameProcW(hwnd, clientWindow, message, wParam, lParam));
}

void CMDIFrame::CreateClient(HMENU windowMenu)
{
    // A second call must not leak the first client object.
    delete client;
    // hwnd becomes the client's parent, so the frame's own window has to exist by now.
    client = new CMDIClient(hwnd, windowMenu);
}

int CMDIChild::OnWndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return static_cast<int>(DefMDIChildProcW(hwnd, message, wParam, lParam));
}

void CMDIChild::Create(const wchar_t* className, const wchar_t* title, DWORD style, HWND client, LPARAM param)
{
    hwnd = CreateMDIWindowW(className, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, client,
                            GetModuleHandleW(nullptr), param);
}

} // namespace Win32
} // namespace Framework
