#pragma once

struct lua_State;

namespace tesmo::bindings
{

// The scroll and table views' hand-written methods: delegates, data sources and script handlers
// ("cc.ScrollView" first, then "cc.TableView"). A class not registered is skipped.
void addScrollViewAdditions(lua_State* L);

} // namespace tesmo::bindings
