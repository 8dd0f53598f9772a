#pragma once

#include "core/math/Mat4.h"
#include "core/math/Vec2.h"
#include "core/math/Vec3.h"
#include "core/math/Vec4.h"

#include <GLES2/gl2.h>

#include <functional>

namespace tesmo
{

class GLProgram;
struct Uniform;

// The value one user uniform of a program state sends when the state is applied:
// a number, a vector, a matrix, a texture on a unit, or a callable that sends it.
class UniformValue
{
public:
    using Callback = std::function<void(GLProgram*, Uniform*)>;

    UniformValue() = default;
    UniformValue(Uniform* uniform, GLProgram* program);

    // Sends the value by the uniform's GL type; a value of a type it does not know, or
    // one without a uniform, sends nothing.
    void apply();

    // Each stores the value and stops using a callback.
    void setInt(int value);
    void setFloat(float value);
    void setVec2(const Vec2& value);
    void setVec3(const Vec3& value);
    void setVec4(const Vec4& value);
    void setMat4(const Mat4& value);
    // A sampler: the unit goes to the uniform, the texture is bound on that unit.
    void setTexture(GLuint textureId, GLuint textureUnit);
    void setCallback(Callback callback);

    Uniform* getUniform() const { return _uniform; }
    GLProgram* getProgram() const { return _glprogram; }
    // After the program was linked again: the program's new record of this uniform.
    void setUniform(Uniform* uniform) { _uniform = uniform; }
    bool usesCallback() const { return _useCallback; }
    GLuint getTextureUnit() const { return _value.textureUnit; }
    GLuint getTextureId() const { return _value.textureId; }

private:
    void storeFloats(const float* floats, int count);

    Uniform* _uniform = nullptr;
    GLProgram* _glprogram = nullptr;
    bool _useCallback = false;
    // Plain fields rather than a union: apply reads them by the uniform's type, which
    // need not be the kind last set.
    struct
    {
        float floats[16] = {};
        GLint intValue = 0;
        GLuint textureId = 0;
        GLuint textureUnit = 0;
    } _value;
    Callback _callback;
};

} // namespace tesmo
