#pragma once

#include <functional>
#include <string>
#include <unordered_map>

namespace tesmo
{

class Ref;

// Process-wide registry that creates engine objects from a class name. Classes
// register through a static TInfo while the program loads; readers of exported
// files then create objects by the names they find.
class ObjectFactory
{
public:
    // Makes a new object (autoreleased) or returns null.
    using Instance = std::function<Ref*()>;

    // A registration record; constructing one with a name registers it.
    struct TInfo
    {
        TInfo() = default;
        TInfo(const std::string& type, Instance instance);
        TInfo(const TInfo& other) = default;
        TInfo& operator=(const TInfo& other) = default;
        ~TInfo() = default;

        std::string _class;
        Instance _fun;
    };

    static ObjectFactory* getInstance();

    virtual ~ObjectFactory() = default;

    ObjectFactory(const ObjectFactory&) = delete;
    ObjectFactory& operator=(const ObjectFactory&) = delete;

    // The first registration of a name wins; later ones and empty names are ignored.
    void registerType(const TInfo& info);
    // Null for an unknown name or one registered without a function; the registry
    // is never changed by a lookup.
    Ref* createObject(const std::string& name) const;
    bool isRegistered(const std::string& name) const;

private:
    ObjectFactory() { _typeMap.max_load_factor(1.0f); }

    std::unordered_map<std::string, TInfo> _typeMap;
};

} // namespace tesmo
