/*
 * Declares the base class that turns a document's typed property values into settings on a node,
 * and the two small structs that carry resolved callbacks. Work on a value is split in two: a
 * parsePropType method returns the decoded value, and the onHandlePropType method of the same type
 * receives it together with the property name. Both halves are virtual, so a subclass can change
 * how a type is decoded or what a name does without touching the other half. The private
 * parseProperty, which is not virtual, joins them, so subclasses share its dispatch.
 */
#pragma once

#include "core/BlendFunc.h"
#include "core/Colors.h"
#include "core/Ref.h"
#include "core/Value.h"
#include "core/math/Size.h"
#include "core/math/Vec2.h"
#include "editor-support/builder/CCBSelectorResolver.h"

#include <string>
#include <unordered_set>

namespace tesmo
{
// Declared only by name, as this header just passes pointers to them. A source that calls their
// members needs their full headers.
class Animation;
class Node;
class SpriteFrame;
class Texture2D;
} // namespace tesmo

namespace builder
{

class CCBReader;

// A menu callback a document names, resolved to its code and target.
struct BlockData
{
    // Starts null, so a block whose selector was never filled in can be told from a resolved one.
    SEL_MenuHandler selMenuHandler = nullptr;
    // A plain pointer in a struct without a destructor: the block neither retains nor releases the
    // target, so the target has to be kept alive elsewhere while the block is in use.
    tesmo::Ref* target = nullptr;
};

// A control callback a document names, with the events it listens to.
struct BlockControlData
{
    SEL_ControlHandler selControlHandler = nullptr;
    tesmo::Ref* target = nullptr;
    // The braces give a defined zero value instead of an indeterminate one when no events have
    // been read.
    tesmo::extension::ControlEventType controlEvents{};
};

// Creates the node of one record and reads its properties: each value is decoded by its type and
// handed with its name to the handler of that type. This base handles the common node properties
// and keeps unclaimed Float, Integer, Check and String values as custom properties; the class
// loaders take their own names and pass the rest on.
class NodeLoader : public tesmo::Ref
{
public:
    NodeLoader() = default;
    ~NodeLoader() override = default;

    // Static, so a subclass hides it with its own version instead of overriding it. Whoever
    // registers a loader must therefore name the exact class, as in
    // ParticleSystemQuadLoader::loader().
    static NodeLoader* loader();

    // Outside callers start here or at parseProperties; createNode is protected, so only the
    // loaders themselves can use it.
    virtual tesmo::Node* loadNode(tesmo::Node* parent, CCBReader* reader);
    virtual void parseProperties(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader);
    // Returns the loader's own map, not a copy: changes made through the reference alter the
    // loader, and the reference must not outlive it.
    virtual tesmo::ValueMap& getCustomProperties() { return _customProperties; }

protected:
    // An override should create the type that the subclass's handlers work on.
    // ParticleSystemQuadLoader, for example, creates a ParticleSystemQuad here and its handlers
    // set properties on that same type.
    virtual tesmo::Node* createNode(tesmo::Node* parent, CCBReader* reader);

    // Only some decoders are given the property name. An override of one without it, such as
    // parsePropTypePoint, cannot vary its decoding by property and must leave that to the handler.
    virtual tesmo::Vec2 parsePropTypePosition(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader,
                                              const char* propertyName);
    virtual tesmo::Vec2 parsePropTypePoint(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader);
    virtual tesmo::Vec2 parsePropTypePointLock(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader);
    virtual tesmo::Size parsePropTypeSize(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader);
    // As with the other methods that return a pointer to plain values, no length comes with the
    // result. Decoder and handler must agree on the number of elements, so change both together.
    virtual float* parsePropTypeScaleLock(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader,
                                          const char* propertyName);
    virtual float parsePropTypeFloat(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader);
    virtual float parsePropTypeDegrees(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader,
                                       const char* propertyName);
    virtual float parsePropTypeFloatScale(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader);
    virtual int parsePropTypeInteger(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader);
    virtual int parsePropTypeIntegerLabeled(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader);
    // Must point to at least two floats, the value first and its variance second, because
    // ParticleSystemQuadLoader reads both without a check. The pair {2.0, 0.5} for "life" means a
    // life of 2.0 with a variance of 0.5.
    virtual float* parsePropTypeFloatVar(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader);
    virtual bool parsePropTypeCheck(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader,
                                    const char* propertyName);
    virtual tesmo::SpriteFrame* parsePropTypeSpriteFrame(tesmo::Node* node, tesmo::Node* parent,
                                                         CCBReader* reader, const char* propertyName);
    virtual tesmo::Animation* parsePropTypeAnimation(tesmo::Node* node, tesmo::Node* parent,
                                                     CCBReader* reader);
    virtual tesmo::Texture2D* parsePropTypeTexture(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader);
    // The return type limits the result to 0 to 255. A wider number converted to it wraps, so 256
    // would reach the handler as 0.
    virtual unsigned char parsePropTypeByte(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader,
                                            const char* propertyName);
    virtual tesmo::Color3B parsePropTypeColor3(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader,
                                               const char* propertyName);
    // Holds two colours in a row, the base colour and then its variance, in the same layout as the
    // float pair.
    virtual tesmo::Color4F* parsePropTypeColor4FVar(tesmo::Node* node, tesmo::Node* parent,
                                                    CCBReader* reader);
    virtual bool* parsePropTypeFlip(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader);
    virtual tesmo::BlendFunc parsePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent,
                                                    CCBReader* reader);
    // The text decoders return an owning string while their handlers take a const char*. A handler
    // that needs the text after its call should copy it, not keep the pointer.
    virtual std::string parsePropTypeFntFile(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader);
    virtual std::string parsePropTypeString(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader);
    virtual std::string parsePropTypeText(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader);
    virtual std::string parsePropTypeFontTTF(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader);
    virtual BlockData* parsePropTypeBlock(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader);
    virtual BlockControlData* parsePropTypeBlockControl(tesmo::Node* node, tesmo::Node* parent,
                                                        CCBReader* reader);
    virtual tesmo::Node* parsePropTypeCCBFile(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader);
    virtual float* parsePropTypeFloatXY(tesmo::Node* node, tesmo::Node* parent, CCBReader* reader);

