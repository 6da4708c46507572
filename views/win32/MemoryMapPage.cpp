#include "views/win32/MemoryMapPage.h"

#include <algorithm>
#include <new>
#include <string>

#include <windowsx.h>

#include <commctrl.h>

#include "elf/Elf.h"
#include "framework/win32/Controls.h"
#include "framework/win32/CustomDrawn.h"
#include "framework/win32/Drawing.h"
#include "views/MemoryMapTables.h"
#include "views/ElfTableModel.h"
#include "views/win32/ListCommands.h"
#include "views/win32/NameDisplay.h"
#include "views/win32/PageHost.h"
#include "views/win32/PageSupport.h"

using namespace Framework::Win32;

namespace {

const wchar_t kPageClass[] = L"CMemoryMapPage";
const wchar_t kCanvasClass[] = L"CMemoryMapCanvas";
const int kMargin = 10;
const int kSplitterHeight = 6;
const int kLabelPadding = 3;
// The narrowest a list is made; a narrower page cuts the right one off.
const int kLeastListWidth = 60;
// Lines of the totals box: the Berkeley line and four regions.
const size_t kTotalsLines = 5;

COLORREF FromRgb(uint32_t rgb)
{
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

int LineHeight(HWND window)
{
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, DefaultFont.GetHandle());
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return std::max<int>(metrics.tmHeight, 1);
}

void RegisterCanvasClass()
{
    if (CWindow::IsClassRegistered(kCanvasClass))
        return;
    // Double clicks, which the shared registration leaves out.
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &CWindow::WindowProcedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kCanvasClass;
    RegisterClassExW(&wc);
}

// Each column as wide as its header and its first rows' texts, as the
// table pages fit theirs.
void FitColumns(HWND list, const CTableModel& table)
{
    const unsigned rows = std::min(table.GetRowCount(), 100u);
    std::wstring text;
    for (unsigned column = 0; column < table.GetColumnCount(); ++column)
    {
        int width = static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0,
                                                  reinterpret_cast<LPARAM>(table.GetColumnHeader(column)))) +
                    24;
        for (unsigned row = 0; row < rows; ++row)
        {
            text.clear();
            table.AppendCellText(row, column, text);
            width = std::max(width, static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0,
                                                                  reinterpret_cast<LPARAM>(text.c_str()))) +
                                        16);
        }
        SendMessageW(list, LVM_SETCOLUMNWIDTH, column, width);
    }
}

std::wstring Hex8(uint64_t value)
{
    std::wstring text;
    AppendHex8(text, static_cast<uint32_t>(value));
    return text;
}

} // namespace

