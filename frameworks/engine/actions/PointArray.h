#pragma once

#include "core/Clonable.h"
#include "core/Ref.h"
#include "core/math/Vec2.h"

#include <sys/types.h>

#include <vector>

namespace tesmo
{

// The control points of a spline. Every point lives on the heap and belongs to the array.
// Edits at an index outside their range change nothing, and reading an empty array gives
// (0, 0), so a script's bad index never reaches memory it does not own.
class PointArray : public Ref, public Clonable
{
public:
    // The capacity is only a hint; the array starts empty. Null when it cannot be allocated.
    static PointArray* create(ssize_t capacity);

    ~PointArray() override;
    PointArray(const PointArray&) = delete;
    PointArray& operator=(const PointArray&) = delete;

    bool initWithCapacity(ssize_t capacity);

    void addControlPoint(const Vec2& point);
    // index in 0..count.
    void insertControlPoint(const Vec2& point, ssize_t index);
    // index in 0..count - 1.
    void replaceControlPoint(const Vec2& point, ssize_t index);
    // index in 0..count - 1.
    void removeControlPointAtIndex(ssize_t index);
    // The index is clamped to 0..count - 1.
    Vec2 getControlPointAtIndex(ssize_t index) const;
    ssize_t count() const;

    // New autoreleased arrays of copies.
    PointArray* reverse() const;
    PointArray* clone() const override;

    // Deletes the current points and takes the given sequence (null leaves the array empty).
    void setControlPoints(std::vector<Vec2*>* controlPoints);
    const std::vector<Vec2*>* getControlPoints() const { return _controlPoints; }

protected:
    PointArray() = default;

private:
    void deleteControlPoints();

    std::vector<Vec2*>* _controlPoints = nullptr;
};

} // namespace tesmo
