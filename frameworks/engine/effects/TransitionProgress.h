#pragma once

#include "effects/TransitionScene.h"

namespace tesmo
{

class ProgressTimer;
class RenderTexture;

// Changes scenes with a wipe: a picture of one scene, taken once when the transition enters,
// is shown through a progress timer over the other scene while the timer's percentage runs.
// The subclasses give the wipe its shape; without one the scenes are switched at once.
class TransitionProgress : public TransitionScene
{
public:
    // The tag of the progress node among the transition's children.
    static constexpr int kProgressNodeTag = 0xC001;

    static TransitionProgress* create(float duration, Scene* scene);

    // Not initialised: it holds no scene.
    TransitionProgress();

    void onEnter() override;
    void onExit() override;

protected:
    ~TransitionProgress() override = default;

    // The timer showing the picture; null here (no shape).
    virtual ProgressTimer* progressTimerNodeWithRenderTexture(RenderTexture* texture);
    // Photograph the outgoing scene and wipe it away, 100 to 0 percent.
    virtual void setupTransition();
    void sceneOrder() override;

    // A timer over the picture, centred in the window; the picture is stored upside down.
    static ProgressTimer* centredTimerOf(RenderTexture* texture);
    // A centred bar timer over the picture, starting at `percentage`.
    static ProgressTimer* centredBarTimerOf(RenderTexture* texture, const Vec2& midpoint, const Vec2& barChangeRate,
                                            float percentage);
    // A centred radial timer over the picture, full at the start.
    static ProgressTimer* centredRadialTimerOf(RenderTexture* texture, bool reverseDirection);

    float _to = 0.0f;
    float _from = 0.0f;
    // One of the two scenes the transition holds.
    Scene* _sceneToBeModified = nullptr;
};

} // namespace tesmo
