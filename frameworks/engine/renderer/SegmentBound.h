#pragma once

namespace tesmo::segmentbound
{

// The most segments a circle or curve is drawn with: far past what any picture shows, where a
// script's count (up to GL's limit) would otherwise cost minutes of vertex work per draw.
constexpr unsigned int kMaxSegments = 4096;

// The count to draw with: at most kMaxSegments, with a log line naming the function when cut. A
// count past what GL can draw in one call is handed back unchanged, to be refused as before.
unsigned int bounded(unsigned int segments, const char* function);

} // namespace tesmo::segmentbound
