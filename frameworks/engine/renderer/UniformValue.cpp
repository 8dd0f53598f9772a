/*
 * Holds one uniform's value until apply sends it through the program. The setters only store;
 * apply picks the field to read by the uniform's GL type, not by the setter last used, so the two
 * have to match for the intended value to arrive.
 */
#include "renderer/UniformValue.h"

#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"

#include <algorithm>
#include <utility>

namespace tesmo
{

UniformValue::UniformValue(Uniform* uniform, GLProgram* program) : _uniform(uniform), _glprogram(program) {}

void UniformValue::apply()
{
    if (_uniform == nullptr || _glprogram == nullptr)
        return;
    // In callback mode the stored value is never sent, even when the callable is empty.
    if (_useCallback)
    {
        if (_callback)
            _callback(_glprogram, _uniform);
        return;
    }

    const GLint location = _uniform->location;
    const float* f = _value.floats;
    switch (_uniform->type)
    {
    case GL_INT:
        _glprogram->setUniformLocationWith1i(location, _value.intValue);
        break;
    case GL_FLOAT:
        _glprogram->setUniformLocationWith1f(location, f[0]);
        break;
    case GL_FLOAT_VEC2:
        _glprogram->setUniformLocationWith2f(location, f[0], f[1]);
        break;
    case GL_FLOAT_VEC3:
        _glprogram->setUniformLocationWith3f(location, f[0], f[1], f[2]);
        break;
    case GL_FLOAT_VEC4:
        _glprogram->setUniformLocationWith4f(location, f[0], f[1], f[2], f[3]);
        break;
    case GL_FLOAT_MAT4:
        _glprogram->setUniformLocationWithMatrix4fv(location, f, 1);
        break;
    case GL_SAMPLER_2D:
        // After setTexture(7, 2) the sampler receives 2, and texture 7 is bound on unit 2.
        _glprogram->setUniformLocationWith1i(location, static_cast<GLint>(_value.textureUnit));
        GL::bindTexture2DN(_value.textureUnit, _value.textureId);
        break;
    default:
        break;
    }
}

void UniformValue::storeFloats(const float* floats, int count)
{
    // The count must not exceed 16, the size of the array. Elements past it keep their earlier
    // values: setFloat after setVec4 changes only the first.
    std::copy(floats, floats + count, _value.floats);
    _useCallback = false;
}

void UniformValue::setInt(int value)
{
    _value.intValue = value;
    _useCallback = false;
}

void UniformValue::setFloat(float value)
{
    storeFloats(&value, 1);
}

void UniformValue::setVec2(const Vec2& value)
{
    const float floats[2] = {value.x, value.y};
    storeFloats(floats, 2);
}

void UniformValue::setVec3(const Vec3& value)
{
    const float floats[3] = {value.x, value.y, value.z};
    storeFloats(floats, 3);
}

void UniformValue::setVec4(const Vec4& value)
{
    const float floats[4] = {value.x, value.y, value.z, value.w};
    storeFloats(floats, 4);
}

void UniformValue::setMat4(const Mat4& value)
{
    storeFloats(value.m, 16);
}

void UniformValue::setTexture(GLuint textureId, GLuint textureUnit)
{
    _value.textureId = textureId;
    _value.textureUnit = textureUnit;
    _useCallback = false;
}

void UniformValue::setCallback(Callback callback)
{
    // A later value setter only clears the flag; the callable itself stays stored until it is
    // replaced.
    _callback = std::move(callback);
    _useCallback = true;
}

} // namespace tesmo
