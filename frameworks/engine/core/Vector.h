#pragma once

#include "core/Constants.h"
#include "core/Ref.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <sys/types.h>
#include <type_traits>
#include <utility>
#include <vector>

namespace tesmo
{

// A growable array of Ref-derived pointers that keeps one reference per held
// occurrence. Null is never stored: adding null changes nothing.
template<class T>
class Vector
{
    // Only the pointer check can live here: a class may hold a Vector of its own
    // still-incomplete type (a node's children).
    static_assert(std::is_pointer_v<T>, "tesmo::Vector holds pointers to Ref-derived objects");

public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() = default;

    explicit Vector(size_t capacity) { _data.reserve(capacity); }

    Vector(std::initializer_list<T> objects)
    {
        _data.reserve(objects.size());
        for (T object : objects)
            pushBack(object);
    }

    Vector(const Vector& other) : _data(other._data) { retainAll(); }

    // Takes the other's elements without touching their counts; the other ends empty.
    Vector(Vector&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }

    ~Vector() { clear(); }

    Vector& operator=(const Vector& other)
    {
        if (this != &other)
        {
            clear();
            _data = other._data;
            retainAll();
        }
        return *this;
    }

    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            std::vector<T>().swap(_data);
            _data.swap(other._data);
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }
    reverse_iterator rbegin() { return _data.rbegin(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rend() const { return _data.rend(); }
    const_reverse_iterator crbegin() const { return _data.crbegin(); }
    const_reverse_iterator crend() const { return _data.crend(); }

    void reserve(size_t capacity) { _data.reserve(capacity); }
    size_t capacity() const { return _data.capacity(); }
    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    size_t max_size() const { return _data.max_size(); }
    void shrinkToFit() { _data.shrink_to_fit(); }

    // Position of the first occurrence, or CC_INVALID_INDEX when the object is not held.
    ssize_t getIndex(T object) const
    {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? CC_INVALID_INDEX : static_cast<ssize_t>(it - _data.begin());
    }

    const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }
    iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }
    bool contains(T object) const { return find(object) != _data.end(); }

    T at(size_t index) const
    {
        assert(index < _data.size() && "index out of range");
        return _data[index];
    }

    T front() const
    {
        assert(!_data.empty());
        return _data.front();
    }

    T back() const
    {
        assert(!_data.empty());
        return _data.back();
    }

    // Whether both hold the same objects in the same order.
    bool equals(const Vector& other) const { return _data == other._data; }

    void pushBack(T object)
    {
        static_assert(std::is_convertible_v<T, const Ref*>, "tesmo::Vector holds Ref-derived objects");
        if (object == nullptr)
            return;
        _data.push_back(object);
        object->retain();
    }

    void pushBack(const Vector& other)
    {
        // Walk by index over the other's present size, so appending a vector to
        // itself is well defined.
        const size_t count = other._data.size();
        _data.reserve(_data.size() + count);
        for (size_t i = 0; i < count; ++i)
            pushBack(other._data[i]);
    }

    // Inserts before the element at index; index may equal size().
    void insert(size_t index, T object)
    {
        assert(index <= _data.size() && "index out of range");
        if (object == nullptr)
            return;
        _data.insert(_data.begin() + static_cast<ptrdiff_t>(index), object);
        object->retain();
    }

    void popBack()
    {
        assert(!_data.empty());
        if (_data.empty())
            return;
        T last = _data.back();
        _data.pop_back();
        last->release();
    }

    // Removes the first occurrence, or every occurrence when removeAll is set;
    // each removed occurrence gives up its reference. An absent object changes nothing.
    void eraseObject(T object, bool removeAll = false)
    {
        if (object == nullptr)
            return;
        size_t removed = 0;
        if (removeAll)
        {
            auto newEnd = std::remove(_data.begin(), _data.end(), object);
            removed = static_cast<size_t>(_data.end() - newEnd);
            _data.erase(newEnd, _data.end());
        }
        else
        {
            auto it = std::find(_data.begin(), _data.end(), object);
            if (it != _data.end())
            {
                _data.erase(it);
                removed = 1;
            }
        }
        // Released only after the array is consistent, since a release may delete.
        for (size_t i = 0; i < removed; ++i)
            object->release();
    }

    iterator erase(iterator position)
    {
        assert(position >= _data.begin() && position < _data.end());
        T object = *position;
        iterator next = _data.erase(position);
        object->release();
        return next;
    }

    iterator erase(iterator first, iterator last)
    {
        std::vector<T> removed(first, last);
        iterator next = _data.erase(first, last);
        releaseAll(removed);
        return next;
    }

    iterator erase(size_t index)
    {
        assert(index < _data.size() && "index out of range");
        return erase(_data.begin() + static_cast<ptrdiff_t>(index));
    }

    // The new object is retained before the old one is released, so replacing an
    // element with itself keeps it alive.
    void replace(size_t index, T object)
    {
        assert(index < _data.size() && "index out of range");
        if (object == nullptr)
            return;
        object->retain();
        T old = _data[index];
        _data[index] = object;
        old->release();
    }

    void swap(T object1, T object2)
    {
        auto first = std::find(_data.begin(), _data.end(), object1);
        auto second = std::find(_data.begin(), _data.end(), object2);
        if (first != _data.end() && second != _data.end())
            std::iter_swap(first, second);
    }

    void swap(size_t index1, size_t index2)
    {
        assert(index1 < _data.size() && index2 < _data.size() && "index out of range");
        std::swap(_data[index1], _data[index2]);
    }

    void reverse() { std::reverse(_data.begin(), _data.end()); }

    // Releases every element, front to back. The vector is already empty when the
    // releases run, so destructors that look at it see a consistent state.
    void clear()
    {
        if (_data.empty())
            return;
        std::vector<T> released;
        released.swap(_data);
        releaseAll(released);
        released.clear();
        if (_data.empty())
            _data.swap(released); // keep the capacity
    }

private:
    void retainAll()
    {
        for (T object : _data)
            object->retain();
    }

    static void releaseAll(const std::vector<T>& objects)
    {
        for (T object : objects)
            object->release();
    }

    std::vector<T> _data;
};

} // namespace tesmo
