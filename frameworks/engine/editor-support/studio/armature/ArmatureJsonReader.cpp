/*
 * Parses a JSON armature export and builds armatures, animations and textures from it. Decoding
 * goes depth first: each level makes its object, decodes the children, adds them and drops the
 * reference it got from new. Content scale and data version travel between levels in the DataInfo
 * of the load, so the order of the top-level sections matters. Finished top-level objects go to
 * armature_read::registerObject, which takes over their reference, and listed sprite sheets come
 * last.
 */
#include "editor-support/studio/armature/ArmatureJsonReader.h"

#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/StudioJson.h"
#include "editor-support/studio/armature/AnimationData.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "editor-support/studio/armature/ArmatureDisplayData.h"
#include "editor-support/studio/armature/ArmatureReadSupport.h"
#include "editor-support/studio/armature/ArmatureVersions.h"
#include "editor-support/studio/armature/DataReaderHelper.h"
#include "editor-support/studio/armature/ParticleDisplayData.h"
#include "editor-support/studio/armature/SpriteDisplayData.h"
#include "editor-support/studio/armature/TextureData.h"

#include <memory>

namespace studio
{

namespace
{

using JsonValue = rapidjson::Value;

// Copies the text, so the result outlives the parsed document. The null check matters because
// building a std::string from a null pointer is undefined; a missing text becomes an empty one.
std::string textOf(const JsonValue& object, const char* key)
{
    const char* text = DictionaryHelper::getInstance()->getStringValue_json(object, key);
    return text != nullptr ? std::string(text) : std::string();
}

// Lives for one document and keeps only references, so the DataInfo must outlast it. The decode
// methods that return a pointer return an object whose reference from new belongs to the caller,
// who must release it or pass it on.
class JsonDecoder
{
public:
    explicit JsonDecoder(DataInfo& dataInfo) : _dataInfo(dataInfo), _json(*DictionaryHelper::getInstance()) {}

    void readDocument(const JsonValue& root);

private:
    // The content scale is read from the document itself, so no position may be decoded before
    // readDocument has set it.
    float positionScale() const { return DataReaderHelper::getPositionReadScale() * _dataInfo.contentScale; }
    // Scales a coordinate: 10 with a combined scale of 2 gives 20. A missing one counts as 0, and
    // a product beyond the float range becomes 0 too.
    float position(const JsonValue& object, const char* key) const
    {
        return armature_read::scaledPosition(number(object, key, 0.0f), positionScale());
    }
    // A number that is not finite, or lies beyond the float range, counts as missing.
    float number(const JsonValue& object, const char* key, float fallback = 0.0f) const
    {
        const JsonValue& value = _json.getSubDictionary_json(object, key);
        // The parameter fallback doubles as the result: readFiniteFloat overwrites it only with a
        // usable value. With a fallback of 1, a stored 2.5 returns 2.5, while 1e39 or a text
        // returns 1.
        if (value.IsNumber())
            armature_read::readFiniteFloat(value.GetDouble(), fallback);
        return fallback;
    }
    // Each element of the array member key: the member is found once, not once per element.
    template<class Visit>
    void forEachElement(const JsonValue& object, const char* key, Visit&& visit) const
    {
        const JsonValue& array = _json.getSubDictionary_json(object, key);
        // A missing member or one of another type is treated like an empty array, so callers need
        // no check of their own.
        if (!array.IsArray())
            return;
        for (const JsonValue& element : array.GetArray())
            visit(element);
    }
    // Holds the version of the armature decoded last; decoding a bone, track or frame before it is
    // set would pick the wrong layout.
    float version() const { return _dataInfo.studioVersion; }

    void decodeNode(BaseData& node, const JsonValue& json);
    void readColour(BaseData& node, const JsonValue& colour);
    ArmatureData* decodeArmature(const JsonValue& json);
    BoneData* decodeBone(const JsonValue& json);
    DisplayData* decodeDisplay(const JsonValue& json);
    TextureData* decodeTexture(const JsonValue& json);
    AnimationData* decodeAnimation(const JsonValue& json);
    MovementData* decodeMovement(const JsonValue& json);
    MovementBoneData* decodeMovementBone(const JsonValue& json);
    FrameData* decodeFrame(const JsonValue& json);

