#include "3d/ObjMaterialParameters.h"

namespace tesmo
{

void ObjMaterialParameters::emplace(std::string key, std::string value)
{
    if (_map && _map->count(key) != 0)
        return;
    // A map another copy still reads is copied once before it changes.
    std::shared_ptr<Map> own = _map && _map.use_count() == 1 ? std::const_pointer_cast<Map>(_map)
                                                              : std::make_shared<Map>(_map ? *_map : Map());
    own->emplace(std::move(key), std::move(value));
    _map = std::move(own);
}

const ObjMaterialParameters::Map& ObjMaterialParameters::map() const
{
    static const Map none;
    return _map ? *_map : none;
}

} // namespace tesmo
