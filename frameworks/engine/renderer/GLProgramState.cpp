/*
 * Ties one GL program to the values it is drawn with. init() takes a record for each vertex
 * attribute and user uniform, setters find a record and change it, and apply() sends the lot to
 * GL. Since a relink can move locations, lookups and apply steps first call resolveRecords(),
 * which compares link generations and carries the values over. applyGLProgram() has to come before
 * the other apply steps, because GL uniform calls write to the current program.
 */
#include "renderer/GLProgramState.h"

#include "core/Configuration.h"
#include "core/Log.h"
#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tesmo
{

namespace
{

// Index 2 gives 4. Shifting a 32-bit value by 32 or more is undefined in C++, so such indices give
// 0.
constexpr uint32_t attributeBit(const VertexAttrib& attribute)
{
    // The state cache looks at bits 0 to 15 only; higher indices have no bit.
    return attribute.index < 32 ? (1u << attribute.index) : 0u;
}

} // namespace

GLProgramState* GLProgramState::create(GLProgram* glprogram)
{
    if (glprogram == nullptr)
        return nullptr;
    auto* state = new GLProgramState();
    state->init(glprogram);
    state->autorelease();
    return state;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& glProgramName)
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(glProgramName);
    return program != nullptr ? getOrCreateWithGLProgram(program) : nullptr;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* glprogram)
{
    return GLProgramStateCache::getInstance()->getGLProgramState(glprogram);
}

GLProgramState::GLProgramState() = default;

GLProgramState::~GLProgramState()
{
    if (_glprogram != nullptr)
        _glprogram->release();
}

bool GLProgramState::init(GLProgram* glprogram)
{
    if (glprogram == nullptr)
        return false;
    if (_glprogram != nullptr)
        resetGLProgram();
    glprogram->retain();
    _glprogram = glprogram;
    rebuildRecords();
    ++_generation;
    return true;
}

// The maps must be empty on entry, as in a new state or after resetGLProgram(), because emplace
// does not overwrite. A uniform's value is stored under its location and the location under its
// name, so the name can still find the value after a relink.
void GLProgramState::rebuildRecords()
{
    for (const auto& entry : _glprogram->getVertexAttribs())
        _attributes.emplace(entry.first, VertexAttribValue(_glprogram->getVertexAttrib(entry.first)));
    for (const auto& entry : _glprogram->getUserUniforms())
    {
        Uniform* uniform = _glprogram->getUniform(entry.first);
        _uniforms.emplace(uniform->location, UniformValue(uniform, _glprogram));
        _uniformsByName[entry.first] = uniform->location;
    }
    // Makes the next resolveRecords() run although the link generation matches; that run computes
    // the attribute flags.
    _uniformAttributeValueDirty = true;
    _resolvedLinkGeneration = _glprogram->getLinkGeneration();
}

// Leaves the state without a program or values. Units start again at 1 because the old sampler
// names no longer count.
void GLProgramState::resetGLProgram()
{
    if (_glprogram != nullptr)
        _glprogram->release();
    _glprogram = nullptr;
    _uniforms.clear();
    _uniformsByName.clear();
    _attributes.clear();
    _boundTextureUnits.clear();
    _textureUnitIndex = 1;
    _vertexAttribsFlags = 0;
}

void GLProgramState::setGLProgram(GLProgram* glprogram)
{
    // Taking the same program again keeps all values and units. When null replaces a program, the
    // reset still happens and init() refuses, leaving the state empty.
    if (glprogram == _glprogram)
        return;
    resetGLProgram();
    init(glprogram);
}

