// Arbitrary numbers through the layout engine and the hex view's geometry:
// the space distribution on its own, rows and columns (nested one level),
// grids, and the hex geometry on any client size. UBSan catches wrapping
// signed arithmetic and division by zero; the checks below catch spans that
// do not follow one another, a last slot that misses the available length,
// and, whenever no 32-bit sum or product wraps, any span that differs from
// the same procedure worked out in 64-bit arithmetic.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "framework/FlatLayout.h"
#include "framework/GridLayout.h"
#include "framework/LayoutEntry.h"
#include "framework/LayoutObject.h"
#include "views/HexGeometry.h"

using namespace Framework;

namespace {

// Slots per list and cells per grid side; layouts are small in the program,
// and the cost must follow the input.
const unsigned MaxSlots = 48;
const unsigned MaxGridSide = 10;
const unsigned MaxNested = 6;

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// A leaf with given preferences that counts its refreshes.
class CProbe : public CLayoutObject
{
public:
    CProbe(uint32_t width, uint32_t height, uint32_t horizontalStretch, uint32_t verticalStretch)
        : CLayoutObject(horizontalStretch, verticalStretch)
        , m_width(width)
        , m_height(height)
    {
    }

    uint32_t GetPreferredWidth() const override { return m_width; }
    uint32_t GetPreferredHeight() const override { return m_height; }
    void RefreshGeometry() override { ++refreshes; }

    unsigned refreshes = 0;

private:
    uint32_t m_width;
    uint32_t m_height;
};

std::shared_ptr<CProbe> MakeProbe(FuzzedDataProvider& input)
{
    const uint32_t width = input.ConsumeIntegral<uint32_t>();
    const uint32_t height = input.ConsumeIntegral<uint32_t>();
    const uint32_t horizontal = input.ConsumeIntegral<uint32_t>();
    const uint32_t vertical = input.ConsumeIntegral<uint32_t>();
    return std::make_shared<CProbe>(width, height, horizontal, vertical);
}

// What DistributeSpace must have written, from the entries' preferences.
struct Expected
{
    std::vector<bool> written;
    // 64-bit results; meaningful only when exact.
    std::vector<int64_t> start, end;
    // No sum, difference or product of the procedure wraps in 32 bits.
    bool exact = true;
};

bool FitsInt32(int64_t value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

Expected Reference(const LayoutEntryList& entries, uint32_t available)
{
    const std::size_t count = entries.size();
    Expected expected;
    expected.written.assign(count, true);
    expected.start.assign(count, 0);
    expected.end.assign(count, 0);
    if (count == 0)
        return expected;

    int64_t total = 0;
    int64_t totalStretch = 0;
    bool noStretch = true;
    for (const LayoutEntry& entry : entries)
    {
        total += entry.preferredLength;
        totalStretch += entry.stretch;
        noStretch = noStretch && entry.stretch == 0;
    }
    const int64_t a = available;
    const int64_t excess = a - total;
    expected.exact = total <= std::numeric_limits<int32_t>::max() && a <= std::numeric_limits<int32_t>::max() &&
                     totalStretch <= std::numeric_limits<uint32_t>::max();
    // The case is chosen on the 32-bit total, as the procedure sees it.
    const bool shortage = !noStretch && available < static_cast<uint32_t>(total);

    int64_t position = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const LayoutEntry& entry = entries[i];
        const int64_t length = entry.preferredLength;
        if (shortage && length == 0)
        {
            expected.written[i] = false;
            continue;
        }
        // Past a wrap only which entries are written is known; the 64-bit
        // products could overflow as well.
        if (!expected.exact)
            continue;
        int64_t grown = 0;
        if (noStretch)
        {
            grown = length + excess / static_cast<int64_t>(count);
        }
        else if (shortage)
        {
            const int64_t product = length * excess;
            expected.exact = expected.exact && FitsInt32(product);
            grown = length + product / total;
        }
        else
        {
            int64_t extra = 0;
            if (entry.stretch != 0 && totalStretch != 0)
            {
                const int64_t product = static_cast<int64_t>(entry.stretch) * excess;
                expected.exact = expected.exact && product <= std::numeric_limits<uint32_t>::max();
                extra = product / totalStretch;
            }
            grown = length + extra;
        }
        expected.start[i] = position;
        expected.end[i] = i + 1 == count ? a : position + grown;
        expected.exact = expected.exact && FitsInt32(expected.end[i]);
        position = expected.end[i];
    }
    return expected;
}

// The spans DistributeSpace left in the entries against the reference:
// written spans follow one another from 0 and the last ends at the available
// length; without a wrap they are exactly the reference's.
void CheckSpans(const LayoutEntryList& entries, uint32_t available)
{
    const Expected expected = Reference(entries, available);
    int32_t position = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        if (!expected.written[i])
            continue;
        const LayoutEntry& entry = entries[i];
        Check(entry.start == position);
        if (i + 1 == entries.size())
            Check(entry.end == static_cast<int32_t>(available));
        if (expected.exact)
            Check(entry.start == expected.start[i] && entry.end == expected.end[i]);
        position = entry.end;
    }
}

