/*
 * Builds GL programs from shader texts or files, reuses saved program binaries where it can, and
 * sets uniforms while skipping values that have not changed. The create functions run init, link
 * and updateUniforms in that order; a caller that runs the steps itself must keep it and place its
 * attribute bindings between init and link. Linking records the attributes and the shader's own
 * uniforms, updateUniforms finds the engine's, and setUniformsForBuiltins fills those from the
 * Director before a draw. A shared map from GL names to live programs lets raw GL code clear a
 * program's remembered uniform values.
 */
#include "renderer/GLProgram.h"

#include "core/Director.h"
#include "core/Log.h"
#include "platform/FileUtils.h"
#include "platform/MissingFileLog.h"
#include "platform/linux/ShaderPrecision.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLStateCache.h"
#include "renderer/ProgramBinaryCache.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace tesmo
{

namespace
{

const FileReader kShaderFileReader("GLProgram");

} // namespace

const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV =
    "ShaderPositionTextureColorAlphaTest_NoMV";
const char* GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
const char* GLProgram::SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
const char* GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";
const char* GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
const char* GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
const char* GLProgram::SHADER_NAME_LABEL_NORMAL = "ShaderLabelNormal";
const char* GLProgram::SHADER_NAME_LABEL_OUTLINE = "ShaderLabelOutline";
const char* GLProgram::SHADER_3D_POSITION = "Shader3DPosition";
const char* GLProgram::SHADER_3D_POSITION_TEXTURE = "Shader3DPositionTexture";
const char* GLProgram::SHADER_3D_SKINPOSITION_TEXTURE = "Shader3DSkinPositionTexture";

const char* GLProgram::UNIFORM_NAME_P_MATRIX = "CC_PMatrix";
const char* GLProgram::UNIFORM_NAME_MV_MATRIX = "CC_MVMatrix";
const char* GLProgram::UNIFORM_NAME_MVP_MATRIX = "CC_MVPMatrix";
const char* GLProgram::UNIFORM_NAME_TIME = "CC_Time";
const char* GLProgram::UNIFORM_NAME_SIN_TIME = "CC_SinTime";
const char* GLProgram::UNIFORM_NAME_COS_TIME = "CC_CosTime";
const char* GLProgram::UNIFORM_NAME_RANDOM01 = "CC_Random01";
const char* GLProgram::UNIFORM_NAME_SAMPLER0 = "CC_Texture0";
const char* GLProgram::UNIFORM_NAME_SAMPLER1 = "CC_Texture1";
const char* GLProgram::UNIFORM_NAME_SAMPLER2 = "CC_Texture2";
const char* GLProgram::UNIFORM_NAME_SAMPLER3 = "CC_Texture3";
// Not in kBuiltinUniformHeader, so a shader that uses it must declare it itself; its CC_ prefix
// also keeps it out of the user uniforms that parseUniforms records.
const char* GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE = "CC_alpha_value";

const char* GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";
// Unlike position, colour, texture coordinate and normal, the two blend attributes get no fixed
// index in link; GL chooses one unless bindAttribLocation was called.
const char* GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT = "a_blendWeight";
const char* GLProgram::ATTRIBUTE_NAME_BLEND_INDEX = "a_blendIndex";

namespace
{

constexpr const char* kVertexPrecision = "precision highp float;\n";
// GLSL ES gives fragment shaders no default float precision, so without this line a shader that
// does not declare its own would not compile.
constexpr const char* kFragmentPrecision = "precision mediump float;\n";

// Put ahead of each shader text, so shaders use these uniforms without declaring them. Those a
// program leaves unused have no location after linking, which updateUniforms stores as -1.
constexpr const char* kBuiltinUniformHeader = "uniform mat4 CC_PMatrix;\n"
                                              "uniform mat4 CC_MVMatrix;\n"
                                              "uniform mat4 CC_MVPMatrix;\n"
                                              "uniform vec4 CC_Time;\n"
                                              "uniform vec4 CC_SinTime;\n"
                                              "uniform vec4 CC_CosTime;\n"
                                              "uniform vec4 CC_Random01;\n"
                                              "uniform sampler2D CC_Texture0;\n"
                                              "uniform sampler2D CC_Texture1;\n"
                                              "uniform sampler2D CC_Texture2;\n"
                                              "uniform sampler2D CC_Texture3;\n"
                                              "//CC INCLUDES END\n\n";

// The position in this list is the slot number: updateUniforms stores the location of entry n in
// slot n, so the order must match the UNIFORM_ constants.
constexpr const char* kBuiltinUniformNames[GLProgram::UNIFORM_MAX] = {
    "CC_PMatrix",  "CC_MVMatrix", "CC_MVPMatrix", "CC_Time",     "CC_SinTime",  "CC_CosTime",
    "CC_Random01", "CC_Texture0", "CC_Texture1",  "CC_Texture2", "CC_Texture3",
};

constexpr int kSamplerCount = 4;

// rand() spans 0 .. 2^31 - 1 here; scaled into [0, 1).
float randomUnitFloat()
{
    return static_cast<float>(std::rand()) * (1.0f / 2147483648.0f);
}

using GetObjectIntegerFunction = void (*)(GLuint, GLenum, GLint*);
using GetObjectLogFunction = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

// Serves shaders and programs alike, since the caller passes the matching pair of GL getters.
// Returns an empty text for object 0 or when there is no log.
std::string logForOpenGLObject(GLuint object, GetObjectIntegerFunction getInteger,
                               GetObjectLogFunction getLog)
{
    if (object == 0)
        return std::string();
    GLint length = 0;
    getInteger(object, GL_INFO_LOG_LENGTH, &length);
    if (length < 1)
        return std::string();
    std::string text(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    getLog(object, length, &written, text.data());
    // GL's length counts the closing null but written does not: a length of 20 gives a text of 19
    // characters.
    text.resize(static_cast<size_t>(written > 0 ? written : 0));
    return text;
}

// Shader texts that did not compile, by hash: a game building the same broken shader again and
// again reads its compiler's lines once; another text is named again.
bool isFirstFailureOf(const std::string& text)
{
    static std::unordered_set<std::size_t> failed;
    return failed.insert(std::hash<std::string>{}(text)).second;
}

// The compiler's report as one line, its lines joined by "; ".
std::string joinedLines(const std::string& report)
{
    std::string joined;
    std::size_t start = 0;
    while (start < report.size())
    {
        std::size_t end = report.find('\n', start);
        if (end == std::string::npos)
            end = report.size();
        if (end > start)
            joined += (joined.empty() ? "" : "; ") + report.substr(start, end - start);
        start = end + 1;
    }
    return joined;
}

const char* stageName(GLenum type)
{
    return type == GL_VERTEX_SHADER ? "vertex" : "fragment";
}

// GL takes counts as GLsizei; larger counts would wrap to negative ones.
bool fitsGLCount(unsigned int count)
{
    return count <= static_cast<unsigned int>(INT_MAX);
}

// The shader's text through the engine's file resolution; false when there is none.
bool readShaderFile(const std::string& filename, std::string* text)
{
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr)
        return false;
    *text = files->getStringFromFile(files->fullPathForFilename(filename));
    return !text->empty();
}

// The live programs by their GL names, for raw GL that sets a program's uniforms behind its cache.
std::unordered_map<GLuint, GLProgram*>& programsByName()
{
    // Built on first use. The pointers own nothing, so a program must take itself out before it is
    // destroyed or its GL name is given up.
    static std::unordered_map<GLuint, GLProgram*> programs;
    return programs;
}

} // namespace

// Runs init, link and updateUniforms, and returns null if either of the first two fails. The
// result is autoreleased, so a caller that keeps it must retain it.
GLProgram* GLProgram::createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray)
{
    auto* program = new GLProgram();
    if (!program->initWithByteArrays(vShaderByteArray, fShaderByteArray) || !program->link())
    {
        // Not yet autoreleased and held by nobody else, so it is deleted outright; the destructor
        // frees whatever GL objects were made.
        delete program;
        return nullptr;
    }
    program->updateUniforms();
    program->autorelease();
    return program;
}

GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename,
                                          const std::string& fShaderFilename)
{
    auto* program = new GLProgram();
    if (!program->initWithFilenames(vShaderFilename, fShaderFilename) || !program->link())
    {
        delete program;
        return nullptr;
    }
    program->updateUniforms();
    program->autorelease();
    return program;
}

GLProgram::GLProgram()
{
    _builtInUniforms.fill(-1);
}

GLProgram::~GLProgram()
{
    deleteShaders();
    if (_program != 0)
    {
        // GL may hand the name out again once it is deleted, so the entry must not outlive it.
        programsByName().erase(_program);
        GL::deleteProgram(_program);
    }
}

// For code that sets uniforms with raw GL calls: an emptied cache makes the next set of each
// uniform upload again instead of being skipped as unchanged. False when no live program has the
// name.
bool GLProgram::forgetUniformValuesOf(GLuint programName)
{
    const auto found = programsByName().find(programName);
    if (found == programsByName().end())
        return false;
    found->second->_uniformValueCache.clear();
    return true;
}

// Leaves the program current, because pointSamplers calls use(). An unknown name does nothing.
void GLProgram::pointSamplersOf(GLuint programName)
{
    const auto found = programsByName().find(programName);
    if (found != programsByName().end())
        found->second->pointSamplers();
}

