#pragma once

#include "core/Map.h"

namespace tesmo
{

class GLProgram;
class GLProgramState;

// One shared program state per program, for everybody who needs no values of their
// own. Main thread only.
class GLProgramStateCache
{
public:
    static GLProgramStateCache* getInstance();
    // Releases every cached state.
    static void destroyInstance();

    // The program's shared state, created and cached on first request; null without a
    // program.
    GLProgramState* getGLProgramState(GLProgram* program);
    void removeAllGLProgramState();

private:
    GLProgramStateCache() = default;
    ~GLProgramStateCache() = default;

    Map<GLProgram*, GLProgramState*> _glProgramStates;

    static GLProgramStateCache* s_instance;
};

} // namespace tesmo
