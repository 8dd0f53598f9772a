#pragma once

// Shared helpers of the timeline tests: a frame kind that records how the timeline drives it,
// fixed steps of the frame interval, and node-tree files written on the spot.

#include "core/Node.h"
#include "core/PoolManager.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "editor-support/studio/timeline/EventFrame.h"
#include "editor-support/studio/timeline/Frame.h"
#include "editor-support/studio/timeline/NodeReader.h"
#include "editor-support/studio/timeline/Timeline.h"
#include "platform/FileFixtures.h"
#include "platform/FileUtils.h"
#include "platform/ImageFixtures.h"
#include "sprites-text-menus/SpriteFrameCache.h"
#include "support/HeadlessView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesmo::test
{

namespace timeline = studio::timeline;

// The single-precision frame interval the player steps by.
inline constexpr float kTimelineStep = 1.0f / 60.0f;

// Records each entry (with the next frame it was given) and each apply.
class RecordingFrame : public timeline::Frame
{
public:
    static RecordingFrame* create(unsigned int frameIndex)
    {
        auto* frame = new RecordingFrame();
        frame->setFrameIndex(frameIndex);
        frame->autorelease();
        return frame;
    }
    void onEnter(Frame* nextFrame) override
    {
        ++entries;
        lastNext = nextFrame;
    }
    void apply(float percent) override { lastPercent = percent; }
    Frame* clone() override
    {
        RecordingFrame* frame = create(getFrameIndex());
        frame->cloneProperty(this);
        return frame;
    }

    int entries = 0;
    Frame* lastNext = nullptr;
    float lastPercent = -1.0f;
};

// A timeline of the frames, retained by the caller's vector of frames.
inline timeline::Timeline* timelineOf(std::initializer_list<timeline::Frame*> frames, int actionTag = 0)
{
    timeline::Timeline* line = timeline::Timeline::create();
    line->setActionTag(actionTag);
    for (timeline::Frame* frame : frames)
        line->addFrame(frame);
    return line;
}

inline timeline::EventFrame* eventFrameAt(unsigned int frameIndex, const std::string& event)
{
    timeline::EventFrame* frame = timeline::EventFrame::create();
    frame->setFrameIndex(frameIndex);
    frame->setEvent(event);
    return frame;
}

// An action holding the timelines and recording the frame index of every event it reports
// (the action's current frame when the event came).
struct EventLog
{
    explicit EventLog(timeline::ActionTimeline* action) : action(action)
    {
        action->setFrameEventCallFunc(
            [this](timeline::Frame* frame)
            {
                auto* event = dynamic_cast<timeline::EventFrame*>(frame);
                fired.push_back(event != nullptr ? event->getEvent() + "@" + std::to_string(this->action->getCurrentFrame())
                                                 : "?");
            });
    }
    std::string text() const
    {
        std::string joined;
        for (const std::string& entry : fired)
            joined += (joined.empty() ? "" : " ") + entry;
        return joined;
    }
    timeline::ActionTimeline* action;
    std::vector<std::string> fired;
};

inline void stepTimes(timeline::ActionTimeline* action, int steps)
{
    for (int i = 0; i < steps; ++i)
        action->step(kTimelineStep);
}

inline void drainAutoreleased()
{
    PoolManager::getInstance()->getCurrentPool()->clear();
}

// A fresh FileUtils rooted in the test's own folder, fresh readers and sprite-frame cache.
class NodeTreeFiles
{
public:
    NodeTreeFiles()
    {
        FileUtils::destroyInstance();
        FileUtils::getInstance();
        timeline::NodeReader::destroyInstance();
        timeline::ActionTimelineCache::destroyInstance();
        SpriteFrameCache::destroyInstance();
    }
    ~NodeTreeFiles()
    {
        timeline::NodeReader::destroyInstance();
        timeline::ActionTimelineCache::destroyInstance();
        SpriteFrameCache::destroyInstance();
        FileUtils::destroyInstance();
    }

    void write(const std::string& relative, const std::string& text) const { testing::writeBytes(root / relative, text); }
    // An opaque PNG of one colour.
    void writeImage(const std::string& relative, int width, int height, std::array<uint8_t, 4> colour) const
    {
        Bytes rgba;
        for (int i = 0; i < width * height; ++i)
            rgba.insert(rgba.end(), colour.begin(), colour.end());
        const Bytes png = rgbaPng(rgba, width, height);
        write(relative, std::string(png.begin(), png.end()));
    }

    testing::TempFolder root;
    testing::ScopedEnvironment rootSetting{"TESMO_RESOURCE_ROOT", root.path().c_str()};
};

// A node-tree file's text: "nodeTree" and "action" given as JSON texts.
inline std::string nodeTreeFile(const std::string& nodeTree, const std::string& action = "{}",
                                const std::string& extra = "")
{
    return "{" + extra + (extra.empty() ? "" : ",") + "\"nodeTree\":" + nodeTree + ",\"action\":" + action + "}";
}

// A node object of the class with the options (a JSON object text) and children.
inline std::string nodeJson(const std::string& className, const std::string& options = "{}",
                            const std::vector<std::string>& children = {})
{
    std::string list;
    for (const std::string& child : children)
        list += (list.empty() ? "" : ",") + child;
    return "{\"classname\":\"" + className + "\",\"options\":" + options + ",\"children\":[" + list + "]}";
}

} // namespace tesmo::test
