#include "editor-support/studio/armature/ArmatureJsonReader.h"

#include "core/Log.h"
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

std::string textOf(const JsonValue& object, const char* key)
{
    const char* text = DictionaryHelper::getInstance()->getStringValue_json(object, key);
    return text != nullptr ? std::string(text) : std::string();
}

class JsonDecoder
{
public:
    explicit JsonDecoder(DataInfo& dataInfo) : _dataInfo(dataInfo), _json(*DictionaryHelper::getInstance()) {}

    void readDocument(const JsonValue& root);

private:
    float positionScale() const { return DataReaderHelper::getPositionReadScale() * _dataInfo.contentScale; }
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
    _dataInfo.contentScale = _json.getFloatValue_json(root, "content_scale", 1.0f);

    const int armatureCount = _json.getArrayCount_json(root, "armature_data");
    for (int i = 0; i < armatureCount; ++i)
    {
        ArmatureData* armature = decodeArmature(_json.getSubDictionary_json(root, "armature_data", i));
        armature_read::registerObject(_dataInfo, DecodedArmatureObject::Armature, armature->name, armature);
    }
    const int animationCount = _json.getArrayCount_json(root, "animation_data");
    for (int i = 0; i < animationCount; ++i)
    {
        AnimationData* animation = decodeAnimation(_json.getSubDictionary_json(root, "animation_data", i));
        armature_read::registerObject(_dataInfo, DecodedArmatureObject::Animation, animation->name, animation);
    }
    const int textureCount = _json.getArrayCount_json(root, "texture_data");
    for (int i = 0; i < textureCount; ++i)
    {
        TextureData* texture = decodeTexture(_json.getSubDictionary_json(root, "texture_data", i));
        armature_read::registerObject(_dataInfo, DecodedArmatureObject::Texture, texture->name, texture);
    }

    if (!armature_read::autoLoadsSheets(_dataInfo))
        return;
    const int sheetCount = _json.getArrayCount_json(root, "config_file_path");
    for (int i = 0; i < sheetCount; ++i)
    {
        const char* path = _json.getStringValueFromArray_json(root, "config_file_path", i);
        if (path == nullptr)
            break;
        armature_read::addListedSheet(_dataInfo, armature_read::withoutExtension(path));
    }
}

void JsonDecoder::readColour(BaseData& node, const JsonValue& colour)
{
    node.a = _json.getIntValue_json(colour, "a", 255);
    node.r = _json.getIntValue_json(colour, "r", 255);
    node.g = _json.getIntValue_json(colour, "g", 255);
    node.b = _json.getIntValue_json(colour, "b", 255);
    node.isUseColorInfo = true;
}

void JsonDecoder::decodeNode(BaseData& node, const JsonValue& json)
{
    node.x = _json.getFloatValue_json(json, "x") * positionScale();
    node.y = _json.getFloatValue_json(json, "y") * positionScale();
    node.zOrder = _json.getIntValue_json(json, "z");
    node.skewX = _json.getFloatValue_json(json, "kX");
    node.skewY = _json.getFloatValue_json(json, "kY");
    node.scaleX = _json.getFloatValue_json(json, "cX", 1.0f);
    node.scaleY = _json.getFloatValue_json(json, "cY", 1.0f);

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
    armature->dataVersion = _json.getFloatValue_json(json, "version", 0.1f);
    _dataInfo.studioVersion = armature->dataVersion;

    const int boneCount = _json.getArrayCount_json(json, "bone_data");
    for (int i = 0; i < boneCount; ++i)
    {
        BoneData* bone = decodeBone(_json.getSubDictionary_json(json, "bone_data", i));
        armature->addBoneData(bone);
        bone->release();
    }
    return armature;
}

BoneData* JsonDecoder::decodeBone(const JsonValue& json)
{
    auto* bone = new BoneData();
    decodeNode(*bone, json);
    bone->name = textOf(json, "name");
    bone->parentName = textOf(json, "parent");

    const int displayCount = _json.getArrayCount_json(json, "display_data");
    for (int i = 0; i < displayCount; ++i)
    {
        DisplayData* display = decodeDisplay(_json.getSubDictionary_json(json, "display_data", i));
        bone->addDisplayData(display);
        display->release();
    }
    return bone;
}

DisplayData* JsonDecoder::decodeDisplay(const JsonValue& json)
{
    const int displayType = _json.getIntValue_json(json, "displayType", CS_DISPLAY_SPRITE);
    DisplayData* display = nullptr;
    switch (displayType)
    {
    case CS_DISPLAY_SPRITE: {
        auto* sprite = new SpriteDisplayData();
        sprite->displayName = textOf(json, "name");
        const JsonValue& skin = _json.getSubDictionary_json(json, "skin_data", 0);
        if (_json.checkObjectExist_json(skin))
        {
            BaseData& skinData = sprite->skinData;
            skinData.x = _json.getFloatValue_json(skin, "x") * positionScale();
            skinData.y = _json.getFloatValue_json(skin, "y") * positionScale();
            skinData.scaleX = _json.getFloatValue_json(skin, "cX", 1.0f);
            skinData.scaleY = _json.getFloatValue_json(skin, "cY", 1.0f);
            skinData.skewX = _json.getFloatValue_json(skin, "kX");
            skinData.skewY = _json.getFloatValue_json(skin, "kY");
        }
        display = sprite;
        break;
    }
    case CS_DISPLAY_ARMATURE:
        display = new ArmatureDisplayData();
        display->displayName = textOf(json, "name");
        break;
    case CS_DISPLAY_PARTICLE:
        display = new ParticleDisplayData();
        display->displayName = armature_read::displayBasePath(_dataInfo) + textOf(json, "plist");
        break;
    default:
        display = new SpriteDisplayData();
        break;
    }
    display->displayType = displayType;
    return display;
}

