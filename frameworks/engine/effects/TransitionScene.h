#pragma once

#include "actions/Action.h"
#include "core/Scene.h"
#include "core/Vector.h"

namespace tesmo
{

class ActionInterval;
class CallFunc;
class NodeGrid;

// A temporary scene that stands between the running scene and the one replacing it: it draws
// both and animates them with actions, then hands over to the incoming scene. While it runs it
// enters the incoming scene and exits the outgoing scene itself, so the Director's scene switch
// leaves both to it. Input is off while it runs.
class TransitionScene : public Scene
{
public:
    // 0: the left (or upper) side is nearer; 1: the right (or lower) side.
    enum class Orientation
    {
        LEFT_OVER = 0,
        RIGHT_OVER = 1,
        UP_OVER = 0,
        DOWN_OVER = 1,
    };

    // Null (logged) for a null incoming scene, the running scene, a scene held as a child or a
    // transition, a scene that holds the transition, and for a duration beyond 600 s, infinity
    // among them, which would keep input off for as long.
    static TransitionScene* create(float duration, Scene* scene);

    // The running scene becomes the outgoing one (a new empty scene when none runs). False
    // (logged) for the scenes create refuses, an outgoing scene that holds the transition, and
    // while the transition runs; scenes held from an earlier initialisation are released first.
    bool initWithDuration(float duration, Scene* scene);

    // Resets both scenes and schedules the hand-over; once per run, only while running.
    void finish();
    void hideOutShowIn();

    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }
    bool isInSceneOnTop() const { return _isInSceneOnTop; }
    // False for one made without initWithDuration: it then holds and touches no scene.
    bool isInitialised() const { return _inScene != nullptr; }

    // The Director switches away from the running transition to `next`: handing over when it
    // is the incoming scene, else the transition is abandoned. Either way its actions stop.
    void onLeftFor(Scene* next);

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

protected:
    TransitionScene() = default;
    ~TransitionScene() override;

    virtual void sceneOrder();
    void setNewScene(float deltaTime);

    // Runs the action on the node and keeps it, so that it is stopped when the transition is
    // left or exits: the finishing call holds the transition unretained.
    Action* runOwnAction(Node* node, Action* action);
    void stopOwnActions();
    // A call of finish, for the end of an action sequence.
    CallFunc* finishAction();
    // Draws the incoming scene and `outDrawn` (the outgoing scene or what stands for it) in
    // the order of the in-scene-on-top flag.
    void visitScenes(Renderer* renderer, const Mat4& transform, uint32_t flags, Node* outDrawn);

    // Grid proxies: they draw a scene they hold as target, not as child, and take part in the
    // scene graph only while the transition runs.
    static void enterProxy(NodeGrid* proxy, Node* target);
    static void exitProxy(NodeGrid* proxy);
    // The proxy runs the grid action, then finish, then switches its grid off; without an
    // action (a grid no mesh can have) the incoming scene is shown and the transition ends.
    void runOnProxy(NodeGrid* proxy, ActionInterval* gridAction);
    // Twelve rows of square-ish tiles over the window.
    static Size tileGridSize();

    // Allocation helpers for the subclasses' create: initialise, autorelease, or delete.
    template<class T>
    static T* initialised(T* transition, float duration, Scene* scene)
    {
        if (!transition->initWithDuration(duration, scene))
        {
            transition->release();
            return nullptr;
        }
        transition->autorelease();
        return transition;
    }

    Scene* _inScene = nullptr;
    Scene* _outScene = nullptr;
    float _duration = 0.0f;
    bool _isInSceneOnTop = false;
    bool _isSendCleanupToScene = false;

private:
    static void resetScene(Scene* scene, bool visible);
    void releaseScenes();

    Vector<Action*> _ownActions;
    bool _finished = false;
    bool _handingOver = false;
    // Set while the pass of that name is under way: a transition met again inside its own
    // scenes (held there as a stencil or grid target) is skipped rather than recursed into.
    bool _visiting = false;
    bool _entering = false;
    bool _exiting = false;
    bool _cleaningUp = false;
};

} // namespace tesmo
