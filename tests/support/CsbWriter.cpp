/*
 * Lays out a tree of nodes as one binary block behind a header, and lets a test alter that block
 * before taking the file. The constructor works in passes: it queues the tree breadth-first while
 * collecting object descriptors, turns texts into string offsets, fills the attribute and node
 * tables, then joins the parts in the requested order. Stored offsets count from the start of
 * their own area, so areas can change places. Records are looked up by node address, so the tree
 * must stay alive and unmoved while record offsets are asked for.
 */
#include "support/CsbWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace tesmo::test
{

namespace
{

constexpr size_t kHeaderSize = 88;
constexpr size_t kDescriptorSize = 12;
constexpr size_t kAttributeSize = 8;
constexpr size_t kRecordSize = 16;

// Low byte first whatever the host's own order: 0x1234 becomes 34 12.
void put16(unsigned char* at, uint16_t value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void put32(unsigned char* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

void require(bool condition, const char* message)
{
    if (!condition)
        throw std::invalid_argument(message);
}

} // namespace

CsbTreeNode CsbTreeNode::object(std::string className, std::vector<CsbTreeNode> children, std::string value)
{
    CsbTreeNode node;
    node.shape = Shape::Object;
    node.className = std::move(className);
    node.value = std::move(value);
    node.children = std::move(children);
    return node;
}

CsbTreeNode CsbTreeNode::attribute(std::string key, char type, std::string value, std::vector<CsbTreeNode> children)
{
    CsbTreeNode node;
    node.shape = Shape::Attribute;
    node.name = std::move(key);
    node.type = type;
    node.value = std::move(value);
    node.children = std::move(children);
    return node;
}

CsbTreeNode CsbTreeNode::array(std::string name, std::vector<CsbTreeNode> children)
{
    CsbTreeNode node;
    node.shape = Shape::Array;
    // An array has no descriptor to carry its name, so the name takes the record's value slot.
    node.value = std::move(name);
    node.children = std::move(children);
    return node;
}

CsbTreeNode CsbTreeNode::freeValue(std::string name, uint8_t kind, std::string value)
{
    CsbTreeNode node;
    node.shape = Shape::FreeValue;
    node.name = std::move(name);
    node.kind = kind;
    node.value = std::move(value);
    return node;
}

CsbWriter::CsbWriter(const CsbTreeNode& root, std::array<CsbArea, 3> order)
{
    require(root.shape != CsbTreeNode::Shape::Attribute, "an attribute needs an object above it");
    // Records in breadth-first order, so that each node's children follow one another.
    std::vector<Record> records{{&root, -1, -1}};
    // The list grows while it is walked. node refers into the tree, not into records, so a
    // reallocation by push_back leaves it valid.
    for (size_t i = 0; i < records.size(); ++i)
    {
        const CsbTreeNode& node = *records[i].node;
        require(node.children.size() <= 255, "at most 255 children");
        require(node.shape != CsbTreeNode::Shape::FreeValue || node.children.empty(), "a free value has no children");
        if (node.shape == CsbTreeNode::Shape::Object)
            records[i].objectIndex = descriptorFor(node);
        // The children about to be queued start at the current end. With a root of two children,
        // the first having three, the root gets 1, the first child 3 and the second 6.
        records[i].firstChild = records.size();
        int attribute = 0;
        for (const CsbTreeNode& child : node.children)
        {
            if (child.shape == CsbTreeNode::Shape::Attribute)
            {
                require(node.shape == CsbTreeNode::Shape::Object, "an attribute needs an object above it");
                // Counts attribute children only, in the order descriptorFor lists them, so the
                // index picks the matching entry of the owner's descriptor.
                records.push_back({&child, records[i].objectIndex, attribute++});
            }
            else if (child.shape == CsbTreeNode::Shape::FreeValue)
                records.push_back({&child, -1, 0});
            else
                records.push_back({&child, -1, -1});
        }
    }
    std::vector<uint32_t> values(records.size());
    std::vector<uint32_t> names(records.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        _recordIndex[records[i].node] = i;
        values[i] = intern(records[i].node->value);
        if (records[i].node->shape == CsbTreeNode::Shape::FreeValue)
            names[i] = intern(records[i].node->name);
    }

    std::vector<unsigned char> attributes;
    std::vector<unsigned char> descriptors(_descriptors.size() * kDescriptorSize);
    // The attribute offset counts from the start of the attribute area: if descriptor 0 has three
    // attributes, descriptor 1 starts at 24. The first four bytes of a descriptor stay zero.
    for (size_t d = 0; d < _descriptors.size(); ++d)
    {
        Descriptor& descriptor = _descriptors[d];
        descriptor.attributeOffset = static_cast<uint32_t>(attributes.size());
        put32(&descriptors[d * kDescriptorSize + 4], intern(descriptor.className));
        put32(&descriptors[d * kDescriptorSize + 8], descriptor.attributeOffset);
        for (const auto& [key, type] : descriptor.attributes)
        {
            unsigned char entry[kAttributeSize] = {static_cast<unsigned char>(type)};
            put32(entry + 4, intern(key));
            attributes.insert(attributes.end(), entry, entry + kAttributeSize);
        }
    }

    std::vector<unsigned char> nodes(records.size() * kRecordSize);
    for (size_t i = 0; i < records.size(); ++i)
    {
        unsigned char* record = &nodes[i * kRecordSize];
        const CsbTreeNode& node = *records[i].node;
        // An index of -1 is stored as 0xFFFF: arrays have it in both fields, objects only as
        // attribute index, free values only as object index.
        put16(record + kObjectIndexField, static_cast<uint16_t>(records[i].objectIndex));
        put16(record + kAttributeIndexField, static_cast<uint16_t>(records[i].attributeIndex));
        const bool freeValue = node.shape == CsbTreeNode::Shape::FreeValue;
        // One byte serves as child count or, for a free value, as its kind; this is why more than
        // 255 children are refused.
        record[kCountField] = freeValue ? node.kind : static_cast<unsigned char>(node.children.size());
        put32(record + kValueField, values[i]);
        // Holds the pool offset of the name for a free value, otherwise the byte offset of the
        // first child in the node table (record 3 gives 48), or 0 without children.
        uint32_t children = 0;
        if (freeValue)
            children = names[i];
        else if (!node.children.empty())
            children = static_cast<uint32_t>(records[i].firstChild * kRecordSize);
        put32(record + kChildrenField, children);
    }

    // Descriptors lead the block whatever the order, so objectDescriptorOffset adds no base. All
    // interning must be done by now, since the pool is copied below and later strings would be
    // missing from the block.
    _block = std::move(descriptors);
    for (const CsbArea area : order)
    {
        const auto start = static_cast<uint32_t>(_block.size());
        switch (area)
        {
        case CsbArea::Attributes:
            attributeArea = start;
            _block.insert(_block.end(), attributes.begin(), attributes.end());
            break;
        case CsbArea::Nodes:
            nodeTable = start;
            _block.insert(_block.end(), nodes.begin(), nodes.end());
            break;
        case CsbArea::Strings:
            stringPool = start;
            _block.insert(_block.end(), _pool.begin(), _pool.end());
            break;
        }
    }
}

// Objects share a descriptor when class name, attribute names, types and their order all agree.
// The key joins these with zero bytes, as in "A", 0, "x", 0, "T", so that neighbouring names
// cannot run together into a false match.
int CsbWriter::descriptorFor(const CsbTreeNode& object)
{
    Descriptor descriptor{object.className, {}};
    std::string key = object.className;
    key += '\0';
    for (const CsbTreeNode& child : object.children)
    {
        if (child.shape != CsbTreeNode::Shape::Attribute)
            continue;
        descriptor.attributes.emplace_back(child.name, child.type);
        key += child.name;
        key += '\0';
        key += child.type;
    }
    const auto [found, added] = _descriptorIndex.emplace(key, static_cast<int>(_descriptors.size()));
    if (added)
        _descriptors.push_back(std::move(descriptor));
    return found->second;
}

// Returns the offset of the text in the pool, adding it with its zero byte on first use only: "ab"
// gets 0, a following "c" gets 3, and another "ab" gets 0 again.
uint32_t CsbWriter::intern(const std::string& text)
{
    const auto [found, added] = _strings.emplace(text, static_cast<uint32_t>(_pool.size()));
    if (added)
    {
        _pool.insert(_pool.end(), text.begin(), text.end());
        _pool.push_back('\0');
    }
    return found->second;
}

size_t CsbWriter::recordOffset(const CsbTreeNode& node) const
{
    return nodeTable + _recordIndex.at(&node) * kRecordSize;
}

size_t CsbWriter::objectDescriptorOffset(int object) const
{
    return static_cast<size_t>(object) * kDescriptorSize;
}

size_t CsbWriter::attributeDescriptorOffset(int object, int attribute) const
{
    return attributeArea + _descriptors.at(static_cast<size_t>(object)).attributeOffset +
           static_cast<size_t>(attribute) * kAttributeSize;
}

uint32_t CsbWriter::stringOffset(const std::string& text) const
{
    return _strings.at(text);
}

void CsbWriter::patch8(size_t at, uint8_t value)
{
    _block.at(at) = value;
}

void CsbWriter::patch16(size_t at, int16_t value)
{
    require(at + 2 <= _block.size(), "patch outside the block");
    put16(&_block[at], static_cast<uint16_t>(value));
}

// Works on the uncompressed block, before file() copies it, so a patch also ends up in a
// compressed file. Offsets count from the block's start, without the header.
void CsbWriter::patch32(size_t at, uint32_t value)
{
    require(at + 4 <= _block.size(), "patch outside the block");
    put32(&_block[at], value);
}

// Adds after all areas and leaves their offsets alone. The result counts from the block's start,
// so a string field needs stringPool subtracted first.
size_t CsbWriter::append(const std::string& bytes)
{
    const size_t at = _block.size();
    _block.insert(_block.end(), bytes.begin(), bytes.end());
    return at;
}

std::vector<unsigned char> CsbWriter::file(bool compressed) const
{
    std::vector<unsigned char> stored = _block;
    if (compressed)
    {
        // compressBound gives the worst case; compress2 then sets length to the size really used,
        // and the second resize cuts off the rest.
        uLongf length = compressBound(static_cast<uLong>(_block.size()));
        stored.resize(length);
        require(compress2(stored.data(), &length, _block.data(), static_cast<uLong>(_block.size()), Z_DEFAULT_COMPRESSION) == Z_OK,
                "deflating the block failed");
        stored.resize(length);
    }
    std::vector<unsigned char> bytes(kHeaderSize + stored.size());
    // A set dataSize or compressedSize replaces just the header field, not the data, so a test can
    // make the two disagree. Without one, a compressed size of 0 marks a block stored plain.
    put32(&bytes[64], dataSize.value_or(static_cast<uint32_t>(_block.size())));
    put32(&bytes[68], compressedSize.value_or(compressed ? static_cast<uint32_t>(stored.size()) : 0));
    put32(&bytes[76], attributeArea);
    put32(&bytes[80], nodeTable);
    put32(&bytes[84], stringPool);
    std::copy(stored.begin(), stored.end(), bytes.begin() + kHeaderSize);
    return bytes;
}

// Builds a tree with the given number of leaf arrays, at least one, and makes the value of every
// record point to one shared text whose zero byte comes only after textLength characters.
std::vector<unsigned char> lateTerminatedCsb(int records, size_t textLength)
{
    // Arrays gathered by 255, since a record holds at most 255 children, until one root holds them.
    std::vector<CsbTreeNode> level(size_t(std::max(records, 1)), CsbTreeNode::array("item"));
    // 600 leaves become rows of 255, 255 and 90, then one root over the three: 604 records in all.
    while (level.size() > 1)
    {
        std::vector<CsbTreeNode> parents;
        for (size_t first = 0; first < level.size(); first += 255)
        {
            const size_t last = std::min(level.size(), first + 255);
            parents.push_back(CsbTreeNode::array("row", std::vector<CsbTreeNode>(std::make_move_iterator(level.begin() + first),
                                                                                 std::make_move_iterator(level.begin() + last))));
        }
        level = std::move(parents);
    }
    // Moved to its final place before the writer sees it, because the writer remembers the
    // addresses of the nodes.
    const CsbTreeNode tree = std::move(level.front());
    CsbWriter writer(tree);
    const size_t text = writer.append(std::string(textLength, 'x') + std::string(1, '\0'));
    const uint32_t offset = static_cast<uint32_t>(text - writer.stringPool);
    std::vector<const CsbTreeNode*> pending{&tree};
    while (!pending.empty())
    {
        const CsbTreeNode* node = pending.back();
        pending.pop_back();
        // Overwrites the offset of the interned name; the names themselves stay in the pool
        // unused.
        writer.patch32(writer.recordOffset(*node) + CsbWriter::kValueField, offset);
        for (const CsbTreeNode& child : node->children)
            pending.push_back(&child);
    }
    return writer.file(false);
}

} // namespace tesmo::test
