#pragma once

// What the layout reader targets share: each input is written as a layout file inside a resource
// root of its own (empty, so only what the input names by itself is looked for), read, laid out and
// drawn once offscreen. Whatever the file holds, nothing may crash and no widget may outlive its
// input.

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

namespace tesmo::fuzz
{

class LayoutStage
{
public:
    // Opens the offscreen view and the scene the trees are shown in; `layoutName` is the file
    // below "ui/" each input is written to.
    static void open(const char* viewTitle, const std::string& layoutName)
    {
        // The headless set-up of the tests, unless the caller chose otherwise.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LP_NUM_THREADS", "0", 0);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        char root[] = "/tmp/gui-layout-fuzz-XXXXXX";
        require(mkdtemp(root) != nullptr);
        setenv("TESMO_RESOURCE_ROOT", root, 1);
        GLView* view = GLView::createWithRect(viewTitle, Rect(0, 0, 64, 64));
        require(view != nullptr);
        Director* director = Director::getInstance();
        director->setOpenGLView(view);
        FileUtils::getInstance()->setSearchPaths({root});
        require(mkdir((std::string(root) + "/ui").c_str(), 0700) == 0);
        layoutFile() = "ui/" + layoutName;
        layoutPath() = std::string(root) + "/" + layoutFile();
        stage() = Scene::create();
        stage()->retain();
        director->runWithScene(stage());
        director->mainLoop();
    }

    // Writes the input as the layout file, reads it with `read` (given the file's name) and shows
    // the tree for one frame.
    template<class Read>
    static void show(const uint8_t* data, size_t size, Read&& read)
    {
        std::ofstream(layoutPath(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        Director* director = Director::getInstance();
        ui::Widget* root = read(layoutFile().c_str());
        if (root != nullptr)
        {
            stage()->addChild(root);
            director->mainLoop();
            stage()->removeAllChildren();
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
        director->getTextureCache()->removeUnusedTextures();
    }

private:
    static std::string& layoutFile()
    {
        static std::string file;
        return file;
    }
    static std::string& layoutPath()
    {
        static std::string path;
        return path;
    }
    // Held for the whole run.
    static Scene*& stage()
    {
        static Scene* scene = nullptr;
        return scene;
    }
};

} // namespace tesmo::fuzz

// Fontconfig fills caches of its own the first time a text widget asks for a font name, in blocks
// it keeps without a pointer LeakSanitizer can follow; every block named here is allocated inside
// fontconfig itself.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
