/*
 * Samples a track of key frames at any given time. Key times and values are copied once into two
 * parallel arrays, and key i owns the componentSize floats that start at i × componentSize.
 * Sampling clamps times outside the track to its first or last key, finds the segment around the
 * rest by binary search, and blends its two keys as the EvaluateType asks. Both the clamping and
 * the search rely on ascending key times and on at least one key.
 */
#pragma once

#include "core/Ref.h"
#include "core/math/Quaternion.h"

#include <cstring>
#include <functional>
#include <memory>

namespace tesmo
{

enum class EvaluateType
{
    INT_LINEAR,
    INT_NEAR,
    // Blends only when componentSize is 4; a curve of another size gives the segment's first key.
    INT_QUAT_SLERP,
    INT_USER_FUNCTION,
};

// Key frames of N floats each, at ascending key times.
template <int componentSize>
class AnimationCurve : public Ref
{
public:
    // Copies count key times and count × N values; count must be at least 1.
    static AnimationCurve* create(const float* keytime, const float* value, int count)
    {
        auto* curve = new AnimationCurve();
        const auto keys = static_cast<size_t>(count);
        curve->_keytime = std::make_unique<float[]>(keys);
        curve->_value = std::make_unique<float[]>(keys * componentSize);
        std::memcpy(curve->_keytime.get(), keytime, keys * sizeof(float));
        std::memcpy(curve->_value.get(), value, keys * componentSize * sizeof(float));
        curve->_count = count;
        curve->autorelease();
        return curve;
    }

    // Always writes N floats: a time with no segment around it (key times out of order, NaN)
    // gives the first key, as does a user function that is not set.
    void evaluate(float time, float* dst, EvaluateType type) const
    {
        if (_count == 1 || time <= _keytime[0])
        {
            copyKey(0, dst);
            return;
        }
        if (time >= _keytime[_count - 1])
        {
            copyKey(_count - 1, dst);
            return;
        }
        const int index = determineIndex(time);
        if (index < 0)
        {
            copyKey(0, dst);
            return;
        }
        // How far time lies into the segment, from 0 to 1: with keys at 0, 0.5 and 1, time 0.75
        // falls in segment 1 and gives t = 0.5. Key index + 1 exists because determineIndex never
        // returns the last key.
        const float t = (time - _keytime[index]) / (_keytime[index + 1] - _keytime[index]);
        const float* from = _value.get() + index * componentSize;
        const float* to = from + componentSize;
        switch (type)
        {
        case EvaluateType::INT_LINEAR:
            for (int i = 0; i < componentSize; ++i)
                dst[i] = from[i] + t * (to[i] - from[i]);
            break;
        case EvaluateType::INT_NEAR:
            // The exact middle, t = 0.5, still takes the earlier key.
            std::memcpy(dst, t > 0.5f ? to : from, componentSize * sizeof(float));
            break;
        case EvaluateType::INT_QUAT_SLERP:
            slerp(from, to, t, dst);
            break;
        case EvaluateType::INT_USER_FUNCTION:
            // The function is given the time itself and not t, and is asked only for times
            // strictly between the first and last key.
            if (_evaluateFun)
                _evaluateFun(time, dst);
            else
                copyKey(0, dst);
            break;
        }
    }

    void setEvaluateFun(std::function<void(float time, float* dst)> fun) { _evaluateFun = std::move(fun); }

    // The segment i with keytime[i] <= time <= keytime[i + 1]; -1 when none is found.
    int determineIndex(float time) const
    {
        int low = 0;
        int high = _count - 1;
        while (low <= high)
        {
            const int mid = low + (high - low) / 2;
            // The last key starts no segment, so a search that reaches it has failed. This also
            // ends the search for NaN, which fails each comparison and so keeps moving low
            // upwards.
            if (mid + 1 >= _count)
                return -1;
            if (_keytime[mid] <= time && time <= _keytime[mid + 1])
                return mid;
            if (time < _keytime[mid])
                high = mid - 1;
            else
                low = mid + 1;
        }
        return -1;
    }

    int getCount() const { return _count; }
    float getStartTime() const { return _keytime[0]; }
    float getEndTime() const { return _keytime[_count - 1]; }

protected:
    AnimationCurve() = default;

    void copyKey(int index, float* dst) const
    {
        std::memcpy(dst, _value.get() + index * componentSize, componentSize * sizeof(float));
    }

    static void slerp(const float* from, const float* to, float t, float* dst)
    {
        // Decided at compile time, because the quaternion branch reads and writes four floats,
        // which would run past the keys and dst of a narrower curve.
        if constexpr (componentSize == 4)
        {
            Quaternion result;
            if (t >= 0.0f)
                Quaternion::slerp(Quaternion(from), Quaternion(to), t, &result);
            else
                Quaternion::slerp(Quaternion(to), Quaternion(from), t, &result);
            dst[0] = result.x;
            dst[1] = result.y;
            dst[2] = result.z;
            dst[3] = result.w;
        }
        else
        {
            std::memcpy(dst, from, componentSize * sizeof(float));
        }
    }

    std::unique_ptr<float[]> _value;
    std::unique_ptr<float[]> _keytime;
    int _count = 0;
    int _componentSizeByte = componentSize * sizeof(float);
    std::function<void(float, float*)> _evaluateFun;
};

} // namespace tesmo
