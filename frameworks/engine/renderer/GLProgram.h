#pragma once

#include "core/Ref.h"
#include "core/math/Mat4.h"

#include <GLES2/gl2.h>

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tesmo
{

// An active vertex attribute of a linked program.
struct VertexAttrib
{
    GLuint index = 0;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

// An active uniform of a linked program; arrays are named without their "[0]".
struct Uniform
{
    GLint location = -1;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

// One linked OpenGL ES 2.0 shader program. Every shader is compiled behind a
// precision line and a header declaring the engine's built-in uniforms; the
// predefined attributes are bound to fixed indices before linking. Uniform values go
// through a per-program cache, so sending a value the program already holds costs
// no GL call. Main thread only, with the GL context current.
class GLProgram : public Ref
{
public:
    // Fixed indices of the predefined attributes; every vertex layout uses them.
    enum
    {
        VERTEX_ATTRIB_POSITION = 0,
        VERTEX_ATTRIB_COLOR = 1,
        VERTEX_ATTRIB_TEX_COORD = 2,
        VERTEX_ATTRIB_NORMAL = 3,
        VERTEX_ATTRIB_BLEND_WEIGHT = 4,
        VERTEX_ATTRIB_BLEND_INDEX = 5,
        VERTEX_ATTRIB_MAX = 6,
    };

    // Slots of the built-in uniforms in the location table.
    enum
    {
        UNIFORM_P_MATRIX = 0,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    // Keys of the built-in programs (see GLProgramCache).
    static const char* SHADER_NAME_POSITION_TEXTURE_COLOR;
    static const char* SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST;
    static const char* SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV;
    static const char* SHADER_NAME_POSITION_COLOR;
    static const char* SHADER_NAME_POSITION_COLOR_NO_MVP;
    static const char* SHADER_NAME_POSITION_TEXTURE;
    static const char* SHADER_NAME_POSITION_TEXTURE_U_COLOR;
    static const char* SHADER_NAME_POSITION_TEXTURE_A8_COLOR;
    static const char* SHADER_NAME_POSITION_U_COLOR;
    static const char* SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR;
    static const char* SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
    static const char* SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
    static const char* SHADER_NAME_LABEL_NORMAL;
    static const char* SHADER_NAME_LABEL_OUTLINE;
    static const char* SHADER_3D_POSITION;
    static const char* SHADER_3D_POSITION_TEXTURE;
    static const char* SHADER_3D_SKINPOSITION_TEXTURE;

    // Built-in uniform names.
    static const char* UNIFORM_NAME_P_MATRIX;
    static const char* UNIFORM_NAME_MV_MATRIX;
    static const char* UNIFORM_NAME_MVP_MATRIX;
    static const char* UNIFORM_NAME_TIME;
    static const char* UNIFORM_NAME_SIN_TIME;
    static const char* UNIFORM_NAME_COS_TIME;
    static const char* UNIFORM_NAME_RANDOM01;
    static const char* UNIFORM_NAME_SAMPLER0;
    static const char* UNIFORM_NAME_SAMPLER1;
    static const char* UNIFORM_NAME_SAMPLER2;
    static const char* UNIFORM_NAME_SAMPLER3;
    // The alpha-test fragment shader's threshold; set by location.
    static const char* UNIFORM_NAME_ALPHA_TEST_VALUE;

    // Attribute names.
    static const char* ATTRIBUTE_NAME_POSITION;
    static const char* ATTRIBUTE_NAME_COLOR;
    static const char* ATTRIBUTE_NAME_TEX_COORD;
    static const char* ATTRIBUTE_NAME_NORMAL;
    static const char* ATTRIBUTE_NAME_BLEND_WEIGHT;
    static const char* ATTRIBUTE_NAME_BLEND_INDEX;

    // Compiled, linked and ready, autoreleased; null (with the GL info log logged)
    // when a shader does not compile or the program does not link.
    static GLProgram* createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray);
    static GLProgram* createWithFilenames(const std::string& vShaderFilename,
                                          const std::string& fShaderFilename);

    GLProgram();
    ~GLProgram() override;

    // Creates the GL program and compiles the given stages (a null source leaves its
    // stage out). False, with the shader's info log logged, when a shader does not
    // compile.
    bool initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray);
    // Resolves both names through FileUtils, reads the files, then initWithByteArrays;
    // false when a file cannot be read or is empty.
    bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename);

    // Binds the predefined attributes, links, and records the active attributes and the
    // user uniforms. False, with the program's info log logged, when linking fails.
    bool link();
    // Finds the built-in uniforms and points the samplers at texture units 0 to 3.
    void updateUniforms();
    // Forgets the GL objects without deleting them (they died with a lost context) so
    // that the same object can be built again; the uniform value cache is emptied.
    void reset();

    void use();
    // Empties the uniform value cache of the live program of that GL name, if any: raw GL (a
    // script's) set its uniforms behind the cache, which would otherwise skip setting them back.
    // True when the name is such a program's.
    static bool forgetUniformValuesOf(GLuint programName);
    // Points the samplers of the live program of that GL name, if any, at texture units 0 to 3
    // again (making it the current program): they are set at link time only, so a value raw GL
    // wrote into one would stay.
    static void pointSamplersOf(GLuint programName);

    // The program's records, or null; valid until the next link that drops the name.
    Uniform* getUniform(const std::string& name);
    VertexAttrib* getVertexAttrib(const std::string& name);
    const std::unordered_map<std::string, Uniform>& getUserUniforms() const { return _userUniforms; }
    const std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() const { return _vertexAttribs; }

    // Asked of GL.
    GLint getUniformLocation(const std::string& name) const;
    GLint getAttribLocation(const std::string& name) const;
    // Takes effect at the next link.
    void bindAttribLocation(const std::string& attributeName, GLuint index);

    // Location of a built-in uniform (UNIFORM_ slot); -1 when the program lacks it.
    GLint getBuiltinUniformLocation(int slot) const;

    std::string getVertexShaderLog() const;
    std::string getFragmentShaderLog() const;
    std::string getProgramLog() const;

    virtual std::string getDescription() const;

    // The GL program name.
    GLuint getProgram() const { return _program; }
    // Goes up by one with every successful link; program states re-read their records
    // when it changes.
    unsigned int getLinkGeneration() const { return _linkGeneration; }

    // Uniform senders: each sends only when the location holds another value.
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith2iv(GLint location, const GLint* ints, unsigned int numberOfArrays);
    void setUniformLocationWith3iv(GLint location, const GLint* ints, unsigned int numberOfArrays);
    void setUniformLocationWith4iv(GLint location, const GLint* ints, unsigned int numberOfArrays);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWithMatrix2fv(GLint location, const GLfloat* matrixArray,
                                         unsigned int numberOfMatrices);
    void setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrixArray,
                                         unsigned int numberOfMatrices);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray,
                                         unsigned int numberOfMatrices);

    // Sends the built-in matrices, time and random values the program uses, with the
    // Director's current model-view matrix or the given one.
    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const Mat4& modelView);

