#pragma once

#include "core/Ref.h"

#include <bitset>
#include <string>
#include <unordered_map>

namespace tesmo
{

class GLProgram;

// Hands out the engine's built-in programs by key (GLProgram::SHADER_NAME_... and
// friends). The shared cache builds each one the first time it is asked for, so a
// start-up pays only for the programs its first frame draws with. Main thread only,
// with the GL context current.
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

    // The shared cache, made on first use; its built-in programs are built as they are
    // first asked for.
    static GLProgramCache* getInstance();
    static void destroyInstance();

    GLProgramCache();
    ~GLProgramCache() override;

    // The program stored under the key, or null. The shared cache builds a built-in
    // program not stored yet; one that failed to build is not tried again until a reload.
    GLProgram* getGLProgram(const std::string& key);
    // Stores the program (retained) under the key, releasing another one stored there. A
    // null program empties the key; the shared cache then builds no built-in there until
    // a reload.
    void addGLProgram(GLProgram* program, const std::string& key);

    // Builds and stores every built-in program whose key is not stored yet. A program
    // that fails to build is logged and not stored; false when any failed.
    bool loadDefaultGLPrograms();
    // Builds the built-in program of the kind into the given object (initialised,
    // linked, uniforms found). False, logged, when it does not compile or link, and
    // for a kind outside 0 .. 17.
    bool loadDefaultGLProgram(GLProgram* program, int kind);
    // After a lost GL context: rebuilds every stored built-in program in place, so
    // program states and nodes holding them stay valid. The shared cache leaves those
    // never asked for to their first use; another cache builds them too. False when any
    // failed.
    bool reloadDefaultGLPrograms();

    // Key of a built-in kind; null outside 0 .. 17.
    static const char* keyForKind(int kind);

private:
    // The kind whose key this is; -1 for a key of no built-in program.
    static int kindOfKey(const std::string& key);
    // Builds a built-in program and stores it under its key; null when it failed.
    GLProgram* buildBuiltin(int kind);

    std::unordered_map<std::string, GLProgram*> _programs;
    // Only the shared cache builds on demand: a cache made by a script starts empty.
    bool _buildsOnDemand = false;
    // Kinds not to build on demand: they failed before, or a caller emptied their key.
    std::bitset<kBuiltinProgramCount> _withheld;
};

} // namespace tesmo