// Spacers sit between every two slots when the spacing is not 0, and only
// there.
void CheckSpacers(const LayoutEntryList& entries, std::size_t slots, uint32_t spacing)
{
    const bool spaced = spacing != 0 && slots > 1;
    Check(entries.size() == (spaced ? 2 * slots - 1 : slots));
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const bool spacer = spaced && i % 2 == 1;
        if (!spacer)
            continue;
        const LayoutEntry& entry = entries[i];
        Check(entry.preferredLength == spacing && entry.stretch == 0 && !entry.item && entry.cellIndex == -1);
    }
}

bool SameRect(const CLayoutObject& item, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return item.GetLeft() == left && item.GetTop() == top && item.GetRight() == right && item.GetBottom() == bottom;
}

void FuzzDistribution(FuzzedDataProvider& input)
{
    LayoutEntryList entries;
    const unsigned count = input.ConsumeIntegralInRange<unsigned>(0, MaxSlots);
    for (unsigned i = 0; i < count; ++i)
    {
        const uint32_t preferred = input.ConsumeIntegral<uint32_t>();
        const uint32_t stretch = input.ConsumeBool() ? 0 : input.ConsumeIntegral<uint32_t>();
        entries.push_back(new LayoutEntry(preferred, stretch, LayoutObjectPtr(), -1));
    }
    // Twice, with two lengths: a slot the second pass does not write keeps
    // the first pass's span.
    for (int pass = 0; pass < 2; ++pass)
    {
        const uint32_t available = input.ConsumeIntegral<uint32_t>();
        DistributeSpace(entries, available);
        CheckSpans(entries, available);
    }
}

typedef std::vector<std::vector<std::shared_ptr<CProbe>>> CellProbes;

// A grid with what its cells were given.
struct GridCase
{
    std::shared_ptr<CGridLayout> grid;
    CellProbes cells;
    uint32_t spacing = 0;
};

// The slot of a column or row: spacers lie between them when there is
// spacing.
const LayoutEntry& CellSlot(const LayoutEntryList& entries, uint32_t index, uint32_t spacing)
{
    return entries[spacing != 0 ? 2 * index : index];
}

// The slots of the columns (or rows): each asks for the widest (highest)
// item in its line and stretches like the most stretchable one, along that
// axis.
void CheckLineSlots(const GridCase& test, const LayoutEntryList& entries, uint32_t lines, uint32_t across, bool columns)
{
    for (uint32_t line = 0; line < lines; ++line)
    {
        uint32_t length = 0, stretch = 0;
        for (uint32_t cell = 0; cell < across; ++cell)
        {
            const std::shared_ptr<CProbe>& probe = columns ? test.cells[line][cell] : test.cells[cell][line];
            if (probe)
            {
                length = std::max(length, columns ? probe->GetPreferredWidth() : probe->GetPreferredHeight());
                stretch = std::max(stretch, columns ? probe->GetHorizontalStretch() : probe->GetVerticalStretch());
            }
        }
        const LayoutEntry& entry = CellSlot(entries, line, test.spacing);
        Check(entry.preferredLength == length && entry.stretch == stretch &&
              entry.cellIndex == static_cast<int32_t>(line) && !entry.item);
    }
}

