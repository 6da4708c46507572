// The order a list shows a table's rows in, and where rows go when it
// changes: portable, so that the list commands' sort and the selection that
// follows its rows are tested without a list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// order: row shown -> model row, empty while the rows are in the model's
// order. The model row shown at shown (shown itself beyond order).
unsigned ModelRowAt(const std::vector<unsigned>& order, size_t shown);

// The inverse of order (a permutation of 0..n-1): model row -> where it is
// shown.
std::vector<unsigned> PositionsOf(const std::vector<unsigned>& order);

// Where rows (model rows) are shown in an order given by its positions
// (PositionsOf), in the order of rows; rows beyond it are left out.
std::vector<unsigned> PositionsOfRows(const std::vector<unsigned>& rows, const std::vector<unsigned>& positions);

// The pairs out of order in positions (by merge sort): how many pairs of rows
// a sort that moves the row now at i to positions[i] swaps.
uint64_t CountInversions(std::vector<unsigned> positions);

// How a list whose rows are shown in shown order (empty: the model's) is put
// into the order whose positions are given: by its own sort, or by writing
// its rows anew in the new order.
enum class ReorderWay
{
    SortInPlace,
    Rewrite
};
// Rewrite once the list's sort would swap more than swapsPerRow pairs of rows
// a row, or more than mostSwaps pairs in all: the list's own sort cannot be
// stopped, so it is left only the work that ends soon (see
// views/win32/ListCommands.cpp for the costs behind both).
ReorderWay ChooseReorderWay(const std::vector<unsigned>& shown, const std::vector<unsigned>& positions,
                            uint64_t swapsPerRow, uint64_t mostSwaps);
