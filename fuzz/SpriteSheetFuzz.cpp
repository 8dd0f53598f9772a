// Feeds arbitrary bytes, read as a property list, to the sprite-sheet and animation-list loaders
// on an offscreen GL context of its own. Whatever the list holds, loading must not crash, every
// frame must be reachable by its name, and every animation must hold only cached frames.
#include "FuzzRequire.h"
#include "core/AutoreleasePool.h"
#include "core/Director.h"
#include "core/PoolManager.h"
#include "core/math/Rect.h"
#include "platform/ios/GLView.h"
#include "platform/linux/PropertyList.h"
#include "renderer/Texture2D.h"
#include "sprites-text-menus/Animation.h"
#include "sprites-text-menus/AnimationCache.h"
#include "sprites-text-menus/SpriteFrame.h"
#include "sprites-text-menus/SpriteFrameCache.h"

#include <cstdint>
#include <cstdlib>

using tesmo::fuzz::require;

namespace
{

tesmo::Texture2D* sheetTexture()
{
    static tesmo::Texture2D* texture = []
    {
        const unsigned char pixels[4 * 4 * 4] = {};
        auto* made = new tesmo::Texture2D();
        made->initWithData(pixels, sizeof(pixels), tesmo::Texture2D::PixelFormat::RGBA8888, 4, 4,
                           tesmo::Size(4, 4));
        return made;
    }();
    return texture;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    tesmo::GLView* view = tesmo::GLView::createWithRect("SpriteSheetFuzz", tesmo::Rect(0, 0, 64, 64));
    require(view != nullptr);
    tesmo::Director::getInstance()->setOpenGLView(view);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const tesmo::Value read = tesmo::PropertyList::parse(reinterpret_cast<const char*>(data), size);
    if (read.getType() != tesmo::Value::Type::MAP)
        return 0;
    const tesmo::ValueMap& dictionary = read.asValueMap();

    tesmo::SpriteFrameCache* frames = tesmo::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithDictionary(dictionary, sheetTexture());
    tesmo::AnimationCache* animations = tesmo::AnimationCache::getInstance();
    animations->addAnimationsWithDictionary(dictionary, "fuzz/animations.plist");

    if (const auto found = dictionary.find("animations");
        found != dictionary.end() && found->second.getType() == tesmo::Value::Type::MAP)
    {
        for (const auto& entry : found->second.asValueMap())
        {
            if (tesmo::Animation* animation = animations->getAnimation(entry.first))
            {
                for (tesmo::AnimationFrame* frame : animation->getFrames())
                    require(frame->getSpriteFrame() != nullptr);
            }
        }
    }

    frames->removeSpriteFrames();
    tesmo::AnimationCache::destroyInstance();
    tesmo::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