GridCase MakeGrid(FuzzedDataProvider& input)
{
    GridCase test;
    const uint32_t columns = input.ConsumeIntegralInRange<uint32_t>(0, MaxGridSide);
    const uint32_t rows = input.ConsumeIntegralInRange<uint32_t>(0, MaxGridSide);
    test.spacing = input.ConsumeBool() ? 0 : input.ConsumeIntegral<uint32_t>();
    test.grid = CGridLayout::Create(columns, rows, test.spacing);
    CGridLayout& grid = *test.grid;
    test.cells.assign(columns, std::vector<std::shared_ptr<CProbe>>(rows));
    bool built = false;
    const unsigned puts = input.ConsumeIntegralInRange<unsigned>(0, 2 * MaxGridSide);
    for (unsigned i = 0; i < puts; ++i)
    {
        // One past the grid on either side is ignored.
        const uint32_t column = input.ConsumeIntegralInRange<uint32_t>(0, columns);
        const uint32_t row = input.ConsumeIntegralInRange<uint32_t>(0, rows);
        std::shared_ptr<CProbe> probe = input.ConsumeBool() ? MakeProbe(input) : nullptr;
        grid.SetItem(column, row, probe);
        if (column < columns && row < rows)
        {
            test.cells[column][row] = probe;
            built = true;
        }
    }
    for (uint32_t column = 0; column <= columns; ++column)
    {
        for (uint32_t row = 0; row <= rows; ++row)
        {
            const bool inside = column < columns && row < rows;
            Check(grid.GetItem(column, row) == (inside ? test.cells[column][row] : nullptr));
        }
    }

    // Every column slot asks for the widest item in it and stretches like
    // the most stretchable one; rows alike. Nothing is built before the
    // first item is set.
    const LayoutEntryList& columnEntries = grid.GetColumnEntries();
    const LayoutEntryList& rowEntries = grid.GetRowEntries();
    if (!built)
    {
        Check(columnEntries.empty() && rowEntries.empty());
        return test;
    }
    CheckSpacers(columnEntries, columns, test.spacing);
    CheckSpacers(rowEntries, rows, test.spacing);
    CheckLineSlots(test, columnEntries, columns, rows, true);
    CheckLineSlots(test, rowEntries, rows, columns, false);
    return test;
}

// After the grid's refresh: every item fills its column's span across and
// its row's span down, the spans obey the distribution, and every item is
// refreshed once.
void CheckGrid(const GridCase& test)
{
    const CGridLayout& grid = *test.grid;
    CheckSpans(grid.GetColumnEntries(), LayoutMath::Length(grid.GetLeft(), grid.GetRight()));
    CheckSpans(grid.GetRowEntries(), LayoutMath::Length(grid.GetTop(), grid.GetBottom()));
    for (uint32_t column = 0; column < test.cells.size(); ++column)
    {
        for (uint32_t row = 0; row < test.cells[column].size(); ++row)
        {
            const std::shared_ptr<CProbe>& probe = test.cells[column][row];
            if (!probe)
                continue;
            const LayoutEntry& across = CellSlot(grid.GetColumnEntries(), column, test.spacing);
            const LayoutEntry& down = CellSlot(grid.GetRowEntries(), row, test.spacing);
            Check(SameRect(*probe, LayoutMath::Add(grid.GetLeft(), across.start),
                           LayoutMath::Add(grid.GetTop(), down.start), LayoutMath::Add(grid.GetLeft(), across.end),
                           LayoutMath::Add(grid.GetTop(), down.end)));
            Check(probe->refreshes == 1);
        }
    }
}

void FuzzGrid(FuzzedDataProvider& input)
{
    GridCase test = MakeGrid(input);
    test.grid->SetRect(input.ConsumeIntegral<int32_t>(), input.ConsumeIntegral<int32_t>(),
                       input.ConsumeIntegral<int32_t>(), input.ConsumeIntegral<int32_t>());
    test.grid->RefreshGeometry();
    CheckGrid(test);
}

// A row or a column whose items are probes, nested rows and columns of
// probes, or grids; every item is checked after one refresh of the root.
struct FlatNode
{
    std::shared_ptr<CFlatLayout> layout;
    bool horizontal = true;
    std::vector<LayoutObjectPtr> items;
    std::vector<std::shared_ptr<FlatNode>> nested;
    std::vector<std::shared_ptr<CProbe>> probes;
    std::vector<GridCase> grids;
};

