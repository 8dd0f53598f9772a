#pragma once

#include "core/Colors.h"
#include "effects/TransitionScene.h"

namespace tesmo
{

// Fades the outgoing scene into a colour and the colour out to the incoming scene; the scenes
// are swapped while the colour covers the screen.
class TransitionFade : public TransitionScene
{
public:
    // The tag of the colour layer (and of the cross-fade's layer).
    static constexpr int kFadeLayerTag = static_cast<int>(0xFADEFADEu);

    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    // Through black.
    static TransitionFade* create(float duration, Scene* scene);

    bool initWithDuration(float duration, Scene* scene, const Color3B& color);
    using TransitionScene::initWithDuration;

    const Color4B& getFadeColor() const { return _color; }

    void onEnter() override;
    void onExit() override;

protected:
    TransitionFade() = default;
    ~TransitionFade() override = default;

    // Alpha stays 0: the layer fades in from transparent.
    Color4B _color{0, 0, 0, 0};
};

} // namespace tesmo
