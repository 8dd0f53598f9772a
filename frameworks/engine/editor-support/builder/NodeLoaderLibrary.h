#pragma once

#include "core/Ref.h"

#include <map>
#include <string>

namespace builder
{

class NodeLoader;

// The loaders of the class names documents use, held once each.
class NodeLoaderLibrary : public tesmo::Ref
{
public:
    // The shared library with the default loaders, made on first use and kept for the process.
    static NodeLoaderLibrary* getInstance();
    static NodeLoaderLibrary* newDefaultNodeLoaderLibrary();

    NodeLoaderLibrary() = default;
    ~NodeLoaderLibrary() override;

    void registerDefaultNodeLoaders();
    // The first loader of a name stays; a later one is neither stored nor held.
    void registerNodeLoader(const char* className, NodeLoader* nodeLoader);
    NodeLoader* getNodeLoader(const char* className) const;
    void purge(bool releaseNodeLoaders);
    size_t size() const { return _loaders.size(); }

private:
    std::map<std::string, NodeLoader*> _loaders;
};

} // namespace builder
