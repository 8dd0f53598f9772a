/*
 * Maps class names to creation functions: constructing a named TInfo files it in the shared map,
 * which createObject later searches.
 */
#include "core/ObjectFactory.h"

#include <utility>

namespace tesmo
{

namespace
{
// Constant-initialised, so registrations from static initialisers in any order find it.
ObjectFactory* s_sharedFactory = nullptr;
} // namespace

ObjectFactory::TInfo::TInfo(const std::string& type, Instance instance)
    : _class(type), _fun(std::move(instance))
{
    // The map keeps its own copy, so this record need not outlive the call.
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory* ObjectFactory::getInstance()
{
    if (s_sharedFactory == nullptr)
        s_sharedFactory = new ObjectFactory();
    return s_sharedFactory;
}

void ObjectFactory::registerType(const TInfo& info)
{
    if (info._class.empty())
        return;
    _typeMap.try_emplace(info._class, info);
}

Ref* ObjectFactory::createObject(const std::string& name) const
{
    auto it = _typeMap.find(name);
    // The second test matters because calling an empty std::function throws
    // std::bad_function_call.
    if (it == _typeMap.end() || !it->second._fun)
        return nullptr;
    return it->second._fun();
}

bool ObjectFactory::isRegistered(const std::string& name) const
{
    return _typeMap.find(name) != _typeMap.end();
}

} // namespace tesmo
