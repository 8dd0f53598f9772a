#pragma once

#include <GLES2/gl2.h>

#include <functional>
#include <vector>

namespace tesmo
{

struct VertexAttrib;

// How one vertex attribute of a program state is fed when the state is applied:
// a pointer setting for glVertexAttribPointer, or a callable that feeds it.
class VertexAttribValue
{
public:
    using Callback = std::function<void(VertexAttrib*)>;

    VertexAttribValue() = default;
    explicit VertexAttribValue(VertexAttrib* vertexAttrib);

    // Nothing unless enabled; then the callable or glVertexAttribPointer.
    void apply();
    // An offset setting, which the program state feeds only while an array buffer is bound: GL
    // would take the offset for an address.
    bool readsArrayBuffer() const { return _isBufferOffset && !_useCallback; }

    // Store the setting and enable the attribute. The caller keeps the pointed-to data alive
    // for as long as the setting may be applied.
    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, const GLvoid* pointer);
    // The same with client-side values that the setting owns until it is replaced or destroyed.
    void setValues(GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                   std::vector<GLfloat> values);
    // An offset into the array buffer bound when the setting is applied.
    void setBufferOffset(GLint size, GLenum type, GLboolean normalized, GLsizei stride, GLintptr offset);
    void setCallback(Callback callback);

    VertexAttrib* getVertexAttrib() const { return _vertexAttrib; }
    // After the program was linked again: the program's new record of this attribute.
    void setVertexAttrib(VertexAttrib* vertexAttrib) { _vertexAttrib = vertexAttrib; }
    bool isEnabled() const { return _enabled; }

private:
    VertexAttrib* _vertexAttrib = nullptr;
    bool _useCallback = false;
    bool _enabled = false;
    struct
    {
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalized = GL_FALSE;
        GLsizei stride = 0;
        const GLvoid* pointer = nullptr;
    } _pointer;
    // Fed instead of _pointer.pointer while _ownsValues; a copy or move of the setting takes
    // its own values along.
    std::vector<GLfloat> _values;
    bool _ownsValues = false;
    bool _isBufferOffset = false;
    Callback _callback;
};

} // namespace tesmo