// Returns early when nothing changed, as each apply step and lookup calls it. A relink rebuilds
// the maps by name; the dirty flag alone only renews the pointers. Both ways end by recounting the
// enabled attributes.
void GLProgramState::resolveRecords()
{
    if (_glprogram == nullptr)
        return;
    const bool relinked = _glprogram->getLinkGeneration() != _resolvedLinkGeneration;
    if (!_uniformAttributeValueDirty && !relinked)
        return;

    if (relinked)
    {
        // Locations may have moved: carry each value over to its uniform's new location.
        std::unordered_map<GLint, UniformValue> uniforms;
        // New maps are filled beside the old ones because locations can swap. If one uniform moves
        // from 1 to 2 and another from 2 to 1, writing in place would overwrite a value before it
        // was read.
        std::unordered_map<std::string, GLint> uniformsByName;
        for (const auto& entry : _glprogram->getUserUniforms())
        {
            Uniform* uniform = _glprogram->getUniform(entry.first);
            UniformValue value(uniform, _glprogram);
            // The name leads to the old location, and that to the old value. A uniform without an
            // old record keeps the fresh one; old names missing from the new link are dropped.
            const auto byName = _uniformsByName.find(entry.first);
            if (byName != _uniformsByName.end())
            {
                const auto old = _uniforms.find(byName->second);
                if (old != _uniforms.end())
                {
                    value = std::move(old->second);
                    value.setUniform(uniform);
                }
            }
            uniforms.emplace(uniform->location, std::move(value));
            uniformsByName[entry.first] = uniform->location;
        }
        _uniforms = std::move(uniforms);
        _uniformsByName = std::move(uniformsByName);

        std::unordered_map<std::string, VertexAttribValue> attributes;
        for (const auto& entry : _glprogram->getVertexAttribs())
        {
            const auto old = _attributes.find(entry.first);
            VertexAttribValue value = old != _attributes.end() ? std::move(old->second) : VertexAttribValue();
            value.setVertexAttrib(_glprogram->getVertexAttrib(entry.first));
            attributes.emplace(entry.first, std::move(value));
        }
        _attributes = std::move(attributes);
        // Without this the next call would rebuild again, and getGeneration() would give a new
        // number on every request.
        _resolvedLinkGeneration = _glprogram->getLinkGeneration();
        ++_generation;
    }
    else
    {
        for (auto& [name, location] : _uniformsByName)
        {
            const auto value = _uniforms.find(location);
            if (value != _uniforms.end())
                value->second.setUniform(_glprogram->getUniform(name));
        }
        for (auto& [name, value] : _attributes)
            value.setVertexAttrib(_glprogram->getVertexAttrib(name));
    }

    // Counted from zero, since a relink may have moved indices or dropped attributes. Enabled
    // attributes at 0 and 2 give 1 | 4 = 5.
    _vertexAttribsFlags = 0;
    for (auto& [name, value] : _attributes)
    {
        if (value.isEnabled() && value.getVertexAttrib() != nullptr)
            _vertexAttribsFlags |= attributeBit(*value.getVertexAttrib());
    }
    _uniformAttributeValueDirty = false;
}

void GLProgramState::apply(const Mat4& modelView)
{
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView)
{
    if (_glprogram == nullptr)
        return;
    resolveRecords();
    _glprogram->use();
    _glprogram->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags)
{
    resolveRecords();
    if (_vertexAttribsFlags == 0)
        return;
    // Asked of GL at most once, and only for an offset setting.
    std::optional<bool> arrayBufferBound;
    // Says whether a setting can be sent now. Without a bound array buffer GL would take an offset
    // as a client memory address. The answer is kept for the whole call because querying GL state
    // can stall the driver.
    auto canFeed = [&arrayBufferBound](const VertexAttribValue& value)
    {
        if (!value.readsArrayBuffer())
            return true;
        if (!arrayBufferBound)
        {
            GLint buffer = 0;
            glCalls.getIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
            arrayBufferBound = buffer != 0;
        }
        return *arrayBufferBound;
    };
    // With flags 7, an offset attribute at index 2 and no buffer bound, 7 & ~4 leaves 3.
    // _vertexAttribsFlags itself keeps the bit, so the attribute is fed again once a buffer is
    // bound.
    uint32_t feedable = _vertexAttribsFlags;
    for (const auto& [name, value] : _attributes)
    {
        // Left switched on, an attribute not fed now would be read through an old pointer.
        if (value.isEnabled() && value.getVertexAttrib() != nullptr && !canFeed(value))
            feedable &= ~attributeBit(*value.getVertexAttrib());
    }
    if (applyAttribFlags)
        GL::enableVertexAttribs(feedable);
    for (auto& [name, value] : _attributes)
    {
        if (canFeed(value))
            value.apply();
    }
}

