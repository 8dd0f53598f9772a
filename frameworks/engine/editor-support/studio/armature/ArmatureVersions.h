#pragma once

namespace studio
{

// Export versions (an armature's "version") from which the JSON and binary forms change.
// Below this, frames carry durations, frame indices accumulate and a closing frame is added.
constexpr float kArmatureVersionFrameIndices = 0.3f;
// Below this, the rotation range of each track is corrected on reading.
constexpr float kArmatureVersionRotationRange = 1.0f;
// From this on, a node's colour is its "color" member.
constexpr float kArmatureVersionColorMember = 1.1f;

} // namespace studio
