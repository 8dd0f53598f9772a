/*
 * Hands out GL buffers in turn for whole rewrites of quad vertices and binds the latest one for
 * drawing. A whole write runs mapWhole, fill, unmap: mapWhole picks a buffer through
 * freeBufferFor, stamps it with the pass and leaves it bound, and unmap acts on that binding.
 * writeLast and the drawing calls index _buffers by _last, so a buffer must exist before them.
 * Draws are bracketed by bindForDrawing and unbindAfterDrawing with the same flag.
 */
#include "renderer/VertexBufferRing.h"

#include "renderer/GLCallTable.h"
#include "renderer/GLStateCache.h"
#include "renderer/QuadVertexLayout.h"

#include <GLES2/gl2ext.h>

#include <algorithm>

namespace tesmo
{

VertexBufferRing::~VertexBufferRing()
{
    release();
}

void VertexBufferRing::reset(GLsizeiptr bytes, const void* contents, bool vertexArrays, GLuint indexBuffer,
                             size_t maxBuffers)
{
    release();
    _vertexArrays = vertexArrays;
    _indexBuffer = indexBuffer;
    // A limit of 0 is raised to 1, for the buffer made next.
    _maxBuffers = std::max<size_t>(maxBuffers, 1);
    _buffers.push_back(makeBuffer(bytes, contents));
    _last = 0;
}

void VertexBufferRing::release()
{
    for (Buffer& buffer : _buffers)
    {
        if (buffer.vertexArray != 0)
        {
            GL::bindVAO(0);
            glCalls.deleteVertexArrays(1, &buffer.vertexArray);
        }
        glCalls.deleteBuffers(1, &buffer.name);
    }
    _buffers.clear();
    _last = 0;
}

VertexBufferRing::Buffer VertexBufferRing::makeBuffer(GLsizeiptr bytes, const void* contents) const
{
    Buffer buffer;
    buffer.bytes = bytes;
    glCalls.genBuffers(1, &buffer.name);
    glCalls.bindBuffer(GL_ARRAY_BUFFER, buffer.name);
    glCalls.bufferData(GL_ARRAY_BUFFER, bytes, contents, GL_DYNAMIC_DRAW);
    if (_vertexArrays)
        glCalls.genVertexArrays(1, &buffer.vertexArray);
    // A driver that names the extension but makes no array leaves this buffer to be drawn without one.
    if (buffer.vertexArray != 0)
    {
        GL::bindVAO(buffer.vertexArray);
        // The array keeps these enables and pointers, apart from the state cache's global ones.
        enableQuadVertexAttribArrays();
        setQuadVertexAttribPointers();
        glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
        // The element buffer binding belongs to the bound vertex array, so the array is unbound
        // before that binding is cleared. The other way round would take the index buffer out of
        // the array.
        GL::bindVAO(0);
        glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);
    return buffer;
}

size_t VertexBufferRing::freeBufferFor(uint64_t pass, GLsizeiptr bytes)
{
    // Looked for from the one after the last written, so that the buffers take turns.
    const size_t count = _buffers.size();
    size_t chosen = count;
    // A buffer written in pass 7 is free from pass 10 on, as 7 + 3 <= 10. With three buffers and
    // _last at 2 the order tried is 0, 1, 2, so the last written comes last.
    for (size_t step = 1; step <= count && chosen == count; ++step)
    {
        const size_t index = (_last + step) % count;
        if (_buffers[index].writtenInPass + kPassesBeforeReuse <= pass)
            chosen = index;
    }
    if (chosen == count && count < _maxBuffers)
    {
        // The new buffer lands at index count with storage of the right size, so the resizing
        // below is not needed for it.
        _buffers.push_back(makeBuffer(bytes, nullptr));
        return count;
    }
    bool orphan = false;
    if (chosen == count)
    {
        // All buffers are recent and the limit is reached, so the one with the smallest pass is
        // taken. The strict comparison leaves a tie to the one that comes first after _last.
        chosen = (_last + 1) % count;
        for (size_t step = 2; step <= count; ++step)
        {
            const size_t index = (_last + step) % count;
            if (_buffers[index].writtenInPass < _buffers[chosen].writtenInPass)
                chosen = index;
        }
        orphan = true;
    }
    // The storage is the size written, so a mapping holds just the new vertices; writes of one size a
    // frame find theirs as they left it.
    Buffer& buffer = _buffers[chosen];
    if (orphan || buffer.bytes != bytes)
    {
        buffer.bytes = bytes;
        glCalls.bindBuffer(GL_ARRAY_BUFFER, buffer.name);
        // A null upload gives the buffer new storage, while draws already issued keep the old one,
        // so mapping need not wait for them.
        glCalls.bufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    }
    return chosen;
}

void* VertexBufferRing::mapWhole(uint64_t pass, GLsizeiptr bytes)
{
    _last = freeBufferFor(pass, bytes);
    _buffers[_last].writtenInPass = pass;
    glCalls.bindBuffer(GL_ARRAY_BUFFER, _buffers[_last].name);
    return glCalls.mapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
}

bool VertexBufferRing::unmap()
{
    return glCalls.unmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
}

void VertexBufferRing::writeLast(GLintptr offset, GLsizeiptr bytes, const void* data)
{
    glCalls.bindBuffer(GL_ARRAY_BUFFER, _buffers[_last].name);
    glCalls.bufferSubData(GL_ARRAY_BUFFER, offset, bytes, data);
}

void VertexBufferRing::bindForDrawing(bool vertexArray, size_t firstVertexByte) const
{
    const Buffer& buffer = _buffers[_last];
    if (vertexArray && buffer.vertexArray != 0)
    {
        // The array's pointers were set once in makeBuffer, so firstVertexByte has no effect on
        // this path.
        glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);
        GL::bindVAO(buffer.vertexArray);
        return;
    }
    GL::bindVAO(0);
    glCalls.bindBuffer(GL_ARRAY_BUFFER, buffer.name);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    setQuadVertexAttribPointers(firstVertexByte);
    glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
}

void VertexBufferRing::unbindAfterDrawing(bool vertexArray) const
{
    if (vertexArray && _buffers[_last].vertexArray != 0)
    {
        // Later buffer binds must not land in the array.
        GL::bindVAO(0);
        return;
    }
    glCalls.bindBuffer(GL_ARRAY_BUFFER, 0);
    glCalls.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace tesmo
