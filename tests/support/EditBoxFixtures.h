#pragma once

// Edit boxes on a drawing view: their script events by name, boxes over plain backgrounds and
// touches sent in through the EAGL view as the platform sends them (pixels, origin top left).

#include "core/Director.h"
#include "core/Scene.h"
#include "core/ScriptEngineManager.h"
#include "extensions/EditBox.h"
#include "extensions/Scale9Sprite.h"
#include "platform/EditBoxTextFieldRegistry.h"
#include "platform/ios/CCEAGLView.h"
#include "platform/ios/EditBoxImplIOS.h"
#include "platform/linux/EventPump.h"
#include "platform/linux/RunLoop.h"
#include "support/HeadlessView.h"
#include "support/RecordingScriptEngine.h"
#include "support/ViewEventPump.h"

#include <functional>
#include <string>
#include <vector>

namespace tesmo::test
{

// Records the common events ("began", "ended", "return", "changed") with their source.
class EditBoxEventEngine : public RecordingScriptEngine
{
public:
    struct Named
    {
        std::string name;
        Ref* source = nullptr;
        int handler = 0;
    };

    static EditBoxEventEngine* install()
    {
        auto* engine = new EditBoxEventEngine();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        return engine;
    }

    int sendEvent(ScriptEvent* event) override
    {
        if (event->type == ScriptEventType::Common)
        {
            const auto* data = static_cast<const CommonEventData*>(event->data);
            common.push_back({data->eventName, data->eventSource, data->handler});
            if (onCommon)
                onCommon(common.back());
        }
        return RecordingScriptEngine::sendEvent(event);
    }

    // "<handler>:<name>" of every event so far, then forgets them.
    std::vector<std::string> take()
    {
        std::vector<std::string> names;
        for (const Named& event : common)
            names.push_back(std::to_string(event.handler) + ":" + event.name);
        common.clear();
        return names;
    }

    std::vector<Named> common;
    // Runs inside the send, as a script handler would.
    std::function<void(const Named&)> onCommon;
};

// A view with a running scene, an event pump the GL view polls at each frame and a script engine
// that records the boxes' events.
class EditBoxView : public HeadlessView
{
protected:
    static constexpr float kBoxWidth = 200.0f;
    static constexpr float kBoxHeight = 40.0f;

    void SetUp() override
    {
        HeadlessView::SetUp();
        ASSERT_NE(view, nullptr);
        eaglView = static_cast<CCEAGLView*>(view->getEAGLView());
        ASSERT_TRUE(pumpEventsOf(pump, eaglView));
        engine = EditBoxEventEngine::install();
        useSteppedClock(16667);
        scene = Scene::create();
        director->runWithScene(scene);
        pass();
        pass();
    }

    void TearDown() override
    {
        // The boxes go with the Director; their fields leave the registry themselves.
        HeadlessView::TearDown();
        ScriptEngineManager::getInstance()->removeScriptEngine();
        platform::RunLoop::main().setEventPump(nullptr);
        pump.setTextInputActive(false);
    }

    // A box centred at the point (GL coordinates) with the handler number given; a frame runs, so
    // the scene holds the only reference.
    extension::EditBox* addBox(const Vec2& centre, int handler)
    {
        extension::EditBox* box =
            extension::EditBox::create(Size(kBoxWidth, kBoxHeight), extension::Scale9Sprite::create());
        box->setPosition(centre);
        box->registerScriptEditBoxHandler(handler);
        scene->addChild(box);
        pass();
        return box;
    }

    static extension::EditBoxImplIOS* backEndOf(extension::EditBox* box)
    {
        return static_cast<extension::EditBoxImplIOS*>(box->getEditBoxImpl());
    }

    // A tap through the EAGL view at a point of GL coordinates.
    void tapAt(float x, float y)
    {
        const std::vector<platform::TouchPoint> touch{{kTapId, x, kHeight - y}};
        eaglView->touchesBegan(touch);
        eaglView->touchesEnded(touch);
    }

    static constexpr intptr_t kTapId = 77;

    CCEAGLView* eaglView = nullptr;
    platform::EventPump pump;
    EditBoxEventEngine* engine = nullptr;
    Scene* scene = nullptr;
};

} // namespace tesmo::test
