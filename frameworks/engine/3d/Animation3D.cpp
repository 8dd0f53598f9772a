/*
 * Loads a skeletal animation from a bundle and keeps its key frames as curves grouped by bone
 * name. A request goes to the cache first; on a miss the bundle's data is read, turned into curves
 * by init and stored in the cache. Curves are reference counted: each slot owns one reference,
 * given up when the slot is refilled or its group destroyed.
 */
#include "3d/Animation3D.h"

#include "3d/Animation3DCache.h"
#include "3d/Bundle3D.h"
#include "platform/FileUtils.h"
#include "platform/MissingFileLog.h"

#include <vector>

namespace tesmo
{

namespace
{

const FileReader kAnimation3DReader("Animation3D");

// Flattens the keys into one array of times and one of values, N floats a key: two translation
// keys give 2 times and 6 values. The caller receives one reference to the curve and must release
// it.
template <typename Key, int N, typename Fill>
AnimationCurve<N>* curveFromKeys(const std::vector<Key>& keys, Fill fill)
{
    std::vector<float> times;
    std::vector<float> values;
    times.reserve(keys.size());
    values.reserve(keys.size() * N);
    for (const Key& key : keys)
    {
        times.push_back(key._time);
        fill(key._key, values);
    }
    auto* curve = AnimationCurve<N>::create(times.data(), values.data(), static_cast<int>(keys.size()));
    curve->retain();
    return curve;
}

void fillVec3(const Vec3& value, std::vector<float>& values)
{
    values.insert(values.end(), {value.x, value.y, value.z});
}

void fillQuaternion(const Quaternion& value, std::vector<float>& values)
{
    values.insert(values.end(), {value.x, value.y, value.z, value.w});
}

// Takes over the caller's reference to the new curve without retaining it again.
template <typename Curve>
void replaceCurve(Curve*& slot, Curve* curve)
{
    if (slot != nullptr)
        slot->release();
    slot = curve;
}

} // namespace

Animation3D::Curve::~Curve()
{
    // The cast gives the template a pointer type to deduce; a bare nullptr has none.
    replaceCurve(translateCurve, static_cast<AnimationCurveVec3*>(nullptr));
    replaceCurve(rotCurve, static_cast<AnimationCurveQuat*>(nullptr));
    replaceCurve(scaleCurve, static_cast<AnimationCurveVec3*>(nullptr));
}

Animation3D::Animation3D()
{
    _boneCurves.max_load_factor(1.0f);
}

Animation3D* Animation3D::getOrCreate(const std::string& filename, const std::string& animationName)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filename);
    // Built on the full path, so different names that resolve to the same file share one entry.
    const std::string key = fullPath + "#" + animationName;
    if (Animation3D* cached = Animation3DCache::getInstance()->getAnimation(key))
        return cached;

    Bundle3D* bundle = Bundle3D::getInstance();
    Animation3DData data;
    if (!bundle->load(fullPath) || !bundle->loadAnimationData(animationName, &data))
    {
        if (!MissingFileLog::reportIfMissing(filename, kAnimation3DReader.name()))
            MissingFileLog::reportRefused(filename, kAnimation3DReader,
                                          bundle->getError().empty() ? "it has no animation record"
                                                                     : bundle->getError());
        return nullptr;
    }
    auto* animation = new Animation3D();
    animation->init(data);
    // The cache retains the animation for itself, so the autorelease below gives up only the
    // reference from new.
    Animation3DCache::getInstance()->addAnimation(key, animation, bundle->getOpenFile());
    animation->autorelease();
    return animation;
}

Animation3D::Curve& Animation3D::curveOf(const std::string& boneName)
{
    // The map holds pointers to the groups, so a Curve keeps its address when the map grows, and
    // pointers from getBoneCurveByName stay good.
    std::unique_ptr<Curve>& curve = _boneCurves[boneName];
    if (curve == nullptr)
        curve = std::make_unique<Curve>();
    return *curve;
}

bool Animation3D::init(const Animation3DData& data)
{
    _duration = data._totalTime;
    for (const auto& [boneName, keys] : data._translationKeys)
    {
        // Asked for before the test for keys, so a bone listed with none still gets a group, its
        // slot left null.
        Curve& curve = curveOf(boneName);
        if (!keys.empty())
            replaceCurve(curve.translateCurve, curveFromKeys<Animation3DData::Vec3Key, 3>(keys, fillVec3));
    }
    for (const auto& [boneName, keys] : data._rotationKeys)
    {
        Curve& curve = curveOf(boneName);
        if (!keys.empty())
            replaceCurve(curve.rotCurve, curveFromKeys<Animation3DData::QuatKey, 4>(keys, fillQuaternion));
    }
    for (const auto& [boneName, keys] : data._scaleKeys)
    {
        Curve& curve = curveOf(boneName);
        if (!keys.empty())
            replaceCurve(curve.scaleCurve, curveFromKeys<Animation3DData::Vec3Key, 3>(keys, fillVec3));
    }
    return true;
}

Animation3D::Curve* Animation3D::getBoneCurveByName(const std::string& name) const
{
    const auto found = _boneCurves.find(name);
    return found == _boneCurves.end() ? nullptr : found->second.get();
}

} // namespace tesmo
