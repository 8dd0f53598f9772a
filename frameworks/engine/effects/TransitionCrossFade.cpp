/*
 * Replaces the two live scenes with still pictures on a layer and fades the outgoing one to
 * nothing. When the fade ends, the real scenes are switched before the transition finishes. If
 * either picture cannot be made, the same switch and finish happen at once.
 */
#include "effects/TransitionCrossFade.h"

#include "actions/CallFunc.h"
#include "actions/FadeTo.h"
#include "actions/Sequence.h"
#include "core/LayerColor.h"
#include "core/Log.h"
#include "effects/ScenePicture.h"
#include "effects/TransitionFade.h"
#include "renderer/RenderTexture.h"
#include "sprites-text-menus/Sprite.h"

namespace tesmo
{

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* scene)
{
    return initialised(new TransitionCrossFade(), duration, scene);
}

void TransitionCrossFade::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

void TransitionCrossFade::onEnter()
{
    TransitionScene::onEnter();
    if (!isInitialised())
        return;
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 0));
    RenderTexture* inPicture = ScenePicture::take(_inScene, Color4F(0, 0, 0, 0));
    // The second picture is tried only after the first succeeds, so one null test below covers
    // both.
    RenderTexture* outPicture = inPicture != nullptr ? ScenePicture::take(_outScene, Color4F(0, 0, 0, 0)) : nullptr;
    if (outPicture == nullptr)
    {
        // Without pictures there is nothing to fade: the incoming scene is shown at once.
        log("TransitionCrossFade: no render texture for the pictures; the scenes are switched at once");
        hideOutShowIn();
        finish();
        return;
    }

    inPicture->getSprite()->setBlendFunc(BlendFunc{GL_ONE, GL_ONE});
    // Weighted by its alpha, the outgoing picture lets more of the incoming one through as its
    // opacity falls.
    outPicture->getSprite()->setBlendFunc(BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    // Added first, so that the outgoing picture is drawn over it.
    layer->addChild(inPicture);
    layer->addChild(outPicture);
    inPicture->getSprite()->setOpacity(255);
    outPicture->getSprite()->setOpacity(255);
    runOwnAction(outPicture->getSprite(),
                 Sequence::create(FadeTo::create(_duration, 0), CallFunc::create([this]() { hideOutShowIn(); }),
                                  finishAction(), nullptr));
    addChild(layer, 2, TransitionFade::kFadeLayerTag);
}

void TransitionCrossFade::onExit()
{
    removeChildByTag(TransitionFade::kFadeLayerTag, false);
    TransitionScene::onExit();
}

} // namespace tesmo
