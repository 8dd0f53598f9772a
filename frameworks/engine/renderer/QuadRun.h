#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace tesmo
{

// The quads [first, first + count) of an atlas.
struct QuadRun
{
    ssize_t first = 0;
    ssize_t count = 0;

    ssize_t end() const { return first + count; }
    bool operator==(const QuadRun& other) const = default;
};

static_assert(std::has_unique_object_representations_v<QuadRun>, "runs compare as bytes");

// Whether two lists of runs hold the same runs: a still view hands over the same few hundred each
// frame, compared a block at a time.
inline bool sameQuadRuns(const QuadRun* runs, size_t runCount, const QuadRun* others, size_t otherCount)
{
    return runCount == otherCount && (runCount == 0 || std::memcmp(runs, others, runCount * sizeof(QuadRun)) == 0);
}

// Adds the quads [first, end) to runs kept ascending and apart, the new ones at or after the last run's
// first quad: a run touching or overlapping the last one joins it.
inline void appendQuadRun(std::vector<QuadRun>* runs, ssize_t first, ssize_t end)
{
    if (first >= end)
        return;
    if (!runs->empty() && first <= runs->back().end())
    {
        QuadRun& last = runs->back();
        if (end > last.end())
            last.count = end - last.first;
        return;
    }
    runs->push_back({first, end - first});
}

// Adds the quads [first, end) after runs kept in drawing order, whatever their places: a run that
// starts where the last one ends joins it.
inline void appendQuadRunInOrder(std::vector<QuadRun>* runs, ssize_t first, ssize_t end)
{
    if (first >= end)
        return;
    if (!runs->empty() && runs->back().end() == first)
        runs->back().count = end - runs->back().first;
    else
        runs->push_back({first, end - first});
}

// Adds one quad anywhere to runs kept ascending and apart, joining the runs it touches.
inline void addQuadToRuns(std::vector<QuadRun>* runs, ssize_t quad)
{
    const auto after = std::upper_bound(runs->begin(), runs->end(), quad,
                                        [](ssize_t q, const QuadRun& run) { return q < run.first; });
    const bool hasBefore = after != runs->begin();
    if (hasBefore && quad < (after - 1)->end())
        return;
    const bool joinsBefore = hasBefore && (after - 1)->end() == quad;
    const bool joinsAfter = after != runs->end() && after->first == quad + 1;
    if (joinsBefore && joinsAfter)
    {
        (after - 1)->count += 1 + after->count;
        runs->erase(after);
    }
    else if (joinsBefore)
        ++(after - 1)->count;
    else if (joinsAfter)
    {
        --after->first;
        ++after->count;
    }
    else
        runs->insert(after, {quad, 1});
}

} // namespace tesmo
