/*
 * Keeps one counted reference to the keyframe's object, which may be null, and releases it with
 * the keyframe.
 */
#include "editor-support/builder/CCBKeyframe.h"

namespace builder
{

CCBKeyframe::~CCBKeyframe()
{
    if (_object != nullptr)
        _object->release();
}

void CCBKeyframe::setObject(tesmo::Ref* object)
{
    if (object != nullptr)
        object->retain();
    if (_object != nullptr)
        _object->release();
    _object = object;
}

} // namespace builder
