/*
 * Carries out what armature decoding needs beyond parsing: handing over objects, finding bone
 * parents, adjusting frame tracks, resolving file names and converting numbers. The DataInfo's
 * asyncStruct decides where results go. When it is set, objects and sheet names are queued in the
 * DataInfo; otherwise they go to the registry and the sheet loader at once. The numeric helpers
 * leave their target untouched on failure, so a caller's default survives.
 */
#include "editor-support/studio/armature/ArmatureReadSupport.h"

#include "core/NumericConversions.h"
#include "editor-support/studio/ValueTexts.h"
#include "editor-support/studio/armature/AnimationData.h"
#include "editor-support/studio/armature/ArmatureData.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/DataReaderHelper.h"
#include "editor-support/studio/armature/TextureData.h"
#include "platform/FileUtils.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace studio
{

namespace armature_read
{

namespace
{

constexpr double kPi = 3.141592653589793;

// A skew of the earlier frame moved a whole turn towards the next frame's when they differ by
// more than half a turn.
float skewTowards(float earlier, float later)
{
    // Taken in double, so the difference of two floats is not rounded to float before it is
    // compared with half a turn.
    const double difference = static_cast<double>(later) - static_cast<double>(earlier);
    if (difference < -kPi)
        return static_cast<float>(static_cast<double>(earlier) - 2.0 * kPi);
    if (difference > kPi)
        return static_cast<float>(static_cast<double>(earlier) + 2.0 * kPi);
    return earlier;
}

} // namespace

// Takes over the caller's reference to the object, whichever way it goes.
void registerObject(DataInfo& dataInfo, DecodedArmatureObject::Kind kind, const std::string& name,
                    tesmo::Ref* object)
{
    if (dataInfo.asyncStruct != nullptr)
    {
        // Only the main thread may write the registry, so a threaded load queues the object. The
        // queue holds a bare pointer and the reference stays with it.
        dataInfo.decoded.push_back(DecodedArmatureObject{kind, name, object});
        return;
    }
    if (ArmatureDataManager* manager = ArmatureDataManager::getInstance())
    {
        switch (kind)
        {
        case DecodedArmatureObject::Armature:
            manager->addArmatureData(name, static_cast<ArmatureData*>(object), dataInfo.filename);
            break;
        case DecodedArmatureObject::Animation:
            manager->addAnimationData(name, static_cast<AnimationData*>(object), dataInfo.filename);
            break;
        case DecodedArmatureObject::Texture:
            manager->addTextureData(name, static_cast<TextureData*>(object), dataInfo.filename);
            break;
        }
    }
    // Last, because name may lie inside the object. It also runs when there is no registry, in
    // which case the object is not kept.
    object->release();
}

bool boneParents(const DataInfo& dataInfo, const std::string& armatureName,
                 std::unordered_map<std::string, std::string>& parents)
{
    // Searched from the newest, since a later armature of the same name replaces the earlier one
    // once stored. Objects still in the queue are not in the registry yet, so they are looked at
    // first.
    for (auto it = dataInfo.decoded.rbegin(); it != dataInfo.decoded.rend(); ++it)
    {
        if (it->kind != DecodedArmatureObject::Armature || it->name != armatureName)
            continue;
        for (const auto& [boneName, bone] : static_cast<ArmatureData*>(it->object)->boneDataDic)
            parents[boneName] = bone->parentName;
        return true;
    }
    return ArmatureDataManager::copyBoneParents(armatureName, parents);
}

// Makes neighbouring frames turn the short way. Skews of 3.0 and then -3.0 differ by -6.0, so the
// earlier becomes 3.0 minus a whole turn, about -3.28. Going from the last frame to the first
// compares each with a neighbour already corrected. Tracks of fewer than two frames are left
// alone.
void correctRotationRange(MovementBoneData& track)
{
    for (size_t i = track.frameList.size(); i-- > 1;)
    {
        FrameData* earlier = track.frameList.at(i - 1);
        FrameData* later = track.frameList.at(i);
        earlier->skewX = skewTowards(earlier->skewX, later->skewX);
        earlier->skewY = skewTowards(earlier->skewY, later->skewY);
    }
}

// Repeats the last frame at the track's end, so the last pose lasts its full duration. The index
// is set after the copy so that it stands. An empty track has nothing to repeat.
void closeTrack(MovementBoneData& track)
{
    if (track.frameList.empty())
        return;
    auto* closing = new FrameData();
    closing->copy(track.frameList.back());
    closing->frameID = tesmo::truncateToInt(track.duration);
    track.addFrameData(closing);
    closing->release();
}

// Cuts at the last dot only: "hero.v2.plist" becomes "hero.v2".
std::string withoutExtension(const std::string& text)
{
    const size_t dot = text.find_last_of('.');
    return dot == std::string::npos ? text : text.substr(0, dot);
}

bool autoLoadsSheets(const DataInfo& dataInfo)
{
    // A threaded load carries its own flag and so need not ask the registry.
    if (dataInfo.asyncStruct != nullptr)
        return dataInfo.asyncStruct->autoLoadSpriteFile;
    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    return manager != nullptr && manager->isAutoLoadSpriteFile();
}

const std::string& displayBasePath(const DataInfo& dataInfo)
{
    return dataInfo.asyncStruct != nullptr ? dataInfo.asyncStruct->baseFilePath : dataInfo.baseFilePath;
}

void nameParticleFile(ParticleDisplayData& display, const DataInfo& dataInfo, const std::string& written)
{
    display.nameInExport = written;
    display.displayName = displayBasePath(dataInfo) + written;
}

void addListedSheet(DataInfo& dataInfo, const std::string& nameWithoutExtension)
{
    // Known by where it lies, so that a sheet listed again in another spelling is not read again.
    if (!dataInfo.listedSheets.insert(tesmo::FileUtils::normalPath(displayBasePath(dataInfo) + nameWithoutExtension))
             .second)
        return;
    // The queue gets the name without the base path, which the load keeps separately.
    if (dataInfo.asyncStruct != nullptr)
    {
        dataInfo.configFileQueue.push_back(nameWithoutExtension);
        return;
    }
    DataReaderHelper::loadListedSheet(dataInfo.baseFilePath, nameWithoutExtension, dataInfo.filename);
}


int clampedFrameSum(long long sum)
{
    if (sum > INT_MAX)
        return INT_MAX;
    if (sum < INT_MIN)
        return INT_MIN;
    return static_cast<int>(sum);
}

bool readFiniteFloat(double value, float& field)
{
    // Tested before the cast, because converting a double beyond the float range is undefined. NaN
    // and infinities fail the first test, 1e39 the second.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX)
        return false;
    field = static_cast<float>(value);
    return true;
}

bool readFiniteFloatText(const char* text, float& field)
{
    return text != nullptr && readFiniteFloat(doubleFromText(text), field);
}

// Multiplies in double: 3e38 times 10 does not fit a float, is refused, and leaves the 0 set above
// the call.
float scaledPosition(float position, float scale)
{
    float scaled = 0.0f;
    readFiniteFloat(static_cast<double>(position) * static_cast<double>(scale), scaled);
    return scaled;
}

} // namespace armature_read

} // namespace studio
