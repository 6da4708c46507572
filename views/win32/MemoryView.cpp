/*
 * Draws a block of bytes as rows of address, hex digits and characters, with a vertical scroll bar
 * and a caret that marks the selected byte. The scroll position is kept in the window's scroll
 * bar, not in a member; painting, caret placement and hit testing read it back and turn it into a
 * first address through a CHexGeometry built afresh from the font cell and client size. Keys and
 * clicks meet in SetSelection, which checks the address, moves the caret and signals listeners.
 * The base view knows just a size and asks GetByte for content; CMemoryViewPtr answers from a
 * caller's buffer.
 */
#include "views/win32/MemoryView.h"

#include <string>

#include "framework/Text.h"
#include "framework/win32/Drawing.h"

using namespace Framework;
using namespace Framework::Win32;

namespace {

const wchar_t kClassName[] = L"CMemoryView";

void RegisterMemoryViewClass()
{
    // No background brush: Paint covers the whole client area.
    CWindow::RegisterWindowClass(kClassName, nullptr);
}

// Gives non-empty text for every byte value. Bytes above 0x7F become a dot here and never reach
// ToWide.
std::wstring CharacterText(uint8_t byte)
{
    if (byte < 0x20 || byte > 0x7F)
        return L".";
    std::wstring text = ToWide(std::string(1, static_cast<char>(byte)));
    return text.empty() ? std::wstring(L".") : text;
}

} // namespace

CMemoryView::CMemoryView(HWND parent, const RECT& rect)
    : m_selection(0)
    , m_size(0)
{
    RegisterMemoryViewClass();
    Create(WS_EX_CLIENTEDGE, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, rect, parent, nullptr);
    AttachHandle();
    // Needs the window handle, so it comes after Create and AttachHandle.
    UpdateScrollRange();
}

CMemoryView::~CMemoryView()
{
    OnSelectionChange.disconnect_all_slots();
}

void CMemoryView::SetDataSize(uint32_t size)
{
    m_size = size;
    UpdateScrollRange();
}

// An address outside the data is ignored, not clamped: the selection stays and no signal is sent.
// The sign test catches steps below zero that wrapped, so Left at 0 gives 0xFFFFFFFF, which is -1,
// and does nothing. The view is not scrolled to the new address.
void CMemoryView::SetSelection(uint32_t address)
{
    if (static_cast<int32_t>(address) < 0 || address >= m_size)
        return;
    m_selection = address;
    UpdateCaretPosition();
    OnSelectionChange(m_selection);
}

HFONT CMemoryView::GetFont()
{
    return static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
}

CHexGeometry CMemoryView::GetGeometry(int cx, int cy)
{
    const RECT client = GetClientRect();
    return CHexGeometry(cx, cy, client.right - client.left, client.bottom - client.top);
}

CHexGeometry CMemoryView::GetGeometry()
{
    CClientDeviceContext dc(hwnd);
    CGdiObj<HFONT> font(GetFont());
    const SIZE cell = dc.GetCharSize(font.GetHandle());
    return GetGeometry(cell.cx, cell.cy);
}

// Just the fields named by mask are filled; the others stay zero.
SCROLLINFO CMemoryView::GetScrollInfo(UINT mask)
{
    SCROLLINFO info = SCROLLINFO();
    info.cbSize = sizeof(info);
    info.fMask = mask;
    ::GetScrollInfo(hwnd, SB_VERT, &info);
    return info;
}

int CMemoryView::GetScrollPosition()
{
    return GetScrollInfo(SIF_POS).nPos;
}

int CMemoryView::GetScrollTrackPosition()
{
    return GetScrollInfo(SIF_TRACKPOS).nTrackPos;
}

