#pragma once

#include <cstddef>
#include <cstdint>

namespace studio
{

// Where a binary document's data block is and where its header says the areas start.
struct CsbLayout
{
    const unsigned char* block = nullptr;
    size_t size = 0;
    uint32_t attributeArea = 0;
    uint32_t nodeTable = 0;
    uint32_t stringPool = 0;
};

// Offsets of the header's fields.
constexpr size_t kCsbDataSizeField = 64;
constexpr size_t kCsbCompressedSizeField = 68;
constexpr size_t kCsbAttributeAreaField = 76;
constexpr size_t kCsbNodeTableField = 80;
constexpr size_t kCsbStringPoolField = 84;

// Sizes of the block's records.
constexpr size_t kCsbObjectDescriptorSize = 12;
constexpr size_t kCsbAttributeDescriptorSize = 8;
constexpr size_t kCsbNodeRecordSize = 16;

// Deepest nesting of records below and including the root.
constexpr int kCsbMaxDepth = 256;

} // namespace studio