// Makes a new program object and either loads a saved binary into it or compiles the texts; link
// must follow in both cases. A null source skips its stage and the binary cache as well.
bool GLProgram::initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray)
{
    // Building again over live objects must not leak them.
    deleteShaders();
    if (_program != 0)
    {
        programsByName().erase(_program);
        GL::deleteProgram(_program);
    }

    _program = glCreateProgram();
    if (_program == 0)
    {
        log("GLProgram: the GL program could not be created");
        return false;
    }
    programsByName()[_program] = this;
    // The new program starts with its own uniform values at locations that may equal old ones, so
    // remembered values would wrongly suppress uploads.
    _uniformValueCache.clear();
    _boundAttribs.clear();
    _binarySources = {};
    _binaryKey.clear();
    if (vShaderByteArray != nullptr && fShaderByteArray != nullptr)
    {
        // The key is made from the full texts, not just the caller's, so a change in the lines put
        // ahead of them counts too.
        _binaryKey = ProgramBinaryCache::keyFor(fullSource(GL_VERTEX_SHADER, vShaderByteArray).c_str(),
                                                fullSource(GL_FRAGMENT_SHADER, fShaderByteArray).c_str());
        if (ProgramBinaryCache::load(_program, _binaryKey))
        {
            // Kept for a link that finds the saved program's attribute locations differ.
            _binarySources = {vShaderByteArray, fShaderByteArray};
            return true;
        }
    }
    return compileAndAttach(vShaderByteArray, fShaderByteArray);
}

// Both stages compile before either is attached. On failure the shader objects stay for their logs
// until deleteShaders runs.
bool GLProgram::compileAndAttach(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray)
{
    if (vShaderByteArray != nullptr && !compileShader(&_vertShader, GL_VERTEX_SHADER, vShaderByteArray))
        return false;
    if (fShaderByteArray != nullptr && !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fShaderByteArray))
        return false;
    if (_vertShader != 0)
        glAttachShader(_program, _vertShader);
    if (_fragShader != 0)
        glAttachShader(_program, _fragShader);
    return true;
}

// The engine's lines come first, so a source text cannot begin with a #version line of its own:
// GLSL wants that ahead of everything else.
std::string GLProgram::fullSource(GLenum type, const GLchar* source)
{
    std::string text = platform::kShaderPrecisionPrologue;
    text += type == GL_VERTEX_SHADER ? kVertexPrecision : kFragmentPrecision;
    text += kBuiltinUniformHeader;
    text += source;
    return text;
}

