#pragma once

#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"
#include "support/ViewDriving.h"
#include "ui/Widget.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tesmo::test
{

using UiPixel = std::array<std::uint8_t, 4>;
inline const UiPixel kUiRed{255, 0, 0, 255};
inline const UiPixel kUiBlack{0, 0, 0, 255};

// A director with a 640 x 960 view in 2D; touches go in through the view in GL
// coordinates (bottom left origin).
class UiViewTest : public HeadlessView
{
protected:
    void SetUp() override
    {
        HeadlessView::SetUp();
        director->setProjection(Director::Projection::_2D);
    }

    void TearDown() override
    {
        if (view != nullptr)
            liftTouches(0, 9);
        HeadlessView::TearDown();
    }

    // Shows the node in a new running scene and draws two frames.
    Scene* show(Node* node) { return showInNewScene(director, node); }

    void touch(void (GLViewProtocol::*phase)(int, const intptr_t[], const float[], const float[]), float x, float y,
               intptr_t id = 3)
    {
        sendTouchAt(view, phase, x, y, id);
    }
    void touchBegin(float x, float y) { touch(&GLViewProtocol::handleTouchesBegin, x, y); }
    void touchMove(float x, float y) { touch(&GLViewProtocol::handleTouchesMove, x, y); }
    void touchEnd(float x, float y) { touch(&GLViewProtocol::handleTouchesEnd, x, y); }
    void tap(float x, float y)
    {
        touchBegin(x, y);
        touchEnd(x, y);
    }
};

// Records the touch phases a widget reports as digits, e.g. "0112".
inline void recordTouches(ui::Widget* widget, std::string& phases)
{
    widget->addTouchEventListener([&phases](Ref*, ui::Widget::TouchEventType type)
                                  { phases += std::to_string(static_cast<int>(type)); });
}

// A widget of w x h at (x, y) with its bottom-left corner as anchor, touch enabled.
inline ui::Widget* touchableWidget(float x, float y, float w, float h)
{
    ui::Widget* widget = ui::Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(w, h));
    widget->setAnchorPoint(Vec2::ZERO);
    widget->setPosition(Vec2(x, y));
    widget->setTouchEnabled(true);
    return widget;
}

// An operation on a container (a layout, a list) standing alone in a running scene, during which
// the child's enter handler, or its exit handler when the child `leaves`, removes the container
// from the scene once: the scene was the container's last holder, so under the address sanitizer
// nothing the operation does afterwards may read the container. Made by `make`, the container
// holds the child before the operation when the child leaves.
struct ContainerFreeingCase
{
    const char* name;
    bool leaves;
    void (*run)(Node* container, ui::Widget* child);
    // How a leaving child is put in first: addChild when none.
    void (*place)(Node* container, ui::Widget* child) = nullptr;
};

template<class Make, class MakeChild>
void runWhileAChildsHandlerFreesItsContainer(Director* director, const ContainerFreeingCase& each, Make make,
                                             MakeChild makeChild)
{
    SCOPED_TRACE(each.name);
    Node* root = Node::create();
    showInNewScene(director, root);
    Node* container = make();
    root->addChild(container);
    ui::Widget* child = makeChild();
    child->retain();
    if (each.leaves && each.place != nullptr)
        each.place(container, child);
    else if (each.leaves)
        container->addChild(child);
    PoolManager::getInstance()->getCurrentPool()->clear();
    // Once: the container's own exit runs the child's exit again.
    auto done = std::make_shared<bool>(false);
    const auto freeContainer = [root, container, done]
    {
        if (!std::exchange(*done, true))
            root->removeChild(container, true);
    };
    if (each.leaves)
        child->setOnExitCallback(freeContainer);
    else
        child->setOnEnterCallback(freeContainer);
    each.run(container, child);
    EXPECT_EQ(0, root->getChildrenCount());
    child->release();
}

template<class Make>
void runWhileAChildsHandlerFreesItsContainer(Director* director, const ContainerFreeingCase& each, Make make)
{
    runWhileAChildsHandlerFreesItsContainer(director, each, make, [] { return ui::Widget::create(); });
}

} // namespace tesmo::test
