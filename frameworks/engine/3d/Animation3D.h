#pragma once

#include "3d/Animation3DData.h"
#include "3d/AnimationCurve.h"
#include "core/Ref.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace tesmo
{

// A skeletal animation: per bone name up to three key-frame curves, and its length in seconds.
class Animation3D : public Ref
{
public:
    struct Curve
    {
        using AnimationCurveVec3 = AnimationCurve<3>;
        using AnimationCurveQuat = AnimationCurve<4>;

        AnimationCurveVec3* translateCurve = nullptr;
        AnimationCurveQuat* rotCurve = nullptr;
        AnimationCurveVec3* scaleCurve = nullptr;

        Curve() = default;
        ~Curve();
        Curve(const Curve&) = delete;
        Curve& operator=(const Curve&) = delete;
    };

    // The cached or newly loaded animation; null when the bundle has none.
    static Animation3D* getOrCreate(const std::string& filename, const std::string& animationName = "");

    bool init(const Animation3DData& data);
    Curve* getBoneCurveByName(const std::string& name) const;
    float getDuration() const { return _duration; }

    ~Animation3D() override = default;
    Animation3D(const Animation3D&) = delete;
    Animation3D& operator=(const Animation3D&) = delete;

protected:
    Animation3D();

    Curve& curveOf(const std::string& boneName);

    std::unordered_map<std::string, std::unique_ptr<Curve>> _boneCurves;
    float _duration = 0.0f;
};

} // namespace tesmo
