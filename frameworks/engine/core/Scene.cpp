/*
 * Makes the root node of a displayed tree: create sizes it through init, createWithSize from its
 * argument. Both return an autoreleased scene, which the caller must retain to keep.
 */
#include "core/Scene.h"

#include "core/Director.h"
#include "core/StringUtils.h"

namespace tesmo
{

Scene::Scene()
{
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Scene* Scene::create()
{
    Scene* scene = new Scene();
    if (scene->init())
    {
        scene->autorelease();
        return scene;
    }
    // Not in the autorelease pool yet, so it is deleted directly.
    delete scene;
    return nullptr;
}

Scene* Scene::createWithSize(const Size& size)
{
    Scene* scene = new Scene();
    scene->setContentSize(size);
    scene->autorelease();
    return scene;
}

std::string Scene::getDescription() const
{
    return StringUtils::format("<Scene | tag = %d>", _tag);
}

Scene* Scene::getScene() const
{
    return const_cast<Scene*>(this);
}

bool Scene::init()
{
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

} // namespace tesmo
