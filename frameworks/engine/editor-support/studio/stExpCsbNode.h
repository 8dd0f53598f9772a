#pragma once

#include <cstdint>

namespace studio
{

class CsbLoader;

// Node kinds, numbered as rapidjson's, so that readers treat JSON values and document nodes alike.
enum CsbNodeKind
{
    kCsbNull = 0,
    kCsbFalse = 1,
    kCsbTrue = 2,
    kCsbObject = 3,
    kCsbArray = 4,
    kCsbString = 5,
    kCsbNumber = 6,
};

// One 16-byte record of a binary document's node table, read in place. Its fields may sit at
// any address, so they are read byte-wise. Pointers to records are valid while the loader that
// opened the document lives (and the caller's buffer, for a document read in place); the loader
// has checked everything a record names, so these read without further checks.
class stExpCsbNode
{
public:
    // The kind number (CsbNodeKind; an attribute's unknown type character gives another number).
    int GetType(const CsbLoader* loader) const;
    // The attribute's key, the object's value text or else its class name, the array's value
    // text, or the free value's name.
    const char* GetName(const CsbLoader* loader) const;
    const char* GetValue(const CsbLoader* loader) const;
    // The number of child records; 0 for a free value, whose count byte is its kind.
    int GetChildNum() const;
    // The first child record; index it only below GetChildNum. A node without children gives the
    // root record, a position in the table that holds nothing of its own.
    const stExpCsbNode* GetChildArray(const CsbLoader* loader) const;

    int16_t objectIndex() const;
    int16_t attributeIndex() const;
    uint8_t countByte() const;
    uint32_t valueOffset() const;
    uint32_t childrenOffset() const;
    bool isFreeValue() const { return objectIndex() < 0 && attributeIndex() >= 0; }
    bool isAttribute() const { return objectIndex() >= 0 && attributeIndex() >= 0; }

private:
    unsigned char _record[16];
};

static_assert(sizeof(stExpCsbNode) == 16 && alignof(stExpCsbNode) == 1, "a node is its record");

} // namespace studio
