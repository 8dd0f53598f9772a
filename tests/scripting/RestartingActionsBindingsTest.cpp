// Scripts whose actions start themselves again, run by the Director's own frames: each frame
// ends, and the chain goes on at a bounded pace, frame after frame.

#include "scripting/BindingTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace tesmo::test
{
namespace restarting_actions
{
namespace
{

constexpr char kWaitLine[] = "ActionManager: an action added by one added in this same frame waits for the next frame";
constexpr char kRunsLine[] = "Repeat: more than 10000 runs in one frame; the rest run in the frames after it";

struct Shape
{
    friend void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

    const char* name;
    const char* script;
    // Calls in each of the first frames, worked out by hand.
    std::vector<std::string> perFrame;
    const char* loggedOnce;
};

// Each shape under a Director of its own: a manager logs its first wait only.
class RestartingActionsBindingsTest : public BindingTest, public ::testing::WithParamInterface<Shape>
{
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        run("scene = cc.Scene:create() cc.Director:getInstance():runWithScene(scene) calls = 0 "
            "function count() calls = calls + 1 end");
        // The first pass, of zero delta, draws nothing; the second makes the scene the running one,
        // whose actions then run.
        director->mainLoop();
        director->mainLoop();
    }

    void TearDown() override
    {
        run("scene:stopAllActions()");
        BindingTest::TearDown();
    }

    std::vector<std::string> callsPerFrame(int frames)
    {
        std::vector<std::string> perFrame;
        for (int frame = 0; frame < frames; ++frame)
        {
            run("before = calls");
            director->mainLoop();
            perFrame.push_back(eval("return calls - before"));
        }
        return perFrame;
    }
};

size_t occurrences(const std::string& text, const std::string& line)
{
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}

// - A sequence run before the frame calls first: its call runs a new one, which steps at once and
//   runs a third; that one was added by an action added in the same frame, so it waits. Two calls
//   a frame, the waiting one's and its child's, on and on.
// - A bare call that runs itself anew: likewise.
// - A repeat of a call: nothing at the first progress, 0; then 10,000 runs a frame.
// - A repeat of a wait of 1e-30 s and a call: likewise.
// - A call running another call: both in the first frame, as ordinary code expects.
const Shape kShapes[] = {
    {"a call, then a wait, run again by the call",
     "local function round() count() "
     "scene:runAction(cc.Sequence:create(cc.CallFunc:create(round), cc.DelayTime:create(0.1))) end "
     "scene:runAction(cc.Sequence:create(cc.CallFunc:create(round), cc.DelayTime:create(0.1)))",
     {"2", "2", "2", "2"},
     kWaitLine},
    {"a call that runs itself anew",
     "local function again() count() scene:runAction(cc.CallFunc:create(again)) end "
     "scene:runAction(cc.CallFunc:create(again))",
     {"2", "2", "2", "2"},
     kWaitLine},
    {"a call repeated a billion times", "scene:runAction(cc.Repeat:create(cc.CallFunc:create(count), 1e9))",
     {"0", "10000", "10000", "10000"},
     kRunsLine},
    {"a wait of no time and a call repeated 2^31 times",
     "scene:runAction(cc.Repeat:create(cc.Sequence:create(cc.DelayTime:create(1e-30), cc.CallFunc:create(count)), "
     "2^31))",
     {"0", "10000", "10000", "10000"},
     kRunsLine},
    {"a call running another call",
     "scene:runAction(cc.CallFunc:create(function() count() scene:runAction(cc.CallFunc:create(count)) end))",
     {"2", "0", "0", "0"},
     nullptr},
};

TEST_P(RestartingActionsBindingsTest, EachFrameEndsAndTheChainGoesOnAtABoundedPace)
{
    const Shape& shape = GetParam();
    run(shape.script);
    ::testing::internal::CaptureStdout();
    const std::vector<std::string> perFrame = callsPerFrame(4);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(perFrame, shape.perFrame);
    if (shape.loggedOnce != nullptr)
    {
        EXPECT_EQ(occurrences(output, shape.loggedOnce), 1u) << output;
    }
    EXPECT_EQ(occurrences(output, shape.loggedOnce == kWaitLine ? kRunsLine : kWaitLine), 0u) << output;
}

INSTANTIATE_TEST_SUITE_P(Shapes, RestartingActionsBindingsTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info)
                         {
                             std::string name;
                             for (const char* c = info.param.name; *c != 0; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)) != 0)
                                     name += *c;
                             return name;
                         });

} // namespace
} // namespace restarting_actions
} // namespace tesmo::test
