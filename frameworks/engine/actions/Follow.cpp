/*
 * Scrolls the target so that the followed node lands at the middle of the screen. Initialising
 * retains the node and turns the world rectangle into limits for the target's position; each step
 * then computes the centring position and clamps it to those limits. The limits are not computed
 * again when the window or the world changes size.
 */
#include "actions/Follow.h"

#include "actions/ActionMath.h"
#include "core/Director.h"
#include "core/Node.h"

namespace tesmo
{

Follow* Follow::create(Node* followedNode, const Rect& rect)
{
    if (followedNode == nullptr)
        return nullptr;
    auto* follow = new Follow();
    follow->initWithTarget(followedNode, rect);
    follow->autorelease();
    return follow;
}

Follow::~Follow()
{
    if (_followedNode != nullptr)
        _followedNode->release();
}

bool Follow::initWithTarget(Node* followedNode, const Rect& rect)
{
    if (followedNode == nullptr)
        return false;
    // Retained before the old node is released, so initialising again with the same node cannot
    // free it in between.
    followedNode->retain();
    followedNode->markLinked();
    if (_followedNode != nullptr)
        _followedNode->release();
    _followedNode = followedNode;
    _worldRect = rect;
    _boundarySet = !rect.equals(Rect::ZERO);
    _boundaryFullyCovered = false;

    const Size winSize = Director::getInstance()->getWinSize();
    _fullScreenSize = Vec2(winSize.width, winSize.height);
    _halfScreenSize = _fullScreenSize * 0.5f;
    if (!_boundarySet)
        return true;

    // The limits are target positions, hence the negation: a world from x 0 to 2000 on a screen
    // 800 wide gives left -1200 and right 0.
    _leftBoundary = -((rect.origin.x + rect.size.width) - _fullScreenSize.x);
    _rightBoundary = -rect.origin.x;
    _topBoundary = -rect.origin.y;
    _bottomBoundary = -((rect.origin.y + rect.size.height) - _fullScreenSize.y);
    // A world narrower or lower than the screen is centred on it.
    if (_rightBoundary < _leftBoundary)
        _rightBoundary = _leftBoundary = (_leftBoundary + _rightBoundary) / 2.0f;
    // A world from y 0 to 400 on a screen 600 high gives top 0 and bottom 200; both become 100, an
    // equal margin above and below.
    if (_topBoundary < _bottomBoundary)
        _topBoundary = _bottomBoundary = (_topBoundary + _bottomBoundary) / 2.0f;
    _boundaryFullyCovered = _topBoundary == _bottomBoundary && _leftBoundary == _rightBoundary;
    return true;
}

Follow* Follow::clone() const
{
    return create(_followedNode, _worldRect);
}

Follow* Follow::reverse() const
{
    // Following has no opposite, so the reverse is a plain copy.
    return clone();
}

bool Follow::isDone() const
{
    return !_followedNode->isRunning();
}

void Follow::step(float /*dt*/)
{
    if (!isRunningOnStartTarget())
        return;
    // With half a screen of 400, a node at x 1000 asks for -600; one at x 100 asks for 300, which
    // a right limit of 0 turns into 0.
    const Vec2 centred = _halfScreenSize - _followedNode->getPosition();
    if (!_boundarySet)
    {
        _target->setPosition(centred);
        return;
    }
    if (_boundaryFullyCovered)
        return;
    _target->setPosition(Vec2(actionmath::clampBetween(centred.x, _leftBoundary, _rightBoundary),
                              actionmath::clampBetween(centred.y, _bottomBoundary, _topBoundary)));
}

} // namespace tesmo
