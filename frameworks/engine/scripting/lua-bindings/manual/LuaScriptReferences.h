#pragma once

#include "core/Ref.h"

#include <lua.hpp>

// The references scripts hold on engine objects: their retains, and objects handed to them as
// their own (an image a render texture makes). Each object counts them (its script reference
// count), and they are the only ones a script may drop: a script's release of an object it
// never retained is refused, so that it can never take the object below what the engine itself
// holds (the autorelease pool, a parent).
//
// While scripts hold references, the bridge stops holding the object's handle: once no script
// refers to the handle any more, its collection gives the references back, so dropping the last
// Lua reference of a retained object frees it. An object that outlives that gets a new handle at
// once, carrying the old one's peer table, so its Lua fields survive as they do for every other
// object. Main thread only.

namespace tesmo::bindings
{

class ScriptReferences
{
public:
    // A script's retain: one more reference, counted as the script's.
    static void retain(lua_State* L, Ref* object);
    // A script's release: drops one of the script's references; with none, refused with a log
    // line naming the class of the handle in position 1.
    static void release(lua_State* L, Ref* object);

    // The caller's reference to the new object becomes the script's, given back when the
    // script releases it or drops its handle. Returns the object (null stays null).
    template<class T>
    static T* handOver(T* object)
    {
        if (object != nullptr)
            object->setScriptReferenceCount(object->getScriptReferenceCount() + 1);
        return object;
    }

    // To be called just before the state is closed: closing collects every handle, also those
    // still in use, and each gives back what scripts held.
    static void closing(lua_State* L);

    // Called by the bridge for the handle it has just recorded for the object (on top of the
    // stack): lets go of it while scripts hold references, and makes its collection give them
    // back.
    static void handleRecorded(lua_State* L, Ref* object);

private:
    static int collect(lua_State* L);
    static void giveBack(lua_State* L, int handle);
    static void rehandle(lua_State* L, Ref* object, int handle);
    static void watchCollection(lua_State* L, int handle);
    static void pushCollector(lua_State* L);
    static void pushOriginalCollectors(lua_State* L);
};

} // namespace tesmo::bindings