    DataInfo& _dataInfo;
    const DictionaryHelper& _json;
};

void JsonDecoder::readDocument(const JsonValue& root)
{
    // Must come first, because every position decoded below is multiplied by it. Without the
    // member the scale is 1.
    _dataInfo.contentScale = number(root, "content_scale", 1.0f);

    // Armatures go before animations: decodeArmature stores the data version that
    // decodeMovementBone and decodeFrame later branch on.
    forEachElement(root, "armature_data", [&](const JsonValue& element) {
        ArmatureData* armature = decodeArmature(element);
        // The name passed here is the object's own member, so it is valid only as long as the
        // object lives. After this call the pointer must not be used, as its reference has been
        // handed over.
        armature_read::registerObject(_dataInfo, DecodedArmatureObject::Armature, armature->name, armature);
    });
    forEachElement(root, "animation_data", [&](const JsonValue& element) {
        AnimationData* animation = decodeAnimation(element);
        armature_read::registerObject(_dataInfo, DecodedArmatureObject::Animation, animation->name, animation);
    });
    forEachElement(root, "texture_data", [&](const JsonValue& element) {
        TextureData* texture = decodeTexture(element);
        armature_read::registerObject(_dataInfo, DecodedArmatureObject::Texture, texture->name, texture);
    });

    // Whether sheets are wanted is settled before the list is looked at; the data objects above
    // are registered either way.
    if (!armature_read::autoLoadsSheets(_dataInfo))
        return;
    // The list ends at its first entry that is no text.
    const JsonValue& sheets = _json.getSubDictionary_json(root, "config_file_path");
    if (!sheets.IsArray())
        return;
    for (const JsonValue& path : sheets.GetArray())
    {
        if (!path.IsString())
            break;
        // The extension is dropped here, so "hero.plist" is handed on as "hero".
        armature_read::addListedSheet(_dataInfo, armature_read::withoutExtension(path.GetString()));
    }
}

// A channel left out counts as 255. The flag is set only here, so a node whose export holds no
// colour keeps the flag and channels it was built with.
void JsonDecoder::readColour(BaseData& node, const JsonValue& colour)
{
    node.a = _json.getIntValue_json(colour, "a", 255);
    node.r = _json.getIntValue_json(colour, "r", 255);
    node.g = _json.getIntValue_json(colour, "g", 255);
    node.b = _json.getIntValue_json(colour, "b", 255);
    node.isUseColorInfo = true;
}

// Fills the part that bones and frames have in common. Missing scales default to 1 rather than 0,
// so a node without them keeps its size. Positions are scaled on the way in; skews and scales are
// taken as written.
void JsonDecoder::decodeNode(BaseData& node, const JsonValue& json)
{
    node.x = position(json, "x");
    node.y = position(json, "y");
    node.zOrder = _json.getIntValue_json(json, "z");
    node.skewX = number(json, "kX");
    node.skewY = number(json, "kY");
    node.scaleX = number(json, "cX", 1.0f);
    node.scaleY = number(json, "cY", 1.0f);

    // From this version on the colour is a member of its own, and its absence leaves the node's
    // colour alone.
    if (version() >= kArmatureVersionColorMember)
    {
        if (_json.checkObjectExist_json(json, "color"))
            readColour(node, _json.getSubDictionary_json(json, "color"));
    }
    else if (json.IsArray() && !json.Empty())
    {
        readColour(node, _json.getSubDictionary_json(json, 0));
    }
}

ArmatureData* JsonDecoder::decodeArmature(const JsonValue& json)
{
    auto* armature = new ArmatureData();
    armature->name = textOf(json, "name");
    armature->dataVersion = number(json, "version", 0.1f);
    // Set before the bones are decoded, since decodeNode asks for it to find the colour. It then
    // stays in force for the animations; where a document holds more than one armature, the last
    // one's version applies to them.
    _dataInfo.studioVersion = armature->dataVersion;

    forEachElement(json, "bone_data", [&](const JsonValue& element) {
        BoneData* bone = decodeBone(element);
        armature->addBoneData(bone);
        // Drops the reference from new once the armature has been given the bone; leaving it out
        // would leak every bone.
        bone->release();
    });
    return armature;
}

BoneData* JsonDecoder::decodeBone(const JsonValue& json)
{
    auto* bone = new BoneData();
    decodeNode(*bone, json);
    bone->name = textOf(json, "name");
    bone->parentName = textOf(json, "parent");

    forEachElement(json, "display_data", [&](const JsonValue& element) {
        DisplayData* display = decodeDisplay(element);
        bone->addDisplayData(display);
        display->release();
    });
    return bone;
}

// Chooses the class by the exported type number, with sprite as the type when the member is
// missing. Each call returns an object, never null, so decodeBone can add and release the result
// unchecked.
DisplayData* JsonDecoder::decodeDisplay(const JsonValue& json)
{
    const int displayType = _json.getIntValue_json(json, "displayType", CS_DISPLAY_SPRITE);
    DisplayData* display = nullptr;
    switch (displayType)
    {
    case CS_DISPLAY_SPRITE: {
        auto* sprite = new SpriteDisplayData();
        sprite->displayName = textOf(json, "name");
        // The skin is the first element of the array; the check below skips a display without one,
        // whose skin data then keeps its initial values.
        const JsonValue& skin = _json.getSubDictionary_json(json, "skin_data", 0);
        if (_json.checkObjectExist_json(skin))
        {
            BaseData& skinData = sprite->skinData;
            skinData.x = position(skin, "x");
            skinData.y = position(skin, "y");
            skinData.scaleX = number(skin, "cX", 1.0f);
            skinData.scaleY = number(skin, "cY", 1.0f);
            skinData.skewX = number(skin, "kX");
            skinData.skewY = number(skin, "kY");
        }
        display = sprite;
        break;
    }
    case CS_DISPLAY_ARMATURE:
        display = new ArmatureDisplayData();
        display->displayName = textOf(json, "name");
        break;
    case CS_DISPLAY_PARTICLE:
    {
        auto* particle = new ParticleDisplayData();
        // The written name is kept and also joined to the load's base path, which differs between
        // direct and threaded loads.
        armature_read::nameParticleFile(*particle, _dataInfo, textOf(json, "plist"));
        display = particle;
        break;
    }
    default:
        // A type number not listed above still yields a display, without a name, so the bone gets
        // one display for each exported element.
        display = new SpriteDisplayData();
        break;
    }
    // Applied after construction, so the number read from the export replaces the type a
    // constructor has set, in the default case too.
    display->displayType = displayType;
    return display;
}

TextureData* JsonDecoder::decodeTexture(const JsonValue& json)
{
    auto* texture = new TextureData();
    texture->name = textOf(json, "name");
    texture->width = number(json, "width");
    texture->height = number(json, "height");
    texture->pivotX = number(json, "pX");
    texture->pivotY = number(json, "pY");

    forEachElement(json, "contour_data", [&](const JsonValue& contourJson) {
        auto* contour = new ContourData();
        // The exporter lists the vertices from the last.
        const JsonValue& vertices = _json.getSubDictionary_json(contourJson, "vertex");
        if (vertices.IsArray())
        {
            // The index is unsigned, so the test comes before the decrement: three vertices are
            // visited as 2, 1, 0, and an empty array ends the loop at once without wrapping round.
            for (rapidjson::SizeType v = vertices.Size(); v-- > 0;)
                contour->addVertex(tesmo::Vec2(number(vertices[v], "x"), number(vertices[v], "y")));
        }
        // A contour whose vertex member is no array is still added, with no vertices.
        texture->addContourData(contour);
        contour->release();
    });
    return texture;
}

AnimationData* JsonDecoder::decodeAnimation(const JsonValue& json)
{
    auto* animation = new AnimationData();
    animation->name = textOf(json, "name");
    forEachElement(json, "mov_data", [&](const JsonValue& element) {
        MovementData* movement = decodeMovement(element);
        animation->addMovement(movement);
        movement->release();
    });
    return animation;
}

MovementData* JsonDecoder::decodeMovement(const JsonValue& json)
{
    auto* movement = new MovementData();
    // A movement loops unless the export says otherwise.
    movement->loop = _json.getBooleanValue_json(json, "lp", true);
    movement->durationTween = _json.getIntValue_json(json, "drTW");
    movement->durationTo = _json.getIntValue_json(json, "to");
    movement->duration = _json.getIntValue_json(json, "dr");
    movement->scale = _json.checkObjectExist_json(json, "dr") ? number(json, "sc", 1.0f) : 1.0f;
    movement->tweenEasing = _json.getIntValue_json(json, "twE");
    movement->name = textOf(json, "name");

    forEachElement(json, "mov_bone_data", [&](const JsonValue& element) {
        MovementBoneData* track = decodeMovementBone(element);
        movement->addMovementBoneData(track);
        track->release();
    });
    return movement;
}

// Builds the track of one bone. Older exports give each frame a duration, from which start indices
// and the track's length are summed here; newer ones give the frame index itself. With durations
// 5, 3 and 2 the frames start at 0, 5 and 8, the track lasts 10, and closeTrack adds a frame at
// 10.
MovementBoneData* JsonDecoder::decodeMovementBone(const JsonValue& json)
{
    auto* track = new MovementBoneData();
    track->delay = number(json, "dl");
    track->name = textOf(json, "name");

    const bool accumulates = version() < kArmatureVersionFrameIndices;
    // Wider than int, so that the durations, each an int, can be summed without overflow; only the
    // stored values are clamped.
    long long total = 0;
    forEachElement(json, "frame_data", [&](const JsonValue& element) {
        FrameData* frame = decodeFrame(element);
        track->addFrameData(frame);
        if (accumulates)
        {
            // The frame starts where the earlier ones end, so its index is taken before its own
            // duration is added.
            frame->frameID = armature_read::clampedFrameSum(total);
            total += frame->duration;
            track->duration = static_cast<float>(armature_read::clampedFrameSum(total));
        }
        frame->release();
    });

    // Runs before the closing frame is added, which copies the last frame and so takes over its
    // skews.
    if (version() < kArmatureVersionRotationRange)
        armature_read::correctRotationRange(*track);
    // Needs the finished duration, since the closing frame is placed there.
    if (accumulates)
        armature_read::closeTrack(*track);
    return track;
}

FrameData* JsonDecoder::decodeFrame(const JsonValue& json)
{
    auto* frame = new FrameData();
    decodeNode(*frame, json);
    frame->tweenEasing = _json.getIntValue_json(json, "twE");
    frame->displayIndex = _json.getIntValue_json(json, "dI");
    frame->blendFunc.src = static_cast<uint32_t>(_json.getIntValue_json(json, "bd_src", 770));
    frame->blendFunc.dst = static_cast<uint32_t>(_json.getIntValue_json(json, "bd_dst", 771));
    frame->isTween = _json.getBooleanValue_json(json, "tweenFrame", true);
    frame->strEvent = textOf(json, "evt");
    // The same version test as in decodeMovementBone: a duration read here is turned into an index
    // there, so both must change together.
    if (version() < kArmatureVersionFrameIndices)
        frame->duration = _json.getIntValue_json(json, "dr", 1);
    else
        frame->frameID = _json.getIntValue_json(json, "fi");

    const JsonValue& parameters = _json.getSubDictionary_json(json, "twEP");
    const int parameterCount = _json.getArrayCount_json(json, "twEP");
    // The array is indexed only when it has elements, so a missing list never reaches the element
    // access below.
    if (parameterCount > 0)
    {
        frame->easingParamNumber = parameterCount;
        frame->easingParams = std::make_unique<float[]>(static_cast<size_t>(parameterCount));
        for (int i = 0; i < parameterCount; ++i)
        {
            const JsonValue& parameter = parameters[static_cast<rapidjson::SizeType>(i)];
            // make_unique has zeroed the array already; this keeps the rule visible that a
            // parameter which is no usable number counts as 0 and still holds its place, so later
            // ones do not shift.
            frame->easingParams[i] = 0.0f;
            if (parameter.IsNumber())
                armature_read::readFiniteFloat(parameter.GetDouble(), frame->easingParams[i]);
        }
    }
    return frame;
}

} // namespace

// Decodes only after the whole text has parsed, so unreadable text registers nothing and leaves
// its reason in failure. The parsed document ends with this call, which is fine because the
// decoded objects hold copies of its texts.
void ArmatureJsonReader::read(const std::string& text, DataInfo& dataInfo)
{
    rapidjson::Document document;
    if (!parseStudioJson(document, text.data(), text.size()))
    {
        dataInfo.failure = "is not a readable JSON document";
        return;
    }
    JsonDecoder(dataInfo).readDocument(document);
}

} // namespace studio
