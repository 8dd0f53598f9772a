#pragma once

#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "extensions/Control.h"
#include "platform/GLViewProtocol.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Sprite.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessView.h"
#include "support/ViewDriving.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <cstdint>
#include <vector>

namespace tesmo::test
{

// A texture of the size in one colour, alpha 255 unless given.
inline Texture2D* controlsSolidTexture(int width, int height, std::array<std::uint8_t, 4> rgba = {255, 255, 255, 255})
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (size_t c = 0; c < 4; ++c)
            pixels[i + c] = rgba[c];
    auto* texture = new Texture2D();
    texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), Texture2D::PixelFormat::RGBA8888,
                          width, height, Size(static_cast<float>(width), static_cast<float>(height)));
    texture->autorelease();
    return texture;
}

inline Sprite* controlsSolidSprite(int width, int height, std::array<std::uint8_t, 4> rgba = {255, 255, 255, 255})
{
    return Sprite::createWithTexture(controlsSolidTexture(width, height, rgba));
}

// Counts the events each control reports to it, by event bit.
class ControlEventCounter : public Ref
{
public:
    void onEvent(Ref* sender, extension::ControlEventType event)
    {
        ++counts[static_cast<int>(event)];
        lastSender = sender;
        if (whenCalled)
            whenCalled();
    }
    // Registers for every event of the control.
    void listenTo(extension::Control* control)
    {
        control->addTargetWithActionForControlEvents(this, extension::controlHandler(&ControlEventCounter::onEvent),
                                                     static_cast<extension::ControlEventType>(511));
    }
    int count(extension::ControlEventType event) const
    {
        auto found = counts.find(static_cast<int>(event));
        return found == counts.end() ? 0 : found->second;
    }
    int valueChanges() const { return count(extension::ControlEventType::VALUE_CHANGED); }

    std::map<int, int> counts;
    Ref* lastSender = nullptr;
    std::function<void()> whenCalled;
};

// A drawing Director with a running scene; touches go through the GL view as the device's
// would, at GL coordinates (origin bottom left).
class ControlView : public HeadlessView
{
protected:
    static constexpr intptr_t kTouchId = 41;

    void SetUp() override
    {
        HeadlessView::SetUp();
        scene = Scene::create();
        director->runWithScene(scene);
        // The first pass after starting has no time step and switches no scene.
        pass();
        pass();
        ASSERT_EQ(director->getRunningScene(), scene);
    }

    void TearDown() override
    {
        liftTouches(kTouchId, kTouchId);
        HeadlessView::TearDown();
    }

    void touch(void (GLViewProtocol::*phase)(int, const intptr_t[], const float[], const float[]), float x, float y)
    {
        sendTouchAt(view, phase, x, y, kTouchId);
    }
    void press(float x, float y) { touch(&GLViewProtocol::handleTouchesBegin, x, y); }
    void move(float x, float y) { touch(&GLViewProtocol::handleTouchesMove, x, y); }
    void release(float x, float y) { touch(&GLViewProtocol::handleTouchesEnd, x, y); }
    void cancel(float x, float y) { touch(&GLViewProtocol::handleTouchesCancel, x, y); }
    void tap(float x, float y)
    {
        press(x, y);
        release(x, y);
    }

    // Runs frames of the loop, each one clock step long.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            pass();
    }

    // R, G, B, A of a pixel of the last drawn frame, GL coordinates.
    static std::array<std::uint8_t, 4> pixel(int x, int y) { return HeadlessGL::readPixel(x, y); }

    static void drainPool() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    Scene* scene = nullptr;
};

} // namespace tesmo::test
