#pragma once

#include "core/Scene.h"

namespace tesmo
{

// Base of the scene transitions. While it runs it enters its incoming scene and
// exits its outgoing scene itself, so the Director's scene switch leaves both to it.
class TransitionScene : public Scene
{
protected:
    TransitionScene() = default;
    ~TransitionScene() override = default;
};

} // namespace tesmo
