// Window items moving real child windows of a real parent under Wine.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "framework/FlatLayout.h"
#include "framework/GridLayout.h"
#include "framework/win32/LayoutWindow.h"
#include "framework/win32/Window.h"

using Framework::Win32::CLayoutWindow;
using Framework::Win32::CWindow;

namespace {

// SetUp registers this class when it is absent and nothing here unregisters it, so later tests in
// the same process reuse it.
const wchar_t kParentClass[] = L"LayoutWindowTestParent";
const wchar_t kProbeProperty[] = L"LayoutWindowTest::probe";

// What the child saw of the moves asked of it.
struct MoveLog
{
    // The procedure that ProbeProcedure replaced; it gets every message the probe sees, so the
    // control keeps its own behaviour.
    WNDPROC previous = nullptr;
    std::vector<WINDOWPOS> changing;
};

// Subclasses a probe child. The window's property leads to its log, so one procedure serves many
// children, each with its own record.
LRESULT CALLBACK ProbeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MoveLog* log = static_cast<MoveLog*>(GetPropW(window, kProbeProperty));
    if (log == nullptr)
    {
        // Without the property there is no earlier procedure to hand the message to, so the
        // default one answers.
        return DefWindowProcW(window, message, wParam, lParam);
    }
    const WNDPROC previous = log->previous;
    if (message == WM_WINDOWPOSCHANGING)
    {
        // Copied, because the structure belongs to the sender of the message, and before
        // forwarding, so the log holds what was asked before the earlier procedure can alter it.
        log->changing.push_back(*reinterpret_cast<const WINDOWPOS*>(lParam));
    }
    else if (message == WM_NCDESTROY)
    {
        // WM_NCDESTROY is the last message a window gets, so the property and the subclassing are
        // undone here. The message itself still goes on through the local copy of the earlier
        // procedure.
        RemovePropW(window, kProbeProperty);
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    }
    // SetWindowLongPtrW may return a special handle instead of a plain function address, so the
    // earlier procedure has to be called through CallWindowProcW.
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

// The arguments of SetWindowPos calls as they were made. Under Wine the
// window manager clamps a negative size to 0 before any message reports it,
// so the call itself is watched: the executable's import of SetWindowPos is
// pointed at a recorder that forwards to the real function.
struct SetWindowPosCall
{
    HWND window;
    HWND insertAfter;
    int x;
    int y;
    int width;
    int height;
    UINT flags;
};

typedef BOOL(WINAPI* SetWindowPosFunction)(HWND, HWND, int, int, int, int, UINT);

// Points at the living recorder's list; while null, calls are forwarded without being recorded.
std::vector<SetWindowPosCall>* g_setWindowPosCalls = nullptr;
SetWindowPosFunction g_realSetWindowPos = nullptr;

// Stands in the import table in place of the real function, so its signature and calling
// convention must match exactly. It passes the arguments on untouched and returns the real result,
// so windows still move while being watched.
BOOL WINAPI RecordingSetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    if (g_setWindowPosCalls != nullptr)
    {
        g_setWindowPosCalls->push_back(SetWindowPosCall{window, insertAfter, x, y, width, height, flags});
    }
    return g_realSetWindowPos(window, insertAfter, x, y, width, height, flags);
}