    // ParticleSystemQuadLoader shows the pattern for overriding a handler: compare the name, apply
    // the value on a match, and otherwise call the NodeLoader version with the arguments
    // unchanged. Leaving out that last call would lose the common properties of that type, and for
    // the types kept as custom properties the unclaimed values too.
    virtual void onHandlePropTypePosition(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                          tesmo::Vec2 position, CCBReader* reader);
    virtual void onHandlePropTypePoint(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                       tesmo::Vec2 point, CCBReader* reader);
    virtual void onHandlePropTypePointLock(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                           tesmo::Vec2 pointLock, CCBReader* reader);
    virtual void onHandlePropTypeSize(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                      tesmo::Size size, CCBReader* reader);
    virtual void onHandlePropTypeScaleLock(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                           float* scaleLock, CCBReader* reader);
    virtual void onHandlePropTypeFloat(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                       float value, CCBReader* reader);
    virtual void onHandlePropTypeDegrees(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                         float degrees, CCBReader* reader);
    virtual void onHandlePropTypeFloatScale(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                            float floatScale, CCBReader* reader);
    virtual void onHandlePropTypeInteger(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                         int integer, CCBReader* reader);
    // The integer stands for a choice, not an amount. For "emitterMode" the particle loader maps 1
    // to the radius mode and every other number to gravity.
    virtual void onHandlePropTypeIntegerLabeled(tesmo::Node* node, tesmo::Node* parent,
                                                const char* propertyName, int integerLabeled,
                                                CCBReader* reader);
    virtual void onHandlePropTypeFloatVar(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                          float* floatVar, CCBReader* reader);
    virtual void onHandlePropTypeFloatXY(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                         float* xy, CCBReader* reader);
    virtual void onHandlePropTypeCheck(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                       bool check, CCBReader* reader);
    virtual void onHandlePropTypeSpriteFrame(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                             tesmo::SpriteFrame* spriteFrame, CCBReader* reader);
    virtual void onHandlePropTypeAnimation(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                           tesmo::Animation* animation, CCBReader* reader);
    // The texture may be null, so an override has to allow for it, as the particle loader does
    // before it turns on additive blending.
    virtual void onHandlePropTypeTexture(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                         tesmo::Texture2D* texture, CCBReader* reader);
    virtual void onHandlePropTypeByte(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                      unsigned char byte, CCBReader* reader);
    virtual void onHandlePropTypeColor3(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                        tesmo::Color3B color, CCBReader* reader);
    virtual void onHandlePropTypeColor4FVar(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                            tesmo::Color4F* colorVar, CCBReader* reader);
    virtual void onHandlePropTypeFlip(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                      bool* flip, CCBReader* reader);
    virtual void onHandlePropTypeBlendFunc(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                           tesmo::BlendFunc blendFunc, CCBReader* reader);
    virtual void onHandlePropTypeFntFile(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                         const char* fntFile, CCBReader* reader);
    virtual void onHandlePropTypeString(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                        const char* text, CCBReader* reader);
    virtual void onHandlePropTypeText(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                      const char* text, CCBReader* reader);
    virtual void onHandlePropTypeFontTTF(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                         const char* fontTTF, CCBReader* reader);
    virtual void onHandlePropTypeBlock(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                       BlockData* blockData, CCBReader* reader);
    virtual void onHandlePropTypeBlockControl(tesmo::Node* node, tesmo::Node* parent,
                                              const char* propertyName, BlockControlData* blockControlData,
                                              CCBReader* reader);
    virtual void onHandlePropTypeCCBFile(tesmo::Node* node, tesmo::Node* parent, const char* propertyName,
                                         tesmo::Node* ccbFileNode, CCBReader* reader);

    // The line of a name no handler on the chain knows.
    static void logUnexpectedProperty(const char* propertyName);

private:
    // Decodes one value of the type and, when applied, hands it to the handler; false for a type
    // beyond the format (the record is then broken).
    bool parseProperty(int type, const std::string& name, bool applied, tesmo::Node* node,
                       tesmo::Node* parent, CCBReader* reader);
    // The extra properties a CCBFile holder's nested root declared.
    static std::unordered_set<std::string> declaredExtraProperties(tesmo::Node* nestedRoot);
    // Static like declaredExtraProperties, so there is no loader instance to hold the names and
    // the root is passed in instead. The names are read back as a set, in which a name recorded
    // twice counts once.
    static void recordExtraProperty(tesmo::Node* root, const std::string& name);

    // One map per loader, not per node. NodeLoaderLibrary returns the same loader each time a
    // class name is looked up, so nodes of one class put their values into the same map.
    tesmo::ValueMap _customProperties;
};

} // namespace builder
