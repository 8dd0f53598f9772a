#pragma once

// Shared helpers of the binary document tests: exact-size buffers, so that any read past a
// document's end is caught, and walks of loaded documents against the trees they were written from.

#include "editor-support/studio/CsbLoader.h"
#include "support/CsbWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace tesmo::test
{

// A heap copy of exactly the file's bytes.
class ExactBuffer
{
public:
    explicit ExactBuffer(const std::vector<unsigned char>& bytes)
        : _size(bytes.size())
        , _bytes(new unsigned char[bytes.empty() ? 1 : bytes.size()])
    {
        if (!bytes.empty())
            std::memcpy(_bytes.get(), bytes.data(), bytes.size());
    }

    const unsigned char* data() const { return _bytes.get(); }
    size_t size() const { return _size; }
    bool holds(const std::vector<unsigned char>& bytes) const
    {
        return bytes.size() == _size && std::memcmp(bytes.data(), _bytes.get(), _size) == 0;
    }

private:
    size_t _size;
    std::unique_ptr<unsigned char[]> _bytes;
};

inline int expectedKind(const CsbTreeNode& node)
{
    auto truth = [&] { return node.value.empty() || node.value[0] != '0' ? 2 : 1; };
    switch (node.shape)
    {
    case CsbTreeNode::Shape::Object:
        return 3;
    case CsbTreeNode::Shape::Array:
        return 4;
    case CsbTreeNode::Shape::Attribute:
        return node.type == 'O' || node.type == 'P' ? truth() : node.type - 'N';
    case CsbTreeNode::Shape::FreeValue:
        return node.kind == 1 || node.kind == 2 ? truth() : node.kind;
    }
    return -1;
}

inline std::string expectedName(const CsbTreeNode& node)
{
    switch (node.shape)
    {
    case CsbTreeNode::Shape::Object:
        return node.value.empty() ? node.className : node.value;
    case CsbTreeNode::Shape::Array:
        return node.value;
    case CsbTreeNode::Shape::Attribute:
    case CsbTreeNode::Shape::FreeValue:
        return node.name;
    }
    return {};
}

// Every accessor of every node reads the tree back.
inline void expectTree(const studio::CsbLoader& loader, const studio::stExpCsbNode* node, const CsbTreeNode& tree,
                       const std::string& path = "root")
{
    SCOPED_TRACE(path);
    EXPECT_EQ(node->GetType(&loader), expectedKind(tree));
    EXPECT_EQ(node->GetName(&loader), expectedName(tree));
    EXPECT_EQ(node->GetValue(&loader), tree.value);
    ASSERT_EQ(node->GetChildNum(), static_cast<int>(tree.children.size()));
    const studio::stExpCsbNode* children = node->GetChildArray(&loader);
    for (size_t i = 0; i < tree.children.size(); ++i)
        expectTree(loader, &children[i], tree.children[i], path + "/" + std::to_string(i));
}

// The loaded node reached by child indices from the root.
inline const studio::stExpCsbNode* loadedNode(const studio::CsbLoader& loader, std::initializer_list<int> path)
{
    const studio::stExpCsbNode* node = loader.GetRootNode();
    for (const int index : path)
        node = &node->GetChildArray(&loader)[index];
    return node;
}

} // namespace tesmo::test
