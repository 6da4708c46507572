/*
 * Translates between places in a list and rows of its model, and decides whether a new order is
 * reached by sorting in place or by rewriting. An order maps each place to a model row, and its
 * inverse, the positions, maps back. ChooseReorderWay joins the two into the moves of the rows
 * shown, and CountInversions weighs those moves. No state is kept between calls.
 */
#include "views/RowOrder.h"

#include <algorithm>

unsigned ModelRowAt(const std::vector<unsigned>& order, size_t shown)
{
    return shown < order.size() ? order[shown] : static_cast<unsigned>(shown);
}

std::vector<unsigned> PositionsOf(const std::vector<unsigned>& order)
{
    // An order of {2, 0, 1} gives positions {1, 2, 0}. A value outside the vector is skipped, and
    // a row that order never names keeps position 0.
    std::vector<unsigned> positions(order.size());
    for (size_t at = 0; at < order.size(); ++at)
    {
        if (order[at] < positions.size())
            positions[order[at]] = static_cast<unsigned>(at);
    }
    return positions;
}

std::vector<unsigned> PositionsOfRows(const std::vector<unsigned>& rows, const std::vector<unsigned>& positions)
{
    std::vector<unsigned> shown;
    shown.reserve(rows.size());
    for (unsigned row : rows)
    {
        if (row < positions.size())
            shown.push_back(positions[row]);
    }
    return shown;
}

uint64_t CountInversions(std::vector<unsigned> positions)
{
    std::vector<unsigned> merged(positions.size());
    uint64_t inversions = 0;
    for (size_t width = 1; width < positions.size(); width *= 2)
    {
        for (size_t left = 0; left < positions.size(); left += 2 * width)
        {
            const size_t middle = std::min(left + width, positions.size());
            const size_t right = std::min(left + 2 * width, positions.size());
            size_t a = left;
            size_t b = middle;
            size_t out = left;
            while (a < middle && b < right)
            {
                if (positions[b] < positions[a])
                {
                    // The left run is ascending, so once its element at a is greater than
                    // positions[b], the rest of that run is too. {2, 0, 1} counts 1 at width 1,
                    // then 1 more when {0, 2} meets {1}: 2 in all. Equal values count nothing.
                    inversions += middle - a;
                    merged[out++] = positions[b++];
                }
                else
                    merged[out++] = positions[a++];
            }
            while (a < middle)
                merged[out++] = positions[a++];
            while (b < right)
                merged[out++] = positions[b++];
        }
        // A last run without a partner was copied to merged as well, so the swap loses no element.
        positions.swap(merged);
    }
    return inversions;
}

ReorderWay ChooseReorderWay(const std::vector<unsigned>& shown, const std::vector<unsigned>& positions,
                            uint64_t swapsPerRow, uint64_t mostSwaps)
{
    // Where each row shown now goes.
    std::vector<unsigned> moves(positions.size());
    for (size_t row = 0; row < moves.size(); ++row)
    {
        const unsigned model = ModelRowAt(shown, row);
        // A row without a position is taken to stay where it is.
        moves[row] = model < positions.size() ? positions[model] : static_cast<unsigned>(row);
    }
    const uint64_t inversions = CountInversions(std::move(moves));
    const uint64_t limit = std::min(static_cast<uint64_t>(positions.size()) * swapsPerRow, mostSwaps);
    return inversions > limit ? ReorderWay::Rewrite : ReorderWay::SortInPlace;
}
