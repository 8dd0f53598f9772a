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
// The scene every tree is shown in, held for the whole run.
tesmo::Scene* stage = nullptr;

} // namespace

// Fontconfig fills caches of its own the first time a text widget asks for a font name, in blocks
// it keeps without a pointer LeakSanitizer can follow; every block named here is allocated inside
// fontconfig itself.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    // The headless set-up of the tests, unless the caller chose otherwise.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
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
    stage = tesmo::Scene::create();
    stage->retain();
    director->runWithScene(stage);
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
        stage->addChild(root);
        director->mainLoop();
        stage->removeAllChildren();
    }
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    director->getTextureCache()->removeUnusedTextures();
    return 0;
}
