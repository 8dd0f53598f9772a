#include "effects/TransitionCrossFade.h"

#include "actions/CallFunc.h"
#include "actions/FadeTo.h"
#include "actions/Sequence.h"
#include "core/Director.h"
#include "core/LayerColor.h"
#include "core/Log.h"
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

RenderTexture* TransitionCrossFade::pictureOf(Scene* scene)
{
    const Size& size = Director::getInstance()->getWinSize();
    RenderTexture* picture = RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (picture == nullptr)
        return nullptr;
    picture->getSprite()->setAnchorPoint(Vec2(0.5f, 0.5f));
    picture->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
    picture->setAnchorPoint(Vec2(0.5f, 0.5f));
    picture->begin();
    scene->visit();
    picture->end();
    return picture;
}

void TransitionCrossFade::onEnter()
{
    TransitionScene::onEnter();
    if (!isInitialised())
        return;
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 0));
    RenderTexture* inPicture = pictureOf(_inScene);
    RenderTexture* outPicture = inPicture != nullptr ? pictureOf(_outScene) : nullptr;
    if (outPicture == nullptr)
    {
        // Without pictures there is nothing to fade: the incoming scene is shown at once.
        log("TransitionCrossFade: no render texture for the pictures; the scenes are switched at once");
        hideOutShowIn();
        finish();
        return;
    }

    inPicture->getSprite()->setBlendFunc(BlendFunc{GL_ONE, GL_ONE});
    outPicture->getSprite()->setBlendFunc(BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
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
