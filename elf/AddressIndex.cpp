/*
 * Cuts the address space into pieces at the starts and ends of the spans and stores the winning id
 * of each piece, so that overlaps are settled while building. The constructor drops empty spans,
 * sweeps the sorted bounds and fills two parallel arrays; Find then needs one binary search in
 * them.
 */
#include "elf/AddressIndex.h"

#include <algorithm>
#include <queue>

namespace {

bool Before(const AddressIndexSpan& a, const AddressIndexSpan& b)
{
    return a.rank != b.rank ? a.rank < b.rank : a.id < b.id;
}

} // namespace

CAddressIndex::CAddressIndex(std::vector<AddressIndexSpan> spans, CWorkSteps& steps)
{
    spans.erase(
        std::remove_if(spans.begin(), spans.end(), [](const AddressIndexSpan& span) { return span.end <= span.start; }),
        spans.end());
    std::sort(spans.begin(), spans.end(), [&steps](const AddressIndexSpan& a, const AddressIndexSpan& b) {
        steps.Step();
        return a.start < b.start;
    });
    // Every place the answer may change: each start and each end.
    std::vector<uint64_t> bounds;
    bounds.reserve(spans.size() * 2);
    for (const AddressIndexSpan& span : spans)
    {
        steps.Step();
        bounds.push_back(span.start);
        bounds.push_back(span.end);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    // A sweep over the bounds with the spans that hold the current place,
    // the best on top; a span that ended leaves when it reaches the top.
    auto worse = [](const AddressIndexSpan* a, const AddressIndexSpan* b) { return Before(*b, *a); };
    std::priority_queue<const AddressIndexSpan*, std::vector<const AddressIndexSpan*>, decltype(worse)> open(worse);
    size_t next = 0;
    for (const uint64_t bound : bounds)
    {
        // An end may be 2^32, which no 32-bit start can hold; the bounds are sorted, so nothing
        // after it matters either.
        if (bound > 0xFFFFFFFFu)
            break;
        while (next < spans.size() && spans[next].start == bound)
        {
            steps.Step();
            open.push(&spans[next++]);
        }
        while (!open.empty() && open.top()->end <= bound)
        {
            steps.Step();
            open.pop();
        }
        const uint32_t id = open.empty() ? kNone : open.top()->id;
        // Neighbours with one answer merge. Spans 0x10 to 0x2F (rank 1, id 7) and 0x20 to 0x3F
        // (rank 0, id 9) give 0x10: 7, 0x20: 9, 0x40: kNone; the bound 0x30 adds nothing.
        if (!m_ids.empty() && m_ids.back() == id)
            continue;
        m_starts.push_back(static_cast<uint32_t>(bound));
        m_ids.push_back(id);
    }
}

bool CAddressIndex::Find(uint32_t address, uint32_t& id) const
{
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), address);
    // The address lies before the first piece, so there is no element to step back to.
    if (after == m_starts.begin())
        return false;
    const uint32_t found = m_ids[static_cast<size_t>(after - m_starts.begin()) - 1];
    if (found == kNone)
        return false;
    id = found;
    return true;
}
