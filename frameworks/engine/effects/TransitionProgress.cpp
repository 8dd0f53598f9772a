/*
 * Wipes between scenes by animating the percentage of a timer that shows a picture of one of them.
 * onEnter calls setupTransition to choose the scene and the range, takes the picture, asks the
 * virtual progressTimerNodeWithRenderTexture for the shape, then runs the percentage and finishes.
 * onExit removes the timer node.
 */
#include "effects/TransitionProgress.h"

#include "actions/ProgressFromTo.h"
#include "actions/Sequence.h"
#include "core/Director.h"
#include "core/Log.h"
#include "effects/ScenePicture.h"
#include "renderer/ProgressTimer.h"
#include "renderer/RenderTexture.h"
#include "sprites-text-menus/Sprite.h"

namespace tesmo
{

TransitionProgress* TransitionProgress::create(float duration, Scene* scene)
{
    return initialised(new TransitionProgress(), duration, scene);
}

TransitionProgress::TransitionProgress() = default;

void TransitionProgress::sceneOrder()
{
    _isInSceneOnTop = false;
}

void TransitionProgress::setupTransition()
{
    _sceneToBeModified = _outScene;
    _from = 100.0f;
    _to = 0.0f;
}

// Returning null sends onEnter down its immediate switch, so this class used by itself shows no
// wipe.
ProgressTimer* TransitionProgress::progressTimerNodeWithRenderTexture(RenderTexture* /*texture*/)
{
    return nullptr;
}

ProgressTimer* TransitionProgress::centredTimerOf(RenderTexture* texture)
{
    const Size& size = Director::getInstance()->getWinSize();
    ProgressTimer* node = ProgressTimer::create(texture->getSprite());
    if (node == nullptr)
        return nullptr;
    node->getSprite()->setFlippedY(true);
    node->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    return node;
}

// Callers pass the percentage that their setupTransition stores in _from, 100 for a shrinking
// picture and 0 for a growing one, so the node already looks right before the action's first step.
ProgressTimer* TransitionProgress::centredBarTimerOf(RenderTexture* texture, const Vec2& midpoint,
                                                     const Vec2& barChangeRate, float percentage)
{
    ProgressTimer* node = centredTimerOf(texture);
    if (node == nullptr)
        return nullptr;
    node->setType(ProgressTimer::Type::BAR);
    node->setMidpoint(midpoint);
    node->setBarChangeRate(barChangeRate);
    node->setPercentage(percentage);
    return node;
}

ProgressTimer* TransitionProgress::centredRadialTimerOf(RenderTexture* texture, bool reverseDirection)
{
    ProgressTimer* node = centredTimerOf(texture);
    if (node == nullptr)
        return nullptr;
    node->setType(ProgressTimer::Type::RADIAL);
    node->setReverseDirection(reverseDirection);
    node->setPercentage(100.0f);
    return node;
}

void TransitionProgress::onEnter()
{
    TransitionScene::onEnter();
    if (!isInitialised())
        return;
    // Has to come before the picture is taken, since it sets _sceneToBeModified as well as the
    // range.
    setupTransition();

    RenderTexture* texture = ScenePicture::take(_sceneToBeModified, Color4F(0.0f, 0.0f, 0.0f, 1.0f));
    ProgressTimer* node = texture != nullptr ? progressTimerNodeWithRenderTexture(texture) : nullptr;
    if (node == nullptr)
    {
        // No picture or no wipe shape: nothing to animate, the incoming scene is shown at once.
        if (texture == nullptr)
            log("TransitionProgress: no render texture for the picture; the scenes are switched at once");
        hideOutShowIn();
        finish();
        return;
    }
    // When the outgoing scene is in the picture, the live scenes can swap at once: the picture
    // hides the change and uncovers the incoming scene as it shrinks. A picture of the incoming
    // scene instead grows over the live outgoing one, which must stay visible.
    if (_sceneToBeModified == _outScene)
        hideOutShowIn();
    runOwnAction(node, Sequence::create(ProgressFromTo::create(_duration, _from, _to), finishAction(), nullptr));
    addChild(node, 2, kProgressNodeTag);
}

void TransitionProgress::onExit()
{
    removeChildByTag(kProgressNodeTag, true);
    TransitionScene::onExit();
}

} // namespace tesmo
