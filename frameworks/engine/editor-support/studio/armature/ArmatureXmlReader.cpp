/*
 * Decodes an armature export in XML into armature, animation and texture objects and hands each
 * one over through armature_read::registerObject. The read method parses the text and gives the
 * root to an XmlDecoder that serves this one document. The tool version is stored first, because
 * it picks the attribute names of positions and pivots. Armatures come before animations, since an
 * animation's tracks are made relative to their parent bones, and those parents are looked up in
 * the armature of the same name. Missing attributes mostly leave the decoded object's defaults in
 * place.
 */
#include "editor-support/studio/armature/ArmatureXmlReader.h"

#include "core/BoundedXml.h"
#include "core/NumericConversions.h"
#include "editor-support/studio/ValueTexts.h"
#include "editor-support/studio/armature/AnimationData.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "editor-support/studio/armature/ArmatureDisplayData.h"
#include "editor-support/studio/armature/ArmatureReadSupport.h"
#include "editor-support/studio/armature/DataReaderHelper.h"
#include "editor-support/studio/armature/SpriteDisplayData.h"
#include "editor-support/studio/armature/TextureData.h"
#include "editor-support/studio/armature/TransformHelp.h"

#include <tinyxml2.h>

#include <cmath>
#include <string_view>
#include <unordered_map>

namespace studio
{

namespace
{

using tinyxml2::XMLElement;

// pi / 180 as a float: the export's angles are in degrees, y pointing down.
constexpr float kDegreesToRadians = 0.017453292f;
// From this export tool version on, positions carry the "tesmo_" prefix.
constexpr float kPrefixedPositionsVersion = 2.0f;

// A number that is not finite, or lies beyond the float range, counts as missing.
bool readFloat(const XMLElement* element, const char* name, float& value)
{
    return armature_read::readFiniteFloatText(element->Attribute(name), value);
}

// False only when the attribute is absent, and value is then untouched. Text that is present
// counts as read, whatever number intFromText makes of it.
bool readInt(const XMLElement* element, const char* name, int& value)
{
    const char* text = element->Attribute(name);
    if (text == nullptr)
        return false;
    value = intFromText(text);
    return true;
}

// The by-value fallback doubles as the output: readFloat overwrites it only with a usable number,
// so a missing or non-finite one returns it unchanged.
float floatOr(const XMLElement* element, const char* name, float fallback)
{
    readFloat(element, name, fallback);
    return fallback;
}

// Works like floatOr, except that an attribute that is present replaces the fallback even when its
// text is no number.
int intOr(const XMLElement* element, const char* name, int fallback)
{
    readInt(element, name, fallback);
    return fallback;
}

// An attribute that is present but empty gives an empty string, not the fallback.
std::string textOr(const XMLElement* element, const char* name, const std::string& fallback)
{
    const char* text = element->Attribute(name);
    return text != nullptr ? std::string(text) : fallback;
}

// "NaN" reads 0; the exporter's 2 means the engine's 3.
bool readEasing(const XMLElement* element, int& easing)
{
    // Without the attribute the easing keeps the value its object was built with.
    if (!readInt(element, "twE", easing))
        return false;
    if (easing == 2)
        easing = 3;
    return true;
}

// Turns the "bd" number into source and destination factors. A number without a case, such as 1,
// gets the premultiplied alpha pair of the default. A frame with no "bd" never comes here and
// keeps its own blend function.
tesmo::BlendFunc blendFuncOf(int number)
{
    switch (number)
    {
    case 0:
        return {tesmo::kGLSrcAlpha, tesmo::kGLOneMinusSrcAlpha};
    case 3:
        return {0x306, tesmo::kGLOneMinusSrcAlpha};
    case 5:
        return {tesmo::kGLOne, 0x301};
    case 8:
        return {tesmo::kGLSrcAlpha, tesmo::kGLOne};
    default:
        return {tesmo::kGLOne, tesmo::kGLOneMinusSrcAlpha};
    }
}

// State for decoding one document. Each decode method that creates an object returns it with the
// creation reference still held: nested objects are added to their owner and then released, while
// armatures, animations and textures pass that reference on to registerObject.
class XmlDecoder
{
public:
    explicit XmlDecoder(DataInfo& dataInfo) : _dataInfo(dataInfo) {}

