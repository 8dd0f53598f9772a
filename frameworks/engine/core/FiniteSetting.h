#pragma once

#include <initializer_list>

namespace tesmo
{

// False, with a line naming the owner and the setting (with its article: "an anchor point"), when
// the setting is not finite: a NaN or an infinity would spread into every size and position drawn
// from it, silently.
bool acceptedAsFinite(bool finite, const char* owner, const char* setting);

// The same for a setting made of these numbers.
bool acceptedAsFinite(std::initializer_list<float> values, const char* owner, const char* setting);

} // namespace tesmo
