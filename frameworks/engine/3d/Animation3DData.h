#pragma once

#include "core/math/Quaternion.h"
#include "core/math/Vec3.h"

#include <map>
#include <string>
#include <vector>

namespace tesmo
{

// The key frames of a bundle's animation; key times are fractions of the total time.
struct Animation3DData
{
    struct Vec3Key
    {
        float _time = 0.0f;
        Vec3 _key;
    };
    struct QuatKey
    {
        float _time = 0.0f;
        Quaternion _key;
    };

    std::map<std::string, std::vector<Vec3Key>> _translationKeys;
    std::map<std::string, std::vector<QuatKey>> _rotationKeys;
    std::map<std::string, std::vector<Vec3Key>> _scaleKeys;
    float _totalTime = 0.0f;

    void resetData()
    {
        _translationKeys.clear();
        _rotationKeys.clear();
        _scaleKeys.clear();
        _totalTime = 0.0f;
    }
};

} // namespace tesmo
