/*
 * Reads the property records of a node from a document and applies them to that node. loadNode
 * makes the node and empties the custom properties; parseProperties then reads the records, and
 * parseProperty picks a parse operation and a handler by type. Parse operations move the reader
 * and turn raw values into usable ones, also noting base values for animated properties. Handlers
 * match the property name, and derived loaders override them, passing unknown names down to the
 * ones here. These set the node, store a custom property or log the name.
 */
#include "editor-support/builder/NodeLoader.h"

#include "core/Director.h"
#include "core/Log.h"
#include "core/Node.h"
#include "core/Utils.h"
#include "core/__Array.h"
#include "core/__String.h"
#include "editor-support/builder/CCBAnimationManager.h"
#include "editor-support/builder/CCBFile.h"
#include "editor-support/builder/CCBReader.h"
#include "platform/FileUtils.h"
#include "renderer/TextureCache.h"
#include "sprites-text-menus/Animation.h"
#include "sprites-text-menus/AnimationCache.h"
#include "sprites-text-menus/SpriteFrame.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_set>

using tesmo::Value;

namespace builder
{

namespace
{

// The reader may have no set of animated properties at all; null then counts as "not animated".
bool isAnimated(CCBReader* reader, const char* propertyName)
{
    const std::set<std::string>* animated = reader->getAnimatedProperties();
    return animated != nullptr && animated->count(propertyName) != 0;
}

// The parse operations hand arrays and callback records over as new allocations.
template <typename T>
std::unique_ptr<T[]> ownedArray(T* array)
{
    // The array form of unique_ptr releases with delete[], which must match the new[] in the parse
    // operations; owned() below is for single records.
    return std::unique_ptr<T[]>(array);
}

// Null is accepted, as the callback parsers return it when there is nothing to call.
template <typename T>
std::unique_ptr<T> owned(T* record)
{
    return std::unique_ptr<T>(record);
}

// A decoded value in the form its handler takes: owned values by pointer, texts as C strings.
template <typename T>
const T& handedForm(const T& value)
{
    // The general form passes numbers, points, colours and plain pointers through unchanged; the
    // two overloads below win for texts and owned values.
    return value;
}

const char* handedForm(const std::string& text)
{
    // The pointer is valid only as long as the string it comes from, so a handler must copy a text
    // it wants to keep.
    return text.c_str();
}

template <typename T, typename Deleter>
auto handedForm(const std::unique_ptr<T, Deleter>& value)
{
    // Ownership stays with the unique_ptr: a handler may read the array or record during the call
    // but must neither delete it nor keep its address.
    return value.get();
}

// A script-controlled document leaves its callbacks to scripts: they are listed by name, with the
// node and its events, for the document's root or for the owner.
void recordScriptCallback(CCBReader* reader, tesmo::Node* node, bool toDocument, const std::string& name,
                          tesmo::extension::ControlEventType events)
{
    if (toDocument)
    {
        // Node, name and events are added together, so that the entries of one callback stay
        // matched across the three lists.
        reader->addDocumentCallbackNode(node);
        reader->addDocumentCallbackName(name);
        reader->addDocumentCallbackControlEvents(events);
    }
    else
    {
        reader->addOwnerCallbackNode(node);
        reader->addOwnerCallbackName(name);
        reader->addOwnerCallbackControlEvents(events);
    }
}

// The object a callback is sent to: the document's root (1) or the owner (2).
tesmo::Ref* callbackTarget(CCBReader* reader, int targetType)
{
    // The root is asked for at the time the property is read, so it must already be known to the
    // animation manager by then.
    if (targetType == static_cast<int>(CCBReader::TargetType::DOCUMENT_ROOT))
        return reader->getAnimationManager()->getRootNode();
    if (targetType == static_cast<int>(CCBReader::TargetType::OWNER))
        return reader->getOwner();
    // Any other number gives no target, which resolveCallback in turn answers with null.
    return nullptr;
}

// The code of a callback name: the target's own answer first, then the reader's resolver's; null
// without a target or a name.
template <typename Handler>
Handler resolveCallback(CCBReader* reader, tesmo::Ref* target, const std::string& selectorName,
                        Handler (CCBSelectorResolver::*resolve)(tesmo::Ref*, const char*))
{
    // Checked before the casts and calls below, so that resolvers are not asked about an absent
    // target or an empty name.
    if (target == nullptr || selectorName.empty())
        return nullptr;
    Handler handler = nullptr;
    // A target can resolve its own names if it implements the resolver interface; the member
    // pointer chooses between the menu and the control variant.
    if (auto* resolver = dynamic_cast<CCBSelectorResolver*>(target))
        handler = (resolver->*resolve)(target, selectorName.c_str());
    // The reader's resolver is a fallback: it is asked only if the target gave no answer, and it
    // still gets the same target.
    if (handler == nullptr && reader->getCCBSelectorResolver() != nullptr)
        handler = (reader->getCCBSelectorResolver()->*resolve)(target, selectorName.c_str());
    return handler;
}

} // namespace

// The new loader is handed to the autorelease pool, so it does not outlive the pool's next drain
// unless it is retained.
NodeLoader* NodeLoader::loader()
{
    auto* loader = new NodeLoader();
    loader->autorelease();
    return loader;
}

// One loader can serve many nodes in turn. Custom properties gathered for the previous node are
// dropped here, so they must be read before the next loadNode, and parseProperties must run after
// it.
tesmo::Node* NodeLoader::loadNode(tesmo::Node* parent, CCBReader* reader)
{
    tesmo::Node* node = createNode(parent, reader);
    _customProperties.clear();
    return node;
}

tesmo::Node* NodeLoader::createNode(tesmo::Node* /*parent*/, CCBReader* /*reader*/)
{
    return tesmo::Node::create();
}

// Reports the name and does nothing else: loading goes on with the next property.
void NodeLoader::logUnexpectedProperty(const char* propertyName)
{
    tesmo::log("Unexpected property: '%s'!", propertyName);
}

// Collects the names that recordExtraProperty left on the root of a nested document. They sit in
// an array in the root's user object; a root without one yields an empty set, so none of the
// holder's extra properties will be applied to it.
std::unordered_set<std::string> NodeLoader::declaredExtraProperties(tesmo::Node* nestedRoot)
{
    std::unordered_set<std::string> declared;
    auto* names = dynamic_cast<tesmo::__Array*>(nestedRoot->getUserObject());
    if (names == nullptr)
        return declared;
    for (ssize_t i = 0; i < names->count(); ++i)
    {
        auto* name = dynamic_cast<tesmo::__String*>(names->getObjectAtIndex(i));
        // An entry that is not a string ends the gathering; the names found before it are kept.
        if (name == nullptr)
            break;
        declared.insert(name->getCString());
    }
    return declared;
}

// Writes the list that declaredExtraProperties reads back later. The first name creates the array
// and the following ones are appended to it; a name that comes twice is stored twice, which the
// set on the reading side evens out.
void NodeLoader::recordExtraProperty(tesmo::Node* root, const std::string& name)
{
    tesmo::Ref* userObject = root->getUserObject();
    auto* names = dynamic_cast<tesmo::__Array*>(userObject);
    if (names == nullptr)
    {
        if (userObject != nullptr)
            return; // something else lives there; it is not ours to replace
        names = tesmo::__Array::create();
        // The array becomes the root's user object, so later calls find it by the cast above.
        root->setUserObject(names);
    }
    names->addObject(tesmo::__String::create(name));
}

// Reads the two counts and then that many records, each made of a type, a name, a platform byte
// and a value. The records come without a length, so each value has to be decoded completely to
// find the start of the next. Reading stops at the first sign of a broken reader.
void NodeLoader::parseProperties(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader)
{
    const unsigned int regularCount = reader->readCount();
    const unsigned int extraCount = reader->readCount();
    // Checked before the loop, since counts from a failed read must not drive it.
    if (reader->isBroken())
        return;
    // Non-null when the node is a holder for a nested document; its extra properties are meant for
    // the nested root rather than for the holder.
    auto* holder = dynamic_cast<CCBFile*>(node);
    tesmo::Node* current = node;
    // Gathered once: a holder and its nested root may each name thousands of extra properties.
    std::optional<std::unordered_set<std::string>> declared;
    // Added in 64 bits: with 32 bits, 4294967295 regular and 1 extra would wrap to 0 and nothing
    // would be read.
    const unsigned long long total = static_cast<unsigned long long>(regularCount) + extraCount;
    for (unsigned long long i = 0; i < total && !reader->isBroken(); ++i)
    {
        const int type = reader->readInt(false);
        const std::string name = reader->readCachedString();
        const unsigned char platform = reader->readByte();
        // A failed read leaves type, name or platform without meaning, so they must not reach
        // parseProperty.
        if (reader->isBroken())
            return;
        // Platform values 0 and 1 are applied. A record with any other value is still decoded, but
        // its handler is not called.
        bool applied = platform <= 1;
        // Regular records come first. With 3 regular and 2 extra, i = 0, 1, 2 are regular and i =
        // 3, 4 are extra.
        const bool extra = i >= regularCount;
        // The nested root is asked for on each pass, because a regular record may set it during
        // this loop. A holder that has none keeps its extra records for itself.
        if (holder != nullptr && holder->getCCBFileNode() != nullptr && extra)
        {
            // From here on current stays the nested root, which is sound because no regular record
            // follows an extra one.
            current = holder->getCCBFileNode();
            if (!declared)
                declared = declaredExtraProperties(current);
            // The nested document decides what may be set from outside: a name it did not declare
            // is decoded and then dropped.
            applied = applied && declared->count(name) != 0;
        }
        else if (holder == nullptr && extra && node == reader->getAnimationManager()->getRootNode())
            recordExtraProperty(node, name);
        // False means the type is unknown. Its value cannot be skipped without knowing its size,
        // so the rest of the data cannot be read either and the reader is marked broken.
        if (!parseProperty(type, name, applied, current, parent, reader))
        {
            tesmo::log("Unexpected property type: '%d'!", type);
            reader->markBroken();
            return;
        }
    }
}

// Decodes one value and hands it to the matching handler. It returns false only for a type number
// out of range, before any of the value is read; a value that fails to read shows in the reader's
// broken state instead.
bool NodeLoader::parseProperty(int type, const std::string& name, bool applied, tesmo::Node* node,
                               tesmo::Node* parent, CCBReader* reader)
{
    using Type = CCBReader::PropertyType;
    const char* propertyName = name.c_str();
    // Must precede the cast to the enumeration, which relies on a number within these bounds.
    if (type < 0 || type > CCBReader::kLastPropertyType)
        return false;
    // Every value is decoded, so that the reader moves past it, but reaches its handler only when
    // applied; arrays and records are owned here and deleted after the handler.
    const auto hand = [&](auto handler, const auto& decoded)
    {
        // The call through the member pointer is virtual, so an override such as
        // LayerGradientLoader's is reached although NodeLoader is named. If applied is false the
        // value has been read all the same, since arguments are evaluated before hand runs.
        if (applied)
            (this->*handler)(node, parent, propertyName, handedForm(decoded), reader);
    };
    switch (static_cast<Type>(type))
    {
    // Each case pairs a handler with the parse operation whose result it takes; changing one
    // without the other breaks the argument type or the reading position.
    case Type::POSITION:
        hand(&NodeLoader::onHandlePropTypePosition,
             parsePropTypePosition(node, parent, reader, propertyName));
        break;
    case Type::POINT:
        hand(&NodeLoader::onHandlePropTypePoint, parsePropTypePoint(node, parent, reader));
        break;
    case Type::POINT_LOCK:
        hand(&NodeLoader::onHandlePropTypePointLock, parsePropTypePointLock(node, parent, reader));
        break;
    case Type::SIZE:
        hand(&NodeLoader::onHandlePropTypeSize, parsePropTypeSize(node, parent, reader));
        break;
    case Type::SCALE_LOCK:
        // The parser returns two floats from new[], so they go through ownedArray and are freed
        // once the handler returns.
        hand(&NodeLoader::onHandlePropTypeScaleLock,
             ownedArray(parsePropTypeScaleLock(node, parent, reader, propertyName)));
        break;
    case Type::FLOAT:
        hand(&NodeLoader::onHandlePropTypeFloat, parsePropTypeFloat(node, parent, reader));
        break;
    case Type::FLOAT_XY:
        hand(&NodeLoader::onHandlePropTypeFloatXY, ownedArray(parsePropTypeFloatXY(node, parent, reader)));
        break;
    case Type::DEGREES:
        hand(&NodeLoader::onHandlePropTypeDegrees, parsePropTypeDegrees(node, parent, reader, propertyName));
        break;
    case Type::FLOAT_SCALE:
        hand(&NodeLoader::onHandlePropTypeFloatScale, parsePropTypeFloatScale(node, parent, reader));
        break;
    case Type::INTEGER:
        hand(&NodeLoader::onHandlePropTypeInteger, parsePropTypeInteger(node, parent, reader));
        break;
    case Type::INTEGER_LABELED:
        hand(&NodeLoader::onHandlePropTypeIntegerLabeled, parsePropTypeIntegerLabeled(node, parent, reader));
        break;
    case Type::FLOAT_VAR:
        hand(&NodeLoader::onHandlePropTypeFloatVar, ownedArray(parsePropTypeFloatVar(node, parent, reader)));
        break;
    case Type::CHECK:
        hand(&NodeLoader::onHandlePropTypeCheck, parsePropTypeCheck(node, parent, reader, propertyName));
        break;
    case Type::SPRITEFRAME:
        hand(&NodeLoader::onHandlePropTypeSpriteFrame,
             parsePropTypeSpriteFrame(node, parent, reader, propertyName));
        break;
    case Type::ANIMATION:
        hand(&NodeLoader::onHandlePropTypeAnimation, parsePropTypeAnimation(node, parent, reader));
        break;
    case Type::TEXTURE:
        hand(&NodeLoader::onHandlePropTypeTexture, parsePropTypeTexture(node, parent, reader));
        break;
    case Type::BYTE:
        hand(&NodeLoader::onHandlePropTypeByte, parsePropTypeByte(node, parent, reader, propertyName));
        break;
    case Type::COLOR3:
        hand(&NodeLoader::onHandlePropTypeColor3, parsePropTypeColor3(node, parent, reader, propertyName));
        break;
    case Type::COLOR4F_VAR:
        hand(&NodeLoader::onHandlePropTypeColor4FVar,
             ownedArray(parsePropTypeColor4FVar(node, parent, reader)));
        break;
    case Type::FLIP:
        hand(&NodeLoader::onHandlePropTypeFlip, ownedArray(parsePropTypeFlip(node, parent, reader)));
        break;
    case Type::BLEND_MODE:
        hand(&NodeLoader::onHandlePropTypeBlendFunc, parsePropTypeBlendFunc(node, parent, reader));
        break;
    case Type::FNT_FILE:
        // The parser gives the name as stored; it is resolved to a path here. The resulting string
        // lives until hand returns, which keeps the handler's C string valid.
        hand(&NodeLoader::onHandlePropTypeFntFile,
             reader->referencedPath(parsePropTypeFntFile(node, parent, reader)));
        break;
    case Type::FONT_TTF:
        hand(&NodeLoader::onHandlePropTypeFontTTF, parsePropTypeFontTTF(node, parent, reader));
        break;
    case Type::STRING:
        hand(&NodeLoader::onHandlePropTypeString, parsePropTypeString(node, parent, reader));
        break;
    case Type::TEXT:
        hand(&NodeLoader::onHandlePropTypeText, parsePropTypeText(node, parent, reader));
        break;
    case Type::BLOCK:
        // The handler is called even when no callback was resolved, with a null record; overrides
        // have to check for it, as MenuItemLoader does.
        hand(&NodeLoader::onHandlePropTypeBlock, owned(parsePropTypeBlock(node, parent, reader)));
        break;
    case Type::BLOCK_CONTROL:
    {
        const auto value = owned(parsePropTypeBlockControl(node, parent, reader));
        // Unlike the menu case above, a missing record is not passed on, so the control handler
        // does not see null from here.
        if (value != nullptr)
            hand(&NodeLoader::onHandlePropTypeBlockControl, value);
        break;
    }
    case Type::CCB_FILE:
    {
        tesmo::Node* value = parsePropTypeCCBFile(node, parent, reader);
        // A nested document that broke the reader may have left an incomplete node, so it is not
        // handed on.
        if (!reader->isBroken())
            hand(&NodeLoader::onHandlePropTypeCCBFile, value);
        break;
    }
    }
    // True says that the type was known, not that the value was applied or the read succeeded.
    return true;
}

// Parse operations ------------------------------------------------------------------------------

tesmo::Vec2 NodeLoader::parsePropTypePosition(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader,
                                              const char* propertyName)
{
    // Separate statements fix the order of the reads; as arguments of one call they could be
    // evaluated in any order.
    const float x = reader->readFloat();
    const float y = reader->readFloat();
    const int type = reader->readInt(false);
    // The position can depend on the size of the container, so the parent's size must be settled
    // before its children are read.
    const tesmo::Size container = reader->getAnimationManager()->getContainerSize(parent);
    const tesmo::Vec2 position =
        getAbsolutePosition(tesmo::Vec2(x, y), static_cast<CCBPositionType>(type), container, propertyName);
    node->setPosition(position);
    // The base value keeps x, y and the position type as they were read, not the absolute result,
    // so that the type is still known to the animation manager.
    if (isAnimated(reader, propertyName))
        reader->getAnimationManager()->setBaseValue(
            Value(tesmo::ValueVector{Value(x), Value(y), Value(type)}), node, propertyName);
    return position;
}

tesmo::Vec2 NodeLoader::parsePropTypePoint(tesmo::Node* /*node*/, tesmo::Node* /*parent*/, CCBReader* reader)
{
    const float x = reader->readFloat();
    const float y = reader->readFloat();
    return {x, y};
}

// Stored just like a point; only the handler that receives it differs.
tesmo::Vec2 NodeLoader::parsePropTypePointLock(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader)
{
    return parsePropTypePoint(node, parent, reader);
}

// Turns a stored size into an absolute one. In a container 480 by 320, a stored 50 by 20 gives 50
// by 20 for type 0, 240 by 64 for type 1, 430 by 300 for type 2, 240 by 20 for type 3 and 50 by 64
// for type 4. Type 5 multiplies both by the resolution scale.
tesmo::Size NodeLoader::parsePropTypeSize(tesmo::Node* /*node*/, tesmo::Node* parent, CCBReader* reader)
{
    float width = reader->readFloat();
    float height = reader->readFloat();
    const int type = reader->readInt(false);
    const tesmo::Size container = reader->getAnimationManager()->getContainerSize(parent);
    // Cuts the fraction towards zero: 33 percent of 50 is 16.5 and gives 16.
    auto percent = [](float value, float length) { return std::trunc(value * length / 100.0f); };
    switch (type)
    {
    case 0:
        break;
    case 1:
        width = percent(width, container.width);
        height = percent(height, container.height);
        break;
    case 2:
        width = container.width - width;
        height = container.height - height;
        break;
    case 3:
        width = percent(width, container.width);
        break;
    case 4:
        height = percent(height, container.height);
        break;
    case 5:
        width *= CCBReader::getResolutionScale();
        height *= CCBReader::getResolutionScale();
        break;
    default:
        // The size is then returned as read; reading goes on, since the three values have been
        // consumed.
        tesmo::log("Unknown CCB type.");
        break;
    }
    return {width, height};
}

// Returns a new array with x at 0 and y at 1, which the caller must release with delete[].
float* NodeLoader::parsePropTypeScaleLock(tesmo::Node* node, tesmo::Node* /*parent*/, CCBReader* reader,
                                          const char* propertyName)
{
    float x = reader->readFloat();
    float y = reader->readFloat();
    const int type = reader->readInt(false);
    // Gets the factors as read together with their type, so this call must come before x and y are
    // multiplied below.
    setRelativeScale(node, x, y, static_cast<CCBScaleType>(type), propertyName);
    // Also stored unmultiplied with the type, for the same reason as in parsePropTypePosition.
    if (isAnimated(reader, propertyName))
        reader->getAnimationManager()->setBaseValue(
            Value(tesmo::ValueVector{Value(x), Value(y), Value(type)}), node, propertyName);
    // Affects only the returned pair: with a resolution scale of 2, a stored 0.5 is handed to the
    // handler as 1.0.
    if (type == static_cast<int>(CCBScaleType::MULTIPLY_RESOLUTION))
    {
        x *= CCBReader::getResolutionScale();
        y *= CCBReader::getResolutionScale();
    }
    return new float[2]{x, y};
}

float NodeLoader::parsePropTypeFloat(tesmo::Node* /*node*/, tesmo::Node* /*parent*/, CCBReader* reader)
{
    return reader->readFloat();
}

// An animated angle keeps its value as a base value; no type is stored with it, as degrees do not
// depend on the container or the resolution.
float NodeLoader::parsePropTypeDegrees(tesmo::Node* node, tesmo::Node* /*parent*/, CCBReader* reader,
                                       const char* propertyName)
{
    const float degrees = reader->readFloat();
    if (isAnimated(reader, propertyName))
        reader->getAnimationManager()->setBaseValue(Value(degrees), node, propertyName);
    return degrees;
}

// Both numbers are always read, but the type matters only if it asks for the resolution: 12 at a
// scale of 2 becomes 24, and with any other type it stays 12.
float NodeLoader::parsePropTypeFloatScale(tesmo::Node* /*node*/, tesmo::Node* /*parent*/, CCBReader* reader)
{
    const float value = reader->readFloat();
    const int type = reader->readInt(false);
    return type == static_cast<int>(CCBScaleType::MULTIPLY_RESOLUTION)
               ? value * CCBReader::getResolutionScale()
               : value;
}

int NodeLoader::parsePropTypeInteger(tesmo::Node* /*node*/, tesmo::Node* /*parent*/, CCBReader* reader)
{
    return reader->readInt(true);
}

int NodeLoader::parsePropTypeIntegerLabeled(tesmo::Node* /*node*/, tesmo::Node* /*parent*/, CCBReader* reader)
{
    return reader->readInt(true);
}

// The value is at index 0 and its variance at index 1. The caller takes over the array.
float* NodeLoader::parsePropTypeFloatVar(tesmo::Node* /*node*/, tesmo::Node* /*parent*/, CCBReader* reader)
{
    const float value = reader->readFloat();
    const float variance = reader->readFloat();
    return new float[2]{value, variance};
}

// The same two floats are read, here meaning x at index 0 and y at index 1.
float* NodeLoader::parsePropTypeFloatXY(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader)
{
    return parsePropTypeFloatVar(node, parent, reader);
}

bool NodeLoader::parsePropTypeCheck(tesmo::Node* node, tesmo::Node* /*parent*/, CCBReader* reader,
                                    const char* propertyName)
{
    const bool check = reader->readBool();
    // Stored as a boolean Value under the property name, whether or not the record is applied.
    if (isAnimated(reader, propertyName))
        reader->getAnimationManager()->setBaseValue(Value(check), node, propertyName);
    return check;
}

tesmo::SpriteFrame* NodeLoader::parsePropTypeSpriteFrame(tesmo::Node* node, tesmo::Node* /*parent*/,
                                                         CCBReader* reader, const char* propertyName)
{
    // Sheet and frame name are both read before any return, so that the reader ends up behind the
    // value even if no frame is named.
    const std::string sheet = reader->readCachedString();
    const std::string frameName = reader->readCachedString();
    // No object is recorded for an animation in this case; the handler is still called, with null.
    if (frameName.empty() || reader->isBroken())
        return nullptr;
    tesmo::SpriteFrame* frame = reader->spriteFrameFor(sheet, frameName);
    // A frame is an object and not a Value, hence setObject where the other parsers use
    // setBaseValue.
    if (isAnimated(reader, propertyName))
        reader->getAnimationManager()->setObject(frame, node, propertyName);
    return frame;
}

// Finds an animation by file and name. The file is looked up, loaded into the shared cache on its
// first mention, and the animation is then taken from the cache by name. Null is returned for an
// empty name, an empty file or a path that cannot be used.
tesmo::Animation* NodeLoader::parsePropTypeAnimation(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                                     CCBReader* reader)
{
    const std::string file = reader->readCachedString();
    // Only the last part of the name counts: "walk/left" looks for "left".
    const std::string name = CCBReader::lastPathComponent(reader->readCachedString().c_str());
    if (name.empty() || file.empty() || reader->isBroken())
        return nullptr;
    // Beside the document first, then by its bare name as older exports expect.
    std::string path = reader->referencedPath(file);
    // Covers both a reference that was refused and one whose file does not exist.
    if (path.empty() || !tesmo::FileUtils::getInstance()->isFileExist(path))
    {
        const std::string bare = CCBReader::lastPathComponent(file.c_str());
        namespace fs = std::filesystem;
        const std::string fullPath = tesmo::FileUtils::getInstance()->fullPathForFilename(bare);
        // The bare name is kept only if the place it resolves to is allowed; otherwise the path
        // becomes empty and the return below ends the search.
        path = tesmo::utils::isReferencedFileAllowed(bare, fullPath) ? bare : std::string();
    }
    if (path.empty())
        return nullptr;
    tesmo::AnimationCache* cache = tesmo::AnimationCache::getInstance();
    // Many nodes may name the same file; this avoids parsing it again for each of them.
    if (reader->isFirstMentionOfAnimationFile(path))
        cache->addAnimationsWithFile(path);
    return cache->getAnimation(name);
}

tesmo::Texture2D* NodeLoader::parsePropTypeTexture(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                                   CCBReader* reader)
{
    // The name is read before the checks, so the reader has moved past it even when no texture can
    // be returned.
    const std::string path = reader->referencedPath(reader->readCachedString());
    tesmo::TextureCache* textures = tesmo::Director::getInstance()->getTextureCache();
    if (path.empty() || textures == nullptr)
        return nullptr;
    return textures->addImage(path);
}

// The handlers that take bytes use them as opacities, for instance LayerGradientLoader's.
unsigned char NodeLoader::parsePropTypeByte(tesmo::Node* node, tesmo::Node* /*parent*/, CCBReader* reader,
                                            const char* propertyName)
{
    const unsigned char byte = reader->readByte();
    if (isAnimated(reader, propertyName))
        reader->getAnimationManager()->setBaseValue(Value(byte), node, propertyName);
    return byte;
}

// Reads red, green and blue, one byte each. For an animated property they are also stored in a map
// under the keys "r", "g" and "b", because the base value must be a single Value.
tesmo::Color3B NodeLoader::parsePropTypeColor3(tesmo::Node* node, tesmo::Node* /*parent*/, CCBReader* reader,
                                               const char* propertyName)
{
    const unsigned char r = reader->readByte();
    const unsigned char g = reader->readByte();
    const unsigned char b = reader->readByte();
    if (isAnimated(reader, propertyName))
        reader->getAnimationManager()->setBaseValue(
            Value(tesmo::ValueMap{{"r", Value(r)}, {"g", Value(g)}, {"b", Value(b)}}), node, propertyName);
    return tesmo::Color3B(r, g, b);
}

tesmo::Color4F* NodeLoader::parsePropTypeColor4FVar(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                                    CCBReader* reader)
{
    // Two colours of four floats: values 0 to 3 form the colour at index 0, values 4 to 7 the one
    // at index 1. The loop reads them in stored order.
    float values[8];
    for (float& value : values)
        value = reader->readFloat();
    return new tesmo::Color4F[2]{tesmo::Color4F(values[0], values[1], values[2], values[3]),
                                 tesmo::Color4F(values[4], values[5], values[6], values[7])};
}

// Index 0 is the horizontal flag and index 1 the vertical one; the caller releases the array.
bool* NodeLoader::parsePropTypeFlip(tesmo::Node* /*node*/, tesmo::Node* /*parent*/, CCBReader* reader)
{
    const bool flipX = reader->readBool();
    const bool flipY = reader->readBool();
    return new bool[2]{flipX, flipY};
}

tesmo::BlendFunc NodeLoader::parsePropTypeBlendFunc(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                                    CCBReader* reader)
{
    // Source comes first in the data, then destination; the numbers are passed on as blend factors
    // without being checked.
    const auto source = static_cast<unsigned int>(reader->readInt(false));
    const auto destination = static_cast<unsigned int>(reader->readInt(false));
    return tesmo::BlendFunc{source, destination};
}

// Returns the stored name only; parseProperty turns it into a path.
std::string NodeLoader::parsePropTypeFntFile(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                             CCBReader* reader)
{
    return reader->readCachedString();
}

// Strings and texts are read the same way; they differ in their handlers, as a plain node keeps a
// string as a custom property and does not take a text.
std::string NodeLoader::parsePropTypeString(tesmo::Node* /*node*/, tesmo::Node* /*parent*/, CCBReader* reader)
{
    return reader->readLaidOutText();
}

std::string NodeLoader::parsePropTypeText(tesmo::Node* /*node*/, tesmo::Node* /*parent*/, CCBReader* reader)
{
    return reader->readLaidOutText();
}

std::string NodeLoader::parsePropTypeFontTTF(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                             CCBReader* reader)
{
    // Here the reference is resolved at once, so the handler gets a font name ready for use.
    return reader->referencedFontName(reader->readCachedString());
}

// Returns a new record that the caller owns, or null if there is nothing to call: no target
// chosen, a failed read, a script-controlled document or a name that no resolver knows.
BlockData* NodeLoader::parsePropTypeBlock(tesmo::Node* node, tesmo::Node* /*parent*/, CCBReader* reader)
{
    const std::string selectorName = reader->readCachedString();
    const int targetType = reader->readInt(false);
    // Target type 0 means no callback. Name and type have both been read by now, so leaving here
    // keeps the reader in step.
    if (targetType == 0 || reader->isBroken())
        return nullptr;
    if (reader->isJSControlled())
    {
        // A menu callback has no events of its own: it is recorded as listening to the first.
        const auto events = static_cast<tesmo::extension::ControlEventType>(1);
        // A target type that is neither of the two is not listed anywhere.
        if (targetType == static_cast<int>(CCBReader::TargetType::DOCUMENT_ROOT))
            recordScriptCallback(reader, node, true, selectorName, events);
        else if (targetType == static_cast<int>(CCBReader::TargetType::OWNER))
            recordScriptCallback(reader, node, false, selectorName, events);
        // The callback is now the scripts' matter; null keeps a native one from being bound as
        // well.
        return nullptr;
    }
    tesmo::Ref* target = callbackTarget(reader, targetType);
    // The type of the handler follows from the member pointer passed in, so the menu variant of
    // the resolver is used.
    const SEL_MenuHandler handler =
        resolveCallback(reader, target, selectorName, &CCBSelectorResolver::resolveMenuItemSelector);
    if (handler == nullptr)
        return nullptr;
    return new BlockData{handler, target};
}

// Works like parsePropTypeBlock, with a third number for the control events that should trigger
// the callback.
BlockControlData* NodeLoader::parsePropTypeBlockControl(tesmo::Node* node, tesmo::Node* /*parent*/,
                                                        CCBReader* reader)
{
    const std::string selectorName = reader->readCachedString();
    const int targetType = reader->readInt(false);
    // Read before the early return below, or the events would be taken for the start of the next
    // record.
    const auto events = static_cast<tesmo::extension::ControlEventType>(reader->readInt(false));
    if (targetType == 0 || reader->isBroken())
        return nullptr;
    if (reader->isJSControlled())
    {
        const bool toDocument = targetType == static_cast<int>(CCBReader::TargetType::DOCUMENT_ROOT);
        recordScriptCallback(reader, node, toDocument, selectorName, events);
        return nullptr;
    }
    tesmo::Ref* target = callbackTarget(reader, targetType);
    const SEL_ControlHandler handler =
        resolveCallback(reader, target, selectorName, &CCBSelectorResolver::resolveControlSelector);
    // An unresolved name gives no record, and parseProperty then skips the handler.
    if (handler == nullptr)
        return nullptr;
    // The record stores the target as a plain pointer and does not retain it.
    return new BlockControlData{handler, target, events};
}

// Hands the name to the reader, which loads the nested document under the same parent.
tesmo::Node* NodeLoader::parsePropTypeCCBFile(tesmo::Node* /*node*/, tesmo::Node* parent, CCBReader* reader)
{
    const std::string name = reader->readCachedString();
    // The name from a failed read must not be used to open a document.
    if (reader->isBroken())
        return nullptr;
    return reader->readNestedDocument(name, parent);
}

// Base handlers -------------------------------------------------------------------------------------

void NodeLoader::onHandlePropTypePosition(tesmo::Node* node, tesmo::Node* /*parent*/,
                                          const char* propertyName, tesmo::Vec2 position,
                                          CCBReader* /*reader*/)
{
    // The position is already absolute here, since the parser has worked in the container's size.
    if (std::strcmp(propertyName, "position") == 0)
        node->setPosition(position);
    else
        logUnexpectedProperty(propertyName);
}

// Derived loaders with points of their own, such as the gradient's vector, take those first and
// leave the anchor point to this handler.
void NodeLoader::onHandlePropTypePoint(tesmo::Node* node, tesmo::Node* /*parent*/, const char* propertyName,
                                       tesmo::Vec2 point, CCBReader* /*reader*/)
{
    if (std::strcmp(propertyName, "anchorPoint") == 0)
        node->setAnchorPoint(point);
    else
        logUnexpectedProperty(propertyName);
}

// A plain node has no property of this kind. This and the similar handlers below are the end of
// the chain: a name arrives here only if no override took it.
void NodeLoader::onHandlePropTypePointLock(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                           const char* propertyName, tesmo::Vec2 /*pointLock*/,
                                           CCBReader* /*reader*/)
{
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeSize(tesmo::Node* node, tesmo::Node* /*parent*/, const char* propertyName,
                                      tesmo::Size size, CCBReader* /*reader*/)
{
    // The size has been converted to absolute units by parsePropTypeSize.
    if (std::strcmp(propertyName, "contentSize") == 0)
        node->setContentSize(size);
    else
        logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeScaleLock(tesmo::Node* node, tesmo::Node* /*parent*/,
                                           const char* propertyName, float* scaleLock, CCBReader* /*reader*/)
{
    if (std::strcmp(propertyName, "scale") == 0)
    {
        // The factors already include the resolution scale where the stored type asked for it.
        node->setScaleX(scaleLock[0]);
        node->setScaleY(scaleLock[1]);
    }
    else
        logUnexpectedProperty(propertyName);
}

// No float is known by name here, so each one becomes a custom property; a name that comes again
// replaces the earlier value.
void NodeLoader::onHandlePropTypeFloat(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                       const char* propertyName, float value, CCBReader* /*reader*/)
{
    _customProperties[propertyName] = Value(value);
}

// "rotation" turns the node as a whole, while "rotationX" and "rotationY" set the two axes
// separately. If a document has several of them, the later one acts on what the earlier one set.
void NodeLoader::onHandlePropTypeDegrees(tesmo::Node* node, tesmo::Node* /*parent*/, const char* propertyName,
                                         float degrees, CCBReader* /*reader*/)
{
    if (std::strcmp(propertyName, "rotation") == 0)
        node->setRotation(degrees);
    else if (std::strcmp(propertyName, "rotationX") == 0)
        node->setRotationSkewX(degrees);
    else if (std::strcmp(propertyName, "rotationY") == 0)
        node->setRotationSkewY(degrees);
    else
        logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFloatScale(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                            const char* propertyName, float /*floatScale*/,
                                            CCBReader* /*reader*/)
{
    logUnexpectedProperty(propertyName);
}

// "tag" is the one integer a node takes itself; others are kept as custom properties, without a
// log entry.
void NodeLoader::onHandlePropTypeInteger(tesmo::Node* node, tesmo::Node* /*parent*/, const char* propertyName,
                                         int integer, CCBReader* /*reader*/)
{
    if (std::strcmp(propertyName, "tag") == 0)
        node->setTag(integer);
    else
        _customProperties[propertyName] = Value(integer);
}

// Labeled integers are not kept as custom properties, unlike plain ones.
void NodeLoader::onHandlePropTypeIntegerLabeled(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                                const char* propertyName, int /*integerLabeled*/,
                                                CCBReader* /*reader*/)
{
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFloatVar(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                          const char* propertyName, float* /*floatVar*/,
                                          CCBReader* /*reader*/)
{
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFloatXY(tesmo::Node* node, tesmo::Node* /*parent*/, const char* propertyName,
                                         float* xy, CCBReader* /*reader*/)
{
    if (std::strcmp(propertyName, "skew") == 0)
    {
        // The array is freed after this call, so its values are used at once.
        node->setSkewX(xy[0]);
        node->setSkewY(xy[1]);
    }
    else
        logUnexpectedProperty(propertyName);
}

// Last stop for checks: LayerLoader and MenuItemLoader take their own switches first. A name
// nobody knows is stored as a custom property instead of being logged.
void NodeLoader::onHandlePropTypeCheck(tesmo::Node* node, tesmo::Node* /*parent*/, const char* propertyName,
                                       bool check, CCBReader* /*reader*/)
{
    if (std::strcmp(propertyName, "visible") == 0)
        node->setVisible(check);
    else if (std::strcmp(propertyName, "ignoreAnchorPointForPosition") == 0)
        node->ignoreAnchorPointForPosition(check);
    else
        _customProperties[propertyName] = Value(check);
}

// The frame may be null, which does not matter here as it is not touched.
void NodeLoader::onHandlePropTypeSpriteFrame(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                             const char* propertyName, tesmo::SpriteFrame* /*spriteFrame*/,
                                             CCBReader* /*reader*/)
{
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeAnimation(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                           const char* propertyName, tesmo::Animation* /*animation*/,
                                           CCBReader* /*reader*/)
{
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeTexture(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                         const char* propertyName, tesmo::Texture2D* /*texture*/,
                                         CCBReader* /*reader*/)
{
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeByte(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                      const char* propertyName, unsigned char /*byte*/, CCBReader* /*reader*/)
{
    logUnexpectedProperty(propertyName);
}

// Reached for colour names that overrides passed on: "startColor" on a gradient loader ends there
// and is not logged here.
void NodeLoader::onHandlePropTypeColor3(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                        const char* propertyName, tesmo::Color3B /*color*/,
                                        CCBReader* /*reader*/)
{
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeColor4FVar(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                            const char* propertyName, tesmo::Color4F* /*colorVar*/,
                                            CCBReader* /*reader*/)
{
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFlip(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                      const char* propertyName, bool* /*flip*/, CCBReader* /*reader*/)
{
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeBlendFunc(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                           const char* propertyName, tesmo::BlendFunc /*blendFunc*/,
                                           CCBReader* /*reader*/)
{
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFntFile(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                         const char* propertyName, const char* /*fntFile*/,
                                         CCBReader* /*reader*/)
{
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeString(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                        const char* propertyName, const char* text, CCBReader* /*reader*/)
{
    // The text belongs to a temporary that ends after the call, so it is put into a Value rather
    // than kept as a pointer.
    _customProperties[propertyName] = Value(text);
}

void NodeLoader::onHandlePropTypeText(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                      const char* propertyName, const char* /*text*/, CCBReader* /*reader*/)
{
    logUnexpectedProperty(propertyName);
}

void NodeLoader::onHandlePropTypeFontTTF(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                         const char* propertyName, const char* /*fontTTF*/,
                                         CCBReader* /*reader*/)
{
    logUnexpectedProperty(propertyName);
}

// The record may be null here, so an override that uses it must check first.
void NodeLoader::onHandlePropTypeBlock(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                       const char* propertyName, BlockData* /*blockData*/,
                                       CCBReader* /*reader*/)
{
    logUnexpectedProperty(propertyName);
}

// Reached only with a resolved callback, because parseProperty holds back a null record.
void NodeLoader::onHandlePropTypeBlockControl(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                              const char* propertyName,
                                              BlockControlData* /*blockControlData*/, CCBReader* /*reader*/)
{
    logUnexpectedProperty(propertyName);
}

// The nested node is not attached by this handler; a loader that wants to show it has to override
// this.
void NodeLoader::onHandlePropTypeCCBFile(tesmo::Node* /*node*/, tesmo::Node* /*parent*/,
                                         const char* propertyName, tesmo::Node* /*ccbFileNode*/,
                                         CCBReader* /*reader*/)
{
    logUnexpectedProperty(propertyName);
}

} // namespace builder
