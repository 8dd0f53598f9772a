/*
 * Keeps one shared GLProgramState per program, made on first request, so everyone asking with the
 * same program gets the same uniform values and texture units.
 */
#include "renderer/GLProgramStateCache.h"

#include "renderer/GLProgramState.h"

namespace tesmo
{

GLProgramStateCache* GLProgramStateCache::s_instance = nullptr;

GLProgramStateCache* GLProgramStateCache::getInstance()
{
    if (s_instance == nullptr)
        s_instance = new GLProgramStateCache();
    return s_instance;
}

void GLProgramStateCache::destroyInstance()
{
    // Deleting null does nothing, so this may run before any getInstance(); a later getInstance()
    // starts with an empty cache.
    delete s_instance;
    s_instance = nullptr;
}

GLProgramState* GLProgramStateCache::getGLProgramState(GLProgram* program)
{
    if (program == nullptr)
        return nullptr;
    if (GLProgramState* cached = _glProgramStates.at(program))
        return cached;
    auto* state = new GLProgramState();
    state->init(program);
    _glProgramStates.insert(program, state);
    // The cache holds the only reference.
    state->release();
    return state;
}

void GLProgramStateCache::removeAllGLProgramState()
{
    _glProgramStates.clear();
}

} // namespace tesmo