// A loaded binary has its attribute locations fixed, as glBindAttribLocation counts only at the
// next link. So this asks GL where each attribute really sits and compares that with the wanted
// index.
bool GLProgram::binaryKeepsBindings() const
{
    static const std::pair<const char*, GLuint> kPredefined[] = {
        {ATTRIBUTE_NAME_POSITION, VERTEX_ATTRIB_POSITION},
        {ATTRIBUTE_NAME_COLOR, VERTEX_ATTRIB_COLOR},
        {ATTRIBUTE_NAME_TEX_COORD, VERTEX_ATTRIB_TEX_COORD},
        {ATTRIBUTE_NAME_NORMAL, VERTEX_ATTRIB_NORMAL},
    };
    auto keeps = [this](const char* name, GLuint index)
    {
        const GLint location = glGetAttribLocation(_program, name);
        // -1 means the program does not use the attribute, so there is nothing to conflict.
        return location == -1 || static_cast<GLuint>(location) == index;
    };
    for (const auto& [name, index] : kPredefined)
        if (!keeps(name, index))
            return false;
    for (const auto& [name, index] : _boundAttribs)
        if (!keeps(name.c_str(), index))
            return false;
    return true;
}

bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename)
{
    std::string vertexSource;
    std::string fragmentSource;
    for (const auto& [path, text] :
         {std::pair{&vShaderFilename, &vertexSource}, {&fShaderFilename, &fragmentSource}})
    {
        if (MissingFileLog::refusedAsItIs(*path, kShaderFileReader))
            return false;
        if (!readShaderFile(*path, text))
        {
            // If the file is not missing, it exists but gave no text, and is refused with that
            // reason.
            if (!MissingFileLog::reportIfMissing(*path, kShaderFileReader.name()))
                MissingFileLog::reportRefused(*path, kShaderFileReader, "it is empty or cannot be read");
            return false;
        }
    }
    // Set only while building, so that a compile failure can name the file; a later build from
    // byte arrays must not report these names.
    _sourceFiles = {vShaderFilename, fShaderFilename};
    const bool built = initWithByteArrays(vertexSource.c_str(), fragmentSource.c_str());
    _sourceFiles = {};
    return built;
}

// Stores the new shader in *shader even when compiling fails, so the caller must look at the
// result, not at the handle.
bool GLProgram::compileShader(GLuint* shader, GLenum type, const GLchar* source)
{
    if (source == nullptr)
        return false;
    *shader = glCreateShader(type);
    if (*shader == 0)
    {
        log("GLProgram: the GL %s shader could not be created", stageName(type));
        return false;
    }
    const std::string text = fullSource(type, source);
    const GLchar* sources[] = {text.c_str()};
    glShaderSource(*shader, 1, sources, nullptr);
    glCompileShader(*shader);

    GLint status = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return true;
    // The shader stays so that its log can still be asked for; the destructor deletes it.
    nameCompileFailure(type, text, logForOpenGLObject(*shader, glGetShaderiv, glGetShaderInfoLog));
    return false;
}

// A shader from a file is reported under the file's name, with the log on one line. One from a
// byte array has no name, so its text decides whether the failure is logged, once for equal texts.
void GLProgram::nameCompileFailure(GLenum type, const std::string& text, const std::string& compilerLog) const
{
    const std::string& file = type == GL_VERTEX_SHADER ? _sourceFiles.first : _sourceFiles.second;
    if (!file.empty())
    {
        // Refused as it is: the next ask for the file does not compile it again.
        MissingFileLog::reportRefused(file, kShaderFileReader,
                                      std::string("the ") + stageName(type) +
                                          " shader does not compile: " + joinedLines(compilerLog));
    }
    else if (isFirstFailureOf(text))
    {
        log("GLProgram: the %s shader does not compile:", stageName(type));
        logEachLine(compilerLog);
    }
}

