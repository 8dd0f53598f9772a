/*
 * Shows both scenes through grid proxies and runs the page turn on one of them. The _back flag
 * decides the scene order, which proxy turns, whether the action is reversed and the order of
 * drawing, so these choices have to agree. The proxies live as long as the transition, while the
 * scenes are attached in onEnter and let go in onExit.
 */
#include "effects/TransitionPageTurn.h"

#include "actions/ReverseTime.h"
#include "actions/Sequence.h"
#include "actions/Show.h"
#include "core/Director.h"
#include "effects/NodeGrid.h"
#include "effects/PageTurn3D.h"
#include "effects/StopGrid.h"
#include "renderer/GLCallTable.h"
#include "renderer/Renderer.h"

namespace tesmo
{

TransitionPageTurn* TransitionPageTurn::create(float duration, Scene* scene, bool backwards)
{
    auto* transition = new TransitionPageTurn();
    if (!transition->initWithDuration(duration, scene, backwards))
    {
        transition->release();
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

TransitionPageTurn::TransitionPageTurn() : _inSceneProxy(NodeGrid::create()), _outSceneProxy(NodeGrid::create())
{
    // These references are balanced by the releases in the destructor and keep the proxies alive
    // between a create and an enter.
    _inSceneProxy->retain();
    _outSceneProxy->retain();
    _enableOffsetCmd.func = [this]() { onEnablePolygonOffset(); };
    _disableOffsetCmd.func = [this]() { onDisablePolygonOffset(); };
}

TransitionPageTurn::~TransitionPageTurn()
{
    _inSceneProxy->release();
    _outSceneProxy->release();
}

bool TransitionPageTurn::initWithDuration(float duration, Scene* scene, bool backwards)
{
    // Read by sceneOrder during the base initialisation.
    const bool wasBack = _back;
    // Set before the base call, and put back if that call refuses the scenes, so a failed
    // initialisation leaves the direction as it was.
    _back = backwards;
    if (!TransitionScene::initWithDuration(duration, scene))
    {
        _back = wasBack;
        return false;
    }
    return true;
}

void TransitionPageTurn::sceneOrder()
{
    _isInSceneOnTop = _back;
}

ActionInterval* TransitionPageTurn::actionWithSize(const Size& gridSize)
{
    ActionInterval* turn = PageTurn3D::create(_duration, gridSize);
    // The backward turn is the same page turn played in reverse, so the page comes down instead of
    // lifting.
    if (turn != nullptr && _back)
        return ReverseTime::create(turn);
    return turn;
}

void TransitionPageTurn::onEnter()
{
    TransitionScene::onEnter();
    if (!isInitialised())
        return;
    enterProxy(_inSceneProxy, _inScene);
    enterProxy(_outSceneProxy, _outScene);
    const Size& size = Director::getInstance()->getWinSize();
    // The finer division follows the longer side: 1280 by 720 gives 16 by 12, while 720 by 1280 or
    // a square window gives 12 by 16.
    const Size grid = size.width > size.height ? Size(16.0f, 12.0f) : Size(12.0f, 16.0f);
    ActionInterval* turn = actionWithSize(grid);
    if (!_back)
    {
        runOnProxy(_outSceneProxy, turn);
        return;
    }
    // Hidden until the sequence's opening Show; without that step the returning page would stay
    // invisible.
    _inSceneProxy->setVisible(false);
    if (turn == nullptr)
    {
        // With no turn to play there is no Show either, so the proxy is made visible again by
        // hand.
        _inSceneProxy->setVisible(true);
        runOnProxy(_inSceneProxy, nullptr);
        return;
    }
    runOwnAction(_inSceneProxy,
                 Sequence::create(Show::create(), turn, finishAction(), StopGrid::create(), nullptr));
}

void TransitionPageTurn::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    if (!isInitialised())
        return;
    // The flat page is visited first and the turning one between the two offset commands, so the
    // offset applies to the turning page and is switched off after it. The commands are handed
    // over by address, which is why they are members and not locals.
    NodeGrid* flat = _back ? _outSceneProxy : _inSceneProxy;
    NodeGrid* turning = _back ? _inSceneProxy : _outSceneProxy;
    flat->visit(renderer, transform, flags);
    _enableOffsetCmd.init(_globalZOrder);
    renderer->addCommand(&_enableOffsetCmd);
    turning->visit(renderer, transform, flags);
    _disableOffsetCmd.init(_globalZOrder);
    renderer->addCommand(&_disableOffsetCmd);
}

void TransitionPageTurn::onEnablePolygonOffset()
{
    glCalls.enable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(POLYGON_OFFSET_FACTOR, POLYGON_OFFSET_UNITS);
}

void TransitionPageTurn::onDisablePolygonOffset()
{
    glCalls.disable(GL_POLYGON_OFFSET_FILL);
    // The factors are cleared too, so that later drawing does not inherit them.
    glPolygonOffset(0.0f, 0.0f);
}

void TransitionPageTurn::onExit()
{
    // Both proxies drop their scenes before they are exited, and the base class exits last.
    _inSceneProxy->setTarget(nullptr);
    _outSceneProxy->setTarget(nullptr);
    exitProxy(_outSceneProxy);
    exitProxy(_inSceneProxy);
    TransitionScene::onExit();
}

} // namespace tesmo
