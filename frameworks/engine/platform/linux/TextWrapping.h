#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Line breaking for system-font text, word-wrapped the way labels expect.
namespace tesmo::platform
{

// Width of one line of UTF-8 text, in pixels.
using LineWidthMeasure = std::function<float(std::string_view)>;

// Splits UTF-8 text into lines. Every "\n", "\r\n" or "\r" ends a line. When
// maxWidth > 0, a line also breaks at the last word boundary that keeps it within
// maxWidth: after spaces, and around each CJK character (closing punctuation
// stays with what precedes it, opening punctuation with what follows). A word
// wider than maxWidth alone is cut between characters, at least one per line.
// Spaces at a break are left out of the line; spaces that start or end a
// paragraph stay, those at its end as far as they fit within maxWidth, so a
// trailing space takes its advance as in atlas labels. maxWidth <= 0 breaks at
// newlines only.
std::vector<std::string> wrapText(std::string_view text, float maxWidth, const LineWidthMeasure& measure);

} // namespace tesmo::platform