// The picture: a scrollable, focusable custom-drawn window with a tracking
// tooltip.
class CMemoryMapCanvas : public CCustomDrawn
{
public:
    CMemoryMapCanvas(CMemoryMapPage& page, const CELF& elf, const CMemoryMap& map)
        : m_page(page)
        , m_elf(elf)
        , m_map(map)
    {
        RegisterCanvasClass();
        const RECT initial = {0, 0, 1, 1};
        Create(WS_EX_CLIENTEDGE, kCanvasClass, L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, initial, page.hwnd,
               nullptr);
        if (hwnd == nullptr)
            throw std::bad_alloc();
        AttachHandle();
        m_lineHeight = LineHeight(hwnd);
        // The mouse passes through the tip to the picture (a layered,
        // transparent window): the tip of the block hovered before can lie
        // over the next block, and the pointer moved onto it would go on
        // telling the tip alone, which would stay and take the click.
        m_tip = CreateWindowExW(WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_TRANSPARENT, TOOLTIPS_CLASSW, nullptr,
                                WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0, hwnd, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        if (m_tip != nullptr)
        {
            SetLayeredWindowAttributes(m_tip, 0, 255, LWA_ALPHA);
            TOOLINFOW tool = {};
            tool.cbSize = sizeof(tool);
            tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
            tool.hwnd = hwnd;
            tool.uId = 1;
            tool.lpszText = const_cast<wchar_t*>(L"");
            SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
            SendMessageW(m_tip, TTM_SETMAXTIPWIDTH, 0, 600);
        }
        Layout();
    }

    ~CMemoryMapCanvas() override
    {
        if (m_tip != nullptr)
            DestroyWindow(m_tip);
    }

    const CMemoryMap& Map() const { return m_map; }
    const CELF& Elf() const { return m_elf; }
    const CMemoryMapGeometry& Geometry() const { return *m_geometry; }
    int Scroll() const { return m_scroll; }
    bool HasSelection() const { return m_hasSelection; }
    const BlockRef& Selection() const { return m_selection; }
    bool Focused() const { return GetFocus() == hwnd; }
    HWND Tip() const { return m_tip; }
    int LineHeightOf() const { return m_lineHeight; }
    // Before the page goes out of sight: the tip would stay up over the next.
    void HideTipNow() { HideTip(); }

    // The geometry for the client width, the scroll range for its height.
    void Layout()
    {
        const RECT client = GetClientRect();
        MemoryMapMetrics metrics;
        metrics.width = std::max<int>(client.right, 2 * metrics.margin + metrics.minBlockWidth);
        metrics.lineHeight = m_lineHeight;
        m_geometry.reset(new CMemoryMapGeometry(m_map, metrics));
        SCROLLINFO info = {};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = std::max(m_geometry->GetContentHeight() - 1, 0);
        info.nPage = static_cast<UINT>(std::max<LONG>(client.bottom, 0));
        m_scroll = std::max(0, std::min(m_scroll, m_geometry->GetContentHeight() - static_cast<int>(client.bottom)));
        info.nPos = m_scroll;
        SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    }

    void Select(const BlockRef& block, bool fromUser)
    {
        // The page selects the section's block at its address; a copy chosen
        // here stays selected.
        if (fromUser)
            m_page.SelectSection(m_geometry->GetBlock(block).section);
        m_selection = block;
        m_hasSelection = true;
        ScrollIntoView(block);
        InvalidateRect(hwnd, nullptr, FALSE);
    }

    void SelectSection(unsigned section)
    {
        BlockRef block;
        if (m_geometry->BlockOfSection(section, block))
            Select(block, false);
        else
        {
            m_hasSelection = false;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
    }

    int OnSize(unsigned int sizeType, unsigned int width, unsigned int height) override
    {
        Layout();
        return CCustomDrawn::OnSize(sizeType, width, height);
    }

    void Paint(HDC dc) override { PaintMemoryMap(*this, dc, GetClientRect()); }

    int OnLeftButtonDown(int x, int y) override
    {
        ::SetFocus(hwnd);
        BlockRef hit;
        if (MemoryMapHitTest(*this, x, y, hit))
            Select(hit, true);
        return 0;
    }

    int OnLeftButtonDblClk(int x, int y) override
    {
        BlockRef hit;
        if (MemoryMapHitTest(*this, x, y, hit))
        {
            Select(hit, true);
            m_page.ShowSelectedSection();
        }
        return 0;
    }

    int OnMouseMove(WPARAM, int x, int y) override
    {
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
        if (!m_tipShown || hit != m_tipBlock)
        {
            m_tipText = MemoryMapTipText(m_map, m_elf, m_geometry->GetBlock(hit));
            m_tipBlock = hit;
            ShowTip(x, y);
        }
        return 0;
    }

    int OnMouseLeave() override
    {
        m_tracking = false;
        HideTip();
        return 0;
    }

    int OnMouseWheel(unsigned int delta) override
    {
        ScrollTo(m_scroll - static_cast<short>(delta) * 3 * m_lineHeight / WHEEL_DELTA);
        return 0;
    }

    int OnVScroll(unsigned int request, unsigned int) override
    {
        SCROLLINFO info = {};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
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
            position = info.nMax;
            break;
        default:
            return 0;
        }
        ScrollTo(position);
        return 0;
    }

    int OnKeyDown(WPARAM key) override
    {
        switch (key)
        {
        case VK_LEFT:
        case VK_RIGHT: {
            BlockRef first;
            if (!m_hasSelection)
            {
                if (!FirstBlock(first))
                    return 0;
                Select(first, true);
            }
            else
                Select(m_geometry->Neighbour(m_selection, key == VK_RIGHT), true);
            return 0;
        }
        case VK_RETURN:
            if (m_hasSelection)
                m_page.ShowSelectedSection();
            return 0;
        case VK_TAB:
            // On to the lists below, as Tab leaves the tree for the page.
            if ((GetKeyState(VK_SHIFT) & 0x8000) == 0)
                ::SetFocus(m_page.GetSectionList());
            return 0;
        default:
            return 1;
        }
    }

    int OnSetFocus() override
    {
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    int OnKillFocus() override
    {
        HideTip();
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }

private:
    bool FirstBlock(BlockRef& block) const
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

    void ScrollTo(int position)
    {
        const RECT client = GetClientRect();
        const int most = std::max(0, m_geometry->GetContentHeight() - static_cast<int>(client.bottom));
        position = std::max(0, std::min(position, most));
        if (position == m_scroll)
            return;
        m_scroll = position;
        SetScrollPos(hwnd, SB_VERT, m_scroll, TRUE);
        HideTip();
        InvalidateRect(hwnd, nullptr, FALSE);
    }

    void ScrollIntoView(const BlockRef& block)
    {
        const RECT client = GetClientRect();
        const MemoryBand& band = m_geometry->GetBands()[block.region];
        if (band.captionTop < m_scroll)
            ScrollTo(band.captionTop);
        else if (band.bottom > m_scroll + client.bottom)
            ScrollTo(band.bottom - client.bottom + m_geometry->GetMetrics().margin);
    }

    void ShowTip(int x, int y)
    {
        if (m_tip == nullptr)
            return;
        TOOLINFOW tool = {};
        tool.cbSize = sizeof(tool);
        tool.hwnd = hwnd;
        tool.uId = 1;
        tool.lpszText = const_cast<wchar_t*>(m_tipText.c_str());
        SendMessageW(m_tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        POINT where = {x + 16, y + 20};
        ClientToScreen(hwnd, &where);
        SendMessageW(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(where.x, where.y));
        SendMessageW(m_tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
        m_tipShown = true;
    }

    void HideTip()
    {
        if (m_tip == nullptr || !m_tipShown)
            return;
        TOOLINFOW tool = {};
        tool.cbSize = sizeof(tool);
        tool.hwnd = hwnd;
        tool.uId = 1;
        SendMessageW(m_tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
        m_tipShown = false;
    }

    CMemoryMapPage& m_page;
    const CELF& m_elf;
    const CMemoryMap& m_map;
    std::unique_ptr<CMemoryMapGeometry> m_geometry;
    int m_lineHeight = 1;
    int m_scroll = 0;
    bool m_hasSelection = false;
    BlockRef m_selection;
    HWND m_tip = nullptr;
    bool m_tipShown = false;
    bool m_tracking = false;
    BlockRef m_tipBlock;
    std::wstring m_tipText;
};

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
    text += Hex8(uint64_t(section.address) + section.size - (section.size != 0 ? 1 : 0));
    text += L"\r\nLoad address: ";
    text += Hex8(section.loadAddress);
    text += L"\r\nSize: ";
    AppendDecimal(text, section.size);
    text += L" bytes\r\nShare of ";
    const unsigned region = block.copy ? section.copyRegion : section.region;
    text += RegionName(region);
    text += L": ";
    const uint64_t used = map.GetRegions()[region].used;
    const uint64_t tenths = used == 0 ? 0 : (uint64_t(section.size) * 1000 + used / 2) / used;
    AppendDecimal(text, tenths / 10);
    text += L'.';
    text += static_cast<wchar_t>(L'0' + tenths % 10);
    text += L'%';
    return text;
}

CMemoryMapCanvas* GetMemoryMapCanvas(const CMemoryMapPage& page)
{
    return page.GetCanvasObject();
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
    return RECT{span.left, band.top - scroll, span.right, band.bottom - scroll};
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
    HBRUSH kindBrushes[4];
    for (int k = 0; k < 4; ++k)
        kindBrushes[k] = CreateSolidBrush(FromRgb(MemoryKindColour(static_cast<MemoryKind>(k))));
    HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, GetSysColor(COLOR_WINDOWTEXT));
    HBRUSH frame = GetSysColorBrush(COLOR_BTNSHADOW);

    // The legend.
    {
        int x = geometry.GetMetrics().margin;
        const int top = geometry.GetLegendTop() - scroll;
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

    const std::vector<MemoryRegion>& regions = map.GetRegions();
    const std::vector<MemorySection>& sections = map.GetSections();
    BlockRef selected;
    const bool hasSelection = MemoryMapSelectedBlock(canvas, selected);
    for (unsigned r = 0; r < regions.size(); ++r)
    {
        const MemoryBand& band = geometry.GetBands()[r];
        if (band.bottom - scroll < client.top || band.captionTop - scroll > client.bottom)
            continue;
        const MemoryRegion& region = regions[r];
        std::wstring caption = RegionName(r) + L"   " + Hex8(region.start) + L" - " + Hex8(region.end - 1) + L"   ";
        AppendDecimal(caption, region.used);
        caption += L" bytes used";
        TextOutW(dc, band.left, band.captionTop - scroll, caption.c_str(), static_cast<int>(caption.size()));

        RECT bar = {band.left, band.top - scroll, band.right, band.bottom - scroll};
        FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNFACE));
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
            const LabelFit fit =
                FitLabel(width, bar.bottom - bar.top - 4, line, nameExtent.cx, sizeExtent.cx, kLabelPadding);
            if (fit == LabelFit::None)
                continue;
            const int x = span.left + kLabelPadding;
            const int y = bar.top + (fit == LabelFit::Name ? (bar.bottom - bar.top - line) / 2 : 2);
            TextOutW(dc, x, y, name.c_str(), static_cast<int>(name.size()));
            if (fit == LabelFit::NameAndSize)
                TextOutW(dc, x, y + line, size.c_str(), static_cast<int>(size.size()));
        }
    }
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
            InflateRect(&focus, 2, 2);
            DrawFocusRect(dc, &focus);
        }
    }
    else if (canvas.Focused())
    {
        RECT focus = client;
        InflateRect(&focus, -2, -2);
        DrawFocusRect(dc, &focus);
    }
    for (HBRUSH brush : kindBrushes)
        DeleteObject(brush);
    DeleteObject(hatch);
    SelectObject(dc, oldFont);
}

