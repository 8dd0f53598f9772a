/*
 * Keeps one attribute's feed in a single current mode: a raw pointer, owned values, a buffer
 * offset or a callable. Each setter replaces the mode left by the one before and enables the
 * attribute; apply later turns the stored state into a GL call or a call of the callable.
 */
#include "renderer/VertexAttribValue.h"

#include "renderer/GLCallTable.h"
#include "renderer/GLProgram.h"

#include <utility>

namespace tesmo
{

VertexAttribValue::VertexAttribValue(VertexAttrib* vertexAttrib) : _vertexAttrib(vertexAttrib) {}

void VertexAttribValue::apply()
{
    if (!_enabled || _vertexAttrib == nullptr)
        return;
    if (_useCallback)
    {
        if (_callback)
            _callback(_vertexAttrib);
        return;
    }
    // The address of the owned values is taken only now and never stored, so a copied or moved
    // setting cannot point into another one's vector.
    glCalls.vertexAttribPointer(_vertexAttrib->index, _pointer.size, _pointer.type, _pointer.normalized,
                                _pointer.stride, _ownsValues ? _values.data() : _pointer.pointer);
}

void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                   const GLvoid* pointer)
{
    _pointer.size = size;
    _pointer.type = type;
    _pointer.normalized = normalized;
    _pointer.stride = stride;
    _pointer.pointer = pointer;
    _values = {};
    _ownsValues = false;
    _isBufferOffset = false;
    _useCallback = false;
    _enabled = true;
}

void VertexAttribValue::setValues(GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                  std::vector<GLfloat> values)
{
    // This clears _values and _ownsValues, so both must be set after it.
    setPointer(size, type, normalized, stride, nullptr);
    _values = std::move(values);
    _ownsValues = true;
}

void VertexAttribValue::setBufferOffset(GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                        GLintptr offset)
{
    setPointer(size, type, normalized, stride, reinterpret_cast<const GLvoid*>(offset));
    _isBufferOffset = true;
}

void VertexAttribValue::setCallback(Callback callback)
{
    // _isBufferOffset may stay set from an earlier setting; readsArrayBuffer masks it with
    // _useCallback.
    _callback = std::move(callback);
    _values = {};
    _ownsValues = false;
    _useCallback = true;
    _enabled = true;
}

} // namespace tesmo