std::shared_ptr<FlatNode> MakeFlat(FuzzedDataProvider& input, int depth, unsigned& nestedBudget)
{
    auto node = std::make_shared<FlatNode>();
    node->horizontal = input.ConsumeBool();
    const uint32_t spacing = input.ConsumeBool() ? 0 : input.ConsumeIntegral<uint32_t>();
    if (node->horizontal)
        node->layout = CHorizontalLayout::Create(spacing);
    else
        node->layout = CVerticalLayout::Create(spacing);
    const unsigned count = input.ConsumeIntegralInRange<unsigned>(0, depth == 0 ? MaxSlots : MaxSlots / 4);
    for (unsigned i = 0; i < count && input.remaining_bytes() > 0; ++i)
    {
        const int kind = input.ConsumeIntegralInRange<int>(0, 7);
        LayoutObjectPtr item;
        if (kind == 6 && depth < 2 && nestedBudget > 0)
        {
            --nestedBudget;
            std::shared_ptr<FlatNode> child = MakeFlat(input, depth + 1, nestedBudget);
            node->nested.push_back(child);
            item = child->layout;
        }
        else if (kind == 7 && nestedBudget > 0)
        {
            --nestedBudget;
            node->grids.push_back(MakeGrid(input));
            item = node->grids.back().grid;
        }
        else if (kind == 5)
        {
            // Empty pointers are ignored.
            node->layout->AppendItem(LayoutObjectPtr());
            continue;
        }
        else
        {
            std::shared_ptr<CProbe> probe = MakeProbe(input);
            node->probes.push_back(probe);
            item = probe;
        }
        // Read when appended: a later change is not seen by the layout.
        const uint32_t before = item->GetVerticalStretch();
        node->layout->AppendItem(item);
        node->items.push_back(item);
        if (input.ConsumeBool())
            item->SetVerticalStretch(before ^ input.ConsumeIntegral<uint32_t>());
        const LayoutEntry& entry = node->layout->GetEntries().back();
        Check(entry.item == item);
        Check(entry.stretch == (node->horizontal ? item->GetHorizontalStretch() : before));
    }
    Check(node->layout->GetItems() == node->items);
    CheckSpacers(node->layout->GetEntries(), node->items.size(), spacing);
    return node;
}

void CheckFlat(const FlatNode& node)
{
    const CFlatLayout& layout = *node.layout;
    const uint32_t available = node.horizontal ? LayoutMath::Length(layout.GetLeft(), layout.GetRight())
                                               : LayoutMath::Length(layout.GetTop(), layout.GetBottom());
    CheckSpans(layout.GetEntries(), available);
    for (const LayoutEntry& entry : layout.GetEntries())
    {
        if (!entry.item)
            continue;
        const CLayoutObject& item = *entry.item;
        if (node.horizontal)
            Check(SameRect(item, LayoutMath::Add(layout.GetLeft(), entry.start), layout.GetTop(),
                           LayoutMath::Add(layout.GetLeft(), entry.end), layout.GetBottom()));
        else
            Check(SameRect(item, layout.GetLeft(), LayoutMath::Add(layout.GetTop(), entry.start), layout.GetRight(),
                           LayoutMath::Add(layout.GetTop(), entry.end)));
    }
    for (const std::shared_ptr<CProbe>& probe : node.probes)
        Check(probe->refreshes == 1);
    for (const std::shared_ptr<FlatNode>& child : node.nested)
        CheckFlat(*child);
    for (const GridCase& grid : node.grids)
        CheckGrid(grid);
}

void FuzzFlat(FuzzedDataProvider& input)
{
    unsigned nestedBudget = MaxNested;
    std::shared_ptr<FlatNode> root = MakeFlat(input, 0, nestedBudget);
    root->layout->SetRect(input.ConsumeIntegral<int32_t>(), input.ConsumeIntegral<int32_t>(),
                          input.ConsumeIntegral<int32_t>(), input.ConsumeIntegral<int32_t>());
    root->layout->RefreshGeometry();
    CheckFlat(*root);
}

