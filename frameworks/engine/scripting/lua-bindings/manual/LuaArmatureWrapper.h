#pragma once

#include "core/Ref.h"

namespace tesmo::bindings
{

// The object under which a script's armature callback is registered (handler type 35): the
// native callbacks name it when they report. It is never pushed to scripts; its death drops the
// function registered under it.
class LuaArmatureWrapper : public Ref
{
public:
    // The progress callback of an asynchronous armature data load.
    virtual void addArmatureFileInfoAsyncCallback(float percent);
};

} // namespace tesmo::bindings
