/*
 * Runs a two-step fade through a full-window colour layer. Initialisation stores the colour,
 * onEnter hides the incoming scene and starts one sequence on the layer, and that sequence swaps
 * the scenes half-way and finishes the transition.
 */
#include "effects/TransitionFade.h"

#include "actions/CallFunc.h"
#include "actions/FadeIn.h"
#include "actions/FadeOut.h"
#include "actions/Sequence.h"
#include "core/Director.h"
#include "core/LayerColor.h"

namespace tesmo
{

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color)
{
    auto* transition = new TransitionFade();
    // The new object holds one reference, so a refused initialisation must release it here; on
    // success the autorelease pool takes that reference over.
    if (!transition->initWithDuration(duration, scene, color))
    {
        transition->release();
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

TransitionFade* TransitionFade::create(float duration, Scene* scene)
{
    return create(duration, scene, Color3B::BLACK);
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color)
{
    if (!TransitionScene::initWithDuration(duration, scene))
        return false;
    _color = Color4B(color.r, color.g, color.b, 0);
    return true;
}

void TransitionFade::onEnter()
{
    TransitionScene::onEnter();
    if (!isInitialised())
        return;
    const Size& size = Director::getInstance()->getWinSize();
    LayerColor* layer = LayerColor::create(_color, size.width, size.height);
    _inScene->setVisible(false);
    addChild(layer, 2, kFadeLayerTag);
    // Two halves add up to the whole duration: with 1.0 second, the layer covers by 0.5, the
    // scenes swap, and it clears by 1.0.
    const float half = _duration / 2.0f;
    // The layer itself: a script's child may carry the same tag.
    runOwnAction(layer, Sequence::create(FadeIn::create(half), CallFunc::create([this]() { hideOutShowIn(); }),
                                             FadeOut::create(half), finishAction(), nullptr));
}

void TransitionFade::onExit()
{
    TransitionScene::onExit();
    removeChildByTag(kFadeLayerTag, false);
}

} // namespace tesmo
