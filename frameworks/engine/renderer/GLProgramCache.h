#pragma once

#include "core/Ref.h"

#include <string>
#include <unordered_map>

namespace tesmo
{

class GLProgram;

// Builds the engine's built-in programs on first use and hands them out by key
// (GLProgram::SHADER_NAME_... and friends). Main thread only, with the GL context
// current.
class GLProgramCache : public Ref
{
public:
    // The built-in programs in their fixed order; the numbers are what
    // loadDefaultGLProgram takes.
    enum class Kind
    {
        PositionTextureColor = 0,
        PositionTextureColor_noMVP,
        PositionTextureColorAlphaTest,
        PositionTextureColorAlphaTestNoMV,
        PositionColor,
        PositionColor_noMVP,
        PositionTexture,
        PositionTexture_uColor,
        PositionTextureA8Color,
        Position_uColor,
        PositionLengthTextureColor,
        LabelDistanceFieldNormal,
        LabelDistanceFieldGlow,
        LabelNormal,
        LabelOutline,
        Position3D,
        PositionTexture3D,
        SkinPositionTexture3D,
    };
    static constexpr int kBuiltinProgramCount = 18;

    // Creates the cache and builds every built-in program on first use.
    static GLProgramCache* getInstance();
    static void destroyInstance();

    GLProgramCache();
    ~GLProgramCache() override;

    // The program stored under the key, or null.
    GLProgram* getGLProgram(const std::string& key) const;
    // Stores the program (retained) under the key, releasing another one stored there.
    void addGLProgram(GLProgram* program, const std::string& key);

    // Builds and stores every built-in program whose key is not stored yet. A program
    // that fails to build is logged and not stored; false when any failed.
    bool loadDefaultGLPrograms();
    // Builds the built-in program of the kind into the given object (initialised,
    // linked, uniforms found). False, logged, when it does not compile or link, and
    // for a kind outside 0 .. 17.
    bool loadDefaultGLProgram(GLProgram* program, int kind);
    // After a lost GL context: rebuilds every stored built-in program in place, so
    // program states and nodes holding them stay valid. False when any failed.
    bool reloadDefaultGLPrograms();

    // Key of a built-in kind; null outside 0 .. 17.
    static const char* keyForKind(int kind);

private:
    std::unordered_map<std::string, GLProgram*> _programs;
};

} // namespace tesmo
