#pragma once

// Drives a HeadlessView's Director the way the device would: scenes put on screen and touches
// sent in through the GL view.

#include "core/Director.h"
#include "core/Scene.h"
#include "platform/GLViewProtocol.h"
#include "support/HeadlessView.h"

#include <cstdint>

namespace tesmo::test
{

using ViewTouchPhase = void (GLViewProtocol::*)(int, const intptr_t[], const float[], const float[]);

// Sends one touch at a point in GL coordinates (origin at the bottom left of the
// HeadlessView-sized view); the view itself takes y down.
inline void sendTouchAt(GLViewProtocol* view, ViewTouchPhase phase, float x, float y, intptr_t id)
{
    const float viewY = HeadlessView::kHeight - y;
    (view->*phase)(1, &id, &x, &viewY);
}

// Shows the node in a new scene, replacing any scene shown before, and runs two frames: the first
// pass after starting has no time step and switches no scene.
inline Scene* showInNewScene(Director* director, Node* node)
{
    Scene* scene = Scene::create();
    scene->addChild(node);
    if (director->getRunningScene() == nullptr)
        director->runWithScene(scene);
    else
        director->replaceScene(scene);
    director->mainLoop();
    director->mainLoop();
    return scene;
}

} // namespace tesmo::test