// Replaces the executable's import address of user32!name; returns the old one.
void* ReplaceImport(const char* name, void* replacement)
{
    // The module handle of the executable is its load address, and the offsets in its headers
    // count from there. Only calls made through this module's import table are redirected; other
    // modules have tables of their own.
    BYTE* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (const IMAGE_IMPORT_DESCRIPTOR* module =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         module->Name != 0; ++module)
    {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + module->Name), "user32.dll") != 0)
        {
            continue;
        }
        // The loader writes function addresses into the FirstThunk table, while the
        // OriginalFirstThunk table keeps the names. The two run in parallel, so stepping both
        // together finds the address slot that belongs to a name.
        const DWORD namesOffset = module->OriginalFirstThunk != 0 ? module->OriginalFirstThunk : module->FirstThunk;
        const IMAGE_THUNK_DATA* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + namesOffset);
        IMAGE_THUNK_DATA* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++addresses)
        {
            // An entry imported by number holds an ordinal where the others hold the offset of a
            // name, so it must be skipped before that offset is followed.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
            {
                continue;
            }
            const IMAGE_IMPORT_BY_NAME* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0)
            {
                continue;
            }
            DWORD protection = 0;
            // The table's page may be read-only once the program is loaded, so the slot is made
            // writable for the exchange. The second VirtualProtect puts the saved protection back;
            // it needs somewhere to store the old value and reuses the same variable.
            VirtualProtect(&addresses->u1.Function, sizeof(addresses->u1.Function), PAGE_READWRITE, &protection);
            void* previous = reinterpret_cast<void*>(addresses->u1.Function);
            addresses->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&addresses->u1.Function, sizeof(addresses->u1.Function), protection, &protection);
            return previous;
        }
    }
    // The name is not imported from user32. The recorder keeps this null, and Installed() reports
    // it.
    return nullptr;
}

// Redirects SetWindowPos for as long as it lives. Only one may exist at a time: a second would get
// RecordingSetWindowPos back from ReplaceImport as the real function, and the recorder would then
// call itself without end.
class CSetWindowPosRecorder
{
public:
    CSetWindowPosRecorder()
    {
        g_realSetWindowPos = reinterpret_cast<SetWindowPosFunction>(
            ReplaceImport("SetWindowPos", reinterpret_cast<void*>(&RecordingSetWindowPos)));
        g_setWindowPosCalls = &calls;
    }

    ~CSetWindowPosRecorder()
    {
        // Cleared first, so that no call can be added to the list once it is being destroyed.
        g_setWindowPosCalls = nullptr;
        if (g_realSetWindowPos != nullptr)
        {
            // The slot is found by name, not by its present content, so the same search that
            // installed the recorder also puts the real address back.
            ReplaceImport("SetWindowPos", reinterpret_cast<void*>(g_realSetWindowPos));
        }
    }

    // Check this before relying on calls: with the import not found, the list stays empty whatever
    // the layout does.
    bool Installed() const { return g_realSetWindowPos != nullptr; }

    std::vector<SetWindowPosCall> calls;
};

// A child window object that reports its own deletion.
class CProbeWindow : public CWindow
{
public:
    CProbeWindow(HWND parent, MoveLog* log, bool* deleted)
        : m_deleted(deleted)
    {
        // Left, top, right, bottom: a 10 by 10 child at 1,2. Tests compare against this placement
        // to show that a window has not moved yet.
        const RECT start = {1, 2, 11, 12};
        Create(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, start, parent, nullptr);
        // The log is attached after creation, so messages sent while the window is being made are
        // not counted and the first entry is the first later move.
        if (hwnd != nullptr && log != nullptr)
        {
            // The property must be in place before the procedure is swapped, since ProbeProcedure
            // finds the log through it.
            SetPropW(hwnd, kProbeProperty, log);
            log->previous = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ProbeProcedure)));
        }
    }

    // Tells the deletion of the object apart from the destruction of the native window, which the
    // tests check separately with IsWindow.
    ~CProbeWindow() override
    {
        if (m_deleted != nullptr)
        {
            *m_deleted = true;
        }
    }

private:
    bool* m_deleted;
};

// A position in the parent's client area with a size, not a right and bottom edge, so 130,0 to
// 505,300 is {130, 0, 375, 300}.
struct Placement
{
    LONG x;
    LONG y;
    LONG width;
    LONG height;

    bool operator==(const Placement& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// Lets a failed comparison print readable numbers, such as "at 130,0 size 375x300", instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Placement& p)
{
    return out << "at " << p.x << "," << p.y << " size " << p.width << "x" << p.height;
}

class LayoutWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The class outlasts a single test, and registering the same name again would fail.
        if (!CWindow::IsClassRegistered(kParentClass))
        {
            WNDCLASSEXW windowClass = {};
            windowClass.cbSize = sizeof(windowClass);
            // The parent does no layout of its own, so the moves the tests see come from the
            // items.
            windowClass.lpfnWndProc = DefWindowProcW;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = kParentClass;
            ASSERT_NE(0, RegisterClassExW(&windowClass));
        }
        parent = CreateWindowExW(0, kParentClass, L"layout", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 900, 800,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, parent);
    }

