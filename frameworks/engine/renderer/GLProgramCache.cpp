/*
 * Keeps GL programs under string keys, holding one reference per entry, and makes the built-in
 * ones from a table of key and shader sources indexed by kind. A lookup tries the map first; on a
 * miss the shared cache turns the key into a kind, compiles and links that row and stores the
 * result. Kinds marked as withheld are passed over by such lookups until a reload clears the
 * marks. After a context loss the stored objects are reset and filled again, not replaced.
 */
#include "renderer/GLProgramCache.h"

#include "core/Log.h"
#include "renderer/BuiltinShaders.h"
#include "renderer/GLProgram.h"

#include <cstring>

namespace tesmo
{

namespace
{

GLProgramCache* _sharedGLProgramCache = nullptr;

struct BuiltinProgram
{
    const char* const* key;
    const char* const* vertexSource;
    const char* const* fragmentSource;
};

// In kind order. The pointers are read at use, after the program's static strings are set.
const BuiltinProgram kBuiltinPrograms[GLProgramCache::kBuiltinProgramCount] = {
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, &ccPositionTextureColor_vert,
     &ccPositionTextureColor_frag},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, &ccPositionTextureColor_noMVP_vert,
     &ccPositionTextureColor_noMVP_frag},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, &ccPositionTextureColor_vert,
     &ccPositionTextureColorAlphaTest_frag},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, &ccPositionTextureColor_noMVP_vert,
     &ccPositionTextureColorAlphaTest_frag},
    {&GLProgram::SHADER_NAME_POSITION_COLOR, &ccPositionColor_vert, &ccPositionColor_frag},
    {&GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP, &ccPositionTextureColor_noMVP_vert,
     &ccPositionColor_frag},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE, &ccPositionTexture_vert, &ccPositionTexture_frag},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR, &ccPositionTexture_uColor_vert,
     &ccPositionTexture_uColor_frag},
    {&GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, &ccPositionTextureA8Color_vert,
     &ccPositionTextureA8Color_frag},
    {&GLProgram::SHADER_NAME_POSITION_U_COLOR, &ccPosition_uColor_vert, &ccPosition_uColor_frag},
    {&GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, &ccPositionColorLengthTexture_vert,
     &ccPositionColorLengthTexture_frag},
    {&GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, &ccLabel_vert, &ccLabelDistanceFieldNormal_frag},
    {&GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, &ccLabel_vert, &ccLabelDistanceFieldGlow_frag},
    {&GLProgram::SHADER_NAME_LABEL_NORMAL, &ccLabel_vert, &ccLabelNormal_frag},
    {&GLProgram::SHADER_NAME_LABEL_OUTLINE, &ccLabel_vert, &ccLabelOutline_frag},
    {&GLProgram::SHADER_3D_POSITION, &cc3D_PositionTex_vert, &cc3D_Color_frag},
    {&GLProgram::SHADER_3D_POSITION_TEXTURE, &cc3D_PositionTex_vert, &cc3D_ColorTex_frag},
    {&GLProgram::SHADER_3D_SKINPOSITION_TEXTURE, &cc3D_SkinPositionTex_vert, &cc3D_ColorTex_frag},
};

bool isBuiltinKind(int kind)
{
    return kind >= 0 && kind < GLProgramCache::kBuiltinProgramCount;
}

} // namespace

GLProgramCache* GLProgramCache::getInstance()
{
    if (_sharedGLProgramCache == nullptr)
    {
        _sharedGLProgramCache = new GLProgramCache();
        _sharedGLProgramCache->_buildsOnDemand = true;
    }
    return _sharedGLProgramCache;
}

void GLProgramCache::destroyInstance()
{
    // Only the creation reference is dropped here, so an owner that retained the cache keeps it,
    // while the next getInstance() makes a new, empty one.
    if (_sharedGLProgramCache != nullptr)
        _sharedGLProgramCache->release();
    _sharedGLProgramCache = nullptr;
}

GLProgramCache::GLProgramCache() = default;

GLProgramCache::~GLProgramCache()
{
    // Gives back the one reference addGLProgram() took per entry; a program retained elsewhere
    // outlives the cache.
    for (auto& entry : _programs)
        entry.second->release();
}

const char* GLProgramCache::keyForKind(int kind)
{
    return isBuiltinKind(kind) ? *kBuiltinPrograms[kind].key : nullptr;
}

