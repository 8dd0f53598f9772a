#pragma once

namespace tesmo
{
class Node;
}

namespace builder
{

class NodeLoader;

// Told of every node once its record, children included, is read.
class NodeLoaderListener
{
public:
    virtual ~NodeLoaderListener() = default;
    virtual void nodeLoaded(tesmo::Node* node, NodeLoader* nodeLoader) = 0;
};

} // namespace builder
