// Feeds arbitrary bytes to the UI layout reader as JSON text, old format or current, written as a layout file inside a
// resource root of its own (empty, so only what the input names by itself is looked for), then lays
// the tree out and draws it once offscreen. Whatever the file holds, nothing may crash and no
// widget may outlive its input.
#include "FuzzRequire.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/Scene.h"
#include "core/math/Rect.h"
#include "editor-support/studio/GUIReader.h"
#include "platform/FileUtils.h"
#include "platform/ios/GLView.h"
#include "renderer/TextureCache.h"
#include "ui/Widget.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>

using tesmo::fuzz::require;

namespace
{

std::string layoutPath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    char root[] = "/tmp/gui-layout-fuzz-XXXXXX";
    require(mkdtemp(root) != nullptr);
    setenv("TESMO_RESOURCE_ROOT", root, 1);
    tesmo::GLView* view = tesmo::GLView::createWithRect("GuiLayoutJsonFuzz", tesmo::Rect(0, 0, 64, 64));
    require(view != nullptr);
    tesmo::Director* director = tesmo::Director::getInstance();
    director->setOpenGLView(view);
    tesmo::FileUtils::getInstance()->setSearchPaths({root});
    require(mkdir((std::string(root) + "/ui").c_str(), 0700) == 0);
    layoutPath = std::string(root) + "/ui/l.json";
    director->runWithScene(tesmo::Scene::create());
    director->mainLoop();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::ofstream(layoutPath, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    tesmo::Director* director = tesmo::Director::getInstance();
    tesmo::ui::Widget* root = studio::GUIReader::getInstance()->widgetFromJsonFile("ui/l.json");
    if (root != nullptr)
    {
        tesmo::Scene* scene = director->getRunningScene();
        scene->addChild(root);
        director->mainLoop();
        scene->removeAllChildren();
    }
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    director->getTextureCache()->removeUnusedTextures();
    return 0;
}