// The hex view's geometry on any client size, character cells from 0 up to
// a very large font, points as a mouse message carries them (16 bits) and any
// block size, selection and scroll position.
void FuzzHexGeometry(FuzzedDataProvider& input)
{
    const int cx = input.ConsumeIntegralInRange<int>(-1, 4096);
    const int cy = input.ConsumeIntegralInRange<int>(-1, 4096);
    // Client sizes are never negative; a little below 0 stands for a window
    // smaller than its frame. Mostly the sizes of real windows.
    const bool screen = input.ConsumeBool();
    const int width = input.ConsumeIntegralInRange<int32_t>(-64, screen ? 8192 : INT32_MAX);
    const int height = input.ConsumeIntegralInRange<int32_t>(-64, screen ? 8192 : INT32_MAX);
    const CHexGeometry g(cx, cy, width, height);
    Check(g.lines >= 0 && g.bytesPerLine >= 0);
    const int64_t n = g.bytesPerLine;
    if (cx <= 0 || cy <= 0)
        Check(g.lines == 0 && n == 0);
    else
    {
        // The widest row that still leaves 5 pixels at the right edge.
        const int64_t row = 25 + 8 * static_cast<int64_t>(cx);
        const int64_t cell = 3 * static_cast<int64_t>(cx) + 3;
        Check(n == 0 || row + n * cell <= static_cast<int64_t>(width) - 5);
        Check(row + (n + 1) * cell > static_cast<int64_t>(width) - 5);
        Check(g.lines == 0 || 10 + static_cast<int64_t>(g.lines) * cy <= height);
        Check(10 + static_cast<int64_t>(g.lines + 1) * cy > height);
    }

    const uint32_t size = input.ConsumeIntegral<uint32_t>();
    const uint32_t total = g.TotalLines(size);
    Check(n == 0 ? total == 0 : static_cast<uint64_t>(total) * n >= size && (total == 0 || (total - 1ull) * n < size));
    const int scrollMax = g.ScrollMax(size);
    Check(scrollMax >= 0);
    if (total > static_cast<uint32_t>(g.lines) && total - static_cast<uint32_t>(g.lines) <= INT32_MAX)
    {
        // At the largest position the last line is the last whole one
        // shown, and (with a whole line to show) the block is not left.
        Check(static_cast<uint32_t>(scrollMax) + static_cast<uint32_t>(g.lines) == total);
        const uint64_t last = g.FirstAddress(scrollMax);
        Check(last + static_cast<uint64_t>(g.lines) * n >= size);
        Check(g.lines == 0 || last < size);
    }
    else if (total <= static_cast<uint32_t>(g.lines))
        Check(scrollMax == 0);

    const int position = input.ConsumeBool() ? scrollMax : input.ConsumeIntegral<int32_t>();
    const uint64_t first = g.FirstAddress(position);

    // The caret's corner is a byte cell that hit-testing maps back to the
    // selection.
    const uint32_t selection = input.ConsumeIntegral<uint32_t>();
    int x = 0, y = 0;
    const bool shown = g.CaretPosition(selection, first, x, y);
    const uint64_t end = first + static_cast<uint64_t>(g.VisibleRows()) * static_cast<uint64_t>(n);
    Check(shown == (n != 0 && selection >= first && selection < end));
    if (shown)
    {
        uint64_t address = 0;
        Check(g.HitTest(x, y, first, address) && address == selection);
    }

    // A point anywhere a mouse message can name, or (in a window of a real
    // size) one inside a cell near the drawn rows and byte columns: it hits
    // a byte cell (or the gap after it) in a drawn row, and no other.
    uint64_t address = 0;
    if (!screen || n == 0 || input.ConsumeBool())
    {
        const int px = input.ConsumeIntegral<int16_t>();
        const int py = input.ConsumeIntegral<int16_t>();
        if (g.HitTest(px, py, first, address))
            Check(address >= first && address < end && px >= g.ByteX(0) && py >= g.RowY(0));
        return;
    }
    const int row = input.ConsumeIntegralInRange<int>(0, g.VisibleRows() + 1);
    const int column = input.ConsumeIntegralInRange<int>(0, g.bytesPerLine + 1);
    const int px = g.ByteX(column) + input.ConsumeIntegralInRange<int>(0, 2 * cx + 2);
    const int py = g.RowY(row) + input.ConsumeIntegralInRange<int>(0, cy - 1);
    const bool hit = g.HitTest(px, py, first, address);
    Check(hit == (column < g.bytesPerLine && row < g.VisibleRows()));
    if (hit)
        Check(address == first + static_cast<uint64_t>(row) * n + static_cast<uint64_t>(column));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    switch (input.ConsumeIntegralInRange<int>(0, 3))
    {
    case 0:
        FuzzDistribution(input);
        break;
    case 1:
        FuzzFlat(input);
        break;
    case 2:
        FuzzGrid(input);
        break;
    default:
        FuzzHexGeometry(input);
        break;
    }
    return 0;
}