TextureData* JsonDecoder::decodeTexture(const JsonValue& json)
{
    auto* texture = new TextureData();
    texture->name = textOf(json, "name");
    texture->width = _json.getFloatValue_json(json, "width");
    texture->height = _json.getFloatValue_json(json, "height");
    texture->pivotX = _json.getFloatValue_json(json, "pX");
    texture->pivotY = _json.getFloatValue_json(json, "pY");

    const int contourCount = _json.getArrayCount_json(json, "contour_data");
    for (int i = 0; i < contourCount; ++i)
    {
        const JsonValue& contourJson = _json.getSubDictionary_json(json, "contour_data", i);
        auto* contour = new ContourData();
        // The exporter lists the vertices from the last.
        for (int v = _json.getArrayCount_json(contourJson, "vertex") - 1; v >= 0; --v)
        {
            const JsonValue& vertex = _json.getSubDictionary_json(contourJson, "vertex", v);
            contour->addVertex(tesmo::Vec2(_json.getFloatValue_json(vertex, "x"), _json.getFloatValue_json(vertex, "y")));
        }
        texture->addContourData(contour);
        contour->release();
    }
    return texture;
}

AnimationData* JsonDecoder::decodeAnimation(const JsonValue& json)
{
    auto* animation = new AnimationData();
    animation->name = textOf(json, "name");
    const int movementCount = _json.getArrayCount_json(json, "mov_data");
    for (int i = 0; i < movementCount; ++i)
    {
        MovementData* movement = decodeMovement(_json.getSubDictionary_json(json, "mov_data", i));
        animation->addMovement(movement);
        movement->release();
    }
    return animation;
}

MovementData* JsonDecoder::decodeMovement(const JsonValue& json)
{
    auto* movement = new MovementData();
    movement->loop = _json.getBooleanValue_json(json, "lp", true);
    movement->durationTween = _json.getIntValue_json(json, "drTW");
    movement->durationTo = _json.getIntValue_json(json, "to");
    movement->duration = _json.getIntValue_json(json, "dr");
    movement->scale = _json.checkObjectExist_json(json, "dr") ? _json.getFloatValue_json(json, "sc", 1.0f) : 1.0f;
    movement->tweenEasing = _json.getIntValue_json(json, "twE");
    movement->name = textOf(json, "name");

    const int trackCount = _json.getArrayCount_json(json, "mov_bone_data");
    for (int i = 0; i < trackCount; ++i)
    {
        MovementBoneData* track = decodeMovementBone(_json.getSubDictionary_json(json, "mov_bone_data", i));
        movement->addMovementBoneData(track);
        track->release();
    }
    return movement;
}

MovementBoneData* JsonDecoder::decodeMovementBone(const JsonValue& json)
{
    auto* track = new MovementBoneData();
    track->delay = _json.getFloatValue_json(json, "dl");
    track->name = textOf(json, "name");

    const bool accumulates = version() < kArmatureVersionFrameIndices;
    long long total = 0;
    const int frameCount = _json.getArrayCount_json(json, "frame_data");
    for (int i = 0; i < frameCount; ++i)
    {
        FrameData* frame = decodeFrame(_json.getSubDictionary_json(json, "frame_data", i));
        track->addFrameData(frame);
        if (accumulates)
        {
            frame->frameID = armature_read::clampedFrameSum(total);
            total += frame->duration;
            track->duration = static_cast<float>(armature_read::clampedFrameSum(total));
        }
        frame->release();
    }

    if (version() < kArmatureVersionRotationRange)
        armature_read::correctRotationRange(*track);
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
    if (version() < kArmatureVersionFrameIndices)
        frame->duration = _json.getIntValue_json(json, "dr", 1);
    else
        frame->frameID = _json.getIntValue_json(json, "fi");

    const int parameterCount = _json.getArrayCount_json(json, "twEP");
    if (parameterCount > 0)
    {
        frame->easingParamNumber = parameterCount;
        frame->easingParams = std::make_unique<float[]>(static_cast<size_t>(parameterCount));
        for (int i = 0; i < parameterCount; ++i)
            frame->easingParams[i] = _json.getFloatValueFromArray_json(json, "twEP", i);
    }
    return frame;
}

} // namespace

void ArmatureJsonReader::read(const std::string& text, DataInfo& dataInfo)
{
    rapidjson::Document document;
    if (!parseStudioJson(document, text.data(), text.size()))
    {
        tesmo::log("DataReaderHelper: \"%s\" is not a readable JSON document; nothing of it is loaded",
                   dataInfo.filename.c_str());
        return;
    }
    JsonDecoder(dataInfo).readDocument(document);
}

} // namespace studio
