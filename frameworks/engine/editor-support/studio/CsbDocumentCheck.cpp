/*
 * Decides whether the offsets and indices in a binary document can be followed, before an accessor
 * follows them. findFault compares the area starts with the block size, then a Walk takes records
 * off a stack, checks each and pushes its children, until the stack is empty or the first fault
 * ends it. The order matters: a record is read only once its own bounds hold, and children are
 * pushed only once their whole range fits. Sums are made in 64 bits, so 32-bit values from the
 * document cannot wrap back under a limit.
 */
#include "editor-support/studio/CsbDocumentCheck.h"

#include "editor-support/studio/CsbLoader.h"
#include "editor-support/studio/stExpCsbNode.h"

#include <cstring>
#include <vector>

namespace studio
{

namespace
{

// A record still to be checked: its offset in the node table and its nesting level (the root's is 1).
struct PendingRecord
{
    uint64_t offset;
    int level;
};

class Walk
{
public:
    // The table is taken to run to the end of the block. The subtraction needs nodeTable to be at
    // most size, which findFault checks first.
    explicit Walk(const CsbLayout& layout)
        : _layout(layout)
        , _tableSize(layout.size - layout.nodeTable)
        , _seen(_tableSize / 64 + 1, 0)
    {
    }

    const char* run()
    {
        _pending.push_back({0, 1});
        while (!_pending.empty())
        {
            const PendingRecord record = _pending.back();
            _pending.pop_back();
            if (const char* fault = visit(record))
                return fault;
        }
        return nullptr;
    }

private:
    const char* visit(const PendingRecord& record)
    {
        if (record.offset + kCsbNodeRecordSize > _tableSize)
            return "a node record lies outside the data block";
        // This also ends the walk on a cycle: a child range that leads back to an ancestor is
        // refused on the second arrival.
        if (!markSeen(record.offset))
            return "a node record is reached twice";
        if (record.level > kCsbMaxDepth)
            return "the nodes nest too deep";
        const auto* node = reinterpret_cast<const stExpCsbNode*>(_layout.block + _layout.nodeTable + record.offset);
        if (!isString(node->valueOffset()))
            return "a value text lies outside the string pool";
        if (const char* fault = checkDescriptors(*node))
            return fault;
        // In a free value the children field holds the string-pool offset of its name, so it is
        // checked as a text and never followed as a child range.
        if (node->isFreeValue())
            return isString(node->childrenOffset()) ? nullptr : "a free value's name lies outside the string pool";
        const int count = node->GetChildNum();
        if (count == 0)
            return nullptr;
        const uint64_t first = node->childrenOffset();
        // In a 64-byte table, two children starting at 32 end at 64 and fit; three would end at
        // 80.
        if (first + uint64_t(count) * kCsbNodeRecordSize > _tableSize)
            return "a child range lies outside the data block";
        // Pushed last to first, so that the first child is popped next and records are checked in
        // document order.
        for (int child = count - 1; child >= 0; --child)
            _pending.push_back({first + uint64_t(child) * kCsbNodeRecordSize, record.level + 1});
        return nullptr;
    }

    const char* checkDescriptors(const stExpCsbNode& node) const
    {
        const int16_t object = node.objectIndex();
        if (object < 0)
            return nullptr;
        const uint64_t descriptor = uint64_t(object) * kCsbObjectDescriptorSize;
        if (descriptor + kCsbObjectDescriptorSize > _layout.size)
            return "an object descriptor lies outside the data block";
        const unsigned char* fields = _layout.block + descriptor;
        if (!isString(readCsbWord(fields + 4)))
            return "a class name lies outside the string pool";
        const int16_t attribute = node.attributeIndex();
        if (attribute < 0)
            return nullptr;
        // The word at 8 is relative to the attribute area. With the area at 100, a word of 16 and
        // attribute 2, the descriptor starts at 132 and the block must reach 140.
        const uint64_t attributeDescriptor = uint64_t(_layout.attributeArea) + readCsbWord(fields + 8) +
                                             uint64_t(attribute) * kCsbAttributeDescriptorSize;
        if (attributeDescriptor + kCsbAttributeDescriptorSize > _layout.size)
            return "an attribute descriptor lies outside the data block";
        if (!isString(readCsbWord(_layout.block + attributeDescriptor + 4)))
            return "a key name lies outside the string pool";
        return nullptr;
    }

    // A text starting in the string pool with a NUL before the block ends.
    bool isString(uint32_t offset) const
    {
        const uint64_t start = uint64_t(_layout.stringPool) + offset;
        return start < _layout.size && std::memchr(_layout.block + start, 0, _layout.size - start) != nullptr;
    }

    bool markSeen(uint64_t offset)
    {
        // Offset 80 is bit 16 of word 1.
        uint64_t& word = _seen[offset / 64];
        const uint64_t bit = uint64_t(1) << (offset % 64);
        if ((word & bit) != 0)
            return false;
        word |= bit;
        return true;
    }

    const CsbLayout& _layout;
    // Declared before _seen, whose size is computed from it during construction.
    const uint64_t _tableSize;
    // One bit per byte of the node table: whether a record starting there was reached.
    std::vector<uint64_t> _seen;
    std::vector<PendingRecord> _pending;
};

} // namespace

const char* CsbDocumentCheck::findFault(const CsbLayout& layout)
{
    if (layout.attributeArea > layout.size || layout.nodeTable > layout.size || layout.stringPool > layout.size)
        return "an area starts past the data block";
    return Walk(layout).run();
}

} // namespace studio
