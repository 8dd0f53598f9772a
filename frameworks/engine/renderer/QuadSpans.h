#pragma once

#include "renderer/QuadRun.h"

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cstddef>

namespace tesmo
{

// The quads of an atlas to upload, as spans kept ascending and apart: a span added joins those it
// overlaps or touches, and past kMaxSpans the two with the fewest quads between them join, the quads
// between them taken along. Pages written far apart in an atlas so upload a few hundred quads each
// rather than all that lies between them, in a few calls however scattered the writes.
class QuadSpans
{
public:
    static constexpr size_t kMaxSpans = 16;

    // Adds quads [first, end); nothing when it is empty. Edits come in bursts over the same quads:
    // quads that meet the span added last and no other widen it without a search.
    void add(ssize_t first, ssize_t end)
    {
        if (first >= end)
            return;
        if (_last < _count)
        {
            QuadRun& last = _spans[_last];
            if (first <= last.end() && end >= last.first)
            {
                const ssize_t joinedFirst = std::min(first, last.first);
                const ssize_t joinedEnd = std::max(end, last.end());
                const bool meetsBefore = _last > 0 && _spans[_last - 1].end() >= joinedFirst;
                const bool meetsAfter = _last + 1 < _count && _spans[_last + 1].first <= joinedEnd;
                if (!meetsBefore && !meetsAfter)
                {
                    last = {joinedFirst, joinedEnd - joinedFirst};
                    return;
                }
            }
        }
        addApart(first, end);
    }
    void clear() { _count = 0; }
    bool empty() const { return _count == 0; }
    size_t size() const { return _count; }
    const QuadRun* begin() const { return _spans.data(); }
    const QuadRun* end() const { return _spans.data() + _count; }

private:
    // add for quads that do not just widen the span added last.
    void addApart(ssize_t first, ssize_t end);
    // Joins the two neighbours with the fewest quads between them.
    void joinClosest();

    // One more than kept, for the span that makes them too many.
    std::array<QuadRun, kMaxSpans + 1> _spans{};
    size_t _count = 0;
    // The span that took the quads added last.
    size_t _last = 0;
};

} // namespace tesmo
