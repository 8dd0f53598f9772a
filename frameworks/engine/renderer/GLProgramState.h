#pragma once

#include "core/Ref.h"
#include "core/math/Mat4.h"
#include "core/math/Vec2.h"
#include "core/math/Vec3.h"
#include "core/math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/UniformValue.h"
#include "renderer/VertexAttribValue.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tesmo
{

// A program with the values to use it with: one value per user uniform and one
// setting per vertex attribute. Applying it makes the program current, sends the
// built-in matrices, feeds the enabled attributes and sends every uniform value.
// Samplers get texture units from 1 up (unit 0 belongs to "CC_Texture0"). Main
// thread only.
class GLProgramState : public Ref
{
public:
    // A new state of its own (not shared), autoreleased; null without a program.
    static GLProgramState* create(GLProgram* glprogram);
    // The state shared by everybody using the built-in program of that key; null
    // when there is no such program.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& glProgramName);
    // The state shared by everybody using that program.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* glprogram);

    ~GLProgramState() override;

    bool init(GLProgram* glprogram);

    void apply(const Mat4& modelView);
    void applyGLProgram(const Mat4& modelView);
    // Nothing at all while no attribute is enabled; otherwise, when asked, enables
    // exactly the enabled attributes' arrays that can be fed now, then feeds each. An offset
    // setting is fed only while an array buffer is bound.
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    // Takes another program: every value and texture unit is forgotten.
    void setGLProgram(GLProgram* glprogram);
    GLProgram* getGLProgram() const { return _glprogram; }

    // Bit i set for each enabled attribute of index i.
    uint32_t getVertexAttribsFlags() const;
    size_t getVertexAttribCount() const;
    // Ignored for names the program lacks.
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                GLsizei stride, const GLvoid* pointer);
    // The same with client-side values that the state owns: they are freed when the attribute
    // is set again or the state is destroyed.
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                GLsizei stride, std::vector<GLfloat> values);
    // The same with an offset into whatever array buffer is bound when the state is applied.
    void setVertexAttribOffset(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                               GLsizei stride, GLintptr offset);
    void setVertexAttribCallback(const std::string& name, VertexAttribValue::Callback callback);

    // How many user uniforms the program has, set or not; 0 lets quads batch.
    size_t getUniformCount() const;
    // Changes whenever the state takes another program or its program is linked again:
    // keys computed from the program (its GL name, its uniforms) must then be computed
    // again.
    // Inline: every quad command asks for it every frame.
    unsigned int getGeneration()
    {
        if (_glprogram != nullptr && _glprogram->getLinkGeneration() != _resolvedLinkGeneration)
            resolveRecords();
        return _generation;
    }

    // Setters by name or location; ignored where the program has no such user uniform.
    void setUniformInt(const std::string& uniformName, int value);
    void setUniformInt(GLint uniformLocation, int value);
    void setUniformFloat(const std::string& uniformName, float value);
    void setUniformFloat(GLint uniformLocation, float value);
    void setUniformVec2(const std::string& uniformName, const Vec2& value);
    void setUniformVec2(GLint uniformLocation, const Vec2& value);
    void setUniformVec3(const std::string& uniformName, const Vec3& value);
    void setUniformVec3(GLint uniformLocation, const Vec3& value);
    void setUniformVec4(const std::string& uniformName, const Vec4& value);
    void setUniformVec4(GLint uniformLocation, const Vec4& value);
    void setUniformMat4(const std::string& uniformName, const Mat4& value);
    void setUniformMat4(GLint uniformLocation, const Mat4& value);
    void setUniformCallback(const std::string& uniformName, UniformValue::Callback callback);
    void setUniformCallback(GLint uniformLocation, UniformValue::Callback callback);
    // A sampler keeps the unit it got first; a new sampler gets the next unit. Refused,
    // with a log line, when no unit is left below the texture unit limit.
    void setUniformTexture(const std::string& uniformName, GLuint textureId);
    void setUniformTexture(GLint uniformLocation, GLuint textureId);

    // The value record of a user uniform, or null.
    UniformValue* getUniformValue(const std::string& uniformName);
    UniformValue* getUniformValue(GLint uniformLocation);
    VertexAttribValue* getVertexAttribValue(const std::string& attributeName);

    // The unit a sampler was given; -1 when it has none.
    int getTextureUnit(const std::string& uniformName) const;
    // The units handed out are 1 .. getTextureUnitLimit() - 1.
    static int getTextureUnitLimit();

protected:
    friend class GLProgramStateCache;

    GLProgramState();

    void resetGLProgram();
    // Points every record at the program's current ones when the program was linked
    // again since they were taken (a rebuilt program may have moved or dropped them).
    void resolveRecords();
    void rebuildRecords();
    // The named attribute's setting, its array now counted as enabled; null for a name the
    // program lacks.
    VertexAttribValue* enabledAttribute(const std::string& name);

    // The records must be re-read from the program before they are used.
    bool _uniformAttributeValueDirty = true;
    std::unordered_map<std::string, GLint> _uniformsByName;
    std::unordered_map<GLint, UniformValue> _uniforms;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    std::unordered_map<std::string, int> _boundTextureUnits;
    int _textureUnitIndex = 1;
    uint32_t _vertexAttribsFlags = 0;
    GLProgram* _glprogram = nullptr;
    unsigned int _resolvedLinkGeneration = 0;
    unsigned int _generation = 0;
};

} // namespace tesmo
