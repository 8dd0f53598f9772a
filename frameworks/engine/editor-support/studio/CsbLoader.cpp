/*
 * Opens a binary document and resolves the offsets in its records to pointers. faultOpening reads
 * the header words, inflates the data block if it is compressed, has CsbDocumentCheck walk it, and
 * only then fills the members. The private look-ups used by the node accessors do no bounds checks
 * of their own: they rely on that walk and on being given offsets and non-negative indices from
 * checked records.
 */
#include "editor-support/studio/CsbLoader.h"

#include "core/Log.h"
#include "editor-support/studio/CsbDocumentCheck.h"
#include "editor-support/studio/CsbLayout.h"

#include <zlib.h>

#include <cstring>
#include <new>

namespace studio
{

namespace
{

// zlib's largest ratio of inflated to deflated bytes.
constexpr uint64_t kLargestInflationRatio = 1032;

} // namespace

bool CsbLoader::ReadCsbBuff(const unsigned char* buffer, size_t length)
{
    const char* fault = faultOpening(buffer, length);
    if (fault != nullptr)
        tesmo::log("the studio document cannot be opened: %s", fault);
    return fault == nullptr;
}

const char* CsbLoader::faultOpening(const unsigned char* buffer, size_t length)
{
    if (_dataBlock != nullptr)
        return nullptr;
    if (buffer == nullptr || length < kCsbHeaderSize)
        return "the header does not fit";
    const uint32_t dataSize = readCsbWord(buffer + kCsbDataSizeField);
    const uint32_t compressedSize = readCsbWord(buffer + kCsbCompressedSizeField);
    const unsigned char* stored = buffer + kCsbHeaderSize;
    const size_t storedSize = length - kCsbHeaderSize;

    // The layout stays local until every check has passed, so a refused document leaves the loader
    // as it was.
    CsbLayout layout;
    layout.attributeArea = readCsbWord(buffer + kCsbAttributeAreaField);
    layout.nodeTable = readCsbWord(buffer + kCsbNodeTableField);
    layout.stringPool = readCsbWord(buffer + kCsbStringPoolField);
    std::unique_ptr<unsigned char[]> inflated;
    if (compressedSize == 0)
    {
        layout.block = stored;
        // The block's real extent is used here; the header's data size plays no part for an
        // uncompressed document.
        layout.size = storedSize;
    }
    else
    {
        if (compressedSize > storedSize)
            return "the compressed data lies past the end of the file";
        // Tested before allocating, so a small file cannot demand a large buffer: 10 compressed
        // bytes allow at most 10320. The product is 64-bit and cannot wrap.
        if (dataSize > kCsbMaxDataSize || dataSize > kLargestInflationRatio * compressedSize)
            return "the data size is too large";
        inflated.reset(new (std::nothrow) unsigned char[dataSize == 0 ? 1 : dataSize]);
        if (inflated == nullptr)
            return "no memory for the data";
        // On input this is the buffer's capacity, on output the bytes written; a stream that
        // yields fewer than the header promises is refused too.
        uLongf inflatedSize = dataSize;
        if (uncompress(inflated.get(), &inflatedSize, stored, compressedSize) != Z_OK || inflatedSize != dataSize)
            return "the compressed data does not inflate to the data size";
        layout.block = inflated.get();
        layout.size = dataSize;
    }
    if (const char* fault = CsbDocumentCheck::findFault(layout))
        return fault;

    _header = buffer;
    _dataBlock = layout.block;
    _objectDescriptors = layout.block;
    _attributeArea = layout.attributeArea;
    _nodeTable = layout.nodeTable;
    _stringPool = layout.stringPool;
    // nodeAt reads _dataBlock and _nodeTable, so both must be set by now.
    _root = nodeAt(0);
    // Moving the pointer leaves the bytes where they are, so the addresses taken from the layout
    // stay valid.
    _inflated = std::move(inflated);
    return nullptr;
}

const char* CsbLoader::string(uint32_t offset) const
{
    const char* text = reinterpret_cast<const char*>(_dataBlock + _stringPool + offset);
    // strlen stops inside the block because the check found a NUL after every text it accepted.
    return _usedText.take(std::strlen(text)) ? text : "";
}

const stExpCsbNode* CsbLoader::nodeAt(uint32_t offset) const
{
    // The offset counts bytes, not records: the record after the root is at 16.
    return reinterpret_cast<const stExpCsbNode*>(_dataBlock + _nodeTable + offset);
}

const char* CsbLoader::className(int16_t object) const
{
    return string(readCsbWord(_objectDescriptors + size_t(object) * kCsbObjectDescriptorSize + 4));
}

const unsigned char* CsbLoader::attributeDescriptor(int16_t object, int16_t attribute) const
{
    // Object 2 has its descriptor at byte 24, its class name's offset at 28 and its attributes'
    // offset at 32.
    const unsigned char* descriptor = _objectDescriptors + size_t(object) * kCsbObjectDescriptorSize;
    return _dataBlock + _attributeArea + readCsbWord(descriptor + 8) + size_t(attribute) * kCsbAttributeDescriptorSize;
}

char CsbLoader::attributeTypeCharacter(int16_t object, int16_t attribute) const
{
    return static_cast<char>(attributeDescriptor(object, attribute)[0]);
}

const char* CsbLoader::attributeKeyName(int16_t object, int16_t attribute) const
{
    return string(readCsbWord(attributeDescriptor(object, attribute) + 4));
}

} // namespace studio