CMemoryMapPage::CMemoryMapPage(HWND parent, const CELF& elf, CNameDisplay* names, CPageHost* host,
                               CSourceNamer* sources)
    : m_elf(elf)
    , m_map(elf)
    , m_names(names)
    , m_sources(sources)
    , m_host(host)
{
    RegisterPageClass(kPageClass);
    CreatePageWindow(*this, kPageClass, parent);
    try
    {
        // The picture first: Tab from the tree lands on it.
        m_canvas.reset(new CMemoryMapCanvas(*this, elf, m_map));
        std::wstring totals = L"size -B:  " + BerkeleyLine(m_map);
        for (unsigned r = 0; r < m_map.GetRegions().size(); ++r)
            totals += L"\r\n" + RegionLine(m_map, r);
        const RECT initial = {0, 0, 1, 1};
        // A scroll bar only for more lines than the box shows (ArrangeToParent).
        const DWORD scroll = m_map.GetRegions().size() + 1 > kTotalsLines ? WS_VSCROLL : 0;
        m_totals.reset(new CEdit(hwnd, initial, totals.c_str(),
                                 ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | scroll | WS_TABSTOP, 0));
        m_sectionCaption.reset(new CStatic(hwnd, L"Sections by Size", SS_LEFT));
        m_symbolCaption.reset(new CStatic(hwnd, L"Select a section to list its symbols.", SS_LEFT));
        m_unaccounted.reset(new CStatic(hwnd, L"", SS_LEFT));

        m_sectionTable = MakeSectionSizeTable(elf, m_map);
        m_sectionList.reset(new CListView(hwnd, initial, LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_TABSTOP,
                                          WS_EX_CLIENTEDGE));
        m_symbolList.reset(new CListView(hwnd, initial, LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_TABSTOP,
                                         WS_EX_CLIENTEDGE));
        const CSectionSymbolTable empty(elf, 0);
        for (const auto& pair :
             {std::make_pair(m_sectionList.get(), static_cast<const CTableModel*>(m_sectionTable.get())),
              std::make_pair(m_symbolList.get(), static_cast<const CTableModel*>(&empty))})
        {
            CListView& list = *pair.first;
            list.SetExtendedListViewStyle(list.GetExtendedListViewStyle() | LVS_EX_FULLROWSELECT);
            for (unsigned i = 0; i < pair.second->GetColumnCount(); ++i)
            {
                LVCOLUMNW column = LVCOLUMNW();
                column.mask = LVCF_TEXT | LVCF_WIDTH;
                column.cx = i == 0 ? 140 : 90;
                column.pszText = const_cast<wchar_t*>(pair.second->GetColumnHeader(i));
                list.InsertColumn(static_cast<int>(i), &column);
            }
        }
        if (!SendMessageW(m_sectionList->hwnd, LVM_SETITEMCOUNT, m_sectionTable->GetRowCount(), LVSICF_NOINVALIDATEALL))
            throw std::bad_alloc();
        FitColumns(m_sectionList->hwnd, *m_sectionTable);
        m_sectionCommands.reset(
            new CListCommands(m_sectionList->hwnd, *m_sectionTable, ListKind::OwnerData, nullptr, L"Find", m_sources));
        ArrangeToParent();
    }
    catch (...)
    {
        m_symbolCommands.reset();
        m_sectionCommands.reset();
        Destroy();
        throw;
    }
}

