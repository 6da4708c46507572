/*
 * Draws a memory map as one band of blocks per region, and lets the mouse and the keyboard select
 * blocks, scroll, and ask for a region's capacity. Layout turns the map, the capacities and the
 * client width into a geometry in content coordinates; painting subtracts m_scroll from these and
 * hit testing adds it. Choose reports a block to the owner and selects it, while Select changes
 * the picture alone. The free functions at the end read the canvas through its const accessors.
 */
#include "views/win32/MemoryMapCanvas.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include <windowsx.h>

#include <commctrl.h>

#include "elf/Elf.h"
#include "framework/win32/Drawing.h"
#include "views/ElfTableModel.h"
#include "views/MemoryMapTables.h"
#include "views/RegionTexts.h"

using namespace Framework::Win32;

namespace {

const wchar_t kCanvasClass[] = L"CMemoryMapCanvas";
const int kLabelPadding = 3;
// A region over its capacity: its caption, and its bar past the capacity.
const COLORREF kOverColour = RGB(192, 0, 0);
const COLORREF kOverFill = RGB(244, 176, 176);

// The colours come as 0xRRGGBB, while a COLORREF keeps red in its lowest byte: 0x4080C0 becomes
// 0x00C08040.
COLORREF FromRgb(uint32_t rgb)
{
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void RegisterCanvasClass()
{
    // Registering a name already taken would fail, so a second canvas finds the class there and
    // goes on.
    if (CWindow::IsClassRegistered(kCanvasClass))
        return;
    // Double clicks, which the shared registration leaves out.
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &CWindow::WindowProcedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // No background brush is set: PaintMemoryMap fills the whole client area before it draws.
    wc.lpszClassName = kCanvasClass;
    RegisterClassExW(&wc);
}

// Takes 64 bits so that callers can pass a sum of address and size; only the low 32 bits are
// written.
std::wstring Hex8(uint64_t value)
{
    std::wstring text;
    AppendHex8(text, static_cast<uint32_t>(value));
    return text;
}

} // namespace

CMemoryMapCanvas::CMemoryMapCanvas(HWND parent, CMemoryMapCanvasOwner& owner, const CELF& elf, const CMemoryMap& map,
                                   const std::vector<RegionCapacity>& capacities)
    : m_owner(owner)
    , m_elf(elf)
    , m_map(map)
    , m_capacities(capacities)
{
    RegisterCanvasClass();
    const RECT initial = {0, 0, 1, 1};
    Create(WS_EX_CLIENTEDGE, kCanvasClass, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, initial, parent,
           nullptr);
    if (hwnd == nullptr)
        throw std::bad_alloc();
    AttachHandle();
    // The unit of the layout and of line and wheel scrolling, so it has to be known before the
    // Layout below.
    m_lineHeight = DefaultFontLineHeight(hwnd);
    // The mouse passes through the tip to the picture (a layered,
    // transparent window): the tip of the block hovered before can lie
    // over the next block, and the pointer moved onto it would go on
    // telling the tip alone, which would stay and take the click.
    m_tip = CreateWindowExW(WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_TRANSPARENT, TOOLTIPS_CLASSW, nullptr,
                            WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0, hwnd, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    // Without a tip window the picture works all the same: ShowTip and HideTip then do nothing.
    if (m_tip != nullptr)
    {
        // A layered window stays invisible until its attributes are set; 255 makes it fully
        // opaque.
        SetLayeredWindowAttributes(m_tip, 0, 255, LWA_ALPHA);
        TOOLINFOW tool = {};
        tool.cbSize = sizeof(tool);
        // A tracking tip shows and moves only when told to, by ShowTip and HideTip. They name the
        // tool by the same hwnd and uId 1 and must stay in step with this.
        tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
        tool.hwnd = hwnd;
        tool.uId = 1;
        tool.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        // A tip with a maximum width also breaks its text at line ends; without one the lines of
        // MemoryMapTipText would run together.
        SendMessageW(m_tip, TTM_SETMAXTIPWIDTH, 0, 600);
    }
    Layout();
}

CMemoryMapCanvas::~CMemoryMapCanvas()
{
    if (m_tip != nullptr)
        DestroyWindow(m_tip);
}

// Replaces the whole geometry: a reference to one of its bands or spans must not be kept across
// this call.
void CMemoryMapCanvas::Layout()
{
    const RECT client = GetClientRect();
    MemoryMapMetrics metrics;
    // A very narrow window is laid out as if it had room for the two margins and one smallest
    // block; what does not fit is cut off at the right.
    metrics.width = std::max<int>(client.right, 2 * metrics.margin + metrics.minBlockWidth);
    metrics.lineHeight = m_lineHeight;
    m_geometry.reset(new CMemoryMapGeometry(m_map, metrics, m_capacities));
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The range includes its last value: 1000 pixels of content run from 0 to 999, and with a page
    // of 400 the bar stops at 600, the same bound m_scroll gets below.
    info.nMax = std::max(m_geometry->GetContentHeight() - 1, 0);
    info.nPage = static_cast<UINT>(std::max<LONG>(client.bottom, 0));
    // A taller window or shorter content can leave the old position past the end, so it is pulled
    // back; content that fits entirely gives 0.
    m_scroll = std::max(0, std::min(m_scroll, m_geometry->GetContentHeight() - static_cast<int>(client.bottom)));
    info.nPos = m_scroll;
    // Showing or hiding the bar changes the client width, and the WM_SIZE from that comes back
    // here through OnSize. m_geometry may be another one afterwards, so nothing follows this call.
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

// The selection survives the new layout, since it names a region and a block by number and not by
// place.
void CMemoryMapCanvas::CapacitiesChanged()
{
    Layout();
    InvalidateRect(hwnd, nullptr, FALSE);
}

int CMemoryMapCanvas::OnSysKeyDown(WPARAM key)
{
    if (key == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000) != 0)
    {
        // DefWindowProc would answer Shift+F10 with a WM_CONTEXTMENU of its own; the 0 returned
        // keeps the key from it, so that the menu opens once.
        ShowMenu(-1, -1);
        return 0;
    }
    return 1;
}

int CMemoryMapCanvas::OnWndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_CONTEXTMENU)
        return CWindow::OnWndProc(message, wParam, lParam);
    // These macros keep the sign: screen coordinates are negative left of or above the primary
    // monitor, and -1, -1 means the menu was asked for by keyboard.
    ShowMenu(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    return 0;
}

void CMemoryMapCanvas::ShowMenu(int x, int y)
{
    // With no region there is no band to index below.
    if (m_map.GetRegions().empty())
        return;
    HideTip();
    // The selected block's region, or the first one, unless the pointer turns out to be over a
    // band.
    unsigned region = m_hasSelection ? m_selection.region : 0;
    POINT screen = {x, y};
    if (x == -1 && y == -1)
    {
        const MemoryBand& band = m_geometry->GetBands()[region];
        // Asked for by keyboard, the menu opens at the band's top left corner, brought from
        // content to client and then to screen coordinates.
        screen = {band.left, band.top - m_scroll};
        ClientToScreen(hwnd, &screen);
    }
    else
    {
        POINT client = screen;
        ScreenToClient(hwnd, &client);
        unsigned under = 0;
        if (MemoryMapRegionAt(*this, client.x, client.y, under))
            region = under;
    }
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr)
        return;
    const std::wstring item = L"Set &Capacity of " + RegionName(region) + L"...";
    AppendMenuW(menu, MF_STRING, 1, item.c_str());
    // TPM_RETURNCMD makes the chosen item's id the result, with no WM_COMMAND sent; 0 means the
    // menu was dismissed.
    const int chosen =
        static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, hwnd, nullptr));
    DestroyMenu(menu);
    if (chosen == 1)
        m_owner.OnSetCapacity(region);
}

