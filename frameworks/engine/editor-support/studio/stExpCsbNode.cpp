/*
 * Reads one packed node record, whose strings, names and children lie elsewhere and are reached
 * through the loader by offset or index. The signs of the object and attribute indexes decide what
 * the node is: object only is an object, neither is an array, attribute only is a free value, and
 * both name an attribute of a class.
 */
#include "editor-support/studio/stExpCsbNode.h"

#include "editor-support/studio/CsbLoader.h"

namespace studio
{

namespace
{

// A boolean's truth is its text's: a text beginning with '0' is false.
int booleanKind(const char* text)
{
    // Only the first character counts, so "01" is false as well.
    return text[0] == '0' ? kCsbFalse : kCsbTrue;
}

} // namespace

int stExpCsbNode::GetType(const CsbLoader* loader) const
{
    const int16_t object = objectIndex();
    const int16_t attribute = attributeIndex();
    if (object >= 0 && attribute < 0)
        return kCsbObject;
    if (object < 0 && attribute < 0)
        return kCsbArray;
    if (object < 0)
    {
        // A free value has no children, so its count byte holds the kind instead.
        const int kind = countByte();
        return kind == kCsbFalse || kind == kCsbTrue ? booleanKind(GetValue(loader)) : kind;
    }
    const char type = loader->attributeTypeCharacter(object, attribute);
    if (type == 'O' || type == 'P')
        return booleanKind(GetValue(loader));
    // The remaining letters map to kinds by their distance from 'N', so 'Q' gives 3.
    return type - 'N';
}

const char* stExpCsbNode::GetName(const CsbLoader* loader) const
{
    const int16_t object = objectIndex();
    const int16_t attribute = attributeIndex();
    if (object >= 0 && attribute >= 0)
        return loader->attributeKeyName(object, attribute);
    if (object >= 0)
    {
        // An object's own text wins over its class name.
        const char* value = GetValue(loader);
        return value[0] != '\0' ? value : loader->className(object);
    }
    if (attribute < 0)
        return GetValue(loader);
    // The free value's children offset is unused for children and points to its name.
    return loader->string(childrenOffset());
}

const char* stExpCsbNode::GetValue(const CsbLoader* loader) const
{
    return loader->string(valueOffset());
}

int stExpCsbNode::GetChildNum() const
{
    return isFreeValue() ? 0 : countByte();
}

const stExpCsbNode* stExpCsbNode::GetChildArray(const CsbLoader* loader) const
{
    // A childless node yields the root, not null, so callers must go by GetChildNum.
    if (GetChildNum() == 0)
        return loader->GetRootNode();
    return loader->nodeAt(childrenOffset());
}

int16_t stExpCsbNode::objectIndex() const
{
    // The low byte comes first, and the cast restores the sign: two 0xFF bytes give -1, which
    // means no object.
    return static_cast<int16_t>(_record[0] | (_record[1] << 8));
}

int16_t stExpCsbNode::attributeIndex() const
{
    return static_cast<int16_t>(_record[2] | (_record[3] << 8));
}

uint8_t stExpCsbNode::countByte() const
{
    return _record[4];
}

uint32_t stExpCsbNode::valueOffset() const
{
    return readCsbWord(_record + 8);
}

uint32_t stExpCsbNode::childrenOffset() const
{
    return readCsbWord(_record + 12);
}

} // namespace studio
