/*
 * Passes sheet loading on to the shared SpriteFrameCache through a singleton made on first use,
 * which holds no state of its own.
 */
#include "editor-support/studio/armature/SpriteFrameCacheHelper.h"

#include "sprites-text-menus/SpriteFrameCache.h"

namespace studio
{

namespace
{
SpriteFrameCacheHelper* s_spriteFrameCacheHelper = nullptr;
}

SpriteFrameCacheHelper* SpriteFrameCacheHelper::getInstance()
{
    if (s_spriteFrameCacheHelper == nullptr)
        s_spriteFrameCacheHelper = new SpriteFrameCacheHelper();
    return s_spriteFrameCacheHelper;
}

void SpriteFrameCacheHelper::purge()
{
    delete s_spriteFrameCacheHelper;
    // Without this reset getInstance would hand out the deleted object.
    s_spriteFrameCacheHelper = nullptr;
}

void SpriteFrameCacheHelper::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath)
{
    tesmo::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, imagePath);
}

} // namespace studio