int GLProgramCache::kindOfKey(const std::string& key)
{
    for (int kind = 0; kind < kBuiltinProgramCount; ++kind)
    {
        if (std::strcmp(keyForKind(kind), key.c_str()) == 0)
            return kind;
    }
    return -1;
}

GLProgram* GLProgramCache::getGLProgram(const std::string& key)
{
    const auto found = _programs.find(key);
    if (found != _programs.end())
        return found->second;
    if (!_buildsOnDemand)
        return nullptr;
    const int kind = kindOfKey(key);
    if (kind < 0 || _withheld.test(static_cast<size_t>(kind)))
        return nullptr;
    GLProgram* program = buildBuiltin(kind);
    // Remembering the failure keeps a program that is asked for every frame from being compiled,
    // and its error logged, each time.
    if (program == nullptr)
        _withheld.set(static_cast<size_t>(kind));
    return program;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key)
{
    const auto found = _programs.find(key);
    if (found != _programs.end() && found->second == program)
        return;
    if (program != nullptr)
        program->retain();
    if (found != _programs.end())
    {
        found->second->release();
        // emplace leaves an existing entry as it is, so the old one has to be erased before the
        // new program can go in.
        _programs.erase(found);
    }
    // A custom key has no kind and so no mark to set. A null program under the key of kind 4
    // removes the entry and sets bit 4, and getGLProgram() then answers null.
    if (program != nullptr)
        _programs.emplace(key, program);
    else if (const int kind = kindOfKey(key); kind >= 0)
        _withheld.set(static_cast<size_t>(kind));
}

GLProgram* GLProgramCache::buildBuiltin(int kind)
{
    auto* program = new GLProgram();
    const bool built = loadDefaultGLProgram(program, kind);
    if (built)
        addGLProgram(program, keyForKind(kind));
    // Drops the creation reference. A built program went from 1 to 2 in addGLProgram() and is back
    // at 1, so the cache keeps the returned pointer alive; a failed one reaches 0 and is
    // destroyed.
    program->release();
    return built ? program : nullptr;
}

bool GLProgramCache::loadDefaultGLPrograms()
{
    bool allBuilt = true;
    for (int kind = 0; kind < kBuiltinProgramCount; ++kind)
    {
        // A failure does not end the loop, so the remaining kinds are still tried. A key that is
        // already filled, even with a caller's own program, is left alone.
        if (_programs.count(keyForKind(kind)) == 0 && buildBuiltin(kind) == nullptr)
            allBuilt = false;
    }
    return allBuilt;
}

bool GLProgramCache::loadDefaultGLProgram(GLProgram* program, int kind)
{
    if (program == nullptr || !isBuiltinKind(kind))
        return false;
    const BuiltinProgram& builtin = kBuiltinPrograms[kind];
    bool built = program->initWithByteArrays(*builtin.vertexSource, *builtin.fragmentSource);
    if (built)
    {
        // GL reads attribute bindings at link time, so both special cases must come before link();
        // made later, they would have no effect until another link.
        if (kind == static_cast<int>(Kind::Position_uColor))
            program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
        // Its texture coordinate input is not a predefined name; the drawing code feeds it
        // at the texture coordinate index.
        if (kind == static_cast<int>(Kind::PositionLengthTextureColor))
            program->bindAttribLocation("a_texcoord", GLProgram::VERTEX_ATTRIB_TEX_COORD);
        built = program->link();
    }
    if (!built)
    {
        log("GLProgramCache: the built-in program %s could not be built", *builtin.key);
        return false;
    }
    // Uniform locations exist only once the link has succeeded, so this comes last.
    program->updateUniforms();
    return true;
}

bool GLProgramCache::reloadDefaultGLPrograms()
{
    bool allBuilt = true;
    _withheld.reset();
    for (int kind = 0; kind < kBuiltinProgramCount; ++kind)
    {
        const auto found = _programs.find(keyForKind(kind));
        if (found == _programs.end())
        {
            // Never built (not asked for yet, or it failed before): on demand it waits for its
            // first use, otherwise it is built now.
            if (!_buildsOnDemand && buildBuiltin(kind) == nullptr)
                allBuilt = false;
            continue;
        }
        GLProgram* program = found->second;
        program->reset();
        // The call stands left of && so that it runs even after an earlier failure; the other way
        // round, one false would leave the later programs reset but not rebuilt.
        allBuilt = loadDefaultGLProgram(program, kind) && allBuilt;
    }
    return allBuilt;
}

} // namespace tesmo
