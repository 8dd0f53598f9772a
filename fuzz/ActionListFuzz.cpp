// Feeds arbitrary action lists to the UI action player: the first byte chooses a layout's JSON
// "animation" section or a binary one, the rest is the text or document. Every action read is
// bound to a small widget tree, placed along its timeline, played for a few frames and stopped.
#include "FuzzRequire.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/Scheduler.h"
#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/CsbLoader.h"
#include "editor-support/studio/StudioJson.h"
#include "ui/Widget.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace
{

tesmo::ui::Widget* widgetTree()
{
    tesmo::ui::Widget* root = tesmo::ui::Widget::create();
    for (int tag = 0; tag < 4; ++tag)
    {
        tesmo::ui::Widget* child = tesmo::ui::Widget::create();
        child->setActionTag(tag);
        root->addChild(child);
    }
    root->onEnter();
    return root;
}

void exercise(studio::ActionObject* action)
{
    action->updateToFrameByTime(0.05f);
    action->updateToFrameByTime(action->getTotalTime() / 2);
    action->play();
    for (int frame = 0; frame < 3; ++frame)
        tesmo::Director::getInstance()->getScheduler()->update(0.1f);
    action->stop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    tesmo::AutoreleasePool pool("fuzz input");
    tesmo::ui::Widget* root = widgetTree();
    studio::ActionManagerEx* manager = studio::ActionManagerEx::getInstance();
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
    std::memcpy(bytes.get(), data + 1, size - 1);
    if ((data[0] & 1) != 0)
    {
        studio::CsbLoader loader;
        if (loader.ReadCsbBuff(bytes.get(), size - 1))
            manager->initWithBinary("layout.csb", root, &loader, loader.GetRootNode());
    }
    else
    {
        rapidjson::Document document;
        if (studio::parseStudioJson(document, reinterpret_cast<const char*>(bytes.get()), size - 1))
            manager->initWithDictionary("layout.json", document, root);
    }
    for (const char* file : {"layout.csb", "layout.json"})
    {
        for (const char* name : {"", "a", "move"})
        {
            if (studio::ActionObject* action = manager->getActionByName(file, name))
                exercise(action);
        }
    }
    studio::ActionManagerEx::destroyInstance();
    root->onExit();
    root->cleanup();
    return 0;
}
