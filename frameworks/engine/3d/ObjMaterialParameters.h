#pragma once

#include <map>
#include <memory>
#include <string>

namespace tesmo
{

// The parameters of a material that the loader does not know, read as an ordered map. Copies
// share one map until one of them adds a parameter, so that every shape copying a material costs
// the same however many such parameters its library wrote.
class ObjMaterialParameters
{
public:
    using Map = std::map<std::string, std::string>;
    using const_iterator = Map::const_iterator;

    // Adds the parameter unless its key is present, which keeps its first value.
    void emplace(std::string key, std::string value);

    const std::string& at(const std::string& key) const { return map().at(key); }
    const_iterator find(const std::string& key) const { return map().find(key); }
    size_t count(const std::string& key) const { return map().count(key); }
    size_t size() const { return _map ? _map->size() : 0; }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return map().begin(); }
    const_iterator end() const { return map().end(); }

private:
    const Map& map() const;

    std::shared_ptr<const Map> _map;
};

} // namespace tesmo