private:
    bool compileShader(GLuint* shader, GLenum type, const GLchar* source);
    // Names a shader that does not compile once: a file until it changes (MissingFileLog), a
    // text by its hash.
    void nameCompileFailure(GLenum type, const std::string& text, const std::string& compilerLog) const;
    bool compileAndAttach(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray);
    // The text the driver compiles: the platform's precision prologue, the stage's precision and the
    // built-in uniforms, then the source.
    static std::string fullSource(GLenum type, const GLchar* source);
    // Whether the program loaded from the binary cache has every attribute where it is bound now.
    bool binaryKeepsBindings() const;
    void bindPredefinedVertexAttribs();
    void pointSamplers();
    void parseVertexAttribs();
    void parseUniforms();
    void deleteShaders();
    // True when the value differs from the one last sent to the location (and records it).
    bool updateUniformLocation(GLint location, const void* data, size_t bytes);

    GLuint _program = 0;
    GLuint _vertShader = 0;
    GLuint _fragShader = 0;
    std::array<GLint, UNIFORM_MAX> _builtInUniforms{};
    std::unordered_map<GLint, std::vector<uint8_t>> _uniformValueCache;
    struct Flags
    {
        bool usesTime = false;
        bool usesMVP = false;
        bool usesMV = false;
        bool usesP = false;
        bool usesRandom = false;
    } _flags;
    std::unordered_map<std::string, Uniform> _userUniforms;
    std::unordered_map<std::string, VertexAttrib> _vertexAttribs;
    unsigned int _linkGeneration = 0;
    // The attribute bindings asked for since the texts were set.
    std::vector<std::pair<std::string, GLuint>> _boundAttribs;
    // The program's file in the binary cache (empty when off), and the texts of a program loaded
    // from it, kept for a later link that binds an attribute elsewhere.
    std::string _binaryKey;
    std::pair<std::string, std::string> _binarySources;
    // The files the shader texts being compiled came from; empty for texts a game gave.
    std::pair<std::string, std::string> _sourceFiles;
};

} // namespace tesmo