// Needs a successful init. Binds attributes, links or accepts the loaded binary, then records the
// active attributes and uniforms. updateUniforms must follow, since locations are known only after
// linking.
bool GLProgram::link()
{
    // Program states re-read their records whenever the program was linked again.
    ++_linkGeneration;
    // Pointers that getUniform and getVertexAttrib gave out before are invalid from here on.
    _vertexAttribs.clear();
    _userUniforms.clear();
    if (_program == 0)
    {
        log("GLProgram: cannot link a program that was not initialised");
        return false;
    }

    // Runs after the caller's own bindAttribLocation calls, so for the four predefined names the
    // fixed indexes win.
    bindPredefinedVertexAttribs();
    const bool fromBinary = !_binarySources.first.empty() && binaryKeepsBindings();
    if (!fromBinary && !_binarySources.first.empty())
    {
        // The saved program placed an attribute elsewhere than asked now: built from its texts.
        const auto sources = std::move(_binarySources);
        // Emptied explicitly, as a moved-from string has no promised content; otherwise a second
        // link could take this branch again.
        _binarySources = {};
        if (!compileAndAttach(sources.first.c_str(), sources.second.c_str()))
            return false;
    }
    // A loaded binary is already linked; linking again would need shaders that were never
    // attached.
    if (!fromBinary)
        glLinkProgram(_program);
    // GL keeps an attached shader until its program lets go of it, so the program can still be
    // linked again. The handles become 0, and the shader logs read empty from now on.
    deleteShaders();

    GLint status = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE)
    {
        log("GLProgram: program %u does not link:", _program);
        logEachLine(getProgramLog());
        return false;
    }
    if (!fromBinary)
        ProgramBinaryCache::save(_program, _binaryKey);
    parseVertexAttribs();
    parseUniforms();
    return true;
}

void GLProgram::bindPredefinedVertexAttribs()
{
    static const std::pair<const char*, GLuint> kPredefined[] = {
        {ATTRIBUTE_NAME_POSITION, VERTEX_ATTRIB_POSITION},
        {ATTRIBUTE_NAME_COLOR, VERTEX_ATTRIB_COLOR},
        {ATTRIBUTE_NAME_TEX_COORD, VERTEX_ATTRIB_TEX_COORD},
        {ATTRIBUTE_NAME_NORMAL, VERTEX_ATTRIB_NORMAL},
    };
    for (const auto& [name, index] : kPredefined)
        glBindAttribLocation(_program, index, name);
}

void GLProgram::parseVertexAttribs()
{
    GLint activeAttributes = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTES, &activeAttributes);
    if (activeAttributes <= 0)
        return;
    GLint maxLength = 0;
    glGetProgramiv(_program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &maxLength);
    if (maxLength <= 0)
        return;

    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1, '\0');
    for (GLint i = 0; i < activeAttributes; ++i)
    {
        VertexAttrib attribute;
        GLsizei length = 0;
        glGetActiveAttrib(_program, static_cast<GLuint>(i), maxLength, &length, &attribute.size,
                          &attribute.type, name.data());
        name[static_cast<size_t>(length >= 0 && length <= maxLength ? length : 0)] = '\0';
        attribute.name = name.data();
        // The location, not i: the order in which GL lists attributes says nothing about where
        // they are bound.
        attribute.index = static_cast<GLuint>(glGetAttribLocation(_program, name.data()));
        _vertexAttribs[attribute.name] = attribute;
    }
}

