#pragma once

// Builds studio binary documents (".csb") for tests and benchmarks from a tree of nodes: objects
// sharing one class descriptor per class and key set, attributes of any type character, arrays
// and free values, compressed or not. Every field stays reachable, so a test can break any of
// them before it takes the file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tesmo::test
{

struct CsbTreeNode
{
    enum class Shape
    {
        Object,
        Attribute,
        Array,
        FreeValue,
    };

    Shape shape = Shape::Array;
    // An object's class.
    std::string className;
    // An attribute's type character ('N' to 'T', or any other to test).
    char type = 'S';
    // An attribute's key or a free value's name.
    std::string name;
    // The value text; it names an object when not empty, and an array always.
    std::string value;
    // A free value's kind byte.
    uint8_t kind = 0;
    std::vector<CsbTreeNode> children;

    static CsbTreeNode object(std::string className, std::vector<CsbTreeNode> children = {}, std::string value = "");
    // An attribute; only an object's child can be one, and it uses that object's descriptor.
    static CsbTreeNode attribute(std::string key, char type, std::string value, std::vector<CsbTreeNode> children = {});
    static CsbTreeNode array(std::string name, std::vector<CsbTreeNode> children = {});
    static CsbTreeNode freeValue(std::string name, uint8_t kind, std::string value);
};

// The three areas after the object descriptors, which always start the data block.
enum class CsbArea
{
    Attributes,
    Nodes,
    Strings,
};

class CsbWriter
{
public:
    // Offsets of a node record's fields.
    static constexpr size_t kObjectIndexField = 0;
    static constexpr size_t kAttributeIndexField = 2;
    static constexpr size_t kCountField = 4;
    static constexpr size_t kValueField = 8;
    static constexpr size_t kChildrenField = 12;

    // The tree must outlive the writer when recordOffset is asked.
    explicit CsbWriter(const CsbTreeNode& root,
                       std::array<CsbArea, 3> order = {CsbArea::Attributes, CsbArea::Nodes, CsbArea::Strings});

    // The data block, free to be patched or extended.
    std::vector<unsigned char>& block() { return _block; }
    size_t blockSize() const { return _block.size(); }

    // Header fields: the area offsets as laid out, free to be changed.
    uint32_t attributeArea = 0;
    uint32_t nodeTable = 0;
    uint32_t stringPool = 0;
    // Header sizes in place of the true ones.
    std::optional<uint32_t> dataSize;
    std::optional<uint32_t> compressedSize;

    // Where the node's record lies in the block.
    size_t recordOffset(const CsbTreeNode& node) const;
    size_t objectDescriptorOffset(int object) const;
    size_t attributeDescriptorOffset(int object, int attribute) const;
    // Where the text lies in the string pool; every text the tree uses is there once.
    uint32_t stringOffset(const std::string& text) const;
    int objectDescriptorCount() const { return static_cast<int>(_descriptors.size()); }

    void patch8(size_t at, uint8_t value);
    void patch16(size_t at, int16_t value);
    void patch32(size_t at, uint32_t value);
    // Appends bytes to the block and gives where they start.
    size_t append(const std::string& bytes);

    // The whole file: the header, then the block, deflated when compressed.
    std::vector<unsigned char> file(bool compressed) const;

private:
    struct Descriptor
    {
        std::string className;
        std::vector<std::pair<std::string, char>> attributes;
        uint32_t attributeOffset = 0;
    };
    struct Record
    {
        const CsbTreeNode* node;
        int objectIndex;
        int attributeIndex;
        size_t firstChild = 0;
    };

    int descriptorFor(const CsbTreeNode& object);
    uint32_t intern(const std::string& text);

    std::vector<Descriptor> _descriptors;
    std::unordered_map<std::string, int> _descriptorIndex;
    std::vector<char> _pool;
    std::unordered_map<std::string, uint32_t> _strings;
    std::unordered_map<const CsbTreeNode*, size_t> _recordIndex;
    std::vector<unsigned char> _block;
};

// A sound, uncompressed document of at least the given number of arrays, every one naming one text of textLength bytes whose NUL is the block's last byte: what a check that looks
// for each text's end anew costs records × textLength on.
std::vector<unsigned char> lateTerminatedCsb(int records, size_t textLength);

} // namespace tesmo::test
