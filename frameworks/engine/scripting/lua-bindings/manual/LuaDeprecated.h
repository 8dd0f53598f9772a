#pragma once

#include <lua.hpp>

// The older script interface: the global value classes "CCPoint", "CCSize" and "CCRect", the
// legacy "CCArray" and "CCString", the labels "cc.LabelTTF" and "cc.LabelBMFont", and the
// matrix functions "kmGLPushMatrix", "kmGLTranslatef", "kmGLPopMatrix" and "kmGLLoadMatrix".
// Returns 0.
int register_all_tesmo_deprecated(lua_State* L);

// The creators and aligners that take a "CCArray" (installed only where a class is registered
// under the bare names "Animation", "Sequence", "Menu" and "LayerMultiplex") and "tolua.cast",
// which understands the old "CC" class names and retypes only objects of the named class.
// Returns 0; does nothing for a null state.
int register_all_tesmo_manual_deprecated(lua_State* L);