void GLProgram::parseUniforms()
{
    GLint activeUniforms = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORMS, &activeUniforms);
    if (activeUniforms <= 0)
        return;
    GLint maxLength = 0;
    glGetProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    if (maxLength <= 0)
        return;

    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1, '\0');
    for (GLint i = 0; i < activeUniforms; ++i)
    {
        Uniform uniform;
        GLsizei length = 0;
        glGetActiveUniform(_program, static_cast<GLuint>(i), maxLength, &length, &uniform.size, &uniform.type,
                           name.data());
        name[static_cast<size_t>(length >= 0 && length <= maxLength ? length : 0)] = '\0';
        std::string uniformName = name.data();
        if (uniformName.compare(0, 3, "CC_") == 0)
            continue;
        // An array is reported as its first element, "name[0]".
        if (uniform.size > 1 && maxLength > 3)
        {
            // The last bracket is the one to cut: u_lights[0] of size 4 is kept as u_lights, and
            // u_a[1].b[0] as u_a[1].b. A uniform of size 1 keeps its reported name.
            const size_t bracket = uniformName.rfind('[');
            if (bracket != std::string::npos)
                uniformName.erase(bracket);
        }
        uniform.name = uniformName;
        uniform.location = glGetUniformLocation(_program, uniformName.c_str());
        _userUniforms[uniformName] = uniform;
    }
}

void GLProgram::deleteShaders()
{
    if (_vertShader != 0)
        glDeleteShader(_vertShader);
    if (_fragShader != 0)
        glDeleteShader(_fragShader);
    // Zeroed so that a second call, as from the destructor after link, deletes nothing twice.
    _vertShader = 0;
    _fragShader = 0;
}

// Looks up the engine's uniforms after a link and notes which groups are in use, so
// setUniformsForBuiltins can skip work for the rest.
void GLProgram::updateUniforms()
{
    for (int slot = 0; slot < UNIFORM_MAX; ++slot)
        _builtInUniforms[static_cast<size_t>(slot)] =
            _program != 0 ? glGetUniformLocation(_program, kBuiltinUniformNames[slot]) : -1;

    auto found = [this](int slot) { return _builtInUniforms[static_cast<size_t>(slot)] != -1; };
    _flags.usesP = found(UNIFORM_P_MATRIX);
    _flags.usesMV = found(UNIFORM_MV_MATRIX);
    _flags.usesMVP = found(UNIFORM_MVP_MATRIX);
    // One flag for three uniforms: a missing one has location -1, which updateUniformLocation
    // turns away.
    _flags.usesTime = found(UNIFORM_TIME) || found(UNIFORM_SIN_TIME) || found(UNIFORM_COS_TIME);
    _flags.usesRandom = found(UNIFORM_RANDOM01);

    pointSamplers();
}

// Gives CC_Texture0 to CC_Texture3 the texture units 0 to 3; without this, GL leaves every sampler
// at unit 0. use() comes first because a uniform call reaches only the current program.
void GLProgram::pointSamplers()
{
    use();
    for (int sampler = 0; sampler < kSamplerCount; ++sampler)
    {
        const GLint location = _builtInUniforms[static_cast<size_t>(UNIFORM_SAMPLER0 + sampler)];
        if (location != -1)
            setUniformLocationWith1i(location, sampler);
    }
}

// Forgets the GL names without deleting them, for when they have gone with their context; on a
// living context the objects would be left behind. Init and link must run again before the program
// is used.
void GLProgram::reset()
{
    programsByName().erase(_program);
    _program = 0;
    _vertShader = 0;
    _fragShader = 0;
    // Unknown rather than 0: location 0 is a real uniform of a rebuilt program.
    _builtInUniforms.fill(-1);
    _flags = Flags{};
    _uniformValueCache.clear();
}

void GLProgram::use()
{
    GL::useProgram(_program);
}

// The pointer goes into the map and holds until the next link. Null for unknown names and for
// those starting with CC_.
Uniform* GLProgram::getUniform(const std::string& name)
{
    const auto found = _userUniforms.find(name);
    return found != _userUniforms.end() ? &found->second : nullptr;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name)
{
    const auto found = _vertexAttribs.find(name);
    return found != _vertexAttribs.end() ? &found->second : nullptr;
}

