#include "effects/TransitionScene.h"

#include "actions/Action.h"
#include "actions/ActionManager.h"
#include "actions/CallFunc.h"
#include "actions/Sequence.h"
#include "actions/StrongHolds.h"
#include "core/Director.h"
#include "core/EventDispatcher.h"
#include "core/KeepAlive.h"
#include "core/Log.h"
#include "core/Timer.h"
#include "effects/NodeGrid.h"
#include "effects/StopGrid.h"

#include <utility>
#include <vector>

namespace tesmo
{

namespace
{

// Input is off while a transition runs: a longer one, or an endless one, would hold it off for
// good.
constexpr float kLongestTransition = 600.0f;

// A transition holds its two scenes beside its children: a scene holding the transition (as its
// user object, say) would keep both alive for good.
void appendScenesHeld(const Ref* holder, std::vector<const Ref*>& held)
{
    if (const auto* transition = dynamic_cast<const TransitionScene*>(holder))
    {
        held.push_back(transition->getInScene());
        held.push_back(transition->getOutScene());
    }
}

[[maybe_unused]] const bool kScenesHeldNamed = StrongHolds::addHolderKind(&appendScenesHeld);

constexpr const char* kSceneHoldingRefused = "TransitionScene: a scene that holds the transition is refused";

} // namespace

TransitionScene* TransitionScene::create(float duration, Scene* scene)
{
    return initialised(new TransitionScene(), duration, scene);
}

TransitionScene::~TransitionScene()
{
    stopOwnActions();
    releaseScenes();
}

void TransitionScene::releaseScenes()
{
    StrongHolds::linkOutsideChildren<Scene>(this, _inScene, nullptr, kSceneHoldingRefused);
    StrongHolds::linkOutsideChildren<Scene>(this, _outScene, nullptr, kSceneHoldingRefused);
}

bool TransitionScene::initWithDuration(float duration, Scene* scene)
{
    if (scene == nullptr)
    {
        log("TransitionScene: the incoming scene is null");
        return false;
    }
    if (dynamic_cast<TransitionScene*>(scene) != nullptr)
    {
        log("TransitionScene: the incoming scene is itself a transition");
        return false;
    }
    Director* director = Director::getInstance();
    if (scene == director->getRunningScene())
    {
        log("TransitionScene: the incoming scene is the running scene");
        return false;
    }
    if (scene->getParent() != nullptr)
    {
        // The hand-over would make it the running scene while a node still holds it.
        log("TransitionScene: the incoming scene is a child of another node");
        return false;
    }
    if (isRunning())
    {
        log("TransitionScene: a running transition cannot be initialised again");
        return false;
    }
    if (duration > kLongestTransition)
    {
        log("TransitionScene: a duration of %g s is refused (at most %g s)", static_cast<double>(duration),
            static_cast<double>(kLongestTransition));
        return false;
    }
    if (!Scene::init())
        return false;

    releaseScenes();
    // A negative duration counts as none: the transition hands over at once.
    _duration = duration > 0.0f ? duration : 0.0f;
    Scene* outScene = director->getRunningScene();
    if (outScene == nullptr)
        outScene = Scene::create();
    if (!StrongHolds::linkOutsideChildren<Scene>(this, _inScene, scene, kSceneHoldingRefused))
        return false;
    if (!StrongHolds::linkOutsideChildren<Scene>(this, _outScene, outScene, kSceneHoldingRefused))
    {
        releaseScenes();
        return false;
    }
    sceneOrder();
    return true;
}

void TransitionScene::sceneOrder()
{
    _isInSceneOnTop = true;
}

namespace
{

// Marks a pass as under way for its scope; false when it already was.
class PassGuard
{
public:
    explicit PassGuard(bool& underWay) : _underWay(underWay), _entered(!underWay) { _underWay = true; }
    ~PassGuard()
    {
        if (_entered)
            _underWay = false;
    }
    PassGuard(const PassGuard&) = delete;
    PassGuard& operator=(const PassGuard&) = delete;
    bool entered() const { return _entered; }

private:
    bool& _underWay;
    bool _entered;
};

} // namespace

void TransitionScene::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    PassGuard guard(_visiting);
    if (guard.entered())
        Scene::visit(renderer, parentTransform, parentFlags);
}

void TransitionScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Scene::draw(renderer, transform, flags);
    if (isInitialised())
        visitScenes(renderer, transform, flags, _outScene);
}

void TransitionScene::visitScenes(Renderer* renderer, const Mat4& transform, uint32_t flags, Node* outDrawn)
{
    Node* first = _isInSceneOnTop ? outDrawn : _inScene;
    Node* second = _isInSceneOnTop ? _inScene : outDrawn;
    first->visit(renderer, transform, flags);
    second->visit(renderer, transform, flags);
}

