/*
 * Maps the class names found in documents to loader objects and holds one reference to each loader
 * it stores. Registration takes that reference, lookup lends the pointer without adding one, and
 * purge gives the references back or leaves them to the caller. The destructor purges with
 * release, so a library's loaders lose its references along with it.
 */
#include "editor-support/builder/NodeLoaderLibrary.h"

#include "editor-support/builder/CCBFileLoader.h"
#include "editor-support/builder/ControlButtonLoader.h"
#include "editor-support/builder/LabelBMFontLoader.h"
#include "editor-support/builder/LabelTTFLoader.h"
#include "editor-support/builder/LayerColorLoader.h"
#include "editor-support/builder/LayerGradientLoader.h"
#include "editor-support/builder/LayerLoader.h"
#include "editor-support/builder/MenuItemImageLoader.h"
#include "editor-support/builder/MenuLoader.h"
#include "editor-support/builder/NodeLoader.h"
#include "editor-support/builder/ParticleSystemQuadLoader.h"
#include "editor-support/builder/Scale9SpriteLoader.h"
#include "editor-support/builder/ScrollViewLoader.h"
#include "editor-support/builder/SpriteLoader.h"

namespace builder
{

namespace
{

NodeLoaderLibrary* sharedLibrary = nullptr;

} // namespace

NodeLoaderLibrary* NodeLoaderLibrary::getInstance()
{
    if (sharedLibrary == nullptr)
    {
        sharedLibrary = new NodeLoaderLibrary();
        sharedLibrary->registerDefaultNodeLoaders();
    }
    return sharedLibrary;
}

NodeLoaderLibrary* NodeLoaderLibrary::newDefaultNodeLoaderLibrary()
{
    auto* library = new NodeLoaderLibrary();
    // The caller gets no reference of its own and must retain the library to keep it past the
    // autorelease pool.
    library->autorelease();
    library->registerDefaultNodeLoaders();
    return library;
}

NodeLoaderLibrary::~NodeLoaderLibrary()
{
    purge(true);
}

void NodeLoaderLibrary::registerDefaultNodeLoaders()
{
    // Since the first loader of a name wins, a custom loader for one of these names must be
    // registered before this runs, or after a purge.
    registerNodeLoader("CCNode", NodeLoader::loader());
    registerNodeLoader("CCLayer", LayerLoader::loader());
    registerNodeLoader("CCLayerColor", LayerColorLoader::loader());
    registerNodeLoader("CCLayerGradient", LayerGradientLoader::loader());
    registerNodeLoader("CCSprite", SpriteLoader::loader());
    registerNodeLoader("CCLabelBMFont", LabelBMFontLoader::loader());
    registerNodeLoader("CCLabelTTF", LabelTTFLoader::loader());
    registerNodeLoader("CCScale9Sprite", Scale9SpriteLoader::loader());
    registerNodeLoader("CCScrollView", ScrollViewLoader::loader());
    registerNodeLoader("CCBFile", CCBFileLoader::loader());
    registerNodeLoader("CCMenu", MenuLoader::loader());
    registerNodeLoader("CCMenuItemImage", MenuItemImageLoader::loader());
    registerNodeLoader("CCControlButton", ControlButtonLoader::loader());
    registerNodeLoader("CCParticleSystemQuad", ParticleSystemQuadLoader::loader());
}

void NodeLoaderLibrary::registerNodeLoader(const char* className, NodeLoader* nodeLoader)
{
    if (className == nullptr || nodeLoader == nullptr)
        return;
    // Retaining only on a real insertion keeps one reference per entry, which purge relies on.
    // Running the default registration twice still leaves 14 entries, each retained once.
    if (_loaders.emplace(className, nodeLoader).second)
        nodeLoader->retain();
}

NodeLoader* NodeLoaderLibrary::getNodeLoader(const char* className) const
{
    if (className == nullptr)
        return nullptr;
    auto found = _loaders.find(className);
    return found != _loaders.end() ? found->second : nullptr;
}

void NodeLoaderLibrary::purge(bool releaseNodeLoaders)
{
    std::map<std::string, NodeLoader*> loaders;
    // Emptying the member first means that code run by a release sees an empty library, and that a
    // second purge, such as the destructor's, releases nothing twice.
    loaders.swap(_loaders);
    if (releaseNodeLoaders)
    {
        for (auto& entry : loaders)
            entry.second->release();
    }
}

} // namespace builder