GLint GLProgram::getUniformLocation(const std::string& name) const
{
    return _program != 0 ? glGetUniformLocation(_program, name.c_str()) : -1;
}

GLint GLProgram::getAttribLocation(const std::string& name) const
{
    return _program != 0 ? glGetAttribLocation(_program, name.c_str()) : -1;
}

// Call between init and link: init empties the list, and GL applies a binding only when linking.
// The list lets binaryKeepsBindings check a loaded binary against it.
void GLProgram::bindAttribLocation(const std::string& attributeName, GLuint index)
{
    if (_program == 0)
        return;
    glBindAttribLocation(_program, index, attributeName.c_str());
    _boundAttribs.emplace_back(attributeName, index);
}

GLint GLProgram::getBuiltinUniformLocation(int slot) const
{
    return slot >= 0 && slot < UNIFORM_MAX ? _builtInUniforms[static_cast<size_t>(slot)] : -1;
}

std::string GLProgram::getVertexShaderLog() const
{
    return logForOpenGLObject(_vertShader, glGetShaderiv, glGetShaderInfoLog);
}

std::string GLProgram::getFragmentShaderLog() const
{
    return logForOpenGLObject(_fragShader, glGetShaderiv, glGetShaderInfoLog);
}

std::string GLProgram::getProgramLog() const
{
    return logForOpenGLObject(_program, glGetProgramiv, glGetProgramInfoLog);
}

std::string GLProgram::getDescription() const
{
    char text[128];
    std::snprintf(text, sizeof(text),
                  "<GLProgram = %08zX | Program = %u, VertexShader = %u, FragmentShader = %u>",
                  reinterpret_cast<size_t>(this), _program, _vertShader, _fragShader);
    return text;
}

// True when the caller must upload. Remembers the last bytes set at each location, so setting the
// same colour twice reaches GL once. The value is recorded before the upload, so this program must
// be current by then, or the cache would claim a value GL never received.
bool GLProgram::updateUniformLocation(GLint location, const void* data, size_t bytes)
{
    if (location < 0 || data == nullptr || bytes == 0)
        return false;
    const auto* newBytes = static_cast<const uint8_t*>(data);
    auto [entry, added] = _uniformValueCache.try_emplace(location);
    std::vector<uint8_t>& stored = entry->second;
    // Compared as bytes, so 0.0 and -0.0 differ, which costs only an extra upload.
    if (!added && stored.size() == bytes && std::memcmp(stored.data(), newBytes, bytes) == 0)
        return false;
    stored.assign(newBytes, newBytes + bytes);
    return true;
}

void GLProgram::setUniformLocationWith1i(GLint location, GLint i1)
{
    if (updateUniformLocation(location, &i1, sizeof(i1)))
        glCalls.uniform1i(location, i1);
}

void GLProgram::setUniformLocationWith2iv(GLint location, const GLint* ints, unsigned int numberOfArrays)
{
    // numberOfArrays counts vectors, so 3 of them are 6 ints or 24 bytes. The limit comes first,
    // or a refused value would be recorded as set. A count of 0 is 0 bytes and is not sent.
    if (fitsGLCount(numberOfArrays) &&
        updateUniformLocation(location, ints, sizeof(GLint) * 2 * numberOfArrays))
        glCalls.uniform2iv(location, static_cast<GLsizei>(numberOfArrays), ints);
}

void GLProgram::setUniformLocationWith3iv(GLint location, const GLint* ints, unsigned int numberOfArrays)
{
    if (fitsGLCount(numberOfArrays) &&
        updateUniformLocation(location, ints, sizeof(GLint) * 3 * numberOfArrays))
        glCalls.uniform3iv(location, static_cast<GLsizei>(numberOfArrays), ints);
}