void GLProgramState::applyUniforms()
{
    resolveRecords();
    for (auto& [location, value] : _uniforms)
        value.apply();
}

uint32_t GLProgramState::getVertexAttribsFlags() const
{
    return _vertexAttribsFlags;
}

size_t GLProgramState::getVertexAttribCount() const
{
    return _attributes.size();
}

// The pointer leads into the map and is good until a relink or another program makes the records
// be rebuilt.
VertexAttribValue* GLProgramState::getVertexAttribValue(const std::string& attributeName)
{
    resolveRecords();
    const auto found = _attributes.find(attributeName);
    return found != _attributes.end() ? &found->second : nullptr;
}

VertexAttribValue* GLProgramState::enabledAttribute(const std::string& name)
{
    VertexAttribValue* value = getVertexAttribValue(name);
    if (value == nullptr || value->getVertexAttrib() == nullptr)
        return nullptr;
    // Set by hand because resolveRecords() recounts only after a relink or when dirty. The caller
    // must then store a setting, or the bit would stand for an attribute with nothing to feed.
    _vertexAttribsFlags |= attributeBit(*value->getVertexAttrib());
    return value;
}

void GLProgramState::setVertexAttribPointer(const std::string& name, GLint size, GLenum type,
                                            GLboolean normalized, GLsizei stride, const GLvoid* pointer)
{
    if (VertexAttribValue* value = enabledAttribute(name))
        value->setPointer(size, type, normalized, stride, pointer);
}

void GLProgramState::setVertexAttribPointer(const std::string& name, GLint size, GLenum type,
                                            GLboolean normalized, GLsizei stride, std::vector<GLfloat> values)
{
    if (VertexAttribValue* value = enabledAttribute(name))
        value->setValues(size, type, normalized, stride, std::move(values));
}

void GLProgramState::setVertexAttribOffset(const std::string& name, GLint size, GLenum type,
                                           GLboolean normalized, GLsizei stride, GLintptr offset)
{
    if (VertexAttribValue* value = enabledAttribute(name))
        value->setBufferOffset(size, type, normalized, stride, offset);
}

void GLProgramState::setVertexAttribCallback(const std::string& name, VertexAttribValue::Callback callback)
{
    if (VertexAttribValue* value = enabledAttribute(name))
        value->setCallback(std::move(callback));
}

size_t GLProgramState::getUniformCount() const
{
    return _uniforms.size();
}

// Two lookups, name to location to record. A name stays usable over a relink because
// resolveRecords() has just renewed the location behind it.
UniformValue* GLProgramState::getUniformValue(const std::string& uniformName)
{
    resolveRecords();
    const auto location = _uniformsByName.find(uniformName);
    if (location == _uniformsByName.end())
        return nullptr;
    const auto found = _uniforms.find(location->second);
    return found != _uniforms.end() ? &found->second : nullptr;
}

// The number is looked up among the current link's locations, so one kept from before a relink may
// find another uniform or none.
UniformValue* GLProgramState::getUniformValue(GLint uniformLocation)
{
    resolveRecords();
    const auto found = _uniforms.find(uniformLocation);
    return found != _uniforms.end() ? &found->second : nullptr;
}

// The typed setters share this pattern: the lookup brings the records up to date, then the value
// goes into the record for applyUniforms() to send.
void GLProgramState::setUniformInt(const std::string& uniformName, int value)
{
    if (UniformValue* v = getUniformValue(uniformName))
        v->setInt(value);
}

void GLProgramState::setUniformInt(GLint uniformLocation, int value)
{
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setInt(value);
}