void CMemoryView::UpdateScrollRange()
{
    const CHexGeometry g = GetGeometry();
    SCROLLINFO info = SCROLLINFO();
    info.cbSize = sizeof(info);
    // No page size: the largest position is nMax, and a block that fits
    // leaves the bar disabled rather than hidden.
    info.fMask = SIF_RANGE | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    // Depends on the data size and the geometry, so it must be recomputed when either changes.
    info.nMax = g.ScrollMax(m_size);
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

void CMemoryView::UpdateCaretPosition()
{
    const CHexGeometry g = GetGeometry();
    // Coordinates outside the client area hide the caret while the selected byte is scrolled out
    // of view.
    int x = -20;
    int y = -20;
    if (!g.CaretPosition(m_selection, g.FirstAddress(GetScrollPosition()), x, y))
    {
        x = -20;
        y = -20;
    }
    SetCaretPos(x, y);
}

void CMemoryView::Paint(HDC deviceContext)
{
    const RECT client = GetClientRect();
    BitBlt(deviceContext, 0, 0, client.right, client.bottom, nullptr, 0, 0, WHITENESS);

    CDeviceContext dc(deviceContext);
    CGdiObj<HFONT> font(GetFont());
    HGDIOBJ previous = dc.SelectObject(font.GetHandle());
    const SIZE cell = dc.GetCharSize(font.GetHandle());
    const CHexGeometry g = GetGeometry(cell.cx, cell.cy);

    // 64-bit, so that adding a row near the top of the 32-bit range cannot wrap back to low
    // addresses.
    uint64_t address = g.FirstAddress(GetScrollPosition());
    const uint64_t n = static_cast<uint64_t>(g.bytesPerLine);
    for (int row = 0; row < g.VisibleRows() && address < m_size; ++row)
    {
        const int y = g.RowY(row);
        const uint64_t left = m_size - address;
        // The last row may be short: with 20 bytes at 16 per line, the second row draws 4.
        const int count = static_cast<int>(left < n ? left : n);
        dc.DrawString(FormatHex(static_cast<uint32_t>(address), CHexGeometry::AddressDigits).c_str(), g.AddressX(), y);
        for (int k = 0; k < count; ++k)
        {
            const uint8_t byte = GetByte(static_cast<uint32_t>(address + k));
            dc.DrawString(FormatHex(byte, CHexGeometry::ByteDigits).c_str(), g.ByteX(k), y);
            dc.DrawString(CharacterText(byte).c_str(), g.CharX(k), y);
        }
        address += static_cast<uint64_t>(count);
    }
    // Put the previous font back so that a font made by GetFont is not
    // selected when it is deleted (which would fail and leak it).
    dc.SelectObject(previous);
}

int CMemoryView::OnSetFocus()
{
    CGdiObj<HFONT> font(GetFont());
    LONG height = 0;
    {
        // The inner scope releases the device context before the caret is made.
        CClientDeviceContext dc(hwnd);
        height = dc.GetCharHeight(font.GetHandle());
    }
    // The caret is a resource shared by the thread's windows, so it is created on gaining focus
    // and destroyed on losing it.
    CreateCaret(hwnd, nullptr, 2, height);
    ShowCaret(hwnd);
    UpdateCaretPosition();
    Redraw();
    return 0;
}

int CMemoryView::OnKillFocus()
{
    HideCaret(hwnd);
    DestroyCaret();
    return 0;
}

int CMemoryView::OnSize(unsigned int sizeType, unsigned int width, unsigned int height)
{
    // The range goes first: setting it can pull the scroll position back, and the caret is placed
    // from that position.
    UpdateScrollRange();
    UpdateCaretPosition();
    return CCustomDrawn::OnSize(sizeType, width, height);
}

int CMemoryView::OnVScroll(unsigned int request, unsigned int)
{
    // Wider than the scroll bar's int, so a step past either end cannot overflow before the clamps
    // below.
    int64_t position = GetScrollPosition();
    switch (request)
    {
    case SB_LINEUP:
        position -= 1;
        break;
    case SB_LINEDOWN:
        position += 1;
        break;
    case SB_PAGEUP:
        position -= 10;
        break;
    case SB_PAGEDOWN:
        position += 10;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The 32-bit track position, not the message's 16-bit one.
        position = GetScrollTrackPosition();
        break;
    default:
        return 0;
    }
    if (position < 0)
        position = 0;
    if (position > INT32_MAX)
        position = INT32_MAX;
    SCROLLINFO info = SCROLLINFO();
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    info.nPos = static_cast<int>(position);
    // SetScrollInfo limits the position to the bar's range, so a page down near the end stops at
    // nMax. The caret and the repaint read the limited value back, so they must follow.
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    UpdateCaretPosition();
    Redraw();
    return 1;
}

// The low 16 bits are taken as signed: 0xFF88 is -120 and scrolls down.
int CMemoryView::OnMouseWheel(unsigned int delta)
{
    // One line per message whatever the delta.
    if (static_cast<int16_t>(delta) < 0)
        OnVScroll(SB_LINEDOWN, 0);
    else
        OnVScroll(SB_LINEUP, 0);
    return 0;
}

int CMemoryView::OnKeyDown(WPARAM key)
{
    switch (key)
    {
    case VK_LEFT:
        SetSelection(m_selection - 1);
        break;
    case VK_RIGHT:
        SetSelection(m_selection + 1);
        break;
    case VK_UP:
    case VK_DOWN: {
        // With no byte on a line there is no line to move to.
        const uint32_t n = static_cast<uint32_t>(GetGeometry().bytesPerLine);
        if (n != 0)
            SetSelection(key == VK_UP ? m_selection - n : m_selection + n);
        break;
    }
    default:
        break;
    }
    return 1;
}

int CMemoryView::OnLeftButtonDown(int, int)
{
    SetFocus();
    return 0;
}

int CMemoryView::OnLeftButtonUp(int x, int y)
{
    const CHexGeometry g = GetGeometry();
    uint64_t address = 0;
    // The range test precedes the cast, which would otherwise turn 0x100000005 into 5.
    // SetSelection then checks against the data size.
    if (g.HitTest(x, y, g.FirstAddress(GetScrollPosition()), address) && address <= UINT32_MAX)
        SetSelection(static_cast<uint32_t>(address));
    return 0;
}

CMemoryViewPtr::CMemoryViewPtr(HWND parent, const RECT& rect)
    : CMemoryView(parent, rect)
    , m_data(nullptr)
{
}

void CMemoryViewPtr::SetData(const uint8_t* data, uint32_t size)
{
    // The pointer is kept and the bytes are not copied, so the buffer must outlive its use by the
    // view.
    m_data = data;
    // No pointer, no bytes to read.
    SetDataSize(data != nullptr ? size : 0);
}

// Has no bounds check of its own; Paint asks just for addresses below m_size, which is 0 while
// there is no data.
uint8_t CMemoryViewPtr::GetByte(uint32_t address)
{
    return m_data[address];
}