void GLProgram::setUniformLocationWith4iv(GLint location, const GLint* ints, unsigned int numberOfArrays)
{
    if (fitsGLCount(numberOfArrays) &&
        updateUniformLocation(location, ints, sizeof(GLint) * 4 * numberOfArrays))
        glCalls.uniform4iv(location, static_cast<GLsizei>(numberOfArrays), ints);
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1)
{
    if (updateUniformLocation(location, &f1, sizeof(f1)))
        glCalls.uniform1f(location, f1);
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2)
{
    const GLfloat floats[2] = {f1, f2};
    if (updateUniformLocation(location, floats, sizeof(floats)))
        glCalls.uniform2f(location, f1, f2);
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3)
{
    const GLfloat floats[3] = {f1, f2, f3};
    if (updateUniformLocation(location, floats, sizeof(floats)))
        glCalls.uniform3f(location, f1, f2, f3);
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4)
{
    const GLfloat floats[4] = {f1, f2, f3, f4};
    if (updateUniformLocation(location, floats, sizeof(floats)))
        glCalls.uniform4f(location, f1, f2, f3, f4);
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays)
{
    if (fitsGLCount(numberOfArrays) &&
        updateUniformLocation(location, floats, sizeof(GLfloat) * 4 * numberOfArrays))
        glCalls.uniform4fv(location, static_cast<GLsizei>(numberOfArrays), floats);
}

void GLProgram::setUniformLocationWithMatrix2fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices)
{
    if (fitsGLCount(numberOfMatrices) &&
        updateUniformLocation(location, matrixArray, sizeof(GLfloat) * 4 * numberOfMatrices))
        glCalls.uniformMatrix2fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
}

void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices)
{
    if (fitsGLCount(numberOfMatrices) &&
        updateUniformLocation(location, matrixArray, sizeof(GLfloat) * 9 * numberOfMatrices))
        glCalls.uniformMatrix3fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices)
{
    // Sixteen floats a matrix, so one is 64 bytes to compare; an unchanged matrix costs that
    // comparison and no GL call.
    if (fitsGLCount(numberOfMatrices) &&
        updateUniformLocation(location, matrixArray, sizeof(GLfloat) * 16 * numberOfMatrices))
        glCalls.uniformMatrix4fv(location, static_cast<GLsizei>(numberOfMatrices), GL_FALSE, matrixArray);
}

void GLProgram::setUniformsForBuiltins()
{
    setUniformsForBuiltins(Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW));
}

// The program must be current. Values come from the Director at each call, but only those the
// program uses are worked out, and only changed ones are uploaded.
void GLProgram::setUniformsForBuiltins(const Mat4& modelView)
{
    Director* director = Director::getInstance();
    const Mat4 projection = director->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);

    if (_flags.usesP)
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);
    if (_flags.usesMV)
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);
    if (_flags.usesMVP)
    {
        // Column-vector order, so a vertex goes through the model view first and the projection
        // after it.
        const Mat4 modelViewProjection = projection * modelView;
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], modelViewProjection.m, 1);
    }
    if (_flags.usesTime)
    {
        // Counted in frames, not by the clock, and multiplied in double to keep precision for
        // large counts. 600 frames of 1/60 s make 10, so CC_Time is (1, 10, 20, 40).
        const auto time = static_cast<float>(static_cast<double>(director->getTotalFrames()) *
                                             director->getAnimationInterval());
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_TIME], time / 10.0f, time, time * 2.0f,
                                 time * 4.0f);
        // Only the last component is the sine: at time 10 this is (1.25, 2.5, 5, sin 10). The
        // cosine below has the same layout.
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_SIN_TIME], time / 8.0f, time / 4.0f, time / 2.0f,
                                 std::sin(time));
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_COS_TIME], time / 8.0f, time / 4.0f, time / 2.0f,
                                 std::cos(time));
    }
    if (_flags.usesRandom)
    {
        // Drawn one by one so that the order is x, y, z, w.
        const float x = randomUnitFloat();
        const float y = randomUnitFloat();
        const float z = randomUnitFloat();
        const float w = randomUnitFloat();
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_RANDOM01], x, y, z, w);
    }
}

} // namespace tesmo