    void TearDown() override
    {
        // The items own the window objects only; the native children go
        // with their parent.
        if (parent != nullptr)
        {
            DestroyWindow(parent);
        }
    }

    // A window object for a new child; the log and flag must outlive it.
    CProbeWindow* MakeChild(MoveLog* log = nullptr, bool* deleted = nullptr)
    {
        // The caller must hand the raw pointer to an owner, either a layout item or a unique_ptr.
        // The check below is an EXPECT because a fatal ASSERT works only in functions that return
        // void.
        CProbeWindow* child = new CProbeWindow(parent, log, deleted);
        EXPECT_NE(nullptr, child->hwnd);
        return child;
    }

    Placement PlacementOf(const CWindow* window) const
    {
        RECT rect = {};
        GetWindowRect(window->hwnd, &rect);
        // GetWindowRect answers in screen coordinates. The rectangle is converted as two points,
        // its top-left and bottom-right corners, into the parent's client area, which is what
        // SetRect's numbers refer to.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
        return Placement{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    }

    HWND parent = nullptr;
};

TEST_F(LayoutWindowTest, FactoriesKeepPreferencesAndSettings)
{
    const auto plain = CLayoutWindow::Create(100, 20, MakeChild());
    EXPECT_EQ(100u, plain->GetPreferredWidth());
    EXPECT_EQ(20u, plain->GetPreferredHeight());
    EXPECT_EQ(1u, plain->GetHorizontalStretch());
    EXPECT_EQ(0u, plain->GetVerticalStretch());
    EXPECT_TRUE(plain->GetDiscardBitsOnMove());

    CProbeWindow* child = MakeChild();
    const auto custom = CLayoutWindow::CreateWithStretch(25, 30, 3, 4, child, false);
    EXPECT_EQ(25u, custom->GetPreferredWidth());
    EXPECT_EQ(30u, custom->GetPreferredHeight());
    EXPECT_EQ(3u, custom->GetHorizontalStretch());
    EXPECT_EQ(4u, custom->GetVerticalStretch());
    EXPECT_FALSE(custom->GetDiscardBitsOnMove());
    EXPECT_EQ(child, custom->GetWindow());
    // The preferred size is not the window's own.
    EXPECT_EQ((Placement{1, 2, 10, 10}), PlacementOf(child));
}

TEST_F(LayoutWindowTest, RowMovesWindowsWithTheirFlags)
{
    MoveLog treeLog;
    MoveLog pageLog;
    CProbeWindow* tree = MakeChild(&treeLog);
    CProbeWindow* page = MakeChild(&pageLog);
    const auto row = Framework::CHorizontalLayout::Create(5);
    row->AppendItem(CLayoutWindow::CreateWithStretch(25, 20, 1, 0, tree, false));
    row->AppendItem(CLayoutWindow::CreateWithStretch(75, 20, 3, 0, page, true));
    // The preferred widths and the one gap add up, 25 + 5 + 75 = 105, while the height is that of
    // the tallest item.
    EXPECT_EQ(105u, row->GetPreferredWidth());
    EXPECT_EQ(20u, row->GetPreferredHeight());

    // After the gap of 5, 500 pixels remain. They go 1 to 3, giving 125 and 375, and the page
    // starts at 125 + 5 = 130.
    row->SetRect(0, 0, 505, 300);
    EXPECT_EQ((Placement{1, 2, 10, 10}), PlacementOf(tree)) << "SetRect alone moves nothing";
    EXPECT_TRUE(treeLog.changing.empty());

    row->RefreshGeometry();
    EXPECT_EQ((Placement{0, 0, 125, 300}), PlacementOf(tree));
    EXPECT_EQ((Placement{130, 0, 375, 300}), PlacementOf(page));

    // These stop the test on a wrong count, because the entries are indexed right below.
    ASSERT_EQ(1u, treeLog.changing.size());
    ASSERT_EQ(1u, pageLog.changing.size());
    EXPECT_TRUE(treeLog.changing[0].flags & SWP_NOZORDER);
    EXPECT_FALSE(treeLog.changing[0].flags & SWP_NOCOPYBITS);
    EXPECT_TRUE(pageLog.changing[0].flags & SWP_NOZORDER);
    EXPECT_TRUE(pageLog.changing[0].flags & SWP_NOCOPYBITS);
    EXPECT_EQ(130, pageLog.changing[0].x);
    EXPECT_EQ(375, pageLog.changing[0].cx);

    // Moved again on every refresh, changed or not.
    row->RefreshGeometry();
    EXPECT_EQ(2u, treeLog.changing.size());
    EXPECT_EQ(2u, pageLog.changing.size());
}

// A handle item moves a window another object keeps, and leaves the object
// alone when it goes; a column given a stretch across it after it was made
// shares a row's width.
TEST_F(LayoutWindowTest, HandleItemMovesAWindowItDoesNotOwn)
{
    MoveLog log;
    bool deleted = false;
    // Declared after its log and flag, so it is destroyed before them and its destructor can still
    // write the flag.
    std::unique_ptr<CProbeWindow> kept(MakeChild(&log, &deleted));
    MoveLog otherLog;
    std::unique_ptr<CProbeWindow> other(MakeChild(&otherLog));
    {
        const auto handle = Framework::Win32::CLayoutHandle::Create(kept->hwnd, 0, 40, 1, 0);
        EXPECT_EQ(0u, handle->GetPreferredWidth());
        EXPECT_EQ(40u, handle->GetPreferredHeight());
        const auto column = Framework::CVerticalLayout::Create(0);
        column->AppendItem(Framework::Win32::CLayoutHandle::Create(other->hwnd, 0, 0, 1, 1));
        // Matches the stretch of 1 given to the handle item, so both get an equal claim on the
        // row's width.
        column->SetHorizontalStretch(1);
        const auto row = Framework::CHorizontalLayout::Create(10);
        row->AppendItem(handle);
        row->AppendItem(column);
        // 211 less the gap of 10 leaves 201, an odd number: the first item gets 100 and the column
        // 101, so the row ends exactly at 110 + 101 = 211.
        row->SetRect(0, 0, 211, 100);
        row->RefreshGeometry();
        EXPECT_EQ((Placement{0, 0, 100, 100}), PlacementOf(kept.get()));
        EXPECT_EQ((Placement{110, 0, 101, 100}), PlacementOf(other.get()));
        ASSERT_EQ(1u, log.changing.size());
        EXPECT_TRUE(log.changing[0].flags & SWP_NOZORDER);
    }
    // The row, the column and the handle items are gone by now, while kept still holds its object.
    EXPECT_FALSE(deleted);
}

TEST_F(LayoutWindowTest, DefaultItemDiscardsBits)
{
    MoveLog log;
    const auto item = CLayoutWindow::Create(10, 10, MakeChild(&log));
    // SetRect takes edges, not sizes: 45 - 5 = 40 wide and 26 - 6 = 20 high.
    item->SetRect(5, 6, 45, 26);
    item->RefreshGeometry();
    ASSERT_EQ(1u, log.changing.size());
    EXPECT_TRUE(log.changing[0].flags & SWP_NOCOPYBITS);
    EXPECT_EQ((Placement{5, 6, 40, 20}), PlacementOf(item->GetWindow()));
}

TEST_F(LayoutWindowTest, NegativeSpanReachesSetWindowPos)
{
    MoveLog log;
    const auto item = CLayoutWindow::Create(10, 10, MakeChild(&log));
    // The right and bottom edges lie before the left and top ones, so the spans are 40 - 50 = -10
    // and 45 - 60 = -15. The item must pass them on without clamping.
    item->SetRect(50, 60, 40, 45);
    {
        // Installed after the child is made and the rectangle set, so the single call expected is
        // the one from RefreshGeometry.
        CSetWindowPosRecorder recorder;
        ASSERT_TRUE(recorder.Installed());
        item->RefreshGeometry();
        ASSERT_EQ(1u, recorder.calls.size());
        const SetWindowPosCall& call = recorder.calls[0];
        EXPECT_EQ(item->GetWindow()->hwnd, call.window);
        EXPECT_EQ(nullptr, call.insertAfter);
        EXPECT_EQ(50, call.x);
        EXPECT_EQ(60, call.y);
        EXPECT_EQ(-10, call.width);
        EXPECT_EQ(-15, call.height);
        EXPECT_EQ(static_cast<UINT>(SWP_NOZORDER | SWP_NOCOPYBITS), call.flags);
    }
    // The move itself reached the window.
    ASSERT_EQ(1u, log.changing.size());
    EXPECT_EQ(50, log.changing[0].x);
    EXPECT_EQ(60, log.changing[0].y);
}

// The section page's arrangement: a form grid above a stretching view.
TEST_F(LayoutWindowTest, ColumnOfGridAndView)
{
    struct Case
    {
        int32_t bottom;
        Placement view;
        Placement lastField;
    };
    // The grid prefers 9 * 20 + 8 * 5 = 220 and the view 200, 425 with the gap between them. A
    // height of 500 has 75 to spare, all for the view: 275 high at 10 + 220 + 5 = 235. A height of
    // 400 is 25 short: the grid gives up 12 and the view 13. The last field still starts at 210
    // but shrinks from 20 to 8, so the grid's whole loss falls on its last row.
    const Case cases[] = {
        {510, {10, 235, 600, 275}, {312, 210, 298, 20}},
        {410, {10, 223, 600, 187}, {312, 210, 298, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bottom);
        const auto grid = Framework::CGridLayout::Create(2, 9, 5);
        // Ends as the field in column 1, row 8. Of the 595 pixels beside the gap the first column
        // gets 297, so this one starts at 10 + 297 + 5 = 312 and is 298 wide. The grid's item owns
        // the object; this pointer only looks at it.
        CWindow* lastField = nullptr;
        for (uint32_t row = 0; row < 9; ++row)
        {
            for (uint32_t column = 0; column < 2; ++column)
            {
                lastField = MakeChild();
                grid->SetItem(column, row, CLayoutWindow::Create(100, 20, lastField));
            }
        }
        // With no vertical stretch the grid takes none of the spare height.
        grid->SetVerticalStretch(0);
        CWindow* view = MakeChild();
        const auto column = Framework::CVerticalLayout::Create(5);
        column->AppendItem(grid);
        column->AppendItem(CLayoutWindow::CreateWithStretch(200, 200, 1, 1, view, true));
        column->SetRect(10, 10, 610, c.bottom);
        column->RefreshGeometry();
        EXPECT_EQ(c.view, PlacementOf(view));
        EXPECT_EQ(c.lastField, PlacementOf(lastField));
    }
}

TEST_F(LayoutWindowTest, ReleasingItemDeletesWindowObject)
{
    bool direct = false;
    bool inGrid = false;
    bool inRow = false;
    HWND survivor = nullptr;
    {
        auto item = CLayoutWindow::Create(10, 10, MakeChild(nullptr, &direct));
        // The handle is saved now because the object that holds it is deleted by the reset below.
        survivor = item->GetWindow()->hwnd;
        item.reset();
        EXPECT_TRUE(direct);
        EXPECT_TRUE(IsWindow(survivor)) << "the native window belongs to its owner";

        const auto grid = Framework::CGridLayout::Create(1, 1, 0);
        grid->SetItem(0, 0, CLayoutWindow::Create(10, 10, MakeChild(nullptr, &inGrid)));
        // Putting null in the cell drops the grid's hold on the item, which was the last one, so
        // its window object goes at once.
        grid->SetItem(0, 0, nullptr);
        EXPECT_TRUE(inGrid);

        auto row = Framework::CHorizontalLayout::Create(5);
        row->AppendItem(CLayoutWindow::Create(10, 10, MakeChild(nullptr, &inRow)));
        // The temporary pointer to the item has gone, but the row still holds the item; releasing
        // the row is what deletes the window object.
        EXPECT_FALSE(inRow);
        row.reset();
        EXPECT_TRUE(inRow);
    }
}

} // namespace
