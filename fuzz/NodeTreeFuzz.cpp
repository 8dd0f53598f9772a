// Feeds arbitrary bytes, as a node-tree file inside a resource root of its own, to the node-tree
// reader, then runs the file's animation on the tree it built for a few frames. Whatever the
// file holds (nested files naming themselves, names outside the root, frames out of order, any
// numbers), nothing may crash, nothing stays cached from one input to the next, and no input
// takes longer than a few seconds: the reader's cost grows with the file, not faster.
#include "FuzzRequire.h"
#include "core/Director.h"
#include "core/Node.h"
#include "core/PoolManager.h"
#include "core/math/Rect.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "editor-support/studio/timeline/NodeReader.h"
#include "platform/FileUtils.h"
#include "platform/ios/GLView.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/SpriteFrameCache.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

using tesmo::fuzz::require;

namespace
{

std::string s_filePath;

// Far above what a file of the fuzzer's sizes needs under the sanitizers, far below a hang.
constexpr std::chrono::seconds kSlowUnit{5};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    char root[] = "/tmp/node-tree-fuzz-XXXXXX";
    require(mkdtemp(root) != nullptr);
    setenv("TESMO_RESOURCE_ROOT", root, 1);
    tesmo::GLView* view = tesmo::GLView::createWithRect("NodeTreeFuzz", tesmo::Rect(0, 0, 64, 64));
    require(view != nullptr);
    tesmo::Director::getInstance()->setOpenGLView(view);
    tesmo::FileUtils::getInstance()->setSearchPaths({root});
    s_filePath = std::string(root) + "/tree.json";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream file(s_filePath, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    using namespace studio::timeline;
    const auto started = std::chrono::steady_clock::now();
    tesmo::Node* root = NodeReader::getInstance()->createNode("tree.json");
    ActionTimeline* action = ActionTimelineCache::getInstance()->createAction("tree.json");
    require(action != nullptr);
    if (root != nullptr)
    {
        action->startWithTarget(root);
        action->gotoFrameAndPlay(0, true);
        for (int step = 0; step < 8; ++step)
            action->step(1.0f / 60.0f);
        action->gotoFrameAndPause(3);
        action->stop();
    }
    require(std::chrono::steady_clock::now() - started < kSlowUnit);
    ActionTimelineCache::getInstance()->purge();
    NodeReader::getInstance()->setJsonPath("");
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    tesmo::SpriteFrameCache::getInstance()->removeSpriteFrames();
    tesmo::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    return 0;
}
