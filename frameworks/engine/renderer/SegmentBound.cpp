#include "renderer/SegmentBound.h"

#include "core/Log.h"

#include <climits>

namespace tesmo::segmentbound
{

unsigned int bounded(unsigned int segments, const char* function)
{
    // A count GL could not draw at all stays as it is, for the caller to refuse as it always has.
    if (segments <= kMaxSegments || segments > static_cast<unsigned int>(INT_MAX) - 2)
        return segments;
    log("%s: %u segments drawn as %u", function, segments, kMaxSegments);
    return kMaxSegments;
}

} // namespace tesmo::segmentbound
