#pragma once

#include "core/Ref.h"

#include <utility>

namespace tesmo
{

// A pointer that reads null once its object is gone. For back pointers (a child's parent, an
// action's widget) that must not keep the object alive and must never dangle. Main thread only:
// objects a loader thread makes and drops are never watched.
template<class T>
class WeakRef
{
public:
    WeakRef() = default;
    WeakRef(T* object) { reset(object); } // NOLINT(google-explicit-constructor): reads as a pointer
    WeakRef(const WeakRef& other) { copyFrom(other); }
    WeakRef(WeakRef&& other) noexcept
        : _object(std::exchange(other._object, nullptr)), _watch(std::exchange(other._watch, nullptr))
    {
    }
    WeakRef& operator=(const WeakRef& other)
    {
        if (this != &other)
        {
            drop();
            copyFrom(other);
        }
        return *this;
    }
    WeakRef& operator=(WeakRef&& other) noexcept
    {
        if (this != &other)
        {
            drop();
            _object = std::exchange(other._object, nullptr);
            _watch = std::exchange(other._watch, nullptr);
        }
        return *this;
    }
    WeakRef& operator=(T* object)
    {
        reset(object);
        return *this;
    }
    ~WeakRef() { drop(); }

    // The object while it lives, else null.
    T* get() const { return _watch != nullptr && _watch->alive ? _object : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    // True when it was given an object that has died since.
    bool expired() const { return _watch != nullptr && !_watch->alive; }

    void reset(T* object = nullptr)
    {
        drop();
        _object = object;
        if (object != nullptr)
            _watch = Ref::watchOf(object);
    }

private:
    void copyFrom(const WeakRef& other)
    {
        _object = other._object;
        _watch = other._watch;
        if (_watch != nullptr)
            ++_watch->holders;
    }
    void drop()
    {
        if (_watch != nullptr)
            Ref::releaseWatch(_watch);
        _object = nullptr;
        _watch = nullptr;
    }

    T* _object = nullptr;
    Ref::Watch* _watch = nullptr;
};

} // namespace tesmo