    void readDocument(const XMLElement& root);

private:
    // Reads the version at each call, so the answer is right only once readDocument has stored it.
    // Version 2.0 reads "tesmo_x", version 1.9 reads "x".
    bool prefixedPositions() const { return _dataInfo.flashToolVersion >= kPrefixedPositionsVersion; }
    const char* xName() const { return prefixedPositions() ? "tesmo_x" : "x"; }
    const char* yName() const { return prefixedPositions() ? "tesmo_y" : "y"; }

    ArmatureData* decodeArmature(const XMLElement& element);
    BoneData* decodeBone(const XMLElement& element);
    AnimationData* decodeAnimation(const XMLElement& element);
    MovementData* decodeMovement(const XMLElement& element, const std::unordered_map<std::string, std::string>& parents);
    MovementBoneData* decodeMovementBone(const XMLElement& element, const XMLElement* parentElement);
    FrameData* decodeFrame(const XMLElement& element, const XMLElement* parentFrame);
    void decodeColour(const XMLElement& element, FrameData& frame);
    TextureData* decodeTexture(const XMLElement& element);

    // Belongs to the caller and must outlive the decoder.
    DataInfo& _dataInfo;
    // Bone parents by armature name, copied once for all the animations that name the armature.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> _parentsByArmature;
};

void XmlDecoder::readDocument(const XMLElement& root)
{
    // Has to precede all decoding. A root without a version keeps the one the data info already
    // had.
    _dataInfo.flashToolVersion = floatOr(&root, "version", _dataInfo.flashToolVersion);

    // Each section is optional: a document with only a TextureAtlas registers textures and nothing
    // else.
    if (const XMLElement* armatures = root.FirstChildElement("armatures"))
    {
        for (const XMLElement* element = armatures->FirstChildElement("armature"); element != nullptr;
             element = element->NextSiblingElement("armature"))
        {
            ArmatureData* armature = decodeArmature(*element);
            // The reference goes with the object, so there is no release here, unlike for the
            // nested objects below.
            armature_read::registerObject(_dataInfo, DecodedArmatureObject::Armature, armature->name, armature);
        }
    }
    if (const XMLElement* animations = root.FirstChildElement("animations"))
    {
        for (const XMLElement* element = animations->FirstChildElement("animation"); element != nullptr;
             element = element->NextSiblingElement("animation"))
        {
            AnimationData* animation = decodeAnimation(*element);
            armature_read::registerObject(_dataInfo, DecodedArmatureObject::Animation, animation->name, animation);
        }
    }
    if (const XMLElement* atlas = root.FirstChildElement("TextureAtlas"))
    {
        for (const XMLElement* element = atlas->FirstChildElement("SubTexture"); element != nullptr;
             element = element->NextSiblingElement("SubTexture"))
        {
            TextureData* texture = decodeTexture(*element);
            armature_read::registerObject(_dataInfo, DecodedArmatureObject::Texture, texture->name, texture);
        }
    }
}

ArmatureData* XmlDecoder::decodeArmature(const XMLElement& element)
{
    auto* armature = new ArmatureData();
    armature->name = textOr(&element, "name", "");
    for (const XMLElement* boneElement = element.FirstChildElement("b"); boneElement != nullptr;
         boneElement = boneElement->NextSiblingElement("b"))
    {
        BoneData* bone = decodeBone(*boneElement);
        armature->addBoneData(bone);
        // The armature's list holds the bone from here on, so the creation reference is given up.
        bone->release();
    }
    return armature;
}

BoneData* XmlDecoder::decodeBone(const XMLElement& element)
{
    auto* bone = new BoneData();
    bone->name = textOr(&element, "name", "");
    bone->parentName = textOr(&element, "parent", "");
    readInt(&element, "z", bone->zOrder);
    for (const XMLElement* displayElement = element.FirstChildElement("d"); displayElement != nullptr;
         displayElement = displayElement->NextSiblingElement("d"))
    {
        DisplayData* display = nullptr;
        // A missing "isArmature" reads 0 and makes a sprite display; a number other than 0 makes
        // an armature display.
        if (intOr(displayElement, "isArmature", 0) == 0)
            display = new SpriteDisplayData();
        else
            display = new ArmatureDisplayData();
        display->displayName = textOr(displayElement, "name", "");
        bone->addDisplayData(display);
        display->release();
    }
    return bone;
}

AnimationData* XmlDecoder::decodeAnimation(const XMLElement& element)
{
    auto* animation = new AnimationData();
    animation->name = textOr(&element, "name", "");
    // An animation carries the name of its armature. The first animation of a name fills the entry
    // and later ones reuse it, even when the lookup found no armature and the entry stayed empty.
    const auto [entry, added] = _parentsByArmature.try_emplace(animation->name);
    if (added)
        armature_read::boneParents(_dataInfo, animation->name, entry->second);
    // The reference stays good while the movements are decoded: nothing is added to the map
    // meanwhile, and an unordered_map does not move its elements anyway.
    const std::unordered_map<std::string, std::string>& parents = entry->second;
    for (const XMLElement* movementElement = element.FirstChildElement("mov"); movementElement != nullptr;
         movementElement = movementElement->NextSiblingElement("mov"))
    {
        MovementData* movement = decodeMovement(*movementElement, parents);
        animation->addMovement(movement);
        movement->release();
    }
    return animation;
}

MovementData* XmlDecoder::decodeMovement(const XMLElement& element,
                                         const std::unordered_map<std::string, std::string>& parents)
{
    auto* movement = new MovementData();
    movement->name = textOr(&element, "name", "");
    readInt(&element, "dr", movement->duration);
    readInt(&element, "to", movement->durationTo);
    readInt(&element, "drTW", movement->durationTween);
    // Read through a local so that a movement without "lp" keeps its default instead of being set
    // to not looping.
    int loop = 0;
    if (readInt(&element, "lp", loop))
        movement->loop = loop != 0;
    readEasing(&element, movement->tweenEasing);

    // The first track of each bone name, found once for every track whose parent it is.
    std::unordered_map<std::string_view, const XMLElement*> tracksByBone;
    // The keys view the attribute text inside the document, which outlives this map. As emplace
    // ignores a name already present, a repeated name keeps its first track, the same one the loop
    // below decodes.
    for (const XMLElement* boneElement = element.FirstChildElement("b"); boneElement != nullptr;
         boneElement = boneElement->NextSiblingElement("b"))
    {
        if (const char* name = boneElement->Attribute("name"))
            tracksByBone.emplace(name, boneElement);
    }
    for (const XMLElement* boneElement = element.FirstChildElement("b"); boneElement != nullptr;
         boneElement = boneElement->NextSiblingElement("b"))
    {
        const std::string boneName = textOr(boneElement, "name", "");
        // Of several tracks for one bone only the first is kept.
        if (movement->getMovementBoneData(boneName) != nullptr)
            continue;
        // A bone the armature lacks (or an armature not found) gets no parent conversion.
        const XMLElement* parentElement = nullptr;
        // A root bone has an empty parent name and so no parent track.
        if (auto parent = parents.find(boneName); parent != parents.end() && !parent->second.empty())
        {
            // A parent that has no track in this movement leaves the pointer null, and the frames
            // are then kept as written.
            if (auto parentTrack = tracksByBone.find(parent->second); parentTrack != tracksByBone.end())
                parentElement = parentTrack->second;
        }
        MovementBoneData* track = decodeMovementBone(*boneElement, parentElement);
        movement->addMovementBoneData(track);
        track->release();
    }
    return movement;
}

// Walks the bone's frames and its parent's frames side by side, so that each frame is converted
// against the parent frame in force when it starts. Both lists are passed through once, which
// keeps the work linear in their lengths.
MovementBoneData* XmlDecoder::decodeMovementBone(const XMLElement& element, const XMLElement* parentElement)
{
    auto* track = new MovementBoneData();
    readFloat(&element, "sc", track->scale);
    // Only a positive delay is shifted: "1" becomes 0 and "0.25" becomes -0.75, while 0 stays 0.
    if (readFloat(&element, "dl", track->delay) && track->delay > 0.0f)
        track->delay -= 1.0f;
    track->name = textOr(&element, "name", "");

    // Frame times in 64 bits: the exporter's durations are outside input.
    long long total = 0;
    // The current parent frame covers the times from parentStart up to, but not including,
    // parentStart + parentDuration.
    long long parentStart = 0;
    long long parentDuration = 0;
    const XMLElement* parentFrame = nullptr;
    const XMLElement* nextParentFrame = parentElement != nullptr ? parentElement->FirstChildElement("f") : nullptr;
    for (const XMLElement* frameElement = element.FirstChildElement("f"); frameElement != nullptr;
         frameElement = frameElement->NextSiblingElement("f"))
    {
        // Moves on to the parent frame that contains total. With parent durations 5 and 10 and own
        // frames starting at 0, 3 and 7, the first two use the parent frame 0 to 5; at 7 the loop
        // steps to the one from 5 to 15. When the parent's frames run out, the last one stays in
        // force.
        while (nextParentFrame != nullptr &&
               (parentFrame == nullptr || total < parentStart || total >= parentStart + parentDuration))
        {
            parentStart += parentDuration;
            parentFrame = nextParentFrame;
            // A parent frame without a duration covers no time and is passed over at once, unless
            // it is the last.
            parentDuration = intOr(parentFrame, "dr", 0);
            nextParentFrame = nextParentFrame->NextSiblingElement("f");
        }

        FrameData* frame = decodeFrame(*frameElement, parentFrame);
        track->addFrameData(frame);
        // Set before the frame's own duration is added, so it is the start time: durations 3, 4
        // and 8 give the ids 0, 3 and 7 and a track duration of 15.
        frame->frameID = armature_read::clampedFrameSum(total);
        total += frame->duration;
        track->duration = static_cast<float>(armature_read::clampedFrameSum(total));
        frame->release();
    }

    // Both steps run whatever the version, as the limits in ArmatureVersions.h concern the JSON
    // and binary forms. The closing frame is placed at the track's duration, so it has to wait
    // until the loop has summed it.
    armature_read::correctRotationRange(*track);
    armature_read::closeTrack(*track);
    return track;
}

// Fills a frame from its attributes and, given a parent frame, turns its transform into one
// relative to that parent.
FrameData* XmlDecoder::decodeFrame(const XMLElement& element, const XMLElement* parentFrame)
{
    auto* frame = new FrameData();
    frame->strMovement = textOr(&element, "mov", "");
    frame->strEvent = textOr(&element, "evt", "");
    frame->strSound = textOr(&element, "sd", "");
    frame->strSoundEffect = textOr(&element, "sdE", "");
    bool tween = true;
    // A missing value, or one that is no boolean, leaves the frame's default.
    if (element.QueryBoolAttribute("tweenFrame", &tween) == tinyxml2::XML_SUCCESS)
        frame->isTween = tween;

    const float readScale = DataReaderHelper::getPositionReadScale();
    float position = 0.0f;
    if (readFloat(&element, xName(), position))
        frame->x = armature_read::scaledPosition(position, readScale);
    // The export's y points down, so it is negated: with a read scale of 0.5, "10" becomes -5.
    if (readFloat(&element, yName(), position))
        frame->y = -armature_read::scaledPosition(position, readScale);
    readFloat(&element, "cX", frame->scaleX);
    readFloat(&element, "cY", frame->scaleY);
    float angle = 0.0f;
    if (readFloat(&element, "kX", angle))
        frame->skewX = angle * kDegreesToRadians;
    // Opposite sign to skew x, because a plain rotation is stored as a pair of opposite skews: 90
    // in both attributes gives about 1.571 and -1.571.
    if (readFloat(&element, "kY", angle))
        frame->skewY = angle * -kDegreesToRadians;
    readInt(&element, "dr", frame->duration);
    readInt(&element, "dI", frame->displayIndex);
    readInt(&element, "z", frame->zOrder);
    readFloat(&element, "twR", frame->tweenRotate);
    int blend = 0;
    if (readInt(&element, "bd", blend))
        frame->blendFunc = blendFuncOf(blend);
    readEasing(&element, frame->tweenEasing);

    // Without this element the frame's colour flag is not set here.
    if (const XMLElement* colour = element.FirstChildElement("colorTransform"))
        decodeColour(*colour, *frame);

    if (parentFrame != nullptr)
    {
        // A temporary pose for the conversion only. Its scale stays at 1, as "cX" and "cY" of the
        // parent frame are not read.
        BaseData parent;
        parent.x = floatOr(parentFrame, xName(), 0.0f);
        parent.y = -floatOr(parentFrame, yName(), 0.0f);
        parent.skewX = floatOr(parentFrame, "kX", 0.0f) * kDegreesToRadians;
        parent.skewY = floatOr(parentFrame, "kY", 0.0f) * -kDegreesToRadians;
        // Comes last because it rewrites the position and skew filled in above.
        TransformHelp::transformFromParent(*frame, parent);
    }
    return frame;
}

void XmlDecoder::decodeColour(const XMLElement& element, FrameData& frame)
{
    // Each channel is 2.55 x its percentage plus its offset; a missing value reads 0, but blue
    // keeps the exporter's default offset of 100.
    auto channel = [&element](const char* offsetName, const char* percentName, int offsetDefault) {
        const double offset = intOr(&element, offsetName, offsetDefault);
        const double percent = intOr(&element, percentName, 0);
        // A percentage of 50 with an offset of 10 comes to about 137.5 and is cut to 137. Nothing
        // is clamped here, so a channel may lie outside 0 to 255; BaseData::getColor narrows it.
        return tesmo::truncateToInt(2.55 * percent + offset);
    };
    frame.a = channel("a", "aM", 0);
    frame.r = channel("r", "rM", 0);
    frame.g = channel("g", "gM", 0);
    frame.b = channel("b", "bM", 100);
    // BaseData::subtract works out colour changes only where this flag is set.
    frame.isUseColorInfo = true;
}

TextureData* XmlDecoder::decodeTexture(const XMLElement& element)
{
    auto* texture = new TextureData();
    texture->name = textOr(&element, "name", "");
    const float pivotX = floatOr(&element, prefixedPositions() ? "tesmo_pX" : "pX", 0.0f);
    const float pivotY = floatOr(&element, prefixedPositions() ? "tesmo_pY" : "pY", 0.0f);
    const float width = floatOr(&element, "width", 0.0f);
    const float height = floatOr(&element, "height", 0.0f);
    // A size of 0 (or not finite) keeps the centre rather than a pivot that is not a number.
    if (width != 0.0f && std::isfinite(width))
        texture->pivotX = pivotX / width;
    // The pivot becomes a fraction of the size, with y turned to count upwards: "pY" 20 in a
    // height of 80 gives 0.75, whereas "pX" 25 in a width of 100 gives 0.25.
    if (height != 0.0f && std::isfinite(height))
        texture->pivotY = (height - pivotY) / height;

    for (const XMLElement* contourElement = element.FirstChildElement("con"); contourElement != nullptr;
         contourElement = contourElement->NextSiblingElement("con"))
    {
        // Contour vertices use plain "x" and "y" in every version, and only y changes sign.
        auto* contour = new ContourData();
        for (const XMLElement* vertex = contourElement->FirstChildElement("con_vt"); vertex != nullptr;
             vertex = vertex->NextSiblingElement("con_vt"))
            contour->addVertex(tesmo::Vec2(floatOr(vertex, "x", 0.0f), -floatOr(vertex, "y", 0.0f)));
        texture->addContourData(contour);
        contour->release();
    }
    return texture;
}

} // namespace

void ArmatureXmlReader::read(const std::string& text, DataInfo& dataInfo)
{
    // Owns the elements the decoder walks, so it has to live until readDocument returns.
    tinyxml2::XMLDocument document;
    // A malformed document loads nothing: the parser keeps nothing of a failed parse.
    if (!tesmo::BoundedXml::parse(document, text.data(), text.size(), "\"" + dataInfo.filename + "\""))
    {
        dataInfo.failure = "is not a well-formed XML document";
        return;
    }
    // With no root element nothing is registered and no failure is set.
    if (const XMLElement* root = document.RootElement())
        XmlDecoder(dataInfo).readDocument(*root);
}

} // namespace studio