CMemoryMapPage::~CMemoryMapPage()
{
    Destroy();
    m_symbolCommands.reset();
    m_sectionCommands.reset();
}

int CMemoryMapPage::OnDestroy()
{
    m_symbolCommands.reset();
    m_sectionCommands.reset();
    return CWindow::OnDestroy();
}

HWND CMemoryMapPage::GetCanvas() const
{
    return m_canvas ? m_canvas->hwnd : nullptr;
}

HWND CMemoryMapPage::GetSectionList() const
{
    return m_sectionList ? m_sectionList->hwnd : nullptr;
}

HWND CMemoryMapPage::GetSymbolList() const
{
    return m_symbolList ? m_symbolList->hwnd : nullptr;
}

HWND CMemoryMapPage::GetTotals() const
{
    return m_totals ? m_totals->hwnd : nullptr;
}

int CMemoryMapPage::OnSize(unsigned int, unsigned int, unsigned int)
{
    ArrangeToParent();
    return 0;
}

void CMemoryMapPage::ArrangeToParent()
{
    const RECT page = FitToParent(*this);
    const int line = LineHeight(hwnd);
    const int totalsLines = static_cast<int>(std::min<size_t>(m_map.GetRegions().size() + 1, kTotalsLines));
    const int totalsHeight = totalsLines * line + 8;
    // Below the splitter: the totals, a caption line, the lists (four lines
    // at least, below their column headers) and the line under the symbols.
    const int lower = kSplitterHeight + totalsHeight + 4 + line + 2 + 4 * line + line + 2 * kMargin;
    const int fewest = kMargin + 3 * line;
    // A page smaller than the least room of its parts cuts them off at its
    // edges rather than squeezing them: a squeezed list can lose its header,
    // and nothing of a smaller size is kept for a larger one.
    const int height = std::max<int>(page.bottom, fewest + lower);
    const int width = std::max<int>(page.right, 2 * kMargin + kMargin + 2 * kLeastListWidth) - 2 * kMargin;
    // Until the bar is dragged the picture takes its share of the height;
    // then it keeps where it was put, as far as there is room.
    const int most = std::max(height - lower, fewest);
    const int wanted = m_draggedSplit > 0 ? m_draggedSplit : height * 9 / 20;
    m_split = std::max(fewest, std::min(wanted, most));

    m_canvas->SetPosition(kMargin, kMargin);
    m_canvas->SetSize(width, m_split - kMargin);
    int y = m_split + kSplitterHeight;
    m_totals->SetPosition(kMargin, y);
    m_totals->SetSize(width, totalsHeight);
    y += totalsHeight + 4;
    const int half = (width - kMargin) / 2;
    m_sectionCaption->SetPosition(kMargin, y);
    m_sectionCaption->SetSize(half, line);
    m_symbolCaption->SetPosition(kMargin + half + kMargin, y);
    m_symbolCaption->SetSize(width - half - kMargin, line);
    y += line + 2;
    const int listHeight = height - kMargin - y;
    m_sectionList->SetPosition(kMargin, y);
    m_sectionList->SetSize(half, listHeight);
    m_symbolList->SetPosition(kMargin + half + kMargin, y);
    m_symbolList->SetSize(width - half - kMargin, listHeight - line - 2);
    m_unaccounted->SetPosition(kMargin + half + kMargin, y + listHeight - line);
    m_unaccounted->SetSize(width - half - kMargin, line);
}

