#pragma once

#include "core/Ref.h"

#include <cstddef>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tesmo
{

// A hash map from keys (strings, integers or pointers) to Ref-derived pointers
// that keeps one reference per held value. Null values are never stored.
template<class K, class V>
class Map
{
    static_assert(std::is_pointer_v<V>, "tesmo::Map holds pointers to Ref-derived objects");

public:
    using RefMap = std::unordered_map<K, V>;
    using iterator = typename RefMap::iterator;
    using const_iterator = typename RefMap::const_iterator;

    Map() { _data.max_load_factor(1.0f); }

    explicit Map(size_t capacity) : Map() { _data.reserve(capacity); }

    Map(const Map& other) : _data(other._data) { retainAll(); }

    // Takes the other's entries without touching their counts; the other ends empty.
    Map(Map&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }

    ~Map() { clear(); }

    Map& operator=(const Map& other)
    {
        if (this != &other)
        {
            clear();
            _data.max_load_factor(other._data.max_load_factor());
            _data = other._data;
            retainAll();
        }
        return *this;
    }

    Map& operator=(Map&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            _data = std::move(other._data);
            other._data.clear();
        }
        return *this;
    }

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }

    void reserve(size_t capacity) { _data.reserve(capacity); }
    size_t bucketCount() const { return _data.bucket_count(); }
    float maxLoadFactor() const { return _data.max_load_factor(); }
    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }

    std::vector<K> keys() const
    {
        std::vector<K> result;
        result.reserve(_data.size());
        for (const auto& entry : _data)
            result.push_back(entry.first);
        return result;
    }

    // Every key under which the object is held.
    std::vector<K> keys(V object) const
    {
        std::vector<K> result;
        for (const auto& entry : _data)
        {
            if (entry.second == object)
                result.push_back(entry.first);
        }
        return result;
    }

    // The value under the key, or null; never adds an entry.
    V at(const K& key) const
    {
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }

    iterator find(const K& key) { return _data.find(key); }
    const_iterator find(const K& key) const { return _data.find(key); }

    // The new object is retained before any previous value under the key is
    // released, so inserting the object already held there keeps it alive.
    void insert(const K& key, V object)
    {
        static_assert(std::is_convertible_v<V, const Ref*>, "tesmo::Map holds Ref-derived objects");
        if (object == nullptr)
            return;
        object->retain();
        auto it = _data.find(key);
        if (it == _data.end())
        {
            _data.emplace(key, object);
            return;
        }
        V previous = it->second;
        it->second = object;
        previous->release();
    }

    // Returns the number of entries removed (0 or 1).
    size_t erase(const K& key)
    {
        auto it = _data.find(key);
        if (it == _data.end())
            return 0;
        erase(it);
        return 1;
    }

    iterator erase(const_iterator position)
    {
        V object = position->second;
        iterator next = _data.erase(position);
        object->release();
        return next;
    }

    void erase(const std::vector<K>& keys)
    {
        for (const K& key : keys)
            erase(key);
    }

    // Releases every value in iteration order. The map is already empty when the
    // releases run, so destructors that look at it see a consistent state.
    void clear()
    {
        if (_data.empty())
            return;
        RefMap released;
        released.swap(_data);
        _data.max_load_factor(released.max_load_factor());
        for (const auto& entry : released)
            entry.second->release();
    }

private:
    void retainAll()
    {
        for (const auto& entry : _data)
            entry.second->retain();
    }

    RefMap _data;
};

} // namespace tesmo
