/*
 * Owns a heap-allocated vector of heap-allocated points and frees both in one place, which the
 * destructor, a repeated init and the handing in of a new vector all go through. The vector may be
 * null and then counts as empty, so the index checks built on the count also keep the editing
 * methods from dereferencing it. Clones and reversals read each point by value and add it to a
 * fresh array, so they share no point with their source.
 */
#include "actions/PointArray.h"

#include <algorithm>
#include <new>

namespace tesmo
{

PointArray* PointArray::create(ssize_t capacity)
{
    auto* array = new (std::nothrow) PointArray();
    if (array == nullptr)
        return nullptr;
    if (!array->initWithCapacity(capacity))
    {
        delete array;
        return nullptr;
    }
    array->autorelease();
    return array;
}

PointArray::~PointArray()
{
    deleteControlPoints();
}

bool PointArray::initWithCapacity(ssize_t capacity)
{
    // A second init would otherwise leak the earlier vector and its points.
    deleteControlPoints();
    _controlPoints = new (std::nothrow) std::vector<Vec2*>();
    if (_controlPoints == nullptr)
        return false;
    // The capacity is a hint from outside; a huge one must not fail the creation.
    if (capacity > 0 && capacity <= 4096)
        _controlPoints->reserve(static_cast<size_t>(capacity));
    return true;
}

void PointArray::deleteControlPoints()
{
    if (_controlPoints == nullptr)
        return;
    for (Vec2* point : *_controlPoints)
        delete point;
    delete _controlPoints;
    _controlPoints = nullptr;
}

ssize_t PointArray::count() const
{
    return _controlPoints == nullptr ? 0 : static_cast<ssize_t>(_controlPoints->size());
}

void PointArray::addControlPoint(const Vec2& point)
{
    insertControlPoint(point, count());
}

void PointArray::insertControlPoint(const Vec2& point, ssize_t index)
{
    if (index < 0 || index > count())
        return;
    // A null vector counts as 0 points, so only index 0 gets here without one, for example after
    // setControlPoints was given null.
    if (_controlPoints == nullptr)
        _controlPoints = new std::vector<Vec2*>();
    _controlPoints->insert(_controlPoints->begin() + index, new Vec2(point));
}

void PointArray::replaceControlPoint(const Vec2& point, ssize_t index)
{
    if (index < 0 || index >= count())
        return;
    *(*_controlPoints)[static_cast<size_t>(index)] = point;
}

void PointArray::removeControlPointAtIndex(ssize_t index)
{
    if (index < 0 || index >= count())
        return;
    auto position = _controlPoints->begin() + index;
    // The vector holds bare pointers, so erasing the entry alone would leak the point.
    delete *position;
    _controlPoints->erase(position);
}

Vec2 PointArray::getControlPointAtIndex(ssize_t index) const
{
    const ssize_t size = count();
    if (size == 0)
        return Vec2(0.0f, 0.0f);
    // With 3 points, index -1 reads point 0 and index 7 reads point 2. The empty case has to
    // return first, since an upper bound of -1 would be below the lower one.
    index = std::clamp<ssize_t>(index, 0, size - 1);
    return *(*_controlPoints)[static_cast<size_t>(index)];
}

PointArray* PointArray::reverse() const
{
    PointArray* reversed = create(count());
    if (reversed == nullptr)
        return nullptr;
    for (ssize_t i = count() - 1; i >= 0; --i)
        reversed->addControlPoint(getControlPointAtIndex(i));
    return reversed;
}

PointArray* PointArray::clone() const
{
    PointArray* copy = create(count());
    if (copy == nullptr)
        return nullptr;
    for (ssize_t i = 0; i < count(); ++i)
        copy->addControlPoint(getControlPointAtIndex(i));
    return copy;
}

void PointArray::setControlPoints(std::vector<Vec2*>* controlPoints)
{
    // Being given its own vector back must change nothing; going on would delete it and then keep
    // the dangling pointer.
    if (controlPoints == _controlPoints)
        return;
    deleteControlPoints();
    _controlPoints = controlPoints;
}

} // namespace tesmo