int CMemoryMapPage::OnLeftButtonDown(int, int y)
{
    if (y >= m_split && y < m_split + kSplitterHeight)
    {
        m_dragging = true;
        m_grab = y - m_split;
        SetCapture(hwnd);
    }
    return 0;
}

int CMemoryMapPage::OnLeftButtonUp(int, int)
{
    if (m_dragging)
    {
        m_dragging = false;
        ReleaseCapture();
    }
    return 0;
}

int CMemoryMapPage::OnMouseMove(WPARAM, int, int y)
{
    if (m_dragging && y - m_grab != m_split)
    {
        // The bar keeps the point it was taken by under the mouse, as far as
        // there is room at this size.
        m_draggedSplit = y - m_grab;
        ArrangeToParent();
        m_draggedSplit = m_split;
    }
    return 0;
}

int CMemoryMapPage::OnSetCursor(HWND window, unsigned int hitTest, unsigned int)
{
    POINT where = {};
    GetCursorPos(&where);
    ScreenToClient(hwnd, &where);
    if (window == hwnd && hitTest == HTCLIENT && where.y >= m_split && where.y < m_split + kSplitterHeight)
    {
        SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
        return 0;
    }
    return 1;
}

void CMemoryMapPage::SelectSection(unsigned section)
{
    if (section >= m_map.GetSections().size())
        return;
    m_canvas->SelectSection(section);
    // The list row of the section, in the order the list shows.
    const unsigned rows = m_sectionTable->GetRowCount();
    for (unsigned shown = 0; shown < rows; ++shown)
    {
        if (SectionOfSizeRow(*m_sectionTable, m_sectionCommands->ModelRow(static_cast<int>(shown))) != section)
            continue;
        m_selecting = true;
        LVITEMW state = {};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = 0;
        SendMessageW(m_sectionList->hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(m_sectionList->hwnd, LVM_SETITEMSTATE, shown, reinterpret_cast<LPARAM>(&state));
        SendMessageW(m_sectionList->hwnd, LVM_ENSUREVISIBLE, shown, FALSE);
        m_selecting = false;
        break;
    }
    ShowSymbols(section);
}

void CMemoryMapPage::ShowSelectedSection()
{
    m_canvas->HideTipNow();
    if (m_selected < m_map.GetSections().size() && m_host != nullptr)
        m_host->ShowSection(m_map.GetSections()[m_selected].index);
}

void CMemoryMapPage::ShowSymbols(unsigned section)
{
    if (section == m_selected)
        return;
    const MemorySection& entry = m_map.GetSections()[section];
    std::unique_ptr<CSectionSymbolTable> table(new CSectionSymbolTable(m_elf, entry.index));
    if (m_names != nullptr && m_names->IsDemangled())
        table->SetDemangled(true);
    m_symbolCommands.reset();
    SendMessageW(m_symbolList->hwnd, LVM_SETITEMCOUNT, 0, 0);
    m_symbolTable = std::move(table);
    m_selected = section;
    if (!SendMessageW(m_symbolList->hwnd, LVM_SETITEMCOUNT, m_symbolTable->GetRowCount(), 0))
        throw std::bad_alloc();
    FitColumns(m_symbolList->hwnd, *m_symbolTable);
    m_symbolCommands.reset(
        new CListCommands(m_symbolList->hwnd, *m_symbolTable, ListKind::OwnerData, m_names, L"Find", m_sources));
    InvalidateRect(m_symbolList->hwnd, nullptr, TRUE);

    std::wstring name;
    AppendWide(name, m_elf.GetSectionName(entry.index));
    std::wstring caption = L"Symbols in " + name;
    const char* source = m_symbolTable->GetSourceName();
    if (*source != '\0')
    {
        caption += L" (from ";
        AppendWide(caption, std::string(source));
        caption += L")";
    }
    m_symbolCaption->SetText(caption.c_str());
    std::wstring rest;
    AppendDecimal(rest, m_symbolTable->GetUnaccountedBytes());
    rest += L" of ";
    AppendDecimal(rest, entry.size);
    rest += L" bytes of " + name + L" are in no symbol.";
    m_unaccounted->SetText(rest.c_str());
}

int CMemoryMapPage::OnNotify(WPARAM, NMHDR* header)
{
    if (header == nullptr)
        return 0;
    const bool sections = m_sectionList && header->hwndFrom == m_sectionList->hwnd;
    const bool symbols = m_symbolList && header->hwndFrom == m_symbolList->hwnd;
    if (!sections && !symbols)
        return 0;
    CListCommands* commands = sections ? m_sectionCommands.get() : m_symbolCommands.get();
    const CTableModel* table = sections ? m_sectionTable.get() : m_symbolTable.get();
    switch (header->code)
    {
    case LVN_GETDISPINFOW: {
        LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(header)->item;
        if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0)
            return 0;
        item.pszText[0] = L'\0';
        if (table == nullptr || item.iItem < 0 || static_cast<unsigned>(item.iItem) >= table->GetRowCount() ||
            item.iSubItem < 0)
            return 0;
        try
        {
            const unsigned row = commands ? commands->ModelRow(item.iItem) : static_cast<unsigned>(item.iItem);
            const std::wstring text = table->GetCellText(row, static_cast<unsigned>(item.iSubItem));
            const size_t length = std::min(text.size(), static_cast<size_t>(item.cchTextMax - 1));
            std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), item.pszText);
            item.pszText[length] = L'\0';
        }
        catch (...)
        {
            // A cell that does not fit is drawn empty.
        }
        return 0;
    }
    case LVN_ODFINDITEMW:
        return -1;
    case LVN_ITEMCHANGED: {
        const NMLISTVIEW* change = reinterpret_cast<const NMLISTVIEW*>(header);
        if (sections && !m_selecting && change->iItem >= 0 && (change->uNewState & LVIS_SELECTED) != 0 &&
            (change->uOldState & LVIS_SELECTED) == 0)
        {
            const unsigned section = SectionOfSizeRow(*m_sectionTable, m_sectionCommands->ModelRow(change->iItem));
            m_canvas->SelectSection(section);
            ShowSymbols(section);
        }
        return 0;
    }
    case NM_DBLCLK:
        if (sections && reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem >= 0)
            ShowSelectedSection();
        return 0;
    case LVN_KEYDOWN:
        if (sections && reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey == VK_RETURN)
        {
            ShowSelectedSection();
            return 0;
        }
        return commands && commands->OnNotify(header) ? 1 : 0;
    default:
        return commands && commands->OnNotify(header) ? 1 : 0;
    }
}
