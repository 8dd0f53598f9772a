#pragma once

#include "core/Director.h"
#include "core/Scene.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"
#include "support/ViewDriving.h"
#include "ui/Widget.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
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

} // namespace tesmo::test
