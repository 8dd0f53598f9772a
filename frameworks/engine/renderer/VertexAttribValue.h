#pragma once

#include <GLES2/gl2.h>

#include <functional>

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

    // Store the setting and enable the attribute.
    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, const GLvoid* pointer);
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
    Callback _callback;
};

} // namespace tesmo