void GLProgramState::setUniformFloat(const std::string& uniformName, float value)
{
    if (UniformValue* v = getUniformValue(uniformName))
        v->setFloat(value);
}

void GLProgramState::setUniformFloat(GLint uniformLocation, float value)
{
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setFloat(value);
}

void GLProgramState::setUniformVec2(const std::string& uniformName, const Vec2& value)
{
    if (UniformValue* v = getUniformValue(uniformName))
        v->setVec2(value);
}

void GLProgramState::setUniformVec2(GLint uniformLocation, const Vec2& value)
{
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setVec2(value);
}

void GLProgramState::setUniformVec3(const std::string& uniformName, const Vec3& value)
{
    if (UniformValue* v = getUniformValue(uniformName))
        v->setVec3(value);
}

void GLProgramState::setUniformVec3(GLint uniformLocation, const Vec3& value)
{
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setVec3(value);
}

void GLProgramState::setUniformVec4(const std::string& uniformName, const Vec4& value)
{
    if (UniformValue* v = getUniformValue(uniformName))
        v->setVec4(value);
}

void GLProgramState::setUniformVec4(GLint uniformLocation, const Vec4& value)
{
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setVec4(value);
}

void GLProgramState::setUniformMat4(const std::string& uniformName, const Mat4& value)
{
    if (UniformValue* v = getUniformValue(uniformName))
        v->setMat4(value);
}

void GLProgramState::setUniformMat4(GLint uniformLocation, const Mat4& value)
{
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setMat4(value);
}

void GLProgramState::setUniformCallback(const std::string& uniformName, UniformValue::Callback callback)
{
    if (UniformValue* v = getUniformValue(uniformName))
        v->setCallback(std::move(callback));
}

void GLProgramState::setUniformCallback(GLint uniformLocation, UniformValue::Callback callback)
{
    if (UniformValue* v = getUniformValue(uniformLocation))
        v->setCallback(std::move(callback));
}

void GLProgramState::setUniformTexture(const std::string& uniformName, GLuint textureId)
{
    // Checked before a unit is given out, so a name the program lacks uses none up.
    UniformValue* v = getUniformValue(uniformName);
    if (v == nullptr)
        return;
    // The unit belongs to the name and a relink does not touch it, so changing the texture every
    // frame takes no further units.
    const auto bound = _boundTextureUnits.find(uniformName);
    if (bound != _boundTextureUnits.end())
    {
        v->setTexture(textureId, static_cast<GLuint>(bound->second));
        return;
    }
    const int limit = getTextureUnitLimit();
    // With a limit of 8 the seventh sampler gets unit 7 and moves the index to 8; the eighth is
    // refused and its record stays unchanged. Later tries for it are refused and logged too.
    if (_textureUnitIndex >= limit)
    {
        log("GLProgramState: no texture unit left for sampler %s; units 1 to %d are taken",
            uniformName.c_str(), limit - 1);
        return;
    }
    const int unit = _textureUnitIndex++;
    _boundTextureUnits[uniformName] = unit;
    v->setTexture(textureId, static_cast<GLuint>(unit));
}

void GLProgramState::setUniformTexture(GLint uniformLocation, GLuint textureId)
{
    UniformValue* v = getUniformValue(uniformLocation);
    // Goes through the name so that both overloads share one unit per sampler.
    if (v != nullptr && v->getUniform() != nullptr)
        setUniformTexture(v->getUniform()->name, textureId);
}

int GLProgramState::getTextureUnit(const std::string& uniformName) const
{
    const auto bound = _boundTextureUnits.find(uniformName);
    return bound != _boundTextureUnits.end() ? bound->second : -1;
}

int GLProgramState::getTextureUnitLimit()
{
    const int offered = Configuration::getInstance()->getMaxTextureUnits();
    // An offer of zero or less gives the engine's own maximum. Otherwise the smaller number wins:
    // an offer of 8 gives 8 if the engine allows at least 8.
    return offered > 0 ? std::min(offered, GL::kMaxTextureUnits) : GL::kMaxTextureUnits;
}

} // namespace tesmo
