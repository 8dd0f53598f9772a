#pragma once

#include "core/math/Rect.h"

#include <optional>

namespace tesmo::platform
{

// One notice of the on-screen keyboard: which moment of its show or hide animation,
// its frame when the animation starts and when it ends (points, screen
// coordinates, origin at the top left; absent when the notice gave none) and the
// animation's length.
struct KeyboardNotification
{
    enum class Name
    {
        WillShow,
        DidShow,
        WillHide,
        DidHide,
    };

    Name name = Name::WillShow;
    std::optional<Rect> beginFrame;
    std::optional<Rect> endFrame;
    double duration = 0.0; // seconds
};

} // namespace tesmo::platform
