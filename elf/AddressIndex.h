// Which of many spans of addresses holds an address: the one question Go to
// Address asks of a table and readelf's names of RELR addresses ask of the
// symbols, answered by one sorted index. Built once from the spans (in
// O(n log n), watched), each answer is a binary search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/WorkSteps.h"

// 24 bytes, in this order.
struct AddressIndexSpan
{
    // start to end - 1; end is past start, at most 2^32.
    uint32_t start = 0;
    // Of the spans holding an address, the one of least (rank, id) is found.
    uint32_t id = 0;
    uint64_t end = 0;
    uint64_t rank = 0;
};

class CAddressIndex
{
public:
    // No span: nothing is found.
    CAddressIndex() = default;
    // steps: one per span and per comparison; a step that throws leaves
    // nothing built (the object is not made).
    CAddressIndex(std::vector<AddressIndexSpan> spans, CWorkSteps& steps);

    // The id of the span of least rank (then least id) that holds address;
    // false when none does.
    bool Find(uint32_t address, uint32_t& id) const;

    // Pieces of the address space, for the memory an index takes.
    size_t GetPieceCount() const { return m_starts.size(); }

private:
    // Piece i holds m_starts[i] to m_starts[i + 1] - 1 (the last, to the end
    // of the address space); its span's id, or kNone.
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    std::vector<uint32_t> m_starts;
    std::vector<uint32_t> m_ids;
};