void TransitionScene::resetScene(Scene* scene, bool visible)
{
    scene->setVisible(visible);
    scene->setPosition(Vec2::ZERO);
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
    scene->setAdditionalTransform(nullptr);
}

void TransitionScene::finish()
{
    if (!isInitialised() || !isRunning() || _finished)
        return;
    _finished = true;
    // What still runs would move the scenes again after the reset.
    stopOwnActions();
    resetScene(_inScene, true);
    resetScene(_outScene, false);
    schedule(scheduleSelector(&TransitionScene::setNewScene), 0.0f);
}

void TransitionScene::setNewScene(float /*deltaTime*/)
{
    unschedule(scheduleSelector(&TransitionScene::setNewScene));
    Director* director = Director::getInstance();
    // Only the running transition hands over: the replace acts on the top of the stack.
    if (director->getRunningScene() != this)
        return;
    // A scene queued earlier in this scheduler pass wins: replacing the top of the stack now
    // would drop it. The switch then leaves this transition for that scene.
    Scene* queued = director->getNextScene();
    if (queued != nullptr && queued != _inScene)
        return;
    _isSendCleanupToScene = director->isSendCleanupToScene();
    director->replaceScene(_inScene);
    _outScene->setVisible(true);
}

void TransitionScene::hideOutShowIn()
{
    if (!isInitialised())
        return;
    _inScene->setVisible(true);
    _outScene->setVisible(false);
}

void TransitionScene::onEnter()
{
    PassGuard guard(_entering);
    if (!guard.entered())
        return;
    Scene::onEnter();
    if (!isInitialised())
        return;
    _finished = false;
    _handingOver = false;
    Director* director = Director::getInstance();
    // Entered by the Director's switch, which still holds the flag of this hand-over: a
    // pushed transition must not clean up the scene left below it when it is abandoned.
    _isSendCleanupToScene = director->isSendCleanupToScene();
    director->getEventDispatcher()->setEnabled(false);
    if (_outScene->isRunning())
        _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
}

void TransitionScene::onLeftFor(Scene* next)
{
    _handingOver = isInitialised() && next == _inScene;
    stopOwnActions();
}

void TransitionScene::onExit()
{
    PassGuard guard(_exiting);
    if (!guard.entered())
        return;
    Scene::onExit();
    if (!isInitialised())
        return;
    stopOwnActions();
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
    if (_outScene->isRunning())
        _outScene->onExit();
    if (!_finished)
    {
        // Left before finish: both scenes are put back as they were before it.
        resetScene(_inScene, true);
        resetScene(_outScene, true);
    }
    if (_handingOver)
        _inScene->onEnterTransitionDidFinish();
    else if (_inScene->isRunning())
        _inScene->onExit();
    _handingOver = false;
}

void TransitionScene::cleanup()
{
    // A script may call this directly, with no caller holding the transition across its handlers.
    KeepAlive keep(this);
    PassGuard guard(_cleaningUp);
    if (!guard.entered())
        return;
    Scene::cleanup();
    if (isInitialised() && _isSendCleanupToScene)
        _outScene->cleanup();
}

Action* TransitionScene::runOwnAction(Node* node, Action* action)
{
    if (action == nullptr)
        return nullptr;
    _ownActions.pushBack(action);
    return node->runAction(action);
}

void TransitionScene::stopOwnActions()
{
    if (_ownActions.empty())
        return;
    // Through the manager, not the targets: a target removed with cleanup may be gone already,
    // and the manager finds its entries by address alone.
    Vector<Action*> actions(std::move(_ownActions));
    if (ActionManager* manager = getActionManager())
        for (Action* action : actions)
            manager->removeAction(action);
}

CallFunc* TransitionScene::finishAction()
{
    return CallFunc::create([this]() { finish(); });
}

void TransitionScene::enterProxy(NodeGrid* proxy, Node* target)
{
    proxy->setTarget(target);
    proxy->onEnter();
}

void TransitionScene::exitProxy(NodeGrid* proxy)
{
    proxy->setTarget(nullptr);
    if (proxy->isRunning())
        proxy->onExit();
}

void TransitionScene::runOnProxy(NodeGrid* proxy, ActionInterval* gridAction)
{
    if (gridAction == nullptr)
    {
        hideOutShowIn();
        finish();
        return;
    }
    runOwnAction(proxy, Sequence::create(gridAction, finishAction(), StopGrid::create(), nullptr));
}

Size TransitionScene::tileGridSize()
{
    const Size& size = Director::getInstance()->getWinSize();
    const float columns = size.height > 0.0f ? static_cast<float>(static_cast<int>(size.width / size.height * 12.0f)) : 0.0f;
    return Size(columns, 12.0f);
}

} // namespace tesmo