// For choices made on the picture itself. SelectSection goes to Select directly, so a selection
// set from outside is not reported back to the owner.
void CMemoryMapCanvas::Choose(const BlockRef& block)
{
    m_owner.OnBlockChosen(m_geometry->GetBlock(block).section);
    Select(block);
}

void CMemoryMapCanvas::Select(const BlockRef& block)
{
    m_selection = block;
    m_hasSelection = true;
    ScrollIntoView(block);
    // ScrollTo repaints only when the position changes, so the new highlight needs its own
    // repaint.
    InvalidateRect(hwnd, nullptr, FALSE);
}

void CMemoryMapCanvas::SelectSection(unsigned section)
{
    BlockRef block;
    if (m_geometry->BlockOfSection(section, block))
        Select(block);
    else
    {
        // A section without a block takes the highlight away and leaves the scroll position alone.
        m_hasSelection = false;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

int CMemoryMapCanvas::OnSize(unsigned int sizeType, unsigned int width, unsigned int height)
{
    // Done before the base handles the message, so that a repaint started there already finds the
    // geometry of the new width.
    Layout();
    return CCustomDrawn::OnSize(sizeType, width, height);
}

void CMemoryMapCanvas::Paint(HDC dc)
{
    PaintMemoryMap(*this, dc, GetClientRect());
}

int CMemoryMapCanvas::OnLeftButtonDown(int x, int y)
{
    ::SetFocus(hwnd);
    BlockRef hit;
    if (MemoryMapHitTest(*this, x, y, hit))
        Choose(hit);
    return 0;
}

int CMemoryMapCanvas::OnLeftButtonDblClk(int x, int y)
{
    BlockRef hit;
    if (MemoryMapHitTest(*this, x, y, hit))
    {
        // The first press has already chosen the block through OnLeftButtonDown. Choosing it again
        // ensures the owner has this very section before OnBlockOpened, which names none.
        Choose(hit);
        m_owner.OnBlockOpened();
    }
    return 0;
}

int CMemoryMapCanvas::OnMouseMove(WPARAM, int x, int y)
{
    // TME_LEAVE reports once and is then used up; OnMouseLeave clears the flag so that the next
    // move asks again.
    if (!m_tracking)
    {
        TRACKMOUSEEVENT track = {};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = hwnd;
        m_tracking = TrackMouseEvent(&track) != FALSE;
    }
    BlockRef hit;
    if (!MemoryMapHitTest(*this, x, y, hit))
    {
        HideTip();
        return 0;
    }
    // The text is built only on entering a block or after the tip was hidden; moves within the
    // block leave the tip where it is.
    if (!m_tipShown || hit != m_tipBlock)
    {
        m_tipText = MemoryMapTipText(m_map, m_elf, m_geometry->GetBlock(hit));
        m_tipBlock = hit;
        ShowTip(x, y);
    }
    return 0;
}

int CMemoryMapCanvas::OnMouseLeave()
{
    m_tracking = false;
    HideTip();
    return 0;
}

int CMemoryMapCanvas::OnMouseWheel(unsigned int delta)
{
    // The cast brings back the sign of the delta: one notch down is -120, which at a line height
    // of 16 scrolls 48 pixels down. Multiplying before dividing keeps the steps of wheels that
    // turn by less than a notch.
    ScrollTo(m_scroll - static_cast<short>(delta) * 3 * m_lineHeight / WHEEL_DELTA);
    return 0;
}

int CMemoryMapCanvas::OnVScroll(unsigned int request, unsigned int)
{
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    // nTrackPos holds the full thumb position, while the message itself carries only 16 bits of
    // it.
    GetScrollInfo(hwnd, SB_VERT, &info);
    int position = m_scroll;
    switch (request)
    {
    case SB_LINEUP:
        position -= m_lineHeight;
        break;
    case SB_LINEDOWN:
        position += m_lineHeight;
        break;
    case SB_PAGEUP:
        position -= static_cast<int>(info.nPage);
        break;
    case SB_PAGEDOWN:
        position += static_cast<int>(info.nPage);
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        position = info.nTrackPos;
        break;
    case SB_TOP:
        position = 0;
        break;
    case SB_BOTTOM:
        // Past the last position a window can show; ScrollTo brings it back to that.
        position = info.nMax;
        break;
    default:
        return 0;
    }
    ScrollTo(position);
    return 0;
}

int CMemoryMapCanvas::OnKeyDown(WPARAM key)
{
    switch (key)
    {
    case VK_LEFT:
    case VK_RIGHT: {
        BlockRef first;
        // With nothing selected either arrow only chooses the first block; stepping to neighbours
        // starts with the next key.
        if (!m_hasSelection)
        {
            if (!FirstBlock(first))
                return 0;
            Choose(first);
        }
        else
            Choose(m_geometry->Neighbour(m_selection, key == VK_RIGHT));
        return 0;
    }
    case VK_RETURN:
        if (m_hasSelection)
            m_owner.OnBlockOpened();
        return 0;
    case VK_TAB:
        // On to the lists below, as Tab leaves the tree for the page.
        if ((GetKeyState(VK_SHIFT) & 0x8000) == 0)
            ::SetFocus(m_owner.GetNextTabStop());
        return 0;
    default:
        return 1;
    }
}

int CMemoryMapCanvas::OnSetFocus()
{
    // The focus rectangle is part of the picture, so gaining or losing the focus takes a repaint.
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

int CMemoryMapCanvas::OnKillFocus()
{
    // The tip is topmost and would otherwise stay over the window that takes the focus.
    HideTip();
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

// Regions without blocks are passed over. When no region has one the result is false and block is
// left as it was.
bool CMemoryMapCanvas::FirstBlock(BlockRef& block) const
{
    const std::vector<MemoryRegion>& regions = m_map.GetRegions();
    for (unsigned r = 0; r < regions.size(); ++r)
        if (!regions[r].blocks.empty())
        {
            block = {r, 0};
            return true;
        }
    return false;
}

void CMemoryMapCanvas::ScrollTo(int position)
{
    const RECT client = GetClientRect();
    // Callers may ask for a position out of range: with 1000 pixels of content in a window of 400,
    // 1200 becomes 600 and -48 becomes 0.
    const int most = std::max(0, m_geometry->GetContentHeight() - static_cast<int>(client.bottom));
    position = std::max(0, std::min(position, most));
    if (position == m_scroll)
        return;
    m_scroll = position;
    SetScrollPos(hwnd, SB_VERT, m_scroll, TRUE);
    // The picture moves under the pointer, so the tip may no longer belong to the block it lies
    // over.
    HideTip();
    InvalidateRect(hwnd, nullptr, FALSE);
}

void CMemoryMapCanvas::ScrollIntoView(const BlockRef& block)
{
    const RECT client = GetClientRect();
    // The whole band is brought in, caption included, since the blocks of a region share its top
    // and bottom. With m_scroll 0, a client height of 400 and a margin of 10, a band ending at 520
    // scrolls to 130.
    const MemoryBand& band = m_geometry->GetBands()[block.region];
    if (band.captionTop < m_scroll)
        ScrollTo(band.captionTop);
    else if (band.bottom > m_scroll + client.bottom)
        ScrollTo(band.bottom - client.bottom + m_geometry->GetMetrics().margin);
}

void CMemoryMapCanvas::ShowTip(int x, int y)
{
    if (m_tip == nullptr)
        return;
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = hwnd;
    tool.uId = 1;
    tool.lpszText = const_cast<wchar_t*>(m_tipText.c_str());
    // Text and place are set before the tip is activated, so that it does not show up with those
    // of the block before.
    SendMessageW(m_tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    POINT where = {x + 16, y + 20};
    ClientToScreen(hwnd, &where);
    SendMessageW(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(where.x, where.y));
    SendMessageW(m_tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    m_tipShown = true;
}

void CMemoryMapCanvas::HideTip()
{
    if (m_tip == nullptr || !m_tipShown)
        return;
    TOOLINFOW tool = {};
    tool.cbSize = sizeof(tool);
    tool.hwnd = hwnd;
    tool.uId = 1;
    SendMessageW(m_tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    // OnMouseMove tests this flag too, so the next move shows the tip again even over the same
    // block.
    m_tipShown = false;
}

std::wstring MemoryMapTipText(const CMemoryMap& map, const CELF& elf, const MemoryBlock& block)
{
    const MemorySection& section = map.GetSections()[block.section];
    std::wstring text;
    AppendWide(text, elf.GetSectionName(section.index));
    if (block.copy)
        text += L" (copy at its load address)";
    text += L"\r\n";
    text += MemoryKindName(section.kind);
    text += L"\r\nAddress: ";
    text += Hex8(section.address);
    text += L" - ";
    // The last byte and not the end: 0x100 bytes at 0x08000000 end at 0x080000FF. An empty section
    // shows its own address twice and not the one before it.
    text += Hex8(uint64_t(section.address) + section.size - (section.size != 0 ? 1 : 0));
    text += L"\r\nLoad address: ";
    text += Hex8(section.loadAddress);
    text += L"\r\nSize: ";
    AppendDecimal(text, section.size);
    text += L" bytes\r\nShare of ";
    // A copy takes its room in the region of its load address, so its share is counted there.
    const unsigned region = block.copy ? section.copyRegion : section.region;
    text += RegionName(region);
    text += L": ";
    const uint64_t used = map.GetRegions()[region].used;
    // Tenths of a percent, rounded by adding half the divisor: 1000 of 1500 bytes gives 667, shown
    // as 66.7%. The product is made in 64 bits, as it passes 32 from about 4.3 million bytes on; a
    // region with nothing used gives 0.0%.
    const uint64_t tenths = used == 0 ? 0 : (uint64_t(section.size) * 1000 + used / 2) / used;
    AppendDecimal(text, tenths / 10);
    text += L'.';
    text += static_cast<wchar_t>(L'0' + tenths % 10);
    text += L'%';
    return text;
}

bool MemoryMapHitTest(const CMemoryMapCanvas& canvas, int x, int y, BlockRef& hit)
{
    return canvas.Geometry().HitTest(x, y + canvas.Scroll(), hit);
}

RECT MemoryMapBlockRect(const CMemoryMapCanvas& canvas, const BlockRef& block)
{
    const MemoryBand& band = canvas.Geometry().GetBands()[block.region];
    const BlockSpan& span = canvas.Geometry().GetSpan(block);
    const int scroll = canvas.Scroll();
    // The sides come from the block's span, top and bottom from its region's band. The result is
    // in client coordinates and lies outside the window when the block is scrolled away.
    return RECT{span.left, band.top - scroll, span.right, band.bottom - scroll};
}

// The caption counts as part of its region, so a right click on it finds the region too. region is
// left as it was when the result is false.
bool MemoryMapRegionAt(const CMemoryMapCanvas& canvas, int x, int y, unsigned& region)
{
    const std::vector<MemoryBand>& bands = canvas.Geometry().GetBands();
    y += canvas.Scroll();
    for (unsigned r = 0; r < bands.size(); ++r)
        if (y >= bands[r].captionTop && y < bands[r].bottom && x >= bands[r].left && x < bands[r].right)
        {
            region = r;
            return true;
        }
    return false;
}

bool MemoryMapSelectedBlock(const CMemoryMapCanvas& canvas, BlockRef& block)
{
    if (!canvas.HasSelection())
        return false;
    block = canvas.Selection();
    return true;
}

void PaintMemoryMap(const CMemoryMapCanvas& canvas, HDC dc, const RECT& client)
{
    const CMemoryMap& map = canvas.Map();
    const CMemoryMapGeometry& geometry = canvas.Geometry();
    const int scroll = canvas.Scroll();
    const int line = canvas.LineHeightOf();
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ oldFont = SelectObject(dc, DefaultFont.GetHandle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // Indexed by the value of the kind, so a kind added to the enumeration needs a larger array
    // and a change to both loops over the kinds, this one and the legend's.
    HBRUSH kindBrushes[4];
    for (int k = 0; k < 4; ++k)
        kindBrushes[k] = CreateSolidBrush(FromRgb(MemoryKindColour(static_cast<MemoryKind>(k))));
    HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, GetSysColor(COLOR_WINDOWTEXT));
    // A system colour brush belongs to the system and, unlike the brushes created here, is not
    // deleted at the end.
    HBRUSH frame = GetSysColorBrush(COLOR_BTNSHADOW);
    HBRUSH overBrush = CreateSolidBrush(kOverFill);

    // The legend.
    {
        int x = geometry.GetMetrics().margin;
        const int top = geometry.GetLegendTop() - scroll;
        // One entry more than there are kinds: the last one, k = 4, is the hatched copy and
        // borrows the brush at index 2.
        for (int k = 0; k <= 4; ++k)
        {
            RECT swatch = {x, top + 2, x + line, top + line - 2};
            FillRect(dc, &swatch, kindBrushes[k < 4 ? k : 2]);
            if (k == 4)
            {
                SetBkColor(dc, FromRgb(MemoryKindColour(MemoryKind::Data)));
                FillRect(dc, &swatch, hatch);
            }
            FrameRect(dc, &swatch, frame);
            const wchar_t* text = k < 4 ? MemoryKindName(static_cast<MemoryKind>(k)) : L"Copy at load address";
            SIZE extent = {};
            GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &extent);
            TextOutW(dc, x + line + 4, top, text, static_cast<int>(wcslen(text)));
            x += line + 4 + extent.cx + line;
        }
    }

    // A negative top means the layout gave the note no place.
    if (geometry.GetNoteTop() >= 0)
        TextOutW(dc, geometry.GetMetrics().margin, geometry.GetNoteTop() - scroll, ObjectFileNote,
                 static_cast<int>(wcslen(ObjectFileNote)));

    const std::vector<MemoryRegion>& regions = map.GetRegions();
    const std::vector<MemorySection>& sections = map.GetSections();
    BlockRef selected;
    const bool hasSelection = MemoryMapSelectedBlock(canvas, selected);
    for (unsigned r = 0; r < regions.size(); ++r)
    {
        const MemoryBand& band = geometry.GetBands()[r];
        // Bands wholly above or below the window are skipped before their captions are built, so
        // the cost follows what is visible.
        if (band.bottom - scroll < client.top || band.captionTop - scroll > client.bottom)
            continue;
        const MemoryRegion& region = regions[r];
        // The capacities may be fewer than the regions: a region past their end gets a default
        // one. A length of 0 is read as no capacity.
        const RegionCapacity capacity = r < canvas.Capacities().size() ? canvas.Capacities()[r] : RegionCapacity();
        // An object file's sections all lie at 0: no range to give.
        std::wstring caption = (map.IsObjectFile() ? RegionName(r) + L": " + RegionContents(canvas.Elf(), map, r)
                                                   : RegionTitle(canvas.Elf(), map, r)) +
                               L"   ";
        if (capacity.length != 0)
            caption += RegionUsageText(RegionUsedBytes(region), capacity.length);
        else
        {
            AppendDecimal(caption, region.used);
            caption += L" bytes used";
        }
        if (band.over)
            SetTextColor(dc, kOverColour);
        TextOutW(dc, band.left, band.captionTop - scroll, caption.c_str(), static_cast<int>(caption.size()));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));

        RECT bar = {band.left, band.top - scroll, band.right, band.bottom - scroll};
        // A negative capacityRight marks a band without a capacity, drawn as a plain bar.
        if (band.capacityRight < 0)
            FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNFACE));
        else
        {
            // The capacity, its unused part empty; what lies past it red.
            RECT room = bar;
            room.right = std::min<LONG>(band.capacityRight, bar.right);
            FillRect(dc, &room, GetSysColorBrush(COLOR_WINDOW));
            FrameRect(dc, &room, frame);
            if (room.right < bar.right)
            {
                RECT past = {room.right, bar.top, bar.right, bar.bottom};
                FillRect(dc, &past, overBrush);
            }
        }
        // One list for two passes: all the boxes first, then the labels, so that no box is painted
        // over a label.
        const std::vector<unsigned> drawn = geometry.DrawnBlocks(r);
        for (unsigned b : drawn)
        {
            const MemoryBlock& block = region.blocks[b];
            const MemorySection& section = sections[block.section];
            const BlockSpan& span = geometry.GetSpan({r, b});
            RECT box = {span.left, bar.top, span.right, bar.bottom};
            FillRect(dc, &box, kindBrushes[static_cast<int>(section.kind)]);
            if (block.copy)
            {
                SetBkColor(dc, FromRgb(MemoryKindColour(section.kind)));
                // In this mode the gaps between the hatch lines take the background colour, here
                // the block's own. It is set back at once, because the captions and labels are
                // drawn without a background.
                SetBkMode(dc, OPAQUE);
                RECT stripe = {box.left, box.bottom - line / 2, box.right, box.bottom};
                FillRect(dc, &stripe, hatch);
                SetBkMode(dc, TRANSPARENT);
            }
            FrameRect(dc, &box, frame);
        }
        // Labels over the drawn blocks where they fit: only blocks wider than
        // a line are measured, so a band of tiny blocks measures nothing.
        for (unsigned b : drawn)
        {
            const BlockSpan& span = geometry.GetSpan({r, b});
            const int width = span.right - span.left;
            // At a line height of 16 a block under 22 pixels is passed over before its name is
            // even fetched.
            if (width < 2 * kLabelPadding + line)
                continue;
            const MemoryBlock& block = region.blocks[b];
            const MemorySection& section = sections[block.section];
            std::wstring name;
            AppendWide(name, canvas.Elf().GetSectionName(section.index));
            const std::wstring size = BlockSizeLabel(section.size);
            SIZE nameExtent = {}, sizeExtent = {};
            GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &nameExtent);
            GetTextExtentPoint32W(dc, size.c_str(), static_cast<int>(size.size()), &sizeExtent);
            // The 4 pixels taken off the height are the 2 left above the text, as in y below, and
            // 2 under it.
            const LabelFit fit =
                FitLabel(width, bar.bottom - bar.top - 4, line, nameExtent.cx, sizeExtent.cx, kLabelPadding);
            if (fit == LabelFit::None)
                continue;
            const int x = span.left + kLabelPadding;
            // A name alone is centred: in a bar 40 high with a line of 16 it starts 12 down. With
            // the size under it, it starts 2 down.
            const int y = bar.top + (fit == LabelFit::Name ? (bar.bottom - bar.top - line) / 2 : 2);
            TextOutW(dc, x, y, name.c_str(), static_cast<int>(name.size()));
            if (fit == LabelFit::NameAndSize)
                TextOutW(dc, x, y + line, size.c_str(), static_cast<int>(size.size()));
        }
        if (band.over)
        {
            // Blocks cover what lies past the capacity: a red frame, and a
            // red line where the capacity ends.
            HBRUSH red = CreateSolidBrush(kOverColour);
            RECT edge = bar;
            // FrameRect draws one pixel wide, so two frames, the second one pixel further in, make
            // a border of two.
            for (int i = 0; i < 2; ++i)
            {
                FrameRect(dc, &edge, red);
                InflateRect(&edge, -1, -1);
            }
            // Two pixels around the end of the capacity: an end at 300 fills columns 299 and 300.
            RECT mark = {band.capacityRight - 1, bar.top, band.capacityRight + 1, bar.bottom};
            FillRect(dc, &mark, red);
            DeleteObject(red);
        }
    }
    // Drawn after all the bands, so that no neighbouring block's box covers the highlight.
    if (hasSelection)
    {
        RECT box = MemoryMapBlockRect(canvas, selected);
        HBRUSH highlight = GetSysColorBrush(COLOR_HIGHLIGHT);
        for (int i = 0; i < 2; ++i)
        {
            FrameRect(dc, &box, highlight);
            InflateRect(&box, -1, -1);
        }
        if (canvas.Focused())
        {
            RECT focus = MemoryMapBlockRect(canvas, selected);
            // Two pixels outside the block, clear of the highlight inside it. DrawFocusRect
            // inverts what lies beneath, which works because the picture under it is painted
            // afresh each time.
            InflateRect(&focus, 2, 2);
            DrawFocusRect(dc, &focus);
        }
    }
    else if (canvas.Focused())
    {
        // With the focus but no block selected, the rectangle goes around the whole picture
        // instead.
        RECT focus = client;
        InflateRect(&focus, -2, -2);
        DrawFocusRect(dc, &focus);
    }
    // These brushes were only passed to FillRect and FrameRect and never selected into dc, so they
    // can be deleted while it is still in use.
    for (HBRUSH brush : kindBrushes)
        DeleteObject(brush);
    DeleteObject(hatch);
    DeleteObject(overBrush);
    SelectObject(dc, oldFont);
}
