#pragma once

namespace studio
{

// The object autoreleased when init succeeds; otherwise it is released and null returned.
template<class T, class Init>
T* autoreleasedIfInit(T* object, Init init)
{
    if (!init(object))
    {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

} // namespace studio
