#pragma once

#include "core/TextBudget.h"
#include "editor-support/studio/stExpCsbNode.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace studio
{

// The largest data block a compressed document may inflate to.
constexpr uint32_t kCsbMaxDataSize = 64u * 1024u * 1024u;
// The text the readers of one document may take, at each use of a pooled string.
constexpr size_t kCsbMaxUsedText = size_t(4) * kCsbMaxDataSize;
// Bytes of a document's header; the data block (or its zlib stream) follows it.
constexpr size_t kCsbHeaderSize = 88;

// A little-endian 32-bit word at any address.
inline uint32_t readCsbWord(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Opens one ".csb" binary document: a JSON-like tree of node records, class descriptors and a
// string pool in one data block, stored after an 88-byte header either as it is or as a zlib
// stream. The document is checked whole before anything reads it: every record, descriptor and
// text reachable from the root lies inside the data block, so a damaged or hostile file is
// refused and never read out of bounds. An uncompressed document is read in place: the caller's
// buffer must outlive the loader and its nodes, unchanged.
class CsbLoader
{
public:
    CsbLoader() = default;
    CsbLoader(const CsbLoader&) = delete;
    CsbLoader& operator=(const CsbLoader&) = delete;

    // Opens the document in the buffer (the whole file, length bytes). False, logged, for a
    // document that fails a check; the loader then holds nothing and may open another buffer.
    // A loader that holds a document keeps it and returns true.
    bool ReadCsbBuff(const unsigned char* buffer, size_t length);
    // Opens it as ReadCsbBuff does but logs nothing: null once open, else why it is refused, for
    // a caller that names the file with it.
    const char* faultOpening(const unsigned char* buffer, size_t length);

    // The first record of the node table; null until a document is open.
    const stExpCsbNode* GetRootNode() const { return _root; }

    // Counts a text of the document that a widget will lay out, at each use; false (logged once)
    // for this and every later text once the document's texts exceed what one read may lay out.
    // Every text a reader takes is counted too, and reads as empty past what one read may take.
    bool mayLayOutText(size_t bytes) { return _laidOutText.take(bytes); }

private:
    friend class stExpCsbNode;

    const char* string(uint32_t offset) const;
    const stExpCsbNode* nodeAt(uint32_t offset) const;
    const char* className(int16_t object) const;
    char attributeTypeCharacter(int16_t object, int16_t attribute) const;
    const char* attributeKeyName(int16_t object, int16_t attribute) const;
    const unsigned char* attributeDescriptor(int16_t object, int16_t attribute) const;

    const unsigned char* _header = nullptr;
    const stExpCsbNode* _root = nullptr;
    const unsigned char* _objectDescriptors = nullptr;
    const unsigned char* _dataBlock = nullptr;
    uint32_t _attributeArea = 0;
    uint32_t _nodeTable = 0;
    uint32_t _stringPool = 0;
    // The inflated data block of a compressed document.
    std::unique_ptr<unsigned char[]> _inflated;
    tesmo::TextBudget _laidOutText{"the studio document", "lays out", tesmo::TextBudget::kLaidOutBytes};
    // Every text the readers take, names and values alike: copying a pooled string at each use
    // must not cost more than a few times the largest document.
    mutable tesmo::TextBudget _usedText{"the studio document", "hands its readers", kCsbMaxUsedText};
};

} // namespace studio
