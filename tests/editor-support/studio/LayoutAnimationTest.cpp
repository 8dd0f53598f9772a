/*
 * Loads a layout with an animation in both forms, looks the action up by layout and action name,
 * and steps frames until the child with the matching action tag has arrived.
 */
#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/LayoutFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmo::test
{
namespace
{

class LayoutAnimationTest : public LayoutTest
{
protected:
    void TearDown() override
    {
        // The action manager is shared between tests, so its actions are dropped before the base
        // class takes down the rest.
        studio::ActionManagerEx::destroyInstance();
        LayoutTest::TearDown();
    }
};

// An animation "slide" of one second moving the widget of action tag 7 from x 0 to 100.
const char* const kSlide = R"( "animation": {"actionlist": [{"name": "slide", "unittime": 0.1, "actionnodelist": [
    {"ActionTag": 7, "actionframelist": [{"frameid": 0, "positionx": 0, "positiony": 0},
                                         {"frameid": 10, "positionx": 100, "positiony": 0}]}]}]},)";

TEST_F(LayoutAnimationTest, ALayoutsAnimationPlaysOnTheWidgetOfItsActionTag)
{
    for (const LayoutForm form : {LayoutForm::Json, LayoutForm::Binary})
    {
        SCOPED_TRACE(formName(form));
        const std::string name = form == LayoutForm::Json ? "main.json" : "main.csb";
        ui::Widget* root = loadLayout(form, "ui/" + name,
                                      layoutOf(widgetOf("Layout", "", widgetOf("Button", R"("name": "mover", "actiontag": 7)")),
                                               kSlide));
        ASSERT_NE(root, nullptr);
        showAlone(root);
        Node* mover = root->getChildByName("mover");
        ASSERT_NE(mover, nullptr);
        // Actions are filed under the file name without its folder: "main.json" finds the action,
        // "ui/main.json" does not.
        studio::ActionObject* slide = studio::ActionManagerEx::getInstance()->getActionByName(name.c_str(), "slide");
        ASSERT_NE(slide, nullptr);
        EXPECT_EQ(studio::ActionManagerEx::getInstance()->getActionByName(("ui/" + name).c_str(), "slide"), nullptr);
        slide->play();
        // Frame 10 at 0.1 seconds a frame makes one second. After 30 passes the widget must be
        // strictly between the ends, and after 60 more it must rest exactly on 100.
        for (int i = 0; i < 30; ++i)
            pass();
        EXPECT_GT(mover->getPosition().x, 0.0f);
        EXPECT_LT(mover->getPosition().x, 100.0f);
        for (int i = 0; i < 60; ++i)
            pass();
        EXPECT_FLOAT_EQ(mover->getPosition().x, 100.0f);
    }
}

} // namespace
} // namespace tesmo::test
